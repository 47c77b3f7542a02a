// Program change, Init, Revert and the edits of the current program's routing lists.
#include "processor/ZphsynthAAudioProcessor.h"

#include "params/Modder.h"
#include "synth/engine/SynthEngine.h"

#include <algorithm>

namespace
{
    constexpr int maxProgramNameLength = 24;

    bool nameContainsFreerun (const PluginParameter& parameter)
    {
        return parameter.name.find ("Freerun") != std::string::npos;
    }

    /** Sets a program's stored controller pairs into the cleared live map. A file can pair
        one parameter with several controllers: its first pair stands, the one the
        controller pages show for a stored program. */
    void loadStoredControllerMap (ZphsynthAAudioProcessor& processor, const StoredProgram& stored)
    {
        std::bitset<numParameters> mapped;
        const auto numPairs = std::min (stored.programControllerNumbers.size(), stored.programControllerParams.size());

        for (size_t i = 0; i < numPairs; ++i)
        {
            const auto controller = stored.programControllerNumbers[i];
            const auto parameterId = stored.programControllerParams[i];

            if (controller < 0 || controller >= ZphsynthAAudioProcessor::numControllers
                 || parameterId < 0 || parameterId >= numParameters || mapped[(size_t) parameterId])
                continue;

            mapped[(size_t) parameterId] = true;
            processor.assignParameterToController (controller, parameterId);
        }
    }
}

void ZphsynthAAudioProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= numPrograms)
        return;

    const juce::ScopedWriteLock programScope (programLock);
    const juce::ScopedWriteLock controlScope (controlLock);
    lockOwner = 9;

    if (! bulkLoadActive)
        purgeNotices();

    programSwitchActive = true;
    changeStateFlags (programSwitchBit, true);
    learnArmed.reset();

    const bool programIsCurrent = currentProgram != -1;

    if (programIsCurrent && ! bulkLoadActive)
        storeLiveControllerMap (currentStoredProgram());

    if (! revertActive)
        for (auto& row : controllerTable)
            row.reset();

    int newScroll = -1, oldScroll = -1;
    const auto newBank = index / programsPerBank, newProgram = index % programsPerBank;
    auto& next = programs[(size_t) newBank][(size_t) newProgram];

    if (! revertActive && ! programLoadActive && ! bankLoadClosing && programIsCurrent)
    {
        newScroll = next.drawerScroll;
        oldScroll = currentStoredProgram().drawerScroll;
    }

    StoredProgram* previous = programIsCurrent ? &currentStoredProgram() : nullptr;

    if (programIsCurrent && ! bulkLoadActive)
        clearRoutesOf (currentStoredProgram());

    currentBank = newBank;
    currentProgram = newProgram;

    if (! revertActive)
        loadStoredControllerMap (*this, next);

    applyStoredProgram (next);
    queueSwitchNotices (next, previous, newScroll, oldScroll);
    updateModulationFlags();

    programSwitchActive = false;
    changeStateFlags (programSwitchBit, false);
    synthEngine->finishProgramSwitch();

    if (! stateFlagSet (editorCreationBit) && ! stateFlagSet (initBit))
        synthEngine->restartHeldNotes();

    updateHostDisplay();
}

void ZphsynthAAudioProcessor::storeLiveControllerMap (StoredProgram& stored)
{
    stored.programControllerNumbers.clear();
    stored.programControllerParams.clear();

    for (int controller = 0; controller < numControllers; ++controller)
    {
        const auto& row = controllerTable[(size_t) controller];

        if (row.none())
            continue;

        for (int id = 0; id < parameterBitCount; ++id)
        {
            if (row[(size_t) id])
            {
                stored.programControllerNumbers.push_back (controller);
                stored.programControllerParams.push_back (id);
            }
        }
    }
}

void ZphsynthAAudioProcessor::clearRoutesOf (const StoredProgram& stored)
{
    for (int id = 0; id < numParameters; ++id)
    {
        if (parameterTable[(size_t) id]->kind == ParamKind::assignment
             && targetIndexFromValue (stored.programValues[(size_t) id]) >= 0)
            setAndReportToHost (id, 0.0f);
    }
}

void ZphsynthAAudioProcessor::applyStoredProgram (StoredProgram& next)
{
    auto applyStored = [this] (int id)
    {
        const auto value = getParameter (id);
        setAndReportToHost (id, value);
    };

    // Free-running switches first, so that the routes applied next pass the free-running rule.
    for (int id = 0; id < numParameters; ++id)
        if (nameContainsFreerun (*parameterTable[(size_t) id]))
            applyStored (id);

    currentDrawerIds = &next.drawerIds;
    currentDrawerValues = &next.drawerValues;

    // Copies, since assigning can rewrite the lists while they are walked.
    const auto drawerIds = next.drawerIds;
    const auto drawerValues = next.drawerValues;

    for (size_t i = 0; i < drawerIds.size(); ++i)
        setAndReportToHost (drawerIds[i], drawerValues[i]);

    for (int id = 0; id < numParameters; ++id)
    {
        const auto& parameter = *parameterTable[(size_t) id];

        if (parameter.kind != ParamKind::assignment && ! nameContainsFreerun (parameter))
            applyStored (id);
    }

    currentMutes = &next.modderMutes;

    for (const auto& mute : next.modderMutes)
    {
        synthEngine->setRouteMuted (mute.parameterId, mute.slot, true);
        setSlotMuted (mute.parameterId, mute.slot, true);
    }

    for (int id = 0; id < numParameters; ++id)
        synthEngine->applyStoredSourceList (id, next.modderOrders[(size_t) id]);
}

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

        if (previous != nullptr && previous != &next)
            previous->drawerScroll = oldScroll;
    }

    queueNotice (-5, scroll, ChangeNotice::drawerScroll);
    queueNotice (-6, 0.0f, ChangeNotice::ringsRestored);
}

void ZphsynthAAudioProcessor::setSlotMuted (int parameterId, int slot, bool muted)
{
    for (auto* copy : parameterTable[(size_t) parameterId]->children)
        if (auto* slotObject = copy->modders[(size_t) slot])
            slotObject->muted = muted;
}

//==============================================================================
const juce::String ZphsynthAAudioProcessor::getProgramName (int index)
{
    if (index < 0 || index >= numPrograms)
        return {};

    const juce::ScopedReadLock scope (controlLock);
    return programNames[(size_t) (index / programsPerBank)][index % programsPerBank];
}

void ZphsynthAAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    // Stored programs and banks must stay readable: names are 1 to 24 characters.
    if (index < 0 || index >= numPrograms || newName.isEmpty())
        return;

    const auto name = newName.substring (0, maxProgramNameLength);
    const auto bank = (size_t) (index / programsPerBank);
    const auto program = index % programsPerBank;

    const juce::ScopedWriteLock scope (controlLock);
    lockOwner = 25;

    auto& stored = programs[bank][(size_t) program];
    stored.differsBits[nameDiffersBit] = name != revertNames[bank][program];
    stored.programDiffers = stored.differsBits.any();

    programNames[bank].set (program, name);
    stored.cachedXmlDirty = true;
    queueNotice (-1, -2.0f, ChangeNotice::programName);
}

//==============================================================================
void ZphsynthAAudioProcessor::initProgram()
{
    const juce::ScopedWriteLock programScope (programLock);
    const juce::ScopedWriteLock controlScope (controlLock);
    lockOwner = 8;

    changeStateFlags (initBit, true);
    clearRoutesOf (currentStoredProgram());

    for (int id = 0; id < numParameters; ++id)
    {
        const auto& parameter = *parameterTable[(size_t) id];

        if (parameter.kind != ParamKind::assignment)
            setAndReportToHost (id, (float) parameter.defaultValue);
    }

    currentStoredProgram().cachedXmlDirty = true;
    changeStateFlags (initBit, false);
    synthEngine->restartHeldNotes();
}

void ZphsynthAAudioProcessor::revertProgram()
{
    const juce::ScopedWriteLock programScope (programLock);
    const juce::ScopedWriteLock controlScope (controlLock);
    lockOwner = 7;

    revertActive = bulkLoadActive = true;
    changeStateFlags (revertBit | storedValuesLoadBit, true);
    purgeNotices();

    auto& stored = currentStoredProgram();
    clearRoutesOf (stored);

    const auto bank = (size_t) currentBank;
    programNames[bank].set (currentProgram, revertNames[bank][currentProgram]);

    stored.programValues = stored.revertValues;
    stored.drawerIds = stored.revertDrawerIds;
    stored.drawerValues = stored.revertDrawerValues;
    stored.modderMutes = stored.revertModderMutes;
    stored.modderOrders = stored.revertModderOrders;
    stored.differsBits.reset();
    stored.programDiffers = false;

    setCurrentProgram (currentBank * programsPerBank + currentProgram);

    auto& rings = stored.selectedRingLists;
    rings.erase (std::remove_if (rings.begin(), rings.end(), [this] (const SelectedRing& ring)
    {
        return ! isSlotActive (ring.parameterId, ring.slot);
    }), rings.end());

    unmapControllersOfEmptyRoutes();

    stored.cachedXmlDirty = true;
    revertActive = bulkLoadActive = false;
    changeStateFlags (revertBit | storedValuesLoadBit, false);
}

bool ZphsynthAAudioProcessor::isSlotActive (int parameterId, int slot) const
{
    for (auto* copy : parameterTable[(size_t) parameterId]->children)
        if (auto* slotObject = copy->modders[(size_t) slot])
            if (slotObject->active)
                return true;

    return false;
}

//==============================================================================
void ZphsynthAAudioProcessor::setModderMute (int parameterId, int slot, bool mute)
{
    const juce::ScopedWriteLock programScope (programLock);
    const juce::ScopedWriteLock controlScope (controlLock);
    lockOwner = 6;

    setSlotMuted (parameterId, slot, mute);

    auto& stored = currentStoredProgram();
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

    stored.differsBits[mutesDifferBit] = mutesDifferFromRevert (stored);
    stored.programDiffers = stored.differsBits.any();
    stored.cachedXmlDirty = true;

    synthEngine->setRouteMuted (parameterId, slot, mute);
    queueNotice (-1 - parameterId, 0.0f, ChangeNotice::modulatorMuted, mute ? slot + 1 : -1 - slot);
}

bool ZphsynthAAudioProcessor::mutesDifferFromRevert (const StoredProgram& stored)
{
    if (stored.modderMutes.size() != stored.revertModderMutes.size())
        return true;

    for (const auto& mute : stored.modderMutes)
        if (std::find (stored.revertModderMutes.begin(), stored.revertModderMutes.end(), mute) == stored.revertModderMutes.end())
            return true;

    return false;
}

void ZphsynthAAudioProcessor::setModderOrder (int parameterId, const std::array<int, numModSources>& slots, int from, int to)
{
    const juce::ScopedWriteLock programScope (programLock);
    const juce::ScopedWriteLock controlScope (controlLock);
    lockOwner = 5;

    auto& stored = currentStoredProgram();
    auto& order = stored.modderOrders[(size_t) parameterId];
    order.clear();

    for (auto slot : slots)
    {
        if (slot == -1)
            break;

        order.push_back (slot);
    }

    stored.differsBits[ordersDifferBit] = ordersDifferFromRevert (stored);
    stored.programDiffers = stored.differsBits.any();
    stored.cachedXmlDirty = true;

    synthEngine->setModderOrder (parameterId, slots);
    queueNotice (-1 - parameterId, 0.0f, ChangeNotice::modulatorOrder, from * 1000 + to);
}

void ZphsynthAAudioProcessor::swapDrawerElements (int a, int b)
{
    const juce::ScopedWriteLock scope (controlLock);
    lockOwner = 4;

    if (currentDrawerIds == nullptr || a < 0 || b < 0
         || (size_t) a >= currentDrawerIds->size() || (size_t) b >= currentDrawerIds->size())
        return;

    std::swap ((*currentDrawerIds)[(size_t) a], (*currentDrawerIds)[(size_t) b]);
    std::swap ((*currentDrawerValues)[(size_t) a], (*currentDrawerValues)[(size_t) b]);
    updateDrawerDiffers();
    currentStoredProgram().cachedXmlDirty = true;
    queueNotice (-1 - a, 0.0f, ChangeNotice::drawerRowsSwapped, b);
}

void ZphsynthAAudioProcessor::updateDrawerDiffers()
{
    const juce::ScopedWriteLock scope (controlLock);
    lockOwner = 3;

    auto& stored = currentStoredProgram();
    stored.differsBits[drawerDiffersBit] = drawerDiffersFromRevert (stored);
    stored.programDiffers = stored.differsBits.any();
}

void ZphsynthAAudioProcessor::setBankRevertBaseline (int bank)
{
    const juce::ScopedWriteLock scope (controlLock);
    lockOwner = 28;

    for (int program = 0; program < programsPerBank; ++program)
    {
        auto& stored = programs[(size_t) bank][(size_t) program];
        stored.differsBits.reset();
        stored.programDiffers = false;
        revertNames[(size_t) bank].set (program, programNames[(size_t) bank][program]);
        stored.revertValues = stored.programValues;
        stored.revertDrawerIds = stored.drawerIds;
        stored.revertDrawerValues = stored.drawerValues;
        stored.revertModderMutes = stored.modderMutes;
        stored.revertModderOrders = stored.modderOrders;
    }

    queueNotice (-1, -4.0f, ChangeNotice::bankBaseline);
}

//==============================================================================
void ZphsynthAAudioProcessor::changeStateFlags (juce::uint32 bits, bool set)
{
    stateFlags = set ? (stateFlags | bits) : (stateFlags & ~bits);
    mirrorStateFlags();
}

bool ZphsynthAAudioProcessor::stateFlagSet (juce::uint32 bit) const noexcept
{
    return (stateFlags & bit) != 0;
}
