// Bank documents: bank files, the factory banks and the banks inside the host state.
#include "processor/ZphsynthAAudioProcessor.h"

#include "processor/DocumentFields.h"
#include "processor/DocumentNames.h"
#include "processor/FactoryBanks.h"
#include "processor/ProgramDocument.h"
#include "processor/ProgramReader.h"

namespace
{
    using namespace DocumentNames;
}

// Goes through cachedProgramSnapshot for each program instead of building the document here, which
// keeps XML work out of the locked section.
void ZphsynthAAudioProcessor::takeBankSnapshot (int bank, BankSnapshot& snapshot)
{
    // Called with both locks held for reading.
    snapshot.bank = bank;

    for (int program = 0; program < programsPerBank; ++program)
        snapshot.programs[(size_t) program] = cachedProgramSnapshot (bank, program);
}

std::unique_ptr<juce::XmlElement> ZphsynthAAudioProcessor::createBankXml (int bank)
{
    if (! ProgramStorage::isBank (bank))
        return {};

    // Allocated before the locks are taken, so they are held just for the copying.
    auto snapshot = std::make_unique<BankSnapshot>();

    {
        // programLock comes before controlLock here and in applyLoadedBank; taking them in
        // opposite orders could deadlock two threads.
        const ProcessorLock::ScopedRead programScope (programLock);
        const ProcessorLock::ScopedRead controlScope (controlLock);
        lockOwner = 19;
        takeBankSnapshot (bank, *snapshot);
    }

    // Runs after both locks are released and works from the snapshot alone, so later edits cannot
    // mix into the document.
    return buildBankDocument (*snapshot, versionText);
}

// Checks the root tag, then the version, then the body, and leaves storage untouched. Of the
// refusals made here, the version mismatch alone sets bankLoadError; a null element, a wrong tag
// or a missing body returns false with the text empty.
template <typename Element>
bool ZphsynthAAudioProcessor::readBankDocument (const Element* element, bool ignoreVersion,
                                                std::vector<ProgramTables>& loaded)
{
    bankLoadError.clear();

    if (element == nullptr || ! DocumentFields::isNamed (*element, bankDocumentTag))
        return false;

    if (! ignoreVersion && ! DocumentFields::hasReadableVersion (*element))
    {
        bankLoadError = "Bankfile version (" + DocumentFields::majorVersion (*element)
                          + ") doesn't match plugin version (" + DocumentFields::supportedMajorVersion + ").";
        return false;
    }

    const auto* bankElement = DocumentFields::firstChildNamed (*element, bankBodyTag);

    if (bankElement == nullptr)
        return false;

    // Every program is read into tables of its own first: a refused document changes nothing.
    return ProgramReader (model, ProgramReader::Tolerance::none).readBank (*bankElement, loaded);
}

// The template is defined in this source file, so other sources can link against just the element
// types instantiated here.
template bool ZphsynthAAudioProcessor::readBankDocument (const juce::XmlElement*, bool, std::vector<ProgramTables>&);
template bool ZphsynthAAudioProcessor::readBankDocument (const DocumentTree::Node*, bool, std::vector<ProgramTables>&);

bool ZphsynthAAudioProcessor::loadBankXml (const juce::XmlElement* element, int bank, const juce::String& bankName,
                                           bool ignoreVersion, bool finish)
{
    if (! ProgramStorage::isBank (bank))
    {
        // Without this the message of an earlier load would still stand after this refusal.
        bankLoadError.clear();
        return false;
    }

    std::vector<ProgramTables> loaded;

    // Reading is complete before applyLoadedBank takes the write locks, so a refused document
    // never reaches storage.
    if (! readBankDocument (element, ignoreVersion, loaded))
        return false;

    applyLoadedBank (bank, loaded, bankName, finish);
    return true;
}

void ZphsynthAAudioProcessor::applyLoadedBank (int bank, const std::vector<ProgramTables>& loaded,
                                               const juce::String& bankName, bool finish)
{
    // Programs the document does not give become default programs; they keep the names
    // the constructor gives, as stored banks must never hold an empty name.
    auto defaultProgram = std::make_unique<ProgramTables>();
    // Prepared ahead of the locks, and once for all the programs that are missing.
    ProgramReader (model, ProgramReader::Tolerance::none).resetToDefaults (*defaultProgram);

    const ProcessorLock::ScopedWrite programScope (programLock);
    const ProcessorLock::ScopedWrite controlScope (controlLock);
    lockOwner = 13;

    // Set before the first store and cleared at the very end, so the whole replacement runs under
    // the bulk load marks.
    bulkLoadActive = true;
    changeStateFlags (storedValuesLoadBit, true);
    purgeNotices();

    // Has to come before the loop, which may overwrite the current program's tables.
    if (storage.hasCurrent())
        clearRoutesOf (storage.current());

    for (int program = 0; program < programsPerBank; ++program)
    {
        // With three programs loaded, indices 0 to 2 come from the document and the others get the
        // defaults; loaded entries beyond programsPerBank are ignored.
        const bool given = (size_t) program < loaded.size();
        const auto& tables = given ? loaded[(size_t) program] : *defaultProgram;

        storage.setName (bank, program, given ? tables.name : defaultProgramName (program));
        storeProgramTables (storage.get (bank, program), tables);
    }

    // An empty name leaves the bank's present name in place.
    if (bankName.isNotEmpty())
        storage.setBankName (bank, bankName);

    // Without finish the load stays open: bulkLoadActive and storedValuesLoadBit remain set, and
    // the program selection and revert baseline are not touched.
    if (! finish)
        return;

    bankLoadClosing = true;
    changeStateFlags (bankLoadClosingBit, true);

    for (int program = 0; program < programsPerBank; ++program)
        storage.get (bank, program).drawerScroll = 0;

    // Program numbers run through all banks: bank 0 starts at 0, bank 1 at programsPerBank.
    const int firstProgram = bank * programsPerBank;
    changeProgramName (firstProgram, storage.getName (bank, 0));
    setCurrentProgram (firstProgram);
    setBankRevertBaseline (bank);

    bankLoadClosing = bulkLoadActive = false;
    changeStateFlags (storedValuesLoadBit | bankLoadClosingBit, false);
}

void ZphsynthAAudioProcessor::loadFactoryBanks()
{
    // The tables each document gives, loaded as loadBankXml loads the document with the
    // version check skipped.
    const ProgramReader reader (model, ProgramReader::Tolerance::none);
    std::vector<ProgramTables> loaded;
    bankLoadError.clear();

    // A bank whose tables cannot be read is skipped and keeps its contents. Each loaded bank
    // finishes on its own, so setCurrentProgram is last called for the last bank that loaded.
    for (int bank = 0; bank < numBanks; ++bank)
        if (FactoryBanks::readTables (bank, reader, loaded))
            applyLoadedBank (bank, loaded, defaultBankName (bank), true);
}
