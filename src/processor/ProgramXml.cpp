// Program documents: writing a stored program, the cached documents, and loading a
// program file or the clipboard program into the current program.
#include "processor/ZphsynthAAudioProcessor.h"

#include "processor/DocumentFields.h"
#include "processor/DocumentNames.h"
#include "processor/ProgramReader.h"

namespace
{
    using namespace DocumentNames;

    bool isStoredProgram (int bank, int program) noexcept
    {
        return bank >= 0 && bank < ZphsynthAAudioProcessor::numBanks
                && program >= 0 && program < ZphsynthAAudioProcessor::programsPerBank;
    }

    /** The text of a parameter id, made once: every program document writes them all. */
    const juce::String& idText (int id)
    {
        static const auto texts = []
        {
            std::vector<juce::String> made;

            for (int i = 0; i < numParameters; ++i)
                made.push_back (juce::String (i));

            return made;
        }();

        return texts[(size_t) id];
    }
}

juce::String ZphsynthAAudioProcessor::defaultBankName (int bank)
{
    return "Default Bank " + juce::String (bank + 1);
}

juce::String ZphsynthAAudioProcessor::defaultProgramName (int program)
{
    return "init" + juce::String (program + 1);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ZphsynthAAudioProcessor::createProgramXml (int bank, int program, bool forClipboard)
{
    if (! isStoredProgram (bank, program))
        return {};

    const juce::ScopedReadLock programScope (programLock);
    const juce::ScopedReadLock controlScope (controlLock);
    lockOwner = 18;

    if (forClipboard)
        return buildProgramXml (bank, program, true);

    const std::lock_guard<std::mutex> cacheScope (cachedXmlMutex);
    return std::make_unique<juce::XmlElement> (cachedProgramXmlOf (bank, program));
}

const juce::XmlElement& ZphsynthAAudioProcessor::cachedProgramXmlOf (int bank, int program)
{
    // Called with both locks held and cachedXmlMutex taken.
    auto& stored = programs[(size_t) bank][(size_t) program];

    if (stored.cachedXmlDirty || stored.cachedProgramXml == nullptr)
    {
        stored.cachedProgramXml = buildProgramXml (bank, program, false);
        stored.cachedXmlDirty = false;
    }

    return *stored.cachedProgramXml;
}

void ZphsynthAAudioProcessor::markCachedProgramXmlDirty (int bank)
{
    // Called with both locks held for writing; the next reader rebuilds the elements.
    for (auto& stored : programs[(size_t) bank])
        stored.cachedXmlDirty = true;
}

void ZphsynthAAudioProcessor::rebuildAllCachedProgramXml()
{
    const juce::ScopedReadLock programScope (programLock);
    const juce::ScopedReadLock controlScope (controlLock);
    const std::lock_guard<std::mutex> cacheScope (cachedXmlMutex);

    for (int bank = 0; bank < numBanks; ++bank)
    {
        for (int program = 0; program < programsPerBank; ++program)
        {
            programs[(size_t) bank][(size_t) program].cachedXmlDirty = true;
            cachedProgramXmlOf (bank, program);
        }
    }
}

std::array<int, numParameters> ZphsynthAAudioProcessor::controllersOfProgram (int bank, int program) const
{
    // The same answers getControllerForParameter gives, for all parameters at once.
    std::array<int, numParameters> controllers;
    controllers.fill (-1);

    if (bank == currentBank && program == currentProgram)
    {
        for (int controller = numControllers; --controller >= 0;)
        {
            const auto& row = controllerTable[(size_t) controller];

            if (row.none())
                continue;

            for (int id = 0; id < numParameters; ++id)
                if (row[(size_t) id])
                    controllers[(size_t) id] = controller;
        }

        return controllers;
    }

    const auto& stored = programs[(size_t) bank][(size_t) program];

    for (size_t i = stored.programControllerParams.size(); i-- > 0;)
    {
        const auto id = stored.programControllerParams[i];

        if (id >= 0 && id < numParameters)
            controllers[(size_t) id] = stored.programControllerNumbers[i];
    }

    return controllers;
}

std::unique_ptr<juce::XmlElement> ZphsynthAAudioProcessor::buildProgramXml (int bank, int program, bool forClipboard)
{
    const auto& stored = programs[(size_t) bank][(size_t) program];

    auto root = std::make_unique<juce::XmlElement> (forClipboard ? clipboardProgramTag : programTag);
    root->setAttribute (versionAttribute, versionText);

    auto* programElement = root->createNewChildElement (programBodyTag);
    programElement->setAttribute (programNameAttribute, programNames[(size_t) bank][program]);
    programElement->setAttribute (numParametersAttribute, numParameters);

    // Children are put in front of each other, as appending walks the whole list.
    auto* parameters = programElement->createNewChildElement (parametersTag);
    const auto controllers = controllersOfProgram (bank, program);

    for (int id = numParameters; --id >= 0;)
    {
        auto* setting = new juce::XmlElement (settingTag);
        setting->setAttribute (idAttribute, idText (id));
        DocumentFields::setNumber (*setting, valueAttribute, DocumentFields::clampToUnit (stored.programValues[(size_t) id]));

        if (controllers[(size_t) id] >= 0)
            setting->setAttribute (controllerAttribute, controllers[(size_t) id]);

        parameters->prependChildElement (setting);
    }

    auto* drawer = programElement->createNewChildElement (drawerOrderTag);

    for (size_t i = stored.drawerIds.size(); i-- > 0;)
    {
        auto* element = new juce::XmlElement (drawerElementTag);
        element->setAttribute (targetIdAttribute, stored.drawerIds[i]);
        DocumentFields::setNumber (*element, targetValueAttribute, DocumentFields::clampToUnit ((double) stored.drawerValues[i]));
        element->setAttribute (orderAttribute, (int) i);
        drawer->prependChildElement (element);
    }

    auto* mutes = programElement->createNewChildElement (modderMutesTag);

    for (size_t i = stored.modderMutes.size(); i-- > 0;)
    {
        auto* element = new juce::XmlElement (modderMuteTag);
        element->setAttribute (paramIndexAttribute, stored.modderMutes[i].parameterId);
        element->setAttribute (modderIndexAttribute, stored.modderMutes[i].slot);
        mutes->prependChildElement (element);
    }

    auto* orders = programElement->createNewChildElement (modderOrdersTag);

    for (int id = numParameters; --id >= 0;)
    {
        const auto& order = stored.modderOrders[(size_t) id];

        if (order.empty())
            continue;

        auto* element = new juce::XmlElement (modderOrderTag);
        element->setAttribute (paramIndexAttribute, id);
        element->setAttribute (modderOrderAttribute, DocumentFields::formatSlotList (order));
        orders->prependChildElement (element);
    }

    return root;
}

//==============================================================================
bool ZphsynthAAudioProcessor::loadProgramXml (const juce::XmlElement* element)
{
    using DocumentFields::isNamed;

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
    const ProgramReader reader (*this, ProgramReader::Tolerance::band);
    auto tables = std::make_unique<ProgramTables>();
    reader.resetToDefaults (*tables);
    tables->name = program->getStringAttribute (programNameAttribute);

    if (! ProgramReader::isValidName (tables->name) || ! reader.readSections (*program, *tables))
        return false;

    applyLoadedProgram (*tables);
    return true;
}

void ZphsynthAAudioProcessor::applyLoadedProgram (const ProgramTables& tables)
{
    const juce::ScopedWriteLock programScope (programLock);
    const juce::ScopedWriteLock controlScope (controlLock);
    lockOwner = 14;

    programLoadActive = bulkLoadActive = true;
    changeStateFlags (programLoadBit | storedValuesLoadBit, true);
    purgeNotices();

    const int bank = currentBank, program = currentProgram;
    const int index = bank * programsPerBank + program;
    auto& stored = programs[(size_t) bank][(size_t) program];

    clearRoutesOf (stored);
    changeProgramName (index, tables.name);
    storeProgramTables (stored, tables);

    stored.differsBits = differsFromRevert (bank, program);
    stored.programDiffers = stored.differsBits.any();

    setCurrentProgram (index);
    stored.cachedXmlDirty = true;

    programLoadActive = bulkLoadActive = false;
    changeStateFlags (programLoadBit | storedValuesLoadBit, false);
}

void ZphsynthAAudioProcessor::storeProgramTables (StoredProgram& stored, const ProgramTables& tables)
{
    stored.programValues = tables.values;

    stored.programControllerNumbers.clear();
    stored.programControllerParams.clear();

    for (const auto& [controller, id] : tables.controllerPairs)
    {
        stored.programControllerNumbers.push_back (controller);
        stored.programControllerParams.push_back (id);
    }

    stored.drawerIds = tables.drawerIds;
    stored.drawerValues = tables.drawerValues;
    stored.modderMutes = tables.mutes;
    stored.modderOrders = tables.orders;
    stored.selectedRingLists.clear();
}

std::bitset<parameterBitCount> ZphsynthAAudioProcessor::differsFromRevert (int bank, int program) const
{
    const auto& stored = programs[(size_t) bank][(size_t) program];
    std::bitset<parameterBitCount> bits;

    for (int id = 0; id < numParameters; ++id)
        bits[(size_t) id] = stored.programValues[(size_t) id] != stored.revertValues[(size_t) id];

    bits[drawerDiffersBit] = drawerDiffersFromRevert (stored);
    bits[nameDiffersBit] = programNames[(size_t) bank][program] != revertNames[(size_t) bank][program];
    bits[mutesDifferBit] = mutesDifferFromRevert (stored);
    bits[ordersDifferBit] = ordersDifferFromRevert (stored);
    return bits;
}
