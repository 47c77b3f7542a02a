// Parameter application: every change of one parameter value passes through here.
#include "processor/ZphsynthAAudioProcessor.h"

#include "params/Modder.h"
#include "synth/engine/SynthEngine.h"

#include <algorithm>

namespace
{
    // The host callback's opcode for a parameter value the plug-in changed.
    constexpr juce::int32 hostAutomateOpcode = 0;

    // Room for what one parameter change reports: a route's map resets and the routes
    // its unassignment takes along; more are sent as they come.
    constexpr int parameterChangeReports = 64;

    // Distances from an assignment id to its low map, high map, amount and, for LFO routes only,
    // phase offset. activateRouteSlots picks them by position, so the order matters.
    constexpr int mapOffsets[] = { routesPerSource, 2 * routesPerSource, 3 * routesPerSource, 4 * routesPerSource };
    constexpr int numLfoRouteMaps = 4;
    constexpr int numRouteMaps = 3;

    bool isValidParameterId (int parameterId)
    {
        return parameterId >= 0 && parameterId < numParameters;
    }
}

int ZphsynthAAudioProcessor::numMapsOfRoute (int assignmentId) const
{
    return model.parameterTable[(size_t) assignmentId]->modderKind == ModderKind::lfo ? numLfoRouteMaps : numRouteMaps;
}

// True for an ordinary change. During a program switch or bulk load the model, its slots and the
// linked engine still follow, but the stored program, its differs bits and the drawer are left
// alone.
bool ZphsynthAAudioProcessor::isOutsideSwitch() const noexcept
{
    return ! model.programSwitchActive && ! bulkLoadActive;
}

bool ZphsynthAAudioProcessor::sourceHasRoutedTarget (int firstAssignmentId) const
{
    for (int route = 0; route < routesPerSource; ++route)
        if (model.parameterTable[(size_t) (firstAssignmentId + route)]->getTargetIndex() >= 0)
            return true;

    return false;
}

// Also called from inside applyParameter and what it calls, to answer a refusal or to change a
// dependent parameter. It then takes locks this thread already holds for writing, and its report
// joins the list of the outermost setParameter.
void ZphsynthAAudioProcessor::setParameterNotifyingHost (int parameterId, float newValue)
{
    setParameter (parameterId, newValue);
    reportToHost (parameterId, newValue);
}

void ZphsynthAAudioProcessor::reportToHost (int parameterId, float value)
{
    if (! keepHostReport ({ parameterId, value }))
        sendHostReport ({ parameterId, value });
}

void ZphsynthAAudioProcessor::sendHostReport (const HostReports::Report& report)
{
    if (report.parameterId == HostReports::Report::displayUpdate)
    {
        // Named with its base class because this class's own updateHostDisplay would come back
        // here through sendHostReport.
        AudioProcessor::updateHostDisplay();
        return;
    }

    const auto parameterId = report.parameterId;
    const auto value = report.value;

    // Straight to the host: JUCE's wrapper would swallow a report made while it is inside
    // the host's own setParameter call, and then echo the host's value instead.
    if (hostCallback)
    {
        hostCallback (hostAutomateOpcode, parameterId, 0, nullptr, value);
        return;
    }

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    sendParamChangeMessageToListeners (parameterId, value);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void ZphsynthAAudioProcessor::beginParameterChangeGesture (int parameterId)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    AudioProcessor::beginParameterChangeGesture (parameterId);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void ZphsynthAAudioProcessor::endParameterChangeGesture (int parameterId)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    AudioProcessor::endParameterChangeGesture (parameterId);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void ZphsynthAAudioProcessor::updateHostDisplay()
{
    if (! keepHostReport ({}))
        sendHostReport ({});
}

void ZphsynthAAudioProcessor::sendHostReports (const HostReports& reports)
{
    for (const auto& report : reports)
        sendHostReport (report);
}

bool ZphsynthAAudioProcessor::keepHostReport (const HostReports::Report& report)
{
    // The list is touched only by the thread whose id is stored. Reports from other threads go out
    // directly and never reach it.
    if (hostReportThread.load() != std::this_thread::get_id())
        return false;

    // A full list is sent at once, under the locks, so that the host hears every report in order.
    if (! hostReportCollector->add (report))
    {
        sendHostReports (*hostReportCollector);
        hostReportCollector->clear();

        // An add that fails on the list just emptied means that it has no room at all, so the
        // report is sent on its own.
        if (! hostReportCollector->add (report))
            sendHostReport (report);
    }

    return true;
}

ZphsynthAAudioProcessor::HostReportCollection::HostReportCollection (ZphsynthAAudioProcessor& owner, HostReports& list) noexcept
    : processor (owner)
{
    // A nested setParameter finds this thread collecting already and leaves the outer list in
    // place. Its own list stays empty, and the outermost call sends everything once its locks are
    // released.
    if (processor.hostReportThread.load() == std::this_thread::get_id())
        return;

    // The list is set before the thread id that makes keepHostReport use it, and the destructor
    // undoes the two in reverse. At no point does a matching id go with a null list.
    processor.hostReportCollector = &list;
    processor.hostReportThread.store (std::this_thread::get_id());
    collects = true;
}

ZphsynthAAudioProcessor::HostReportCollection::~HostReportCollection() noexcept
{
    if (! collects)
        return;

    processor.hostReportThread.store ({});
    processor.hostReportCollector = nullptr;
}

//==============================================================================
void ZphsynthAAudioProcessor::setParameter (int parameterId, float newValue)
{
    if (! isValidParameterId (parameterId))
        return;

    const auto value = ParameterModel::sanitiseHostValue (newValue);

    if (setPlainValue (parameterId, value))
        return;

    // This local array hides the member called storage for the rest of the method.
    std::array<HostReports::Report, parameterChangeReports> storage;
    HostReports reports (storage.data(), (int) storage.size());

    {
        // The collection is declared after the locks and so ends before they are released. Another
        // thread that gets in next finds no collector still registered.
        const ProcessorLock::ScopedWrite programScope (programLock);
        const ProcessorLock::ScopedWrite controlScope (controlLock);
        const HostReportCollection collection (*this, reports);
        lockOwner = 2;
        applyParameter (parameterId, value);
    }

    // The host's callback may take its own time: the audio thread must not meet it.
    sendHostReports (reports);
}

bool ZphsynthAAudioProcessor::setPlainValue (int parameterId, float newValue)
{
    // A host thread that holds programLock, however briefly, silences the block it meets
    // when it loses its processor meanwhile: a plain value leaves programLock alone and
    // its engine part waits for the next block, unless this thread writes the engine
    // already (a change made inside one of its own operations lands in order).
    const ProcessorLock::ScopedWrite controlScope (controlLock);

    // The test reads the parameter's present value and so belongs under controlLock. On false that
    // lock is released before setParameter takes programLock, which keeps the order of programLock
    // before controlLock.
    if (! isPlainValueChange (parameterId, newValue))
        return false;

    lockOwner = 2;

    if (programLock.isWrittenByThisThread())
    {
        // This cannot be refused: isPlainValueChange has already ruled out a changed value on a
        // parameter that restarts notes, so the result needs no look.
        applySettingValue (parameterId, newValue);
        return true;
    }

    // The model and the stored program change now, so getParameter returns the new value at once;
    // only the engine hears of it later.
    storeSettingValue (parameterId, newValue, false);
    deferredValues.defer (parameterId, newValue);
    return true;
}

// False for whatever needs both locks: routes, settings that do not apply, and real changes that
// may restart notes. With restartsNotes set and a present value of 0.25, writing 0.25 again is
// plain while writing 0.5 is not.
bool ZphsynthAAudioProcessor::isPlainValueChange (int parameterId, float newValue) const
{
    const auto& parameter = *model.parameterTable[(size_t) parameterId];

    return parameter.kind != ParamKind::assignment
        && ! parameter.notApplicable
        && ! (parameter.restartsNotes && (double) newValue != parameter.getValue());
}

void ZphsynthAAudioProcessor::applyDeferredValues() noexcept
{
    // Left for later while the engine is unlinked, which it is only under both locks.
    if (! engineLinked)
        return;

    deferredValues.passOn ([this] (int parameterId, float value)
    {
        // Neither restart nor glide reset is asked for, because setPlainValue defers only values
        // that need neither.
        synthEngine->setParameter (parameterId, value, false, false);
    });
}

float ZphsynthAAudioProcessor::getParameter (int parameterId)
{
    if (! isValidParameterId (parameterId))
        return 0.0f;

    // Every writer of the values holds controlLock, a plain value change only that one.
    const ProcessorLock::ScopedRead scope (controlLock);

    // The stored program's value is preferred to the model's. The two can part during a program
    // switch or bulk load, when only the model is written.
    if (! storage.hasCurrent())
        return (float) model.parameterTable[(size_t) parameterId]->getValue();

    return (float) storage.current().programValues[(size_t) parameterId];
}

// Expects both locks held for writing, as setParameter arranges. Settings and routes part here
// because a route change rewires slots and can take other routes with it.
void ZphsynthAAudioProcessor::applyParameter (int parameterId, float newValue)
{
    auto& parameter = *model.parameterTable[(size_t) parameterId];

    if (parameter.kind != ParamKind::assignment)
    {
        // A setting that does not act for this instance keeps its default; answering with
        // the default (not a stored odd value) keeps the refusal from repeating itself.
        if (parameter.notApplicable && newValue != (float) parameter.defaultValue)
        {
            // The nested call carries the default, so it passes the test above and is applied as
            // an ordinary setting.
            setParameterNotifyingHost (parameterId, (float) parameter.defaultValue);
            return;
        }

        applySettingValue (parameterId, newValue);
        return;
    }

    applyAssignment (parameterId, newValue);
}

// Moves a route in a fixed order: refuse or accept, release the old target, part siblings from the
// new one, update the stored program, set the selector, reset the maps, activate the slots, and
// tell the engine last. Target indices below zero mean no target. Expects both locks held for
// writing.
void ZphsynthAAudioProcessor::applyAssignment (int assignmentId, float newValue)
{
    auto& selector = *model.parameterTable[(size_t) assignmentId];
    const auto newTarget = targetIndexFromValue (newValue);
    const bool outsideSwitch = isOutsideSwitch();

    const auto oldTarget = selector.getTargetIndex();

    // The standing target needs no check: a refusal re-sends it, and a route that is one
    // of its target's six would otherwise be refused again, without end.
    if (newTarget == oldTarget)
        return;

    // During a program switch or bulk load the target is taken as it comes, without this check.
    if (outsideSwitch && ! model.isTargetAllowed (assignmentId, newTarget))
    {
        // A program can store a route outside its drawer list, so the stored value may be
        // the refused one; the route that stands is the answer then, or this never ends.
        auto standing = getParameter (assignmentId);

        // Say the route stands on target 40, the program stores target 12, and 12 is requested and
        // refused. The stored value would ask for 12 again, so the selector's value for 40 is sent
        // instead, and the nested call stops at the check for an unchanged target.
        if (targetIndexFromValue (standing) == newTarget)
            standing = (float) selector.getValue();

        setParameterNotifyingHost (assignmentId, standing);
        return;
    }

    if (oldTarget >= 0)
        releaseOldTarget (assignmentId, oldTarget);

    if (newTarget >= 0)
    {
        separateSiblingsFrom (assignmentId, newTarget);

        if (outsideSwitch)
        {
            // The selector still has its old value here. A route that was empty loses the
            // controllers on its maps before it is filled, while one that moves from target to
            // target keeps them.
            unmapControllersOfEmptyRoutes();
            routes.insertDrawerElement (assignmentId, newValue, newTarget);
            storage.current().modderOrders.edit (newTarget).push_back (selector.sourceSlot);
        }
    }

    if (outsideSwitch)
    {
        auto& stored = storage.current();
        // Each bit is computed afresh, so going back to the revert value clears it. The drawer and
        // the slot orders have bits of their own, because a route can return to its old target and
        // still end up at another place in either.
        stored.differsBits[(size_t) assignmentId] = (double) newValue != stored.revertValues[(size_t) assignmentId];
        stored.differsBits[drawerDiffersBit] = stored.drawerDiffersFromRevert();
        stored.differsBits[ordersDifferBit] = stored.ordersDifferFromRevert();
        stored.programDiffers = stored.differsBits.any();
    }

    selector.setValue (newValue);

    if (outsideSwitch)
        storage.current().programValues[(size_t) assignmentId] = newValue;

    // Only now is the route empty, so that controllers on its own maps are dropped too.
    if (outsideSwitch && oldTarget >= 0 && newTarget < 0)
        unmapControllersOfEmptyRoutes();

    queueNotice (assignmentId, newValue, ChangeNotice::valueChange);

    // The maps go back to their defaults before the slots are activated, so a new route does not
    // start with the depths of the last one.
    if (newTarget >= 0)
    {
        resetRouteMaps (assignmentId);
        activateRouteSlots (assignmentId, newTarget);
    }

    if (outsideSwitch)
    {
        model.updateChangedModulationFlags();
        storage.current().markCachedXmlDirty();
    }

    // The engine is told when the model already holds the selector, maps and slots of the new
    // route.
    if (engineLinked)
        synthEngine->setTargetAssignment (assignmentId, newValue);
}

void ZphsynthAAudioProcessor::releaseOldTarget (int assignmentId, int oldTarget)
{
    const auto& selector = *model.parameterTable[(size_t) assignmentId];
    const bool outsideSwitch = isOutsideSwitch();

    if (outsideSwitch)
    {
        auto& rings = storage.current().selectedRingLists;
        // A ring selected for this source on the target being left would point at a released slot,
        // so its entry goes too.
        const auto found = std::find_if (rings.begin(), rings.end(), [&] (const SelectedRing& ring)
        {
            return ring.parameterId == oldTarget && ring.slot == selector.sourceSlot;
        });

        if (found != rings.end())
            rings.erase (found);
    }

    unassignRoute (assignmentId, oldTarget);

    // Looked up only after unassignRoute, which may take further routes along and remove their
    // drawer elements; a position found earlier could have shifted.
    if (const auto position = routes.findDrawerElement (assignmentId); position >= 0)
    {
        if (model.programSwitchActive)
            return;

        if (! bulkLoadActive)
            routes.removeDrawerElementAt (position);
    }
}

// A target has one modder slot per source, so two routes of the same source cannot both use it.
// Any sibling already on the target is unassigned before the new route claims that slot.
void ZphsynthAAudioProcessor::separateSiblingsFrom (int assignmentId, int target)
{
    const auto& selector = *model.parameterTable[(size_t) assignmentId];
    // The routes of a source have consecutive ids: with routeIndex 2 and id 102 the first sibling
    // is 100.
    const int firstSibling = assignmentId - selector.routeIndex;

    for (int route = 0; route < routesPerSource; ++route)
    {
        const int sibling = firstSibling + route;

        if (sibling == assignmentId || model.parameterTable[(size_t) sibling]->getTargetIndex() != target)
            continue;

        unassignRoute (sibling, target);

        if (isOutsideSwitch())
            routes.removeDrawerElementOf (sibling);
    }
}

void ZphsynthAAudioProcessor::resetRouteMaps (int assignmentId)
{
    for (int map = 0; map < numMapsOfRoute (assignmentId); ++map)
    {
        const int mapId = assignmentId + mapOffsets[map];
        const auto defaultValue = (float) model.parameterTable[(size_t) mapId]->defaultValue;
        // Each map is a parameter the host can see, so every reset takes the full path and is
        // reported, even if the map was at its default.
        setParameterNotifyingHost (mapId, defaultValue);
    }
}

void ZphsynthAAudioProcessor::activateRouteSlots (int assignmentId, int target)
{
    const auto& selector = *model.parameterTable[(size_t) assignmentId];

    // Returns the first copy of a map parameter, or null when it has none. All copies of the
    // target are linked to this same map copy.
    auto mapCopy = [this, assignmentId] (int map) -> PluginParameter*
    {
        const auto& children = model.parameterTable[(size_t) (assignmentId + mapOffsets[map])]->children;
        return children.empty() ? nullptr : children.front();
    };

    for (auto* copy : model.parameterTable[(size_t) target]->children)
    {
        // Not every copy has a modder for this source; those without one are passed over.
        auto* slotObject = copy->modders[(size_t) selector.sourceSlot];

        if (slotObject == nullptr)
            continue;

        slotObject->routeIndex = selector.routeIndex;
        slotObject->lowMap = mapCopy (0);
        slotObject->highMap = mapCopy (1);
        slotObject->amount = mapCopy (2);

        if (auto* lfoSlot = dynamic_cast<LFOModder*> (slotObject))
            lfoSlot->phaseOffset = mapCopy (3);

        // Set once the map pointers are in place, so the slot is not switched on while it still
        // points at the maps of its last route.
        slotObject->active = true;
    }

    model.markSlotsChanged (target);
}

//==============================================================================
bool ZphsynthAAudioProcessor::applySettingValue (int parameterId, float newValue)
{
    auto& parameter = *model.parameterTable[(size_t) parameterId];
    RestartRequest request;

    if (parameter.restartsNotes && (double) newValue != parameter.getValue())
    {
        // Worked out before the value is stored, because both the comparison and the freerun check
        // need the state from before the change.
        request = restartRequestFor (parameter, newValue);

        if (request.refused)
        {
            // The host may already show the refused value, so the stored one is sent back. When
            // that equals the value in force, the nested call counts as no change and is not
            // checked again.
            setParameterNotifyingHost (parameterId, getParameter (parameterId));
            return false;
        }
    }

    storeSettingValue (parameterId, newValue, request.refreshFlags);

    if (engineLinked)
        synthEngine->setParameter (parameterId, newValue, request.restart, request.forgetGlide);

    return true;
}

// Does the part of a value change that needs only controlLock: model, stored program, differs bits
// and notice. The engine is left to the caller, which tells it at once or defers it.
void ZphsynthAAudioProcessor::storeSettingValue (int parameterId, float newValue, bool refreshFlags)
{
    model.parameterTable[(size_t) parameterId]->setValue (newValue);

    const bool outsideSwitch = isOutsideSwitch();

    if (outsideSwitch)
    {
        auto& stored = storage.current();
        stored.programValues[(size_t) parameterId] = newValue;
        stored.markCachedXmlDirty();
    }

    // Comes after setValue so that the flags are worked out with the new value in the model.
    if (refreshFlags)
        model.updateChangedModulationFlags();

    if (outsideSwitch)
    {
        auto& stored = storage.current();
        // With a revert value of 0.5, setting 0.25 raises the bit and going back to 0.5 clears it.
        // programDiffers is then taken from all bits, since other parameters may still differ.
        stored.differsBits[(size_t) parameterId] = (double) newValue != stored.revertValues[(size_t) parameterId];
        stored.programDiffers = stored.differsBits.any();
    }

    queueNotice (parameterId, newValue, ChangeNotice::valueChange);
}

ZphsynthAAudioProcessor::RestartRequest ZphsynthAAudioProcessor::freerunRequest (int lfo, float newValue) const
{
    RestartRequest request;

    // Exactly 0.5 is neither turning on nor turning off.
    if ((newValue > 0.5f && ! model.checkFreerunModulation (lfo, true, -1, -1))
         || (newValue < 0.5f && ! model.checkFreerunModulation (lfo, false, -1, -1)))
    {
        request.refused = true;
        return request;
    }

    // Notes restart only if the LFO drives something. This also holds for exactly 0.5, which skips
    // both checks.
    request.restart = sourceHasRoutedTarget (model.lfoFirstAssignment[(size_t) lfo]);
    request.refreshFlags = ! bulkLoadActive;
    return request;
}

// Called only when the value really changes. The conditions below read the model before the new
// value is stored, so they see the old state of the parameter being changed.
ZphsynthAAudioProcessor::RestartRequest ZphsynthAAudioProcessor::restartRequestFor (const PluginParameter& parameter,
                                                                                    float newValue) const
{
    RestartRequest request;
    request.forgetGlide = parameter.resetsGlide;

    switch (parameter.noteRestart)
    {
        case NoteRestart::always:
            request.restart = true;
            break;

        case NoteRestart::whilePortamentoOn:
            request.restart = model.soundParams->portamentoOnOff->getValue() > 0.5;
            break;

        case NoteRestart::whileLfoFreerunAndRouted:
        {
            const auto lfo = (size_t) parameter.sourceInstance;
            // Both must hold: freerun above 0.5 and at least one route of this LFO with a target.
            request.restart = model.lfoParams[lfo]->freerun->getValue() > 0.5 && sourceHasRoutedTarget (model.lfoFirstAssignment[lfo]);
            break;
        }

        case NoteRestart::whileEnvelopeRouted:
            request.restart = sourceHasRoutedTarget (model.envFirstAssignment[(size_t) parameter.sourceInstance]);
            break;

        case NoteRestart::freerunSwitch:
            // The freerun request replaces the one begun above, so resetsGlide has no effect on
            // this path. In a program switch the change is neither checked nor does it ask for a
            // restart.
            if (! model.programSwitchActive)
                return freerunRequest (parameter.sourceInstance, newValue);

            break;

        default:
            break;
    }

    return request;
}

//==============================================================================
void ZphsynthAAudioProcessor::unassignRoute (int assignmentId, int oldTargetId)
{
    // A route may target one of its own maps, or two routes each other's: each route is
    // unassigned once however the references loop.
    if (routesBeingUnassigned[(size_t) assignmentId])
        return;

    routesBeingUnassigned[(size_t) assignmentId] = true;

    const auto& selector = *model.parameterTable[(size_t) assignmentId];
    const bool outsideSwitch = isOutsideSwitch();
    std::bitset<numParameters> maps;

    for (int map = 0; map < numMapsOfRoute (assignmentId); ++map)
    {
        const int mapId = assignmentId + mapOffsets[map];
        maps[(size_t) mapId] = true;

        // Every source's slot on the map is released, whichever routes pointed there; the loop
        // below then deals with their selectors.
        for (int slot = 0; slot < numModSources; ++slot)
            releaseSlot (mapId, slot, outsideSwitch);
    }

    for (int id = 0; id < numParameters; ++id)
    {
        const auto& other = *model.parameterTable[(size_t) id];

        if (other.kind != ParamKind::assignment || routesBeingUnassigned[(size_t) id])
            continue;

        const auto target = other.getTargetIndex();

        if (target >= 0 && maps[(size_t) target])
        {
            // The nested call runs applyAssignment for that route, which comes back here to
            // unassign it, so chains of routes on maps of routes unwind to the end.
            setParameterNotifyingHost (id, (float) other.defaultValue);
        }
    }

    releaseSlot (oldTargetId, selector.sourceSlot, outsideSwitch);
    queueNotice (assignmentId, 0.0f, ChangeNotice::valueChange);

    // Cleared only after the nested calls are done, so the route can be unassigned again by a
    // later change.
    routesBeingUnassigned[(size_t) assignmentId] = false;
}

// Switches one source's slot off in every copy of the parameter and clears its mute, so the next
// route there does not start muted.
void ZphsynthAAudioProcessor::releaseSlot (int parameterId, int slot, bool outsideSwitch)
{
    bool slotExists = false;

    for (auto* copy : model.parameterTable[(size_t) parameterId]->children)
    {
        if (auto* slotObject = copy->modders[(size_t) slot])
        {
            slotObject->active = false;
            slotObject->muted = false;
            slotExists = true;
        }
    }

    model.markSlotsChanged (parameterId);

    // The order and mute entries belong to the stored program, so they go only on an ordinary
    // change, and only if some copy has the slot at all.
    if (slotExists && outsideSwitch)
    {
        storage.current().modderOrders.removeSlot (parameterId, slot);

        routes.removeMute ({ parameterId, slot });
    }
}
