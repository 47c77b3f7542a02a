// The host's state chunk: all three banks with their revert baselines, modified flags
// and editor state, the current program, the clipboard program and the copied
// controller pairs.
#include "processor/ZphsynthAAudioProcessor.h"

#include "processor/DocumentFields.h"
#include "processor/DocumentNames.h"
#include "processor/ProgramDocument.h"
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

    // Banks count from zero in the code and from one in the document: bank 0 is "Bank1".
    juce::String bankElementName (int bank)
    {
        return "Bank" + juce::String (bank + 1);
    }

    using Node = DocumentTree::Node;

    /** The children of a section that carry the item name, letter case ignored. */
    template <typename Function>
    void forEachItem (const Node& section, const juce::Identifier& itemName, Function&& function)
    {
        // Items are visited in document order. The readers below depend on it where a later entry
        // replaces or extends an earlier one.
        for (auto* item : section.getChildIterator())
            if (DocumentFields::isNamed (*item, itemName))
                function (*item);
    }

    /** "ProgIndex" of a section item, or -1 when it lies outside the bank. */
    int programIndexOf (const Node& item)
    {
        // A missing attribute reads as -1, fails the range check and ends up like an index outside
        // the bank, so callers need one test for both.
        const auto program = readInteger (item, progIndexAttribute, -1);
        return isProgramIndex (program) ? program : -1;
    }

    /** The browse folder a state names, when it can be used here: a path that is not
        absolute (such as one written on another system) or no longer exists gives none. */
    juce::String restoredBrowseFolder (const juce::String& path)
    {
        // The path is tested for being absolute before a juce::File is made from it, because that
        // constructor expects an absolute path.
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).exists())
            return {};

        return path;
    }

    /** The state's clipboard program, or none when it has none of this version: its
        text parsed on its own gives the element that parsing the whole state holds. */
    std::unique_ptr<juce::XmlElement> restoredClipboard (const Node& state)
    {
        const auto* clipboard = firstChildNamed (state, clipboardProgramTag);

        if (clipboard == nullptr || ! DocumentFields::hasReadableVersion (*clipboard))
            return {};

        const auto text = clipboard->getSourceText();
        // The new element owns its content and does not depend on the tree it came from. Text that
        // does not parse gives a null pointer, which restoreState() treats as no clipboard.
        return juce::XmlDocument (juce::String::fromUTF8 (text.data(), (int) text.size())).getDocumentElement();
    }

    /** The state's copied controller pairs in document order (pairs outside the controller
        and parameter ranges left out), or nothing when it has none of this version. A
        parameter keeps only its last pair, the one pasting would leave it following, so
        the list never grows past one pair per parameter. */
    std::optional<std::vector<std::pair<int, int>>> restoredCopiedPairs (const Node& state)
    {
        const auto* copied = firstChildNamed (state, copiedControllersTag);

        if (copied == nullptr || ! DocumentFields::hasReadableVersion (*copied))
            return std::nullopt;

        struct LastPair { int position = -1; int controller = 0; };
        // One entry per parameter id, with position -1 for a parameter that no accepted pair
        // names.
        std::vector<LastPair> lastPairs ((size_t) numParameters);
        int position = 0;

        forEachItem (*copied, pairTag, [&] (const Node& item)
        {
            const auto controller = readInteger (item, pairControllerAttribute, -1);
            const auto id = readInteger (item, pairParameterAttribute, -1);

            // Later pairs overwrite earlier ones of the same parameter. The pairs 7 to 3, 9 to 5
            // and 11 to 3, controller first, leave parameter 3 with controller 11 at position 2
            // and parameter 5 with controller 9 at position 1, so the result is 9 to 5, then 11 to
            // 3. A refused pair uses up no position.
            if (ProgramReader::isValidController (controller) && ProgramReader::isValidParameterId (id))
                lastPairs[(size_t) id] = { position++, controller };
        });

        std::vector<int> ids;

        for (int id = 0; id < numParameters; ++id)
            if (lastPairs[(size_t) id].position >= 0)
                ids.push_back (id);

        // The ids were gathered in ascending order and go back to document order here. No two
        // positions are equal, so it does not matter that std::sort may reorder equal elements.
        std::sort (ids.begin(), ids.end(), [&lastPairs] (int a, int b)
        {
            return lastPairs[(size_t) a].position < lastPairs[(size_t) b].position;
        });

        std::vector<std::pair<int, int>> pairs;

        // The controller comes first and the parameter id second. Both are plain integers, so the
        // compiler would not notice them swapped.
        for (auto id : ids)
            pairs.emplace_back (lastPairs[(size_t) id].controller, id);

        // A section without a usable pair still gives a list, an empty one, which replaces the
        // copied pairs on restoring. Returning nothing leaves them as they are.
        return pairs;
    }

    // The section takes ownership of the new item. The returned pointer is for setting attributes
    // and must not be deleted.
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
    // A program is listed by being named in the section. One that is not named stays false.
    std::array<bool, programsPerBank> listedAsDiffering {};
    // A program without a usable entry keeps offset 0.
    std::array<int, programsPerBank> scrollOffsets {};
    // An empty name means that the state gave none, and applyBankRevertData() then takes the
    // program's own name.
    std::array<juce::String, programsPerBank> revertNames;
    // Holds the listed values alone, not a full table. Parameters that are absent here get the
    // program's own value as their revert value.
    std::array<std::vector<std::pair<int, double>>, programsPerBank> revertValues;
    std::array<std::vector<ModderMute>, programsPerBank> revertMutes;
    std::map<std::pair<int, int>, std::vector<int>> revertOrders;   // (program, parameter id)
    std::array<std::vector<SelectedRing>, programsPerBank> selectedRings;
    // Runs in parallel with the values below: entry i of one belongs to entry i of the other, so
    // both must grow together.
    std::array<std::vector<int>, programsPerBank> revertDrawerIds;
    std::array<std::vector<float>, programsPerBank> revertDrawerValues;

    /** False when one of the eight sections is missing. */
    bool read (const Node& bank, const ProgramReader& reader)
    {
        const auto* states = firstChildNamed (bank, revertStatesTag);
        const auto* scrolls = firstChildNamed (bank, drawerScrollTag);
        const auto* names = firstChildNamed (bank, revertNamesTag);
        const auto* values = firstChildNamed (bank, revertValuesTag);
        const auto* mutes = firstChildNamed (bank, revertMutesTag);
        const auto* orders = firstChildNamed (bank, revertOrdersTag);
        const auto* rings = firstChildNamed (bank, selectedKnobsTag);
        const auto* drawers = firstChildNamed (bank, revertDrawerListTag);

        // Checked before the first section is read, so a refused bank leaves this object unfilled.
        // An empty section is accepted, which is why createBankStateXml() writes all eight even
        // when they have no entries.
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
    void readStates (const Node& section)
    {
        forEachItem (section, programBodyTag, [this] (const Node& item)
        {
            if (const auto program = programIndexOf (item); program >= 0)
                listedAsDiffering[(size_t) program] = true;
        });
    }

    void readScrollOffsets (const Node& section)
    {
        forEachItem (section, programBodyTag, [this] (const Node& item)
        {
            const auto program = programIndexOf (item);
            // A missing offset also reads as -1 and is stored as such. Anything lower is skipped
            // and leaves the 0 from the start.
            const auto offset = readInteger (item, scrollOffsetAttribute, -1);

            // -1 is the offset of a program no editor has shown yet.
            if (program >= 0 && offset >= -1)
                scrollOffsets[(size_t) program] = offset;
        });
    }

    void readNames (const Node& section)
    {
        forEachItem (section, nameTag, [this] (const Node& item)
        {
            const auto program = programIndexOf (item);
            const auto name = item.getStringAttribute (revertNameAttribute);

            // A name that is not valid is dropped, so the program falls back to its own name. Of
            // two valid entries for one program the later one stays.
            if (program >= 0 && ProgramReader::isValidName (name))
                revertNames[(size_t) program] = name;
        });
    }

    void readValues (const Node& section, const ProgramReader& reader)
    {
        forEachItem (section, revertValueTag, [this, &reader] (const Node& item)
        {
            const auto program = programIndexOf (item);
            const auto id = readInteger (item, paramIndexAttribute, -1);
            const auto value = reader.acceptValue (DocumentFields::readNumber (item, revertValueAttribute, -1.0));

            // A refused value is recognised by being NaN, which no ordinary comparison would
            // catch. Repeated entries for one parameter are kept in order, and the last takes
            // effect when the list is applied.
            if (program >= 0 && ProgramReader::isValidParameterId (id) && ! std::isnan (value))
                revertValues[(size_t) program].emplace_back (id, value);
        });
    }

    void readMutes (const Node& section)
    {
        forEachItem (section, revertMuteTag, [this] (const Node& item)
        {
            const auto program = programIndexOf (item);
            // A missing index reads as -1, and the checks below have to turn it away before it can
            // be used to index a table.
            const ModderMute mute { readInteger (item, paramIndexAttribute, -1), readInteger (item, modderIndexAttribute, -1) };

            if (program >= 0 && ProgramReader::isValidParameterId (mute.parameterId) && ProgramReader::isValidSlot (mute.slot))
                revertMutes[(size_t) program].push_back (mute);
        });
    }

    void readOrders (const Node& section)
    {
        forEachItem (section, revertOrderTag, [this] (const Node& item)
        {
            const auto program = programIndexOf (item);
            const auto id = readInteger (item, paramIndexAttribute, -1);

            if (program < 0 || ! ProgramReader::isValidParameterId (id))
                return;

            // Appended to what earlier entries gave, unless the list would become unusable.
            auto order = revertOrders[{ program, id }];
            const auto slots = DocumentFields::readSlotList (item.getStringAttribute (modderOrderAttribute));
            order.insert (order.end(), slots.begin(), slots.end());

            // Entries for the same program and parameter are joined: 2, 0 followed by 1 gives 2,
            // 0, 1. The joining is done on a copy, so a list that becomes invalid leaves the
            // earlier one standing. The lookup above has already made a map entry, so a refused
            // first order leaves an empty list behind.
            if (ProgramReader::isValidSlotList (order))
                revertOrders[{ program, id }] = order;
        });
    }

    void readRings (const Node& section)
    {
        forEachItem (section, selectedKnobTag, [this] (const Node& item)
        {
            const auto program = programIndexOf (item);
            const SelectedRing ring { readInteger (item, paramIndexAttribute, -1), readInteger (item, modderIndexAttribute, -1) };

            // The same checks as for mutes, since a ring is also named by a parameter and a slot.
            if (program >= 0 && ProgramReader::isValidParameterId (ring.parameterId) && ProgramReader::isValidSlot (ring.slot))
                selectedRings[(size_t) program].push_back (ring);
        });
    }

    void readDrawers (const Node& section, const ProgramReader& reader)
    {
        forEachItem (section, revertDrawerTag, [this, &reader] (const Node& item)
        {
            const auto program = programIndexOf (item);
            const auto id = readInteger (item, indexAttribute, -1);
            // Converted to float before it is checked, so the value tested is the one that gets
            // stored.
            const auto value = (float) reader.acceptValue (DocumentFields::readNumber (item, valueAttribute, -1.0));
            int target = -1;

            if (program < 0 || std::isnan (value) || ! reader.isDrawerEntry (id, value, target))
                return;

            auto& ids = revertDrawerIds[(size_t) program];

            // The first entry for a parameter stays and later ones are skipped, unlike the revert
            // values, where the last takes effect. This keeps the ids in the drawer list unique.
            if (std::find (ids.begin(), ids.end(), id) != ids.end())
                return;

            ids.push_back (id);
            revertDrawerValues[(size_t) program].push_back (value);
        });
    }
};

//==============================================================================
/** What a state document holds of one stored program beyond its own document. */
struct ProgramStateSnapshot
{
    // The overall flag is saved without the bits behind it. Those are worked out again when the
    // state is restored.
    bool differs = false;
    int scroll = 0;
    juce::String name, revertName;
    // Both tables are copied whole under the locks. Which entries differ, and so need writing, is
    // found later outside them.
    std::array<double, numParameters> values {}, revertValues {};
    std::vector<ModderMute> revertMutes;
    std::vector<std::pair<int, std::vector<int>>> revertOrders;     // (parameter id, order), ascending ids
    std::vector<SelectedRing> rings;
    // Parallel to the values below. createBankStateXml() uses one index for both, so they need the
    // same length.
    std::vector<int> revertDrawerIds;
    std::vector<float> revertDrawerValues;
};

/** Everything a state document is made of, copied under the read locks so that the
    document can be built after they are released. */
struct StateSnapshot
{
    struct Bank
    {
        juce::String name;
        std::array<ProgramStateSnapshot, ZphsynthAAudioProcessor::programsPerBank> programs;
        BankSnapshot document;
    };

    int currentProgram = 0, currentBank = 0;
    bool drawerOpen = false;
    juce::String browseFolder;
    // Shares the clipboard element instead of copying it while the locks are held. The element is
    // const, and the processor replaces its pointer rather than the content, so this one stays
    // valid.
    std::shared_ptr<const juce::XmlElement> clipboard;
    ControllerMap::Pairs copiedPairs;
    std::array<Bank, ZphsynthAAudioProcessor::numBanks> banks;
};

namespace
{
    // Builds one bank's element from the snapshot alone, without a lock. Apart from the scroll
    // offsets, an entry is written where there is something to tell, and the reader fills the gaps
    // from the program itself.
    std::unique_ptr<juce::XmlElement> createBankStateXml (int bank, const StateSnapshot::Bank& snapshot,
                                                          const juce::String& versionText)
    {
        auto element = std::make_unique<juce::XmlElement> (bankElementName (bank));
        element->setAttribute (bankNameAttribute, snapshot.name);

        // The sections are created up front and filled side by side in a single pass over the
        // programs. BankRevertData::read() refuses a bank that lacks one of them.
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
        for (int program = ZphsynthAAudioProcessor::programsPerBank; --program >= 0;)
        {
            const auto& stored = snapshot.programs[(size_t) program];

            // Listing a program is the whole message: the item carries its index and no flag.
            if (stored.differs)
                prependNew (states, programBodyTag)->setAttribute (progIndexAttribute, program);

            // Written for each program, even at offset 0.
            auto* scroll = prependNew (scrolls, programBodyTag);
            scroll->setAttribute (progIndexAttribute, program);
            scroll->setAttribute (scrollOffsetAttribute, stored.scroll);

            // No entry means that the revert name equals the name, which is how the reader takes
            // it.
            if (stored.revertName != stored.name)
            {
                auto* item = prependNew (names, nameTag);
                item->setAttribute (progIndexAttribute, program);
                item->setAttribute (revertNameAttribute, stored.revertName);
            }

            for (int id = numParameters; --id >= 0;)
            {
                // Equal values are left out, since restoring begins with a copy of the program's
                // values. With a value of 0.5 and a revert value of 0.25 the entry says 0.25, and
                // with 0.5 in both there is no entry.
                if (stored.values[(size_t) id] == stored.revertValues[(size_t) id])
                    continue;

                auto* item = prependNew (values, revertValueTag);
                item->setAttribute (progIndexAttribute, program);
                item->setAttribute (paramIndexAttribute, id);
                // The comparison above uses the raw numbers, but what is written is clamped to the
                // unit range.
                DocumentFields::setNumber (*item, revertValueAttribute, DocumentFields::clampToUnit (stored.revertValues[(size_t) id]));
            }

            // The index is unsigned, so it is tested before it is lowered: three entries give 2,
            // 1, 0, and an empty list does not enter the loop. A test for i >= 0 would not end.
            for (size_t i = stored.revertMutes.size(); i-- > 0;)
            {
                auto* item = prependNew (mutes, revertMuteTag);
                item->setAttribute (progIndexAttribute, program);
                item->setAttribute (paramIndexAttribute, stored.revertMutes[i].parameterId);
                item->setAttribute (modderIndexAttribute, stored.revertMutes[i].slot);
            }

            for (size_t i = stored.revertOrders.size(); i-- > 0;)
            {
                auto* item = prependNew (orders, revertOrderTag);
                item->setAttribute (progIndexAttribute, program);
                item->setAttribute (paramIndexAttribute, stored.revertOrders[i].first);
                item->setAttribute (modderOrderAttribute, DocumentFields::formatSlotList (stored.revertOrders[i].second));
            }

            for (size_t i = stored.rings.size(); i-- > 0;)
            {
                auto* item = prependNew (rings, selectedKnobTag);
                item->setAttribute (progIndexAttribute, program);
                item->setAttribute (paramIndexAttribute, stored.rings[i].parameterId);
                item->setAttribute (modderIndexAttribute, stored.rings[i].slot);
            }

            for (size_t i = stored.revertDrawerIds.size(); i-- > 0;)
            {
                auto* item = prependNew (drawers, revertDrawerTag);
                item->setAttribute (progIndexAttribute, program);
                item->setAttribute (indexAttribute, stored.revertDrawerIds[i]);
                DocumentFields::setNumber (*item, valueAttribute, DocumentFields::clampToUnit ((double) stored.revertDrawerValues[i]));
            }
        }

        // The parent takes ownership, hence release(). The bank's own document is a child beside
        // the eight sections, and readState() finds it by its tag.
        element->addChildElement (buildBankDocument (snapshot.document, versionText).release());
        return element;
    }

    std::unique_ptr<juce::XmlElement> createStateXml (const StateSnapshot& snapshot, const juce::String& versionText)
    {
        // Works on the snapshot alone. getStateInformation() has left its lock scopes by the time
        // it calls this, so a slow build does not keep other threads waiting.
        ProcessorLock::markWorkOutsideLocks();
        auto state = std::make_unique<juce::XmlElement> (stateTag);
        state->setAttribute (versionAttribute, versionText);
        state->setAttribute (currentProgramAttribute, snapshot.currentProgram);
        state->setAttribute (currentBankAttribute, snapshot.currentBank);
        // Written as text and compared with the same text on reading. Anything else there counts
        // as closed.
        state->setAttribute (drawerOpenAttribute, snapshot.drawerOpen ? trueText : falseText);
        state->setAttribute (browseDirectoryAttribute, snapshot.browseFolder);

        // The document needs an element of its own to delete, while the snapshot's is shared and
        // const, so this makes a deep copy.
        if (snapshot.clipboard != nullptr)
            state->addChildElement (new juce::XmlElement (*snapshot.clipboard));

        // Without pairs there is no section, and a state without it leaves the copied pairs alone
        // when it is restored.
        if (! snapshot.copiedPairs.empty())
        {
            auto* copied = state->createNewChildElement (copiedControllersTag);
            copied->setAttribute (versionAttribute, versionText);

            // The last pair first.
            for (const auto& [controller, id] : snapshot.copiedPairs)
            {
                auto* pair = prependNew (*copied, pairTag);
                pair->setAttribute (pairControllerAttribute, controller);
                pair->setAttribute (pairParameterAttribute, id);
            }
        }

        for (int bank = 0; bank < ZphsynthAAudioProcessor::numBanks; ++bank)
            state->addChildElement (createBankStateXml (bank, snapshot.banks[(size_t) bank], versionText).release());

        return state;
    }
}

/** A state document read and checked before anything changes: the root's values and,
    per bank, whether it is present and what it restores. */
struct ZphsynthAAudioProcessor::RestoredState
{
    struct Bank
    {
        // A bank that is absent from the document is skipped and keeps its contents. One that is
        // present but not readable ends the restore, so the two cases need separate flags.
        bool present = false;
        bool readable = false;
        juce::String name;
        std::unique_ptr<BankRevertData> revert;
        std::vector<ProgramTables> loaded;
    };

    bool readableVersion = false;
    // Filled in for a refused version as well, because the message names it.
    juce::String majorVersion;
    bool drawerOpen = false;
    int program = 0, bank = 0;
    juce::String browseFolder;
    std::unique_ptr<juce::XmlElement> clipboard;
    // No value leaves the processor's copied pairs as they are, while an empty list replaces them.
    std::optional<ControllerMap::Pairs> copiedPairs;
    std::array<Bank, numBanks> banks;
};

//==============================================================================
void ZphsynthAAudioProcessor::takeStateSnapshot (StateSnapshot& snapshot)
{
    // Called with both locks held for reading.
    snapshot.currentProgram = storage.getCurrentProgram();
    snapshot.currentBank = storage.getCurrentBank();
    snapshot.drawerOpen = drawerOpen;
    snapshot.browseFolder = browseFolder;
    snapshot.clipboard = clipboardProgram;
    snapshot.copiedPairs = controllers.getCopiedPairs();

    for (int bank = 0; bank < numBanks; ++bank)
    {
        auto& bankSnapshot = snapshot.banks[(size_t) bank];
        bankSnapshot.name = storage.getBankName (bank);
        // Fills what the bank's own document is built from, while the loop below gathers what the
        // state keeps beyond it. Both happen under the same locks and so describe the same moment.
        takeBankSnapshot (bank, bankSnapshot.document);

        for (int program = 0; program < programsPerBank; ++program)
        {
            const auto& stored = storage.get (bank, program);
            auto& copy = bankSnapshot.programs[(size_t) program];

            copy.differs = stored.programDiffers;
            copy.scroll = stored.drawerScroll;
            copy.name = storage.getName (bank, program);
            copy.revertName = storage.getRevertName (bank, program);
            copy.values = stored.programValues;
            copy.revertValues = stored.revertValues;
            copy.revertMutes = stored.revertModderMutes;
            copy.rings = stored.selectedRingLists;
            copy.revertDrawerIds = stored.revertDrawerIds;
            copy.revertDrawerValues = stored.revertDrawerValues;

            // Flattens the orders into pairs of parameter id and list, so that writing them later
            // needs no access to the stored program.
            stored.revertModderOrders.forEachOrder ([&copy] (int id, const std::vector<int>& order)
            {
                copy.revertOrders.emplace_back (id, order);
            });
        }
    }
}

void ZphsynthAAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Kept on the heap because it holds two full value tables for each program of each bank, a lot
    // to put on the stack of a host's thread.
    auto snapshot = std::make_unique<StateSnapshot>();

    {
        // Both read locks are held for the whole copy, so the current program, the banks and their
        // baselines fit together. The block ends before any XML is built.
        const ProcessorLock::ScopedRead programScope (programLock);
        const ProcessorLock::ScopedRead controlScope (controlLock);
        lockOwner = 20;
        takeStateSnapshot (*snapshot);
    }

    XmlChunk::write (*createStateXml (*snapshot, versionText), destData);
}

// Gives the same full state as getStateInformation(), with all banks, not just the current
// program. The locks taken here are released before that call, which takes its own.
void ZphsynthAAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    {
        const ProcessorLock::ScopedRead programScope (programLock);
        const ProcessorLock::ScopedRead controlScope (controlLock);
        lockOwner = 16;
    }

    getStateInformation (destData);
}

// Expects the full state that getCurrentProgramStateInformation() writes. The block ends before
// the call below, which parses the data without the locks. Holding them across it would block
// other threads for the whole parse.
void ZphsynthAAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    {
        const ProcessorLock::ScopedWrite programScope (programLock);
        const ProcessorLock::ScopedWrite controlScope (controlLock);
        lockOwner = 17;
    }

    setStateInformation (data, sizeInBytes);
}

//==============================================================================
void ZphsynthAAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    {
        // A message from an earlier load goes away even when the new data turns out to be
        // unusable.
        const ProcessorLock::ScopedWrite scope (controlLock);
        pendingMessage.clear();
    }

    // Parsed and read before the locks are taken: that changes nothing, and the audio
    // thread's blocks stay silent only while the state is applied.
    const auto state = XmlChunk::readTree (data, sizeInBytes);

    // Data that is not a state document is ignored without a message, and the programs stay as
    // they are.
    if (state == nullptr || ! DocumentFields::isNamed (state->getDocumentElement(), stateTag))
        return;

    auto restored = std::make_unique<RestoredState>();
    readState (*state, *restored);

    // Held across the whole restore, so no other thread can take these locks between two banks or
    // before the final switch. The steps inside take the same locks again on this thread.
    const ProcessorLock::ScopedWrite programScope (programLock);
    const ProcessorLock::ScopedWrite controlScope (controlLock);
    lockOwner = 11;
    restoreState (*restored);
}

// Fills the restored structure without changing the processor, so it can run before the locks are
// taken. Root values that cannot be used fall back to a default, while an unusable bank is marked
// and ends the reading.
void ZphsynthAAudioProcessor::readState (const DocumentTree& tree, RestoredState& restored)
{
    const auto& state = tree.getDocumentElement();
    restored.readableVersion = DocumentFields::hasReadableVersion (state);
    restored.majorVersion = DocumentFields::majorVersion (state);

    // With another version nothing further is read. restoreState() then needs just the flag and
    // the major version for its message.
    if (! restored.readableVersion)
        return;

    restored.drawerOpen = state.getStringAttribute (drawerOpenAttribute) == trueText;
    const auto program = readInteger (state, currentProgramAttribute, 0);
    const auto bank = readInteger (state, currentBankAttribute, 0);
    // Program and bank are checked separately: a valid bank with an unusable program opens that
    // bank's first program.
    restored.program = isProgramIndex (program) ? program : 0;
    restored.bank = ProgramStorage::isBank (bank) ? bank : 0;
    restored.browseFolder = restoredBrowseFolder (state.getStringAttribute (browseDirectoryAttribute));
    restored.clipboard = restoredClipboard (state);
    restored.copiedPairs = restoredCopiedPairs (state);

    const ProgramReader reader (model, ProgramReader::Tolerance::none);

    for (int index = 0; index < numBanks; ++index)
    {
        auto& bank = restored.banks[(size_t) index];
        const auto* element = firstChildNamed (state, bankElementName (index));

        // A missing bank is no error. It stays marked as absent and the next one is read.
        if (element == nullptr)
            continue;

        bank.present = true;
        bank.name = element->getStringAttribute (bankNameAttribute);
        bank.revert = std::make_unique<BankRevertData>();
        // The bank's document is read only after its eight sections were found, because && stops
        // at the first false.
        bank.readable = bank.revert->read (*element, reader)
                         && readBankDocument (firstChildNamed (*element, bankDocumentTag), false, bank.loaded);

        // A bank that cannot be restored ends the restore: the banks after it are not read.
        if (! bank.readable)
            return;
    }
}

// Called by setStateInformation() with both write locks held. Banks are applied first, then the
// root's values, and last the switch that makes the saved program sound. A refusal ends in
// selectFirstProgramAfterRefusal() instead.
void ZphsynthAAudioProcessor::restoreState (const RestoredState& restored)
{
    if (! restored.readableVersion)
    {
        selectFirstProgramAfterRefusal ("Session version (" + restored.majorVersion
                                          + ") != plugin version (" + DocumentFields::supportedMajorVersion + ").");
        return;
    }

    // Nothing of the root is applied unless every bank restores.
    for (int index = 0; index < numBanks; ++index)
    {
        const auto& bank = restored.banks[(size_t) index];

        if (! bank.present)
            continue;

        if (! bank.readable)
        {
            // The banks restored before keep their new contents, already marked for
            // their documents to be rebuilt.
            selectFirstProgramAfterRefusal ("Saved session appears invalid/corrupted.");
            return;
        }

        restoreBankState (*bank.revert, bank.loaded, bank.name, index);
    }

    // Replaces the pointer rather than editing the old element, which a state snapshot may still
    // be sharing. A state without a clipboard empties it.
    clipboardProgram = restored.clipboard != nullptr ? std::make_shared<const juce::XmlElement> (*restored.clipboard)
                                                     : nullptr;

    // Unlike the clipboard, copied pairs that the state does not hold stay as they were.
    if (restored.copiedPairs.has_value())
        controllers.setCopiedPairs (*restored.copiedPairs);

    drawerOpen = restored.drawerOpen;
    browseFolder = restored.browseFolder;

    // The reverse of the split in switchProgram(): the bank number times the bank size, plus the
    // program's place in the bank.
    const auto index = restored.bank * programsPerBank + restored.program;
    // Gives the program the name it already has, for the side effects: the name bit is compared
    // with the revert name and a name notice is queued. Done before the switch.
    changeProgramName (index, storage.getName (restored.bank, restored.program));
    setCurrentProgram (index);

    // Lowered after the switch, not before. While it is set, switchProgram() does not store the
    // live controller map into the current program, which may by now hold restored pairs.
    bulkLoadActive = false;
    changeStateFlags (storedValuesLoadBit, false);
}

// Used for both refusals. It leaves the message for later pick-up and selects bank 0, program 0,
// so a definite program is current whatever was restored before.
void ZphsynthAAudioProcessor::selectFirstProgramAfterRefusal (const juce::String& message)
{
    pendingMessage = message;
    changeProgramName (0, storage.getName (0, 0));
    setCurrentProgram (0);

    // The same closing steps as after a successful restore: with the flag left raised, later
    // switches would go on skipping their saving and clearing.
    bulkLoadActive = false;
    changeStateFlags (storedValuesLoadBit, false);
}

void ZphsynthAAudioProcessor::restoreBankState (const BankRevertData& data, const std::vector<ProgramTables>& loaded,
                                                const juce::String& bankName, int bank)
{
    const ProcessorLock::ScopedWrite programScope (programLock);
    const ProcessorLock::ScopedWrite controlScope (controlLock);
    lockOwner = 12;

    // The bank's programs come first, because the revert data is built on them: values and names
    // that the state does not list are taken from the programs just loaded.
    applyLoadedBank (bank, loaded, bankName, false);
    applyBankRevertData (bank, data);
}

// Rebuilds the baselines of one bank from what the state lists. Expects the bank's programs to be
// in place already and both write locks to be held.
void ZphsynthAAudioProcessor::applyBankRevertData (int bank, const BankRevertData& data)
{
    for (int program = 0; program < programsPerBank; ++program)
    {
        const auto p = (size_t) program;
        auto& stored = storage.get (bank, program);

        storage.setRevertName (bank, program, data.revertNames[p].isNotEmpty() ? data.revertNames[p]
                                                                              : storage.getName (bank, program));
        // Begins with the program's own values and lays the listed ones over them. If parameter 12
        // is 0.5 in the program and listed with 0.25, its revert value becomes 0.25 and the others
        // equal the program's.
        stored.revertValues = stored.programValues;

        for (const auto& [id, value] : data.revertValues[p])
            stored.revertValues[(size_t) id] = value;

        // The revert lists are exactly what the state holds: an empty one stays empty.
        stored.selectedRingLists = data.selectedRings[p];
        stored.revertDrawerIds = data.revertDrawerIds[p];
        stored.revertDrawerValues = data.revertDrawerValues[p];
        stored.revertModderMutes = data.revertMutes[p];

        // Emptied for each program here and filled after the loop, because the orders of the whole
        // bank sit in one map.
        stored.revertModderOrders.clear();

        stored.drawerScroll = data.scrollOffsets[p];
    }

    // The first part of the key is the program and the second the parameter id. Programs without
    // an entry keep the empty orders left by the loop above.
    for (const auto& [where, order] : data.revertOrders)
        storage.get (bank, where.first).revertModderOrders.edit (where.second) = order;

    // The differing flag is the state's own; the bits say where a listed program differs.
    for (int program = 0; program < programsPerBank; ++program)
    {
        // A second pass, because the comparison needs the complete baseline, including the orders
        // filled in just above.
        auto& stored = storage.get (bank, program);
        stored.programDiffers = data.listedAsDiffering[(size_t) program];
        // Later edits recompute the overall flag from these bits, so a listed program needs them
        // filled in, or its first edit could drop differences found here. A program that is not
        // listed gets no bits, even if a comparison would find some.
        stored.differsBits = stored.programDiffers ? storage.differsFromRevert (bank, program) : StoredProgram::DiffersBits();
    }
}
