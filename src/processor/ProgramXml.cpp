// Program documents: writing a stored program, the cached documents, the clipboard
// program, and loading a program file or the clipboard program into the current program.
#include "processor/ZphsynthAAudioProcessor.h"

#include "processor/DocumentFields.h"
#include "processor/DocumentNames.h"
#include "processor/ProgramDocument.h"
#include "processor/ProgramReader.h"

namespace
{
    using namespace DocumentNames;
}

// Copies what a document needs so that the XML can be built after the locks are released. Orders
// and controllers are appended rather than assigned, so the snapshot passed in must be a fresh
// one.
void ZphsynthAAudioProcessor::takeProgramSnapshot (int bank, int program, ProgramSnapshot& snapshot) const
{
    // Called with both locks held for reading.
    const auto& stored = storage.get (bank, program);

    snapshot.program = program;
    // Taken under the same locks as the contents, so the number names exactly the state copied
    // here; findCachedDocument later compares it with the program's count.
    snapshot.revision = stored.documentRevision;
    snapshot.name = storage.getName (bank, program);
    snapshot.values = stored.programValues;
    snapshot.drawerIds = stored.drawerIds;
    snapshot.drawerValues = stored.drawerValues;
    snapshot.mutes = stored.modderMutes;

    stored.modderOrders.forEachOrder ([&snapshot] (int id, const std::vector<int>& order)
    {
        snapshot.orders.emplace_back (id, order);
    });

    // The same answers getControllerForParameter gives: the live map for the current
    // program, the first stored pair of a parameter for the others.
    std::array<int, numParameters> controllerOfEach;

    if (bank == storage.getCurrentBank() && program == storage.getCurrentProgram())
    {
        controllerOfEach = controllers.controllerOfEach();
    }
    else
    {
        controllerOfEach.fill (-1);

        // Walking backwards lets the first pair of a parameter win, as it is written last. With
        // parameters 12, 40, 12 on controllers 1, 7, 74, parameter 12 gets 74 first and then 1,
        // which stays.
        for (size_t i = stored.programControllerParams.size(); i-- > 0;)
        {
            const auto id = stored.programControllerParams[i];

            // The id becomes an array index on the next line, so a pair with an id outside the
            // table is passed over.
            if (id >= 0 && id < numParameters)
                controllerOfEach[(size_t) id] = stored.programControllerNumbers[i];
        }
    }

    // Pairs come out in ascending parameter id, whatever order they were stored in; -1 marks a
    // parameter without a controller and is left out.
    for (int id = 0; id < numParameters; ++id)
        if (controllerOfEach[(size_t) id] >= 0)
            snapshot.controllers.emplace_back (id, controllerOfEach[(size_t) id]);
}

std::shared_ptr<const ProgramSnapshot> ZphsynthAAudioProcessor::cachedProgramSnapshot (int bank, int program)
{
    // Called with both locks held for reading.
    if (auto cached = storage.findCachedDocument (bank, program))
        return cached;

    auto snapshot = std::make_shared<ProgramSnapshot>();
    takeProgramSnapshot (bank, program, *snapshot);
    // Read locks are enough here because the cache has its own mutex. Two readers may both miss
    // and build the same revision; the later store then replaces an equal copy.
    storage.storeCachedDocument (bank, program, snapshot);
    return snapshot;
}

// Works in two stages: a snapshot is taken or found under the read locks, then turned into XML
// without them. A bank or program out of range, including the -1 of no selection, gives null.
std::unique_ptr<juce::XmlElement> ZphsynthAAudioProcessor::createProgramXml (int bank, int program, bool forClipboard)
{
    if (! ProgramStorage::isProgram (bank, program))
        return {};

    std::shared_ptr<const ProgramSnapshot> snapshot;

    {
        const ProcessorLock::ScopedRead programScope (programLock);
        const ProcessorLock::ScopedRead controlScope (controlLock);
        lockOwner = 18;

        // The clipboard form leaves the cache as it is.
        if (forClipboard)
        {
            auto copy = std::make_shared<ProgramSnapshot>();
            takeProgramSnapshot (bank, program, *copy);
            snapshot = std::move (copy);
        }
        else
        {
            snapshot = cachedProgramSnapshot (bank, program);
        }
    }

    // Building the element tree is the long part, so it runs with the locks released. The shared
    // pointer keeps the snapshot alive even if the cache replaces its copy meanwhile.
    return buildProgramDocument (*snapshot, versionText, forClipboard);
}

// Makes new snapshots even where the cached ones are current; storeCachedDocument accepts them
// because it lets an equal revision replace the kept one. Both read locks are held across all the
// banks, so writers wait until the last program is done.
void ZphsynthAAudioProcessor::rebuildAllCachedProgramXml()
{
    const ProcessorLock::ScopedRead programScope (programLock);
    const ProcessorLock::ScopedRead controlScope (controlLock);

    for (int bank = 0; bank < numBanks; ++bank)
    {
        for (int program = 0; program < programsPerBank; ++program)
        {
            auto snapshot = std::make_shared<ProgramSnapshot>();
            takeProgramSnapshot (bank, program, *snapshot);
            storage.storeCachedDocument (bank, program, std::move (snapshot));
        }
    }
}

//==============================================================================
void ZphsynthAAudioProcessor::copyCurrentProgramToClipboard()
{
    int bank = -1, program = -1;

    {
        // The lock covers just the two reads and is released before createProgramXml, which takes
        // the locks itself. A program switch in between does not matter: the program noted here is
        // the one copied.
        const ProcessorLock::ScopedRead scope (programLock);
        bank = storage.getCurrentBank();
        program = storage.getCurrentProgram();
    }

    std::shared_ptr<const juce::XmlElement> document = createProgramXml (bank, program, true);

    const ProcessorLock::ScopedWrite scope (controlLock);
    lockOwner = 54;
    // With no program selected the document is null, so this empties the clipboard. A paste
    // already under way keeps the old document through its own pointer.
    clipboardProgram = std::move (document);
}

bool ZphsynthAAudioProcessor::hasClipboardProgram()
{
    const ProcessorLock::ScopedRead scope (controlLock);
    return clipboardProgram != nullptr;
}

bool ZphsynthAAudioProcessor::pasteClipboardProgram()
{
    std::shared_ptr<const juce::XmlElement> document;

    {
        const ProcessorLock::ScopedRead scope (controlLock);
        // Holding a share of the document lets the lock go before loading, which ends in
        // applyLoadedProgram taking controlLock for writing. An empty clipboard passes null on,
        // which loadProgramXml refuses.
        document = clipboardProgram;
    }

    return loadProgramXml (document.get());
}

//==============================================================================
bool ZphsynthAAudioProcessor::loadProgramXml (const juce::XmlElement* element)
{
    using DocumentFields::isNamed;

    // Only a version mismatch sets a message; the other refusals return false and leave this
    // empty.
    programLoadError.clear();

    if (element == nullptr || ! (isNamed (*element, programTag) || isNamed (*element, clipboardProgramTag)))
        return false;

    if (! DocumentFields::hasReadableVersion (*element))
    {
        programLoadError = "Program-file version (" + DocumentFields::majorVersion (*element)
                             + ") doesn't match plugin version (" + DocumentFields::supportedMajorVersion + ").";
        return false;
    }

    const auto* program = DocumentFields::firstChildNamed (*element, programBodyTag);

    if (program == nullptr)
        return false;

    // Everything is read into tables of its own first: a refused document changes nothing.
    const ProgramReader reader (model, ProgramReader::Tolerance::band);
    // Kept on the heap because the tables hold 781 doubles, over 6 kB, besides their lists.
    auto tables = std::make_unique<ProgramTables>();
    // Must come before readSections, which expects tables that already hold a default program.
    reader.resetToDefaults (*tables);
    tables->name = program->getStringAttribute (programNameAttribute);

    if (! ProgramReader::isValidName (tables->name) || ! reader.readSections (*program, *tables))
        return false;

    applyLoadedProgram (*tables);
    return true;
}

// Replaces the current program in one stretch under both write locks, taken in the same order as
// in the readers above, programLock first. The tables must have passed ProgramReader, since
// nothing is checked again here.
void ZphsynthAAudioProcessor::applyLoadedProgram (const ProgramTables& tables)
{
    const ProcessorLock::ScopedWrite programScope (programLock);
    const ProcessorLock::ScopedWrite controlScope (controlLock);
    lockOwner = 14;

    programLoadActive = bulkLoadActive = true;
    changeStateFlags (programLoadBit | storedValuesLoadBit, true);
    purgeNotices();

    const int bank = storage.getCurrentBank(), program = storage.getCurrentProgram();
    // The processor numbers programs across banks: bank 1, program 4 gives 1 * 75 + 4 = 79.
    const int index = bank * programsPerBank + program;
    auto& stored = storage.get (bank, program);

    // Runs while the stored program still has its old lists, which storeProgramTables overwrites
    // below.
    clearRoutesOf (stored);
    changeProgramName (index, tables.name);
    storeProgramTables (stored, tables);

    // Needs the new name and tables in place. The baseline is untouched by a load, so whatever the
    // file changed against it shows as modified.
    stored.differsBits = storage.differsFromRevert (bank, program);
    stored.programDiffers = stored.differsBits.any();

    setCurrentProgram (index);
    // Counts once more after the reselection, so a document from any earlier state is stale.
    stored.markCachedXmlDirty();

    programLoadActive = bulkLoadActive = false;
    changeStateFlags (programLoadBit | storedValuesLoadBit, false);
}

// Leaves the name to changeProgramName and the revert fields alone, so the caller must work out
// the modified flags afterwards.
void ZphsynthAAudioProcessor::storeProgramTables (StoredProgram& stored, const ProgramTables& tables)
{
    stored.programValues = tables.values;

    stored.programControllerNumbers.clear();
    stored.programControllerParams.clear();

    // Splits each pair into two parallel lists; entry i of one belongs to entry i of the other, so
    // both must grow together.
    for (const auto& [controller, id] : tables.controllerPairs)
    {
        stored.programControllerNumbers.push_back (controller);
        stored.programControllerParams.push_back (id);
    }

    stored.drawerIds = tables.drawerIds;
    stored.drawerValues = tables.drawerValues;
    stored.modderMutes = tables.mutes;
    stored.modderOrders = tables.orders;
    // The tables carry no ring selections, and those kept belong to the routes just replaced.
    stored.selectedRingLists.clear();
    stored.markCachedXmlDirty();
}
