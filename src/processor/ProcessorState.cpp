// The host's state chunk: all three banks with their revert baselines, modified flags
// and editor state, the current program, the clipboard program and the copied
// controller pairs.
#include "processor/ZphsynthAAudioProcessor.h"

#include "processor/DocumentFields.h"
#include "processor/DocumentNames.h"
#include "processor/ProgramReader.h"
#include "processor/XmlChunk.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace
{
    using namespace DocumentNames;
    using DocumentFields::firstChildNamed;
    using DocumentFields::readInteger;

    bool isProgramIndex (int program) noexcept
    {
        return program >= 0 && program < ZphsynthAAudioProcessor::programsPerBank;
    }

    juce::String bankElementName (int bank)
    {
        return "Bank" + juce::String (bank + 1);
    }

    /** The children of a section that carry the item name, letter case ignored. */
    template <typename Function>
    void forEachItem (const juce::XmlElement& section, const juce::Identifier& itemName, Function&& function)
    {
        for (auto* item : section.getChildIterator())
            if (DocumentFields::isNamed (*item, itemName))
                function (*item);
    }

    /** "ProgIndex" of a section item, or -1 when it lies outside the bank. */
    int programIndexOf (const juce::XmlElement& item)
    {
        const auto program = readInteger (item, progIndexAttribute, -1);
        return isProgramIndex (program) ? program : -1;
    }

    /** The browse folder a state names, when it can be used here: a path that is not
        absolute (such as one written on another system) or no longer exists gives none. */
    juce::String restoredBrowseFolder (const juce::String& path)
    {
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).exists())
            return {};

        return path;
    }

    /** A copy of the state's clipboard program, or none when it has none of this version. */
    std::unique_ptr<juce::XmlElement> restoredClipboard (const juce::XmlElement& state)
    {
        const auto* clipboard = firstChildNamed (state, clipboardProgramTag);

        if (clipboard == nullptr || ! DocumentFields::hasReadableVersion (*clipboard))
            return {};

        return std::make_unique<juce::XmlElement> (*clipboard);
    }

    /** The state's copied controller pairs in document order (pairs outside the controller
        and parameter ranges left out), or nothing when it has none of this version. */
    std::optional<std::vector<std::pair<int, int>>> restoredCopiedPairs (const juce::XmlElement& state)
    {
        const auto* copied = firstChildNamed (state, copiedControllersTag);

        if (copied == nullptr || ! DocumentFields::hasReadableVersion (*copied))
            return std::nullopt;

        std::vector<std::pair<int, int>> pairs;

        forEachItem (*copied, pairTag, [&pairs] (const juce::XmlElement& item)
        {
            const auto controller = readInteger (item, pairControllerAttribute, -1);
            const auto id = readInteger (item, pairParameterAttribute, -1);

            if (ProgramReader::isValidController (controller) && ProgramReader::isValidParameterId (id))
                pairs.emplace_back (controller, id);
        });

        return pairs;
    }

    juce::XmlElement* prependNew (juce::XmlElement& section, const juce::Identifier& itemName)
    {
        auto* item = new juce::XmlElement (itemName);
        section.prependChildElement (item);
        return item;
    }
}

/** A bank's revert data and editor state from a "Bank1" to "Bank3" element, read and
    checked before anything changes. Entries with indexes or values outside the tables
    are skipped. */
struct ZphsynthAAudioProcessor::BankRevertData
{
    std::array<bool, programsPerBank> listedAsDiffering {};
    std::array<int, programsPerBank> scrollOffsets {};
    std::array<juce::String, programsPerBank> revertNames;
    std::array<std::vector<std::pair<int, double>>, programsPerBank> revertValues;
    std::array<std::vector<ModderMute>, programsPerBank> revertMutes;
    std::map<std::pair<int, int>, std::vector<int>> revertOrders;   // (program, parameter id)
    std::array<std::vector<SelectedRing>, programsPerBank> selectedRings;
    std::array<std::vector<int>, programsPerBank> revertDrawerIds;
    std::array<std::vector<float>, programsPerBank> revertDrawerValues;

    /** False when one of the eight sections is missing. */
    bool read (const juce::XmlElement& bank, const ProgramReader& reader)
    {
        const auto* states = firstChildNamed (bank, revertStatesTag);
        const auto* scrolls = firstChildNamed (bank, drawerScrollTag);
        const auto* names = firstChildNamed (bank, revertNamesTag);
        const auto* values = firstChildNamed (bank, revertValuesTag);
        const auto* mutes = firstChildNamed (bank, revertMutesTag);
        const auto* orders = firstChildNamed (bank, revertOrdersTag);
        const auto* rings = firstChildNamed (bank, selectedKnobsTag);
        const auto* drawers = firstChildNamed (bank, revertDrawerListTag);

        if (states == nullptr || scrolls == nullptr || names == nullptr || values == nullptr
             || mutes == nullptr || orders == nullptr || rings == nullptr || drawers == nullptr)
            return false;

        readStates (*states);
        readScrollOffsets (*scrolls);
        readNames (*names);
        readValues (*values, reader);
        readMutes (*mutes);
        readOrders (*orders);
        readRings (*rings);
        readDrawers (*drawers, reader);
        return true;
    }

private:
    void readStates (const juce::XmlElement& section)
    {
        forEachItem (section, programBodyTag, [this] (const juce::XmlElement& item)
        {
            if (const auto program = programIndexOf (item); program >= 0)
                listedAsDiffering[(size_t) program] = true;
        });
    }

    void readScrollOffsets (const juce::XmlElement& section)
    {
        forEachItem (section, programBodyTag, [this] (const juce::XmlElement& item)
        {
            const auto program = programIndexOf (item);
            const auto offset = readInteger (item, scrollOffsetAttribute, -1);

            // -1 is the offset of a program no editor has shown yet.
            if (program >= 0 && offset >= -1)
                scrollOffsets[(size_t) program] = offset;
        });
    }

    void readNames (const juce::XmlElement& section)
    {
        forEachItem (section, nameTag, [this] (const juce::XmlElement& item)
        {
            const auto program = programIndexOf (item);
            const auto name = item.getStringAttribute (revertNameAttribute);

            if (program >= 0 && ProgramReader::isValidName (name))
                revertNames[(size_t) program] = name;
        });
    }

    void readValues (const juce::XmlElement& section, const ProgramReader& reader)
    {
        forEachItem (section, revertValueTag, [this, &reader] (const juce::XmlElement& item)
        {
            const auto program = programIndexOf (item);
            const auto id = readInteger (item, paramIndexAttribute, -1);
            const auto value = reader.acceptValue (DocumentFields::readNumber (item, revertValueAttribute, -1.0));

            if (program >= 0 && ProgramReader::isValidParameterId (id) && ! std::isnan (value))
                revertValues[(size_t) program].emplace_back (id, value);
        });
    }

    void readMutes (const juce::XmlElement& section)
    {
        forEachItem (section, revertMuteTag, [this] (const juce::XmlElement& item)
        {
            const auto program = programIndexOf (item);
            const ModderMute mute { readInteger (item, paramIndexAttribute, -1), readInteger (item, modderIndexAttribute, -1) };

            if (program >= 0 && ProgramReader::isValidParameterId (mute.parameterId) && ProgramReader::isValidSlot (mute.slot))
                revertMutes[(size_t) program].push_back (mute);
        });
    }

    void readOrders (const juce::XmlElement& section)
    {
        forEachItem (section, revertOrderTag, [this] (const juce::XmlElement& item)
        {
            const auto program = programIndexOf (item);
            const auto id = readInteger (item, paramIndexAttribute, -1);

            if (program < 0 || ! ProgramReader::isValidParameterId (id))
                return;

            // Appended to what earlier entries gave, unless the list would become unusable.
            auto order = revertOrders[{ program, id }];
            const auto slots = DocumentFields::readSlotList (item.getStringAttribute (modderOrderAttribute));
            order.insert (order.end(), slots.begin(), slots.end());

            if (ProgramReader::isValidSlotList (order))
                revertOrders[{ program, id }] = order;
        });
    }

    void readRings (const juce::XmlElement& section)
    {
        forEachItem (section, selectedKnobTag, [this] (const juce::XmlElement& item)
        {
            const auto program = programIndexOf (item);
            const SelectedRing ring { readInteger (item, paramIndexAttribute, -1), readInteger (item, modderIndexAttribute, -1) };

            if (program >= 0 && ProgramReader::isValidParameterId (ring.parameterId) && ProgramReader::isValidSlot (ring.slot))
                selectedRings[(size_t) program].push_back (ring);
        });
    }

    void readDrawers (const juce::XmlElement& section, const ProgramReader& reader)
    {
        forEachItem (section, revertDrawerTag, [this, &reader] (const juce::XmlElement& item)
        {
            const auto program = programIndexOf (item);
            const auto id = readInteger (item, indexAttribute, -1);
            const auto value = (float) reader.acceptValue (DocumentFields::readNumber (item, valueAttribute, -1.0));
            int target = -1;

            if (program < 0 || std::isnan (value) || ! reader.isDrawerEntry (id, value, target))
                return;

            auto& ids = revertDrawerIds[(size_t) program];

            if (std::find (ids.begin(), ids.end(), id) != ids.end())
                return;

            ids.push_back (id);
            revertDrawerValues[(size_t) program].push_back (value);
        });
    }
};

//==============================================================================
void ZphsynthAAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedReadLock programScope (programLock);
    const juce::ScopedReadLock controlScope (controlLock);
    lockOwner = 20;

    XmlChunk::write (*createStateXml(), destData);
}

void ZphsynthAAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedReadLock programScope (programLock);
    const juce::ScopedReadLock controlScope (controlLock);
    lockOwner = 16;

    getStateInformation (destData);
}

void ZphsynthAAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedWriteLock programScope (programLock);
    const juce::ScopedWriteLock controlScope (controlLock);
    lockOwner = 17;

    setStateInformation (data, sizeInBytes);
}

std::unique_ptr<juce::XmlElement> ZphsynthAAudioProcessor::createStateXml()
{
    auto state = std::make_unique<juce::XmlElement> (stateTag);
    state->setAttribute (versionAttribute, versionText);
    state->setAttribute (currentProgramAttribute, currentProgram);
    state->setAttribute (currentBankAttribute, currentBank);
    state->setAttribute (drawerOpenAttribute, drawerOpen ? trueText : falseText);
    state->setAttribute (browseDirectoryAttribute, browseFolder);

    if (clipboardProgram != nullptr)
        state->addChildElement (new juce::XmlElement (*clipboardProgram));

    if (! copiedControllerPairs.empty())
    {
        auto* copied = state->createNewChildElement (copiedControllersTag);
        copied->setAttribute (versionAttribute, versionText);

        // The last pair first.
        for (const auto& [controller, id] : copiedControllerPairs)
        {
            auto* pair = prependNew (*copied, pairTag);
            pair->setAttribute (pairControllerAttribute, controller);
            pair->setAttribute (pairParameterAttribute, id);
        }
    }

    for (int bank = 0; bank < numBanks; ++bank)
        state->addChildElement (createBankStateXml (bank).release());

    return state;
}

std::unique_ptr<juce::XmlElement> ZphsynthAAudioProcessor::createBankStateXml (int bank)
{
    auto element = std::make_unique<juce::XmlElement> (bankElementName (bank));
    element->setAttribute (bankNameAttribute, bankNames[bank]);

    auto& states = *element->createNewChildElement (revertStatesTag);
    auto& scrolls = *element->createNewChildElement (drawerScrollTag);
    auto& names = *element->createNewChildElement (revertNamesTag);
    auto& values = *element->createNewChildElement (revertValuesTag);
    auto& mutes = *element->createNewChildElement (revertMutesTag);
    auto& orders = *element->createNewChildElement (revertOrdersTag);
    auto& rings = *element->createNewChildElement (selectedKnobsTag);
    auto& drawers = *element->createNewChildElement (revertDrawerListTag);

    // From the last program and entry to the first, each put in front: the document
    // lists them in ascending order without walking the sections.
    for (int program = programsPerBank; --program >= 0;)
    {
        const auto& stored = programs[(size_t) bank][(size_t) program];
        const auto& name = programNames[(size_t) bank][program];
        const auto& revertName = revertNames[(size_t) bank][program];

        if (stored.programDiffers)
            prependNew (states, programBodyTag)->setAttribute (progIndexAttribute, program);

        auto* scroll = prependNew (scrolls, programBodyTag);
        scroll->setAttribute (progIndexAttribute, program);
        scroll->setAttribute (scrollOffsetAttribute, stored.drawerScroll);

        if (revertName != name)
        {
            auto* item = prependNew (names, nameTag);
            item->setAttribute (progIndexAttribute, program);
            item->setAttribute (revertNameAttribute, revertName);
        }

        for (int id = numParameters; --id >= 0;)
        {
            if (stored.programValues[(size_t) id] == stored.revertValues[(size_t) id])
                continue;

            auto* item = prependNew (values, revertValueTag);
            item->setAttribute (progIndexAttribute, program);
            item->setAttribute (paramIndexAttribute, id);
            DocumentFields::setNumber (*item, revertValueAttribute, DocumentFields::clampToUnit (stored.revertValues[(size_t) id]));
        }

        for (size_t i = stored.revertModderMutes.size(); i-- > 0;)
        {
            auto* item = prependNew (mutes, revertMuteTag);
            item->setAttribute (progIndexAttribute, program);
            item->setAttribute (paramIndexAttribute, stored.revertModderMutes[i].parameterId);
            item->setAttribute (modderIndexAttribute, stored.revertModderMutes[i].slot);
        }

        for (int id = numParameters; --id >= 0;)
        {
            const auto& order = stored.revertModderOrders[(size_t) id];

            if (order.empty())
                continue;

            auto* item = prependNew (orders, revertOrderTag);
            item->setAttribute (progIndexAttribute, program);
            item->setAttribute (paramIndexAttribute, id);
            item->setAttribute (modderOrderAttribute, DocumentFields::formatSlotList (order));
        }

        for (size_t i = stored.selectedRingLists.size(); i-- > 0;)
        {
            auto* item = prependNew (rings, selectedKnobTag);
            item->setAttribute (progIndexAttribute, program);
            item->setAttribute (paramIndexAttribute, stored.selectedRingLists[i].parameterId);
            item->setAttribute (modderIndexAttribute, stored.selectedRingLists[i].slot);
        }

        for (size_t i = stored.revertDrawerIds.size(); i-- > 0;)
        {
            auto* item = prependNew (drawers, revertDrawerTag);
            item->setAttribute (progIndexAttribute, program);
            item->setAttribute (indexAttribute, stored.revertDrawerIds[i]);
            DocumentFields::setNumber (*item, valueAttribute, DocumentFields::clampToUnit ((double) stored.revertDrawerValues[i]));
        }
    }

    element->addChildElement (createBankXml (bank).release());
    return element;
}

//==============================================================================
void ZphsynthAAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    pendingMessage.clear();

    // Parsed before the locks are taken: it changes nothing, and the audio thread's
    // blocks stay silent only while the state is applied.
    const auto state = XmlChunk::read (data, sizeInBytes);

    const juce::ScopedWriteLock programScope (programLock);
    const juce::ScopedWriteLock controlScope (controlLock);
    lockOwner = 11;

    if (state != nullptr && DocumentFields::isNamed (*state, stateTag))
        restoreState (*state);
}

void ZphsynthAAudioProcessor::restoreState (const juce::XmlElement& state)
{
    if (! DocumentFields::hasReadableVersion (state))
    {
        selectFirstProgramAfterRefusal ("Session version (" + DocumentFields::majorVersion (state)
                                          + ") != plugin version (" + DocumentFields::supportedMajorVersion + ").");
        return;
    }

    // Nothing of the root is applied unless every bank restores.
    const bool newDrawerOpen = state.getStringAttribute (drawerOpenAttribute) == trueText;
    auto program = readInteger (state, currentProgramAttribute, 0);
    auto bank = readInteger (state, currentBankAttribute, 0);
    program = isProgramIndex (program) ? program : 0;
    bank = (bank >= 0 && bank < numBanks) ? bank : 0;
    const auto newBrowseFolder = restoredBrowseFolder (state.getStringAttribute (browseDirectoryAttribute));

    auto newClipboard = restoredClipboard (state);
    auto newCopiedPairs = restoredCopiedPairs (state);

    for (int restoring = 0; restoring < numBanks; ++restoring)
    {
        if (! restoreBankState (firstChildNamed (state, bankElementName (restoring)), restoring))
        {
            // The banks restored before keep their new contents, already marked for
            // their documents to be rebuilt.
            selectFirstProgramAfterRefusal ("Saved session appears invalid/corrupted.");
            return;
        }
    }

    clipboardProgram = std::move (newClipboard);

    if (newCopiedPairs.has_value())
        copiedControllerPairs = std::move (*newCopiedPairs);

    drawerOpen = newDrawerOpen;
    browseFolder = newBrowseFolder;

    const auto index = bank * programsPerBank + program;
    changeProgramName (index, programNames[(size_t) bank][program]);
    setCurrentProgram (index);

    bulkLoadActive = false;
    changeStateFlags (storedValuesLoadBit, false);
}

void ZphsynthAAudioProcessor::selectFirstProgramAfterRefusal (const juce::String& message)
{
    pendingMessage = message;
    changeProgramName (0, programNames[0][0]);
    setCurrentProgram (0);

    bulkLoadActive = false;
    changeStateFlags (storedValuesLoadBit, false);
}

bool ZphsynthAAudioProcessor::restoreBankState (const juce::XmlElement* element, int bank)
{
    const juce::ScopedWriteLock programScope (programLock);
    const juce::ScopedWriteLock controlScope (controlLock);
    lockOwner = 12;

    if (element == nullptr)
        return true;

    const ProgramReader reader (*this, ProgramReader::Tolerance::none);
    auto data = std::make_unique<BankRevertData>();

    if (! data->read (*element, reader))
        return false;

    if (! loadBankXml (firstChildNamed (*element, bankDocumentTag), bank,
                       element->getStringAttribute (bankNameAttribute), false, false))
        return false;

    applyBankRevertData (bank, *data);
    return true;
}

void ZphsynthAAudioProcessor::applyBankRevertData (int bank, const BankRevertData& data)
{
    for (int program = 0; program < programsPerBank; ++program)
    {
        const auto p = (size_t) program;
        auto& stored = programs[(size_t) bank][p];

        revertNames[(size_t) bank].set (program, data.revertNames[p].isNotEmpty() ? data.revertNames[p]
                                                                                   : programNames[(size_t) bank][program]);
        stored.revertValues = stored.programValues;

        for (const auto& [id, value] : data.revertValues[p])
            stored.revertValues[(size_t) id] = value;

        // The revert lists are exactly what the state holds: an empty one stays empty.
        stored.selectedRingLists = data.selectedRings[p];
        stored.revertDrawerIds = data.revertDrawerIds[p];
        stored.revertDrawerValues = data.revertDrawerValues[p];
        stored.revertModderMutes = data.revertMutes[p];

        for (auto& order : stored.revertModderOrders)
            order.clear();

        stored.drawerScroll = data.scrollOffsets[p];
    }

    for (const auto& [where, order] : data.revertOrders)
        programs[(size_t) bank][(size_t) where.first].revertModderOrders[(size_t) where.second] = order;

    // The differing flag is the state's own; the bits say where a listed program differs.
    for (int program = 0; program < programsPerBank; ++program)
    {
        auto& stored = programs[(size_t) bank][(size_t) program];
        stored.programDiffers = data.listedAsDiffering[(size_t) program];
        stored.differsBits = stored.programDiffers ? differsFromRevert (bank, program) : std::bitset<parameterBitCount>();
    }
}
