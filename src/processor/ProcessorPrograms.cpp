// Program change, Init, Revert and the edits of the current program's routing lists.
#include "processor/ZphsynthAAudioProcessor.h"

#include "params/Modder.h"
#include "processor/HostNameCall.h"
#include "synth/engine/SynthEngine.h"

#include <algorithm>
#include <string>

namespace
{
    // Counted in characters, not bytes: a name of 24 characters is kept whole and one of 30 loses
    // its last six.
    constexpr int maxProgramNameLength = 24;

    // Room for what applying a whole program reports: every value, each route cleared,
    // assigned and its maps reset, and the display update.
    constexpr int programReports = 4 * numParameters;

    // The search is case-sensitive and matches anywhere in the name. applyStoredProgram() splits
    // the parameters into an early and a late pass with this test, so both passes must go on
    // sharing it, or a parameter could be applied twice or left out.
    bool nameContainsFreerun (const PluginParameter& parameter)
    {
        return parameter.name.find ("Freerun") != std::string::npos;
    }

    /** A host's name, handed on one character per byte: its bytes read as UTF-8, or as
        Latin-1, as they came, when they are not valid UTF-8. */
    juce::String hostText (const juce::String& bytewise)
    {
        // The cast below keeps the low eight bits of a character, so the characters 0xC3 and 0xA9
        // become the two bytes that UTF-8 reads as a single é.
        std::string bytes;

        for (auto character : bytewise)
            bytes.push_back ((char) (unsigned char) character);

        // A Latin-1 é at the end of a name is the lone byte 0xE9, which opens a UTF-8 sequence
        // that is not completed. Such a name fails here and is returned as it came.
        if (! juce::CharPointer_UTF8::isValidString (bytes.c_str(), (int) bytes.size()))
            return bytewise;

        return juce::String::fromUTF8 (bytes.c_str(), (int) bytes.size());
    }
}

// Runs the operation with both locks held for writing, collects what it reports for the host and
// sends that once the locks are released. Calls may nest, since revertProgram() comes back here
// through setCurrentProgram(), so the locks must allow the writing thread to enter again.
template <typename Operation>
void ZphsynthAAudioProcessor::applyToWholeProgram (int lockOwnerCode, Operation&& operation)
{
    // Called by an operation that holds the locks already, nothing may be allocated here.
    const auto capacity = programLock.isWrittenByThisThread() ? 0 : programReports;
    // Allocated before the locks are taken. The reports write through the pointer taken from this
    // vector, so it must outlive them and must not be resized.
    std::vector<HostReports::Report> storage ((size_t) capacity);
    HostReports reports (storage.data(), capacity);

    {
        // Program lock first, control lock second, as in the other methods that take both. Taking
        // them in the opposite order in one place could deadlock two threads.
        const ProcessorLock::ScopedWrite programScope (programLock);
        const ProcessorLock::ScopedWrite controlScope (controlLock);
        // Declared after the two lock scopes, so it is destroyed before they are: the collecting
        // ends while the locks are still held.
        const HostReportCollection collection (*this, reports);
        lockOwner = lockOwnerCode;
        operation();
    }

    // The host's callback may take its own time: the audio thread must not meet it.
    sendHostReports (reports);
}

void ZphsynthAAudioProcessor::setCurrentProgram (int index)
{
    if (index >= 0 && index < numPrograms)
        applyToWholeProgram (9, [this, index] { switchProgram (index); });
}

// Needs both write locks, which applyToWholeProgram() holds. The program being left is saved and
// its routes cleared while it is still current, then the storage moves to the new program, whose
// controllers, values, mutes and orders are applied. The revert and load flags decide which of
// these steps are skipped.
void ZphsynthAAudioProcessor::switchProgram (int index)
{
    if (! bulkLoadActive)
        purgeNotices();

    // The model's flag and the state bit mark the same span. Both stay raised until the modulation
    // flags are updated, and both have to be lowered again before finishProgramSwitch().
    model.programSwitchActive = true;
    changeStateFlags (programSwitchBit, true);
    controllers.clearLearnArmed();

    // Taken before setCurrent() changes the answer. On a first switch there is no program to save,
    // to clear or to take a scroll offset from.
    const bool programIsCurrent = storage.hasCurrent();

    // Has to happen before the live map is cleared below, or the program being left would store an
    // empty one. A bulk load skips it, so the live map does not overwrite the stored pairs.
    if (programIsCurrent && ! bulkLoadActive)
        storeLiveControllerMap (storage.current());

    // A revert keeps the live map: neither this clearing nor the loading below is done, and
    // revertCurrentProgram() afterwards unmaps the controllers of empty routes.
    if (! revertActive)
        controllers.clear();

    int newScroll = -1, oldScroll = -1;
    // The host numbers the programs straight through the banks. With banks of 10 programs, index
    // 23 would be bank 2, program 3, both counted from zero.
    const auto newBank = index / programsPerBank, newProgram = index % programsPerBank;
    auto& next = storage.get (newBank, newProgram);

    // Both offsets are copied now and written back by queueSwitchNotices(), so a change made to
    // them while the program is applied does not last.
    if (! revertActive && ! programLoadActive && ! bankLoadClosing && programIsCurrent)
    {
        newScroll = next.drawerScroll;
        oldScroll = storage.current().drawerScroll;
    }

    // Kept as a pointer because storage.current() means the new program once setCurrent() has run.
    // When the current program is chosen again, this points to the same object as next.
    StoredProgram* previous = programIsCurrent ? &storage.current() : nullptr;

    // In a bulk load the routes are not cleared from here. revertCurrentProgram() has done it by
    // then, because it overwrites the stored values that tell which routes are set.
    if (programIsCurrent && ! bulkLoadActive)
        clearRoutesOf (storage.current());

    storage.setCurrent (newBank, newProgram);

    if (! revertActive)
        controllers.loadFrom (next.programControllerNumbers, next.programControllerParams);

    applyStoredProgram (next);
    queueSwitchNotices (next, previous, newScroll, oldScroll);
    model.updateModulationFlags();

    model.programSwitchActive = false;
    changeStateFlags (programSwitchBit, false);
    synthEngine->finishProgramSwitch();

    // Init restarts the held notes itself when it is done, and while the editor is being created
    // they are left alone.
    if (! stateFlagSet (editorCreationBit) && ! stateFlagSet (initBit))
        synthEngine->restartHeldNotes();

    updateHostDisplay();
}

void ZphsynthAAudioProcessor::storeLiveControllerMap (StoredProgram& stored)
{
    controllers.storeInto (stored.programControllerNumbers, stored.programControllerParams);
}

// Finds the routes in the stored values, so it must run before those are replaced. A route counts
// as set when its value gives a target index of zero or more. The others are passed over, which
// spares the host a report for each unused route.
void ZphsynthAAudioProcessor::clearRoutesOf (const StoredProgram& stored)
{
    for (int id = 0; id < numParameters; ++id)
    {
        if (model.parameterTable[(size_t) id]->kind == ParamKind::assignment
             && targetIndexFromValue (stored.programValues[(size_t) id]) >= 0)
            setParameterNotifyingHost (id, 0.0f);
    }
}

void ZphsynthAAudioProcessor::applyStoredProgram (StoredProgram& next)
{
    auto applyStored = [this] (int id)
    {
        // Relies on getParameter() answering for the new program already, which is why
        // switchProgram() calls setCurrent() before this method.
        const auto value = getParameter (id);
        setParameterNotifyingHost (id, value);
    };

    // Free-running switches first, so that the routes applied next pass the free-running rule.
    for (int id = 0; id < numParameters; ++id)
        if (nameContainsFreerun (*model.parameterTable[(size_t) id]))
            applyStored (id);

    routes.showDrawerOf (next);

    // A switch never rewrites the drawer list it applies.
    for (size_t i = 0; i < next.drawerIds.size(); ++i)
        setParameterNotifyingHost (next.drawerIds[i], next.drawerValues[i]);

    for (int id = 0; id < numParameters; ++id)
    {
        const auto& parameter = *model.parameterTable[(size_t) id];

        // Assignments are left out because the drawer list above supplies them, and the
        // free-running switches because the first pass has applied them.
        if (parameter.kind != ParamKind::assignment && ! nameContainsFreerun (parameter))
            applyStored (id);
    }

    routes.showMutesOf (next);

    // Mutes follow the routes: setSlotMuted() passes over a slot that has no object, so a mute set
    // too early could be lost.
    for (const auto& mute : next.modderMutes)
    {
        synthEngine->setRouteMuted (mute.parameterId, mute.slot, true);
        setSlotMuted (mute.parameterId, mute.slot, true);
    }

    for (int id = 0; id < numParameters; ++id)
        synthEngine->applyStoredSourceList (id, next.modderOrders.of (id));
}

// Settles the scroll offsets and queues the notices of a switch. After a load or revert the drawer
// starts at 0. Otherwise the offsets copied before the switch return: going from a program
// scrolled to 120 to one at 40 sends 40 and leaves 120 in the old program.
void ZphsynthAAudioProcessor::queueSwitchNotices (StoredProgram& next, StoredProgram* previous, int newScroll, int oldScroll)
{
    queueNotice (-1, -1.0f, ChangeNotice::programChanged);

    float scroll = 0.0f;

    if (programLoadActive || bankLoadClosing || revertActive)
    {
        next.drawerScroll = 0;
    }
    else
    {
        scroll = (float) newScroll;
        next.drawerScroll = newScroll;

        // With the same program chosen again, previous and next are one object, whose offset the
        // line above has already set.
        if (previous != nullptr && previous != &next)
            previous->drawerScroll = oldScroll;
    }

    queueNotice (-5, scroll, ChangeNotice::drawerScroll);
    queueNotice (-6, 0.0f, ChangeNotice::ringsRestored);
}

// Sets the flag on the slot objects alone. The engine is told separately through setRouteMuted(),
// so callers have to do both. Neither index is checked here.
void ZphsynthAAudioProcessor::setSlotMuted (int parameterId, int slot, bool muted)
{
    for (auto* copy : model.parameterTable[(size_t) parameterId]->children)
        if (auto* slotObject = copy->modders[(size_t) slot])
            slotObject->muted = muted;
}

//==============================================================================
const juce::String ZphsynthAAudioProcessor::getProgramName (int index)
{
    if (index < 0 || index >= numPrograms)
        return {};

    const ProcessorLock::ScopedRead scope (controlLock);
    return storage.getName (index / programsPerBank, index % programsPerBank);
}

// restoreState() calls this with the name a program already has. The text stays the same, but the
// name bit is worked out again and the cached document is marked for rebuilding.
void ZphsynthAAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    // Stored programs and banks must stay readable: names are 1 to 24 characters.
    if (index < 0 || index >= numPrograms || newName.isEmpty())
        return;

    // Decoded before it is cut, so the limit counts characters: 24 letters é arrive as 48 bytes,
    // and cutting those first would keep 12 of them.
    const auto name = (HostNameCall::isUnderWay() ? hostText (newName) : newName).substring (0, maxProgramNameLength);
    const auto bank = index / programsPerBank;
    const auto program = index % programsPerBank;

    const ProcessorLock::ScopedWrite scope (controlLock);
    lockOwner = 25;

    auto& stored = storage.get (bank, program);
    // Renaming a program back to its revert name clears this bit. The program still counts as
    // differing while another bit is set.
    stored.differsBits[nameDiffersBit] = name != storage.getRevertName (bank, program);
    stored.programDiffers = stored.differsBits.any();

    storage.setName (bank, program, name);
    stored.markCachedXmlDirty();
    queueNotice (-1, -2.0f, ChangeNotice::programName);
}

//==============================================================================
void ZphsynthAAudioProcessor::initProgram()
{
    applyToWholeProgram (8, [this] { initCurrentProgram(); });
}

// Clears the routes first, then sets the remaining parameters to their defaults. The revert data
// is not touched here, so a later revert can still bring the baseline back.
void ZphsynthAAudioProcessor::initCurrentProgram()
{
    changeStateFlags (initBit, true);
    clearRoutesOf (storage.current());

    for (int id = 0; id < numParameters; ++id)
    {
        const auto& parameter = *model.parameterTable[(size_t) id];

        if (parameter.kind != ParamKind::assignment)
            setParameterNotifyingHost (id, (float) parameter.defaultValue);
    }

    storage.current().markCachedXmlDirty();
    changeStateFlags (initBit, false);
    synthEngine->restartHeldNotes();
}

void ZphsynthAAudioProcessor::revertProgram()
{
    applyToWholeProgram (7, [this] { revertCurrentProgram(); });
}

// Copies the revert data over the stored program and then switches to that same program, so that
// the normal switch applies it. The order matters: routes are cleared from the old values, and
// rings and controllers are checked against the slots that the switch leaves behind.
void ZphsynthAAudioProcessor::revertCurrentProgram()
{
    // Both flags shape the nested switch: it does not purge again, save or reload the controller
    // map, or clear the routes a second time.
    revertActive = bulkLoadActive = true;
    changeStateFlags (revertBit | storedValuesLoadBit, true);
    purgeNotices();

    auto& stored = storage.current();
    clearRoutesOf (stored);

    const auto bank = storage.getCurrentBank(), program = storage.getCurrentProgram();
    storage.setName (bank, program, storage.getRevertName (bank, program));

    // Copies, not moves: the revert lists stay as they are, so a second revert gives the same
    // program.
    stored.programValues = stored.revertValues;
    stored.drawerIds = stored.revertDrawerIds;
    stored.drawerValues = stored.revertDrawerValues;
    stored.modderMutes = stored.revertModderMutes;
    stored.modderOrders = stored.revertModderOrders;
    // After the copying above nothing differs from the baseline, so the bits are cleared without a
    // comparison.
    stored.differsBits.reset();
    stored.programDiffers = false;

    setCurrentProgram (bank * programsPerBank + program);

    auto& rings = stored.selectedRingLists;
    // Rings are not part of the baseline. A selected one is kept if its slot is still active,
    // which can be told only after the switch has applied the routes.
    rings.erase (std::remove_if (rings.begin(), rings.end(), [this] (const SelectedRing& ring)
    {
        return ! isSlotActive (ring.parameterId, ring.slot);
    }), rings.end());

    unmapControllersOfEmptyRoutes();

    stored.markCachedXmlDirty();
    revertActive = bulkLoadActive = false;
    changeStateFlags (revertBit | storedValuesLoadBit, false);
}

// One active copy is enough. Copies with an empty slot are passed over, and a parameter without
// copies gives false.
bool ZphsynthAAudioProcessor::isSlotActive (int parameterId, int slot) const
{
    for (auto* copy : model.parameterTable[(size_t) parameterId]->children)
        if (auto* slotObject = copy->modders[(size_t) slot])
            if (slotObject->active)
                return true;

    return false;
}

//==============================================================================
void ZphsynthAAudioProcessor::setModderMute (int parameterId, int slot, bool mute)
{
    // A mute is kept in the slot objects, the stored list and the engine. All three change under
    // the same locks, so a reader holding one of them does not find them at odds.
    const ProcessorLock::ScopedWrite programScope (programLock);
    const ProcessorLock::ScopedWrite controlScope (controlLock);
    lockOwner = 6;

    setSlotMuted (parameterId, slot, mute);

    auto& stored = storage.current();
    const ModderMute pair { parameterId, slot };

    if (mute)
    {
        stored.modderMutes.push_back (pair);
    }
    else
    {
        const auto found = std::find (stored.modderMutes.begin(), stored.modderMutes.end(), pair);

        if (found != stored.modderMutes.end())
            stored.modderMutes.erase (found);
    }

    stored.differsBits[mutesDifferBit] = stored.mutesDifferFromRevert();
    stored.programDiffers = stored.differsBits.any();
    stored.markCachedXmlDirty();

    synthEngine->setRouteMuted (parameterId, slot, mute);
    // The sign carries the state and the offset of one keeps slot 0 distinct: muting slot 0 sends
    // 1, unmuting it sends -1. Parameter ids are shifted likewise, so parameter 7 travels as -8.
    queueNotice (-1 - parameterId, 0.0f, ChangeNotice::modulatorMuted, mute ? slot + 1 : -1 - slot);
}

void ZphsynthAAudioProcessor::setModderOrder (int parameterId, const std::array<int, numModSources>& slots, int from, int to)
{
    const ProcessorLock::ScopedWrite programScope (programLock);
    const ProcessorLock::ScopedWrite controlScope (controlLock);
    lockOwner = 5;

    auto& stored = storage.current();
    // The list is emptied and refilled in place, so the baseline comparison below has to wait
    // until the loop is done.
    auto& order = stored.modderOrders.edit (parameterId);
    order.clear();

    for (auto slot : slots)
    {
        // A -1 ends the list: 2, 0, -1 is stored as the two slots 2 and 0. The engine receives the
        // full array, end mark included.
        if (slot == -1)
            break;

        order.push_back (slot);
    }

    stored.differsBits[ordersDifferBit] = stored.ordersDifferFromRevert();
    stored.programDiffers = stored.differsBits.any();
    stored.markCachedXmlDirty();

    synthEngine->setModderOrder (parameterId, slots);
    // Both positions share one number: moving from 2 to 5 sends 2005. They can be separated again
    // as long as the second lies between 0 and 999.
    queueNotice (-1 - parameterId, 0.0f, ChangeNotice::modulatorOrder, from * 1000 + to);
}

void ZphsynthAAudioProcessor::swapDrawerElements (int a, int b)
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    lockOwner = 4;

    // A refused swap leaves the flags, the cached document and the notices alone.
    if (! routes.swapDrawerElements (a, b))
        return;

    updateDrawerDiffers();
    storage.current().markCachedXmlDirty();
    queueNotice (-1 - a, 0.0f, ChangeNotice::drawerRowsSwapped, b);
}

// Recomputes the drawer bit alone and joins it with the others as they stand. Called from
// swapDrawerElements() with the control lock already held, so it enters that lock a second time.
void ZphsynthAAudioProcessor::updateDrawerDiffers()
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    lockOwner = 3;

    auto& stored = storage.current();
    stored.differsBits[drawerDiffersBit] = stored.drawerDiffersFromRevert();
    stored.programDiffers = stored.differsBits.any();
}

void ZphsynthAAudioProcessor::setBankRevertBaseline (int bank)
{
    const ProcessorLock::ScopedWrite scope (controlLock);
    lockOwner = 28;

    storage.setBankRevertBaseline (bank);
    queueNotice (-1, -4.0f, ChangeNotice::bankBaseline);
}

//==============================================================================
void ZphsynthAAudioProcessor::changeStateFlags (juce::uint32 bits, bool set)
{
    // Takes several bits at once, as a revert does. Raising a bit twice is not counted, so the
    // first lowering clears it.
    stateFlags = set ? (stateFlags | bits) : (stateFlags & ~bits);
    mirrorStateFlags();
}

bool ZphsynthAAudioProcessor::stateFlagSet (juce::uint32 bit) const noexcept
{
    return (stateFlags & bit) != 0;
}

//==============================================================================
juce::String ZphsynthAAudioProcessor::getBankName (int bank)
{
    if (! ProgramStorage::isBank (bank))
        return {};

    const ProcessorLock::ScopedRead scope (controlLock);
    return storage.getBankName (bank);
}

bool ZphsynthAAudioProcessor::getProgramDiffers (int bank, int program)
{
    if (! ProgramStorage::isProgram (bank, program))
        return false;

    const ProcessorLock::ScopedRead scope (controlLock);
    return storage.get (bank, program).programDiffers;
}

// Returns a copy made under the lock, so the caller can walk it after the drawer has changed.
std::vector<std::pair<int, float>> ZphsynthAAudioProcessor::getDrawerElements()
{
    const ProcessorLock::ScopedRead scope (controlLock);
    std::vector<std::pair<int, float>> elements;

    if (routes.hasDrawer())
        for (size_t i = 0; i < routes.drawerIds().size(); ++i)
            elements.emplace_back (routes.drawerIds()[i], routes.drawerValues()[i]);

    return elements;
}

// setModderMute() and setModderOrder() hold both locks when they change these lists, so the
// program lock is enough to read them.
std::vector<ModderMute> ZphsynthAAudioProcessor::getModderMutes()
{
    const ProcessorLock::ScopedRead scope (programLock);
    return storage.hasCurrent() ? storage.current().modderMutes : std::vector<ModderMute>();
}

std::vector<int> ZphsynthAAudioProcessor::getModderOrder (int parameterId)
{
    if (parameterId < 0 || parameterId >= numParameters)
        return {};

    const ProcessorLock::ScopedRead scope (programLock);
    return storage.hasCurrent() ? storage.current().modderOrders.of (parameterId) : std::vector<int>();
}

// The offset is editor state: no notice is queued, and neither the differing flags nor the cached
// document are touched.
void ZphsynthAAudioProcessor::setDrawerScroll (int offset)
{
    const ProcessorLock::ScopedWrite scope (controlLock);

    if (storage.hasCurrent())
        storage.current().drawerScroll = offset;
}

std::vector<SelectedRing> ZphsynthAAudioProcessor::getSelectedRings()
{
    const ProcessorLock::ScopedRead scope (controlLock);
    return storage.hasCurrent() ? storage.current().selectedRingLists : std::vector<SelectedRing>();
}

void ZphsynthAAudioProcessor::selectRing (int parameterId, int slot)
{
    const ProcessorLock::ScopedWrite scope (controlLock);

    if (storage.hasCurrent())
        storage.current().selectedRingLists.push_back ({ parameterId, slot });
}

void ZphsynthAAudioProcessor::deselectRing (int parameterId, int slot)
{
    const ProcessorLock::ScopedWrite scope (controlLock);

    if (! storage.hasCurrent())
        return;

    auto& rings = storage.current().selectedRingLists;
    const auto found = std::find (rings.begin(), rings.end(), SelectedRing { parameterId, slot });

    if (found != rings.end())
        rings.erase (found);
}
