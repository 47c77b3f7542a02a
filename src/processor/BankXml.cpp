// Bank documents: bank files, the factory banks and the banks inside the host state.
#include "processor/ZphsynthAAudioProcessor.h"

#include "processor/DocumentFields.h"
#include "processor/DocumentNames.h"
#include "processor/FactoryBanks.h"
#include "processor/ProgramReader.h"

namespace
{
    using namespace DocumentNames;

    bool isBank (int bank) noexcept
    {
        return bank >= 0 && bank < ZphsynthAAudioProcessor::numBanks;
    }
}

std::unique_ptr<juce::XmlElement> ZphsynthAAudioProcessor::createBankXml (int bank)
{
    if (! isBank (bank))
        return {};

    const juce::ScopedReadLock programScope (programLock);
    const juce::ScopedReadLock controlScope (controlLock);
    lockOwner = 19;

    auto root = std::make_unique<juce::XmlElement> (bankDocumentTag);
    root->setAttribute (versionAttribute, versionText);

    auto* bankElement = root->createNewChildElement (bankBodyTag);
    bankElement->setAttribute (numProgramsAttribute, programsPerBank);

    const std::lock_guard<std::mutex> cacheScope (cachedXmlMutex);

    for (int program = programsPerBank; --program >= 0;)
        bankElement->prependChildElement (new juce::XmlElement (cachedProgramXmlOf (bank, program)));

    return root;
}

bool ZphsynthAAudioProcessor::loadBankXml (const juce::XmlElement* element, int bank, const juce::String& bankName,
                                           bool ignoreVersion, bool finish)
{
    bankLoadError.clear();

    if (element == nullptr || ! isBank (bank) || ! DocumentFields::isNamed (*element, bankDocumentTag))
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
    const ProgramReader reader (*this, ProgramReader::Tolerance::none);
    std::vector<ProgramTables> loaded;
    loaded.reserve ((size_t) programsPerBank);

    for (auto* programElement : bankElement->getChildIterator())
    {
        if (! DocumentFields::isNamed (*programElement, programTag))
            continue;

        const auto* program = DocumentFields::firstChildNamed (*programElement, programBodyTag);

        if (program == nullptr || loaded.size() == (size_t) programsPerBank)
            return false;

        auto& tables = loaded.emplace_back();
        reader.resetToDefaults (tables);
        tables.name = program->getStringAttribute (programNameAttribute);

        if (! ProgramReader::isValidName (tables.name) || ! reader.readSections (*program, tables))
            return false;
    }

    applyLoadedBank (bank, loaded, bankName, finish);
    return true;
}

void ZphsynthAAudioProcessor::applyLoadedBank (int bank, const std::vector<ProgramTables>& loaded,
                                               const juce::String& bankName, bool finish)
{
    const juce::ScopedWriteLock programScope (programLock);
    const juce::ScopedWriteLock controlScope (controlLock);
    lockOwner = 13;

    bulkLoadActive = true;
    changeStateFlags (storedValuesLoadBit, true);
    purgeNotices();

    if (currentProgram != -1)
        clearRoutesOf (currentStoredProgram());

    // Programs the document does not give become default programs; they keep the names
    // the constructor gives, as stored banks must never hold an empty name.
    auto defaultProgram = std::make_unique<ProgramTables>();
    ProgramReader (*this, ProgramReader::Tolerance::none).resetToDefaults (*defaultProgram);

    for (int program = 0; program < programsPerBank; ++program)
    {
        const bool given = (size_t) program < loaded.size();
        const auto& tables = given ? loaded[(size_t) program] : *defaultProgram;

        programNames[(size_t) bank].set (program, given ? tables.name : defaultProgramName (program));
        storeProgramTables (programs[(size_t) bank][(size_t) program], tables);
    }

    if (bankName.isNotEmpty())
        bankNames.set (bank, bankName);

    markCachedProgramXmlDirty (bank);

    if (! finish)
        return;

    bankLoadClosing = true;
    changeStateFlags (bankLoadClosingBit, true);

    for (auto& stored : programs[(size_t) bank])
        stored.drawerScroll = 0;

    const int firstProgram = bank * programsPerBank;
    changeProgramName (firstProgram, programNames[(size_t) bank][0]);
    setCurrentProgram (firstProgram);
    setBankRevertBaseline (bank);

    bankLoadClosing = bulkLoadActive = false;
    changeStateFlags (storedValuesLoadBit | bankLoadClosingBit, false);
}

void ZphsynthAAudioProcessor::loadFactoryBanks()
{
    for (int bank = 0; bank < numBanks; ++bank)
    {
        const auto document = FactoryBanks::parse (bank);
        loadBankXml (document.get(), bank, defaultBankName (bank), true, true);
    }
}
