/*
 * Sorts each parameter change by kind: plain values go through setParameterValue and route
 * selectors through setTargetAssignment, and either one passes an id of the other kind across. A
 * new target takes the route off its old value, binds it in the voices, refreshes the record of
 * sources in use and then rebuilds the chains that were marked. While programSwitching or
 * valuesLoading is set, assignments leave source lists and chains alone and only mark what
 * changed. A program switch therefore has to end with finishProgramSwitch, which resolves the free
 * LFO routes and rebuilds once for all the marks.
 */
#include "synth/engine/VoiceEngine.h"

#include "synth/engine/NoteVoice.h"

#include <algorithm>

/*  How a parameter change reaches the engine: the value is stored in its engine value,
    whatever depends on it is updated at once, and the caller learns whether held notes
    must be restarted. Every function here runs between renders under the processor's
    locks.
*/

namespace
{
    bool isParameterId (int id) noexcept
    {
        return id >= 0 && id < numParameters;
    }

    // Drops the cached input of the engine value and of each voice copy together; dropping only
    // one side would let the other go on matching a cache made under the old setting.
    void invalidateWithCopies (ModValue& v)
    {
        v.cacheIn = ModValue::cacheInvalid;

        for (auto* copy : v.children)
            copy->cacheIn = ModValue::cacheInvalid;
    }
}

//==============================================================================
bool VoiceEngine::setParameterValue (int id, float value, bool restart, bool resetGlide)
{
    if (! isParameterId (id))
        return false;

    auto& v = *values[(size_t) id];

    // A selector's value only means something together with its route's bindings.
    if (v.kind == ParamKind::assignment)
        return setTargetAssignment (id, value);

    // While a program or a set of values is loading, the source lists are not edited here and no
    // restart is requested.
    const bool keepLists = programSwitching || valuesLoading;
    const bool changed = value != v.value;
    // Has to be read before the value is stored, because storing it changes mapped and the switch
    // between one voice and several could no longer be seen.
    const bool wasSingleVoice = v.isUnisonVoices && v.mapped == 1.0f;
    bool handled = false;
    bool resolveFree = false;
    bool rebuild = false;

    if (! v.restartsNotes && v.isSyncSwitch && changed)
    {
        // An envelope's "Sync": its times change unit.
        storeValue (v, value);
        handled = true;

        if (v.section == ParamSection::envelope)
            refreshSyncedTimes (v);
    }
    else if (v.restartsNotes && ! v.isFreerunSwitch)
    {
        if (v.isSyncSwitch && changed)
        {
            // The switch is stored before the rate is remapped, so that the remapping already sees
            // the new sync state.
            storeValue (v, value);
            handled = true;

            if (v.section == ParamSection::lfo)
                refreshSyncedRate (v);
            else
                for (auto* copy : (*globalValues)[GlobalValueGroup::portamentoTime].children)
                    copy->cacheIn = ModValue::cacheInvalid;
        }
    }
    else if (v.isFreerunSwitch && changed)
    {
        // Only noted here: resolveFreeLfoRoutes asks each LFO whether it runs free, so it has to
        // wait until the switch itself has been stored further down.
        resolveFree = true;

        if (value > 0.0f)
            restartFreeLfo (owningLfo (id));

        if (! keepLists)
            rebuild = true;
    }

    if (v.isSyncRange && changed)
    {
        storeValue (v, value);
        handled = true;

        if (v.section == ParamSection::lfo)
            refreshSyncedRate (v);
        else
            remapAndInvalidate ((*globalValues)[GlobalValueGroup::portamentoTime]);
    }

    // The settings in this chain are compared with the last stored value, because each change
    // makes the engine recompute derived data, for some of them in every routed voice.
    if (&v == &master (unisonAsymmetry))
    {
        if (value != lastValues[(size_t) id])
        {
            // Stored first, since updateDetunePositions reads the asymmetry back from the engine
            // value.
            storeValue (v, value);
            updateDetunePositions();
        }

        // Set even when nothing changed, so that the general store below does not write the value
        // a second time.
        handled = true;
    }
    else if (&v == &master (filterSmoothness))
    {
        if (value != lastValues[(size_t) id])
        {
            storeValue (v, value);
            updateCutoffSteps();
        }

        handled = true;
    }
    else if (&v == &master (keytrackCurve) || &v == &master (velocityCurve))
    {
        if (value != lastValues[(size_t) id])
        {
            storeValue (v, value);
            updateCurvedValues (v);
        }

        handled = true;
    }

    if (! handled)
        storeValue (v, value);

    // Unison detune routes are in no chain while a note has one voice. The voice count
    // decides, not the raw value: any value below the first threshold plays one voice.
    if (v.isUnisonVoices && wasSingleVoice != (v.mapped == 1.0f))
        rebuild = true;

    if (resolveFree)
        resolveFreeLfoRoutes();

    // Comes after the free routes are resolved: that step switches routes on and off, and chains
    // take only active routes.
    if (rebuild)
        rebuildModulationRouting();

    if (resetGlide)
        forgetGlides();

    // The caller's own restart request is handed back, except during loading, when it is dropped.
    return restart && ! keepLists;
}

// Keeps the engine value and lastValues in step; the comparisons in setParameterValue rely on both
// being written together.
void VoiceEngine::storeValue (ModValue& v, float value)
{
    v.setValue (value);
    lastValues[(size_t) v.id] = value;
}

// Setting a value to what it already holds derives its mapped form again, which is needed when a
// sync setting it depends on has changed but the value has not.
void VoiceEngine::remapAndInvalidate (ModValue& v)
{
    v.setValue (v.value);
    invalidateWithCopies (v);
}

// Finds the envelope from the id of its switch and remaps its five times. An id that lies in no
// envelope changes nothing.
void VoiceEngine::refreshSyncedTimes (const ModValue& syncSwitch)
{
    const auto index = owningEnvelope (syncSwitch.id);

    if (index < 0)
        return;

    auto& envelope = *envelopes[(size_t) index];

    for (auto time : { EnvelopeValues::delay, EnvelopeValues::attack, EnvelopeValues::hold,
                       EnvelopeValues::decay, EnvelopeValues::release })
        remapAndInvalidate (envelope[time]);
}

void VoiceEngine::refreshSyncedRate (const ModValue& syncSetting)
{
    const auto index = owningLfo (syncSetting.id);

    if (index >= 0)
        remapAndInvalidate ((*lfos[(size_t) index])[EngineLfo::rate]);
}

void VoiceEngine::restartFreeLfo (int lfoIndex)
{
    if (lfoIndex < 0)
        return;

    lfoStates[(size_t) lfoIndex]->restart();
}

void VoiceEngine::updateDetunePositions()
{
    const auto asymmetry = master (unisonAsymmetry).readRaw();

    // Entries of routedVoices can be null, and a voice may have no detune source, so both are
    // checked before the position is updated.
    for (auto* voice : routedVoices)
    {
        if (voice == nullptr || voice->routeSources.unDet == nullptr)
            continue;

        voice->routeSources.unDet->updateDetunePosition (asymmetry);
    }
}

// Serves both curves: the address of the value tells which one changed. The new curve is applied
// to the key or velocity each voice has kept, not to the earlier curved result, so repeated
// changes do not pile up.
void VoiceEngine::updateCurvedValues (const ModValue& curveValue)
{
    const auto curve = ResponseCurve::forValue (curveValue.readRaw());
    const bool isKeytrack = &curveValue == &master (keytrackCurve);

    for (auto* voice : routedVoices)
    {
        if (voice == nullptr)
            continue;

        auto& sources = voice->routeSources;

        if (isKeytrack && sources.key != nullptr)
            sources.key->curvedKey = curve.apply (sources.key->key);
        else if (! isKeytrack && sources.vel != nullptr)
            sources.vel->curvedVelocity = curve.apply (sources.vel->velocity);
    }
}

// Clears the remembered glide frequency in each NoteVoice; voices of another type are passed over
// by the cast.
void VoiceEngine::forgetGlides()
{
    for (auto& voice : voices)
        if (auto* noteVoice = dynamic_cast<NoteVoice*> (voice.get()))
            noteVoice->glideFrequency = 0.0f;
}

//==============================================================================
bool VoiceEngine::setTargetAssignment (int id, float value)
{
    if (! isParameterId (id))
        return false;

    auto& assignment = *values[(size_t) id];

    // The two setters call each other, but only across kinds, so an id goes over at most once and
    // the calls cannot bounce.
    if (assignment.kind != ParamKind::assignment)
        return setParameterValue (id, value, false, false);

    const auto newTarget = targetOfValue (value);
    const auto oldTarget = validTarget (assignment.choice);

    // Different raw values can decode to the same target. In that case nothing is stored or
    // rebuilt and no restart is requested.
    if (newTarget == oldTarget)
        return false;

    // Unassigning a route can reset other routes through this same method. The depth tells the
    // outermost call from those nested ones.
    ++assignmentDepth;
    const bool keepLists = programSwitching || valuesLoading;
    const auto slot = assignment.sourceSlot;
    const auto routeIndex = assignment.routeIndex;
    bool bothFreeRunning = false;

    // The old target is released while the selector still holds its old state, before the new
    // value is stored below.
    if (oldTarget != ModValue::noTarget)
        unassignRoute (id, oldTarget, keepLists);

    if (newTarget != ModValue::noTarget)
    {
        // Two routes of one source never share a target: a sibling on it loses it.
        for (int j = 0; j < routesPerSource; ++j)
        {
            // The assignment ids of one source are consecutive. For example, id 42 with route
            // index 2 means the source starts at 40, so j runs over 40, 41, 42 and onwards.
            const auto siblingId = id - routeIndex + j;
            auto& sibling = *values[(size_t) siblingId];

            if (j == routeIndex || validTarget (sibling.choice) != newTarget)
                continue;

            unassignRoute (siblingId, newTarget, keepLists);
        }

        // Has to follow the sibling loop: unassigning a sibling removes this same slot from the
        // target's list and would take a fresh entry with it.
        if (! keepLists)
            appendToSourceList (newTarget, slot);
    }

    assignment.setValue (value);
    // Written after setValue, so that the checked target is what stays in choice.
    assignment.choice = newTarget;

    // Which route of this source acts on a route map decides whether its chains take it.
    touchRouting (oldTarget);
    touchRouting (newTarget);

    if (! keepLists)
        lastValues[(size_t) id] = value;

    // A route that gets a new target starts with its maps at their defaults. Whoever loads stored
    // map values has to set them after the assignment, or they are overwritten here.
    if (newTarget != ModValue::noTarget)
    {
        for (int m = 0; m < numRouteMaps (id); ++m)
        {
            const auto mapId = routeMapId (id, m);
            setTargetAssignment (mapId, values[(size_t) mapId]->defaultValue);
        }

        bindVoiceRoutes (newTarget, id);

        if (isLfoRoute (id))
            bothFreeRunning = lfos[(size_t) (slot - ModSource::lfo1)]->isFreeRunning() && isFreeLfoValue (newTarget);
    }

    // Needs the new choice in place, and has to come before the rebuild, which reads the voices'
    // list of active LFOs to tell which kinds of LFO are in use.
    refreshActiveSources();

    if (! keepLists)
    {
        if (bothFreeRunning)
            resolveFreeLfoRoutes();

        rebuildTouchedRouting();
    }

    // Only the outermost call outside loading reports a change that needs held notes restarted;
    // nested calls return false.
    if (assignmentDepth == 1 && ! keepLists)
    {
        assignmentDepth = 0;
        return true;
    }

    --assignmentDepth;
    return false;
}

// Switches off the route's objects and whatever modulated its maps, then drops its choice. The
// free routes are resolved again only if both the source LFO and the LFO that owns the target run
// free.
void VoiceEngine::unassignRoute (int assignmentId, int targetId, bool keepLists)
{
    clearTargetAssignment (assignmentId, targetId);

    // From here on the route has no target: the free-route resolution must not find it
    // on its old target and bind it there again, and a dropped sibling changing later
    // must not undo the route that took its place.
    values[(size_t) assignmentId]->choice = ModValue::noTarget;
    touchRouting (targetId);

    const auto slot = values[(size_t) assignmentId]->sourceSlot;

    if (! keepLists && isLfoRoute (assignmentId)
        && lfos[(size_t) (slot - ModSource::lfo1)]->isFreeRunning() && isFreeLfoValue (targetId))
        resolveFreeLfoRoutes();
}

// Connects the route in each voice copy of the target with the maps of the same voice, so that
// modulation of a map stays within its voice.
void VoiceEngine::bindVoiceRoutes (int targetId, int assignmentId)
{
    auto& target = *values[(size_t) targetId];
    const auto& assignment = *values[(size_t) assignmentId];
    const auto slot = assignment.sourceSlot;
    // Stays at -1 except for an LFO on an Attack, Decay or Release time, the one case in which the
    // envelope has to be told about the route.
    const auto envelope = isLfoRoute (assignmentId) && isStepHoldTime (target) ? owningEnvelope (targetId) : -1;
    touchRouting (targetId);

    for (size_t i = 0; i < target.children.size(); ++i)
    {
        auto* own = target.children[i]->routeSlots[(size_t) slot];
        auto* route = asRoute (own);

        if (route == nullptr)
            continue;

        route->bind (assignment.routeIndex, voiceMaps (assignmentId, i));
        route->active = true;

        if (envelope < 0 || i >= routedVoices.size() || routedVoices[i] == nullptr)
            continue;

        // The envelope holds its segment's level between the LFO's steps instead.
        auto* lfoRoute = dynamic_cast<TLFOModder*> (own);
        auto* voiceEnvelope = routedVoices[i]->routeSources.envelopes[(size_t) envelope];

        // The envelope receives a pointer into the route object. dropStepHolds takes it back when
        // the route is unassigned.
        if (lfoRoute != nullptr && voiceEnvelope != nullptr)
            voiceEnvelope->setStepHold (static_cast<EnvelopeStage> (target.envelopeStage), lfoRoute->lfoIndex, &lfoRoute->stepHold);
    }
}

// Records which sources have a route on a valid target. The lists are one entry longer than the
// number of sources, so a -1 ends them even when all are in use: envelopes 0 and 2 give 0, 2, -1.
void VoiceEngine::refreshActiveSources()
{
    std::array<int, ModSource::numEnvelopes + 1> envelopeList;
    std::array<int, ModSource::numLfos + 1> lfoList;
    envelopeList.fill (-1);
    lfoList.fill (-1);

    for (size_t e = 0, n = 0; e < envelopes.size(); ++e)
        if (hasAssignedRoute (*envelopes[e]))
            envelopeList[n++] = static_cast<int> (e);

    for (size_t l = 0, n = 0; l < lfos.size(); ++l)
        if (hasAssignedRoute (*lfos[l]))
            lfoList[n++] = static_cast<int> (l);

    for (size_t i = 0; i < voices.size(); ++i)
    {
        voices[i]->activeLfoList = lfoList;

        if (auto* voice = routedVoices[i])
        {
            voice->activeEnvelopeList = envelopeList;

            for (size_t o = 0; o < oscSources.size(); ++o)
                if (auto* source = voice->routeSources.oscillators[o])
                    source->drivesRoutes = hasAssignedRoute (*oscSources[o]);
        }
    }

    refreshGainDrive();
}

// An envelope drives gain if at least one of its routes lies on a value with Gain mapping and is
// not muted. This depends on targets and on mutes, so changes to either end up here.
void VoiceEngine::refreshGainDrive()
{
    constexpr int gainMapping = static_cast<int> (ModValue::MappingType::Gain);

    for (size_t e = 0; e < envelopes.size(); ++e)
    {
        const auto& set = *envelopes[e];
        bool drives = false;

        for (const auto& assignment : set.assignments)
        {
            const auto target = validTarget (assignment->choice);

            if (target == ModValue::noTarget || values[(size_t) target]->mappingType != gainMapping)
                continue;

            // Mutes are the same in every voice; the first voice's copy tells.
            const auto& copies = values[(size_t) target]->children;
            const auto* route = copies.empty() ? nullptr : copies.front()->routeSlots[(size_t) set.slot];
            // If there is no voice copy or no route object to ask, the route counts as driving the
            // gain.
            drives = drives || route == nullptr || ! route->muted;
        }

        for (auto* voice : routedVoices)
            if (voice != nullptr && voice->routeSources.envelopes[e] != nullptr)
                voice->routeSources.envelopes[e]->drivesGain = drives;
    }
}

//==============================================================================
void VoiceEngine::setRouteMuted (int id, int slot, bool muted)
{
    if (! isParameterId (id) || slot < 0 || slot >= numModSources)
        return;

    auto& v = *values[(size_t) id];

    // The mute goes to the engine-wide route as well as to the voice copies, so it holds whichever
    // of them is active. Chains do not depend on mutes and need no rebuild.
    if (auto* route = v.routeSlots[(size_t) slot])
        route->muted = muted;

    for (auto* copy : v.children)
        if (auto* route = copy->routeSlots[(size_t) slot])
            route->muted = muted;

    refreshGainDrive();
}

void VoiceEngine::setSourceList (int id, const int* order, int length)
{
    if (! isParameterId (id) || order == nullptr)
        return;

    std::array<int, numModSources> list;
    list.fill (-1);
    size_t count = 0;

    // Copies up to the first invalid slot and skips repeats: with valid slots 3, 5 and 7, the
    // order 3, 5, 3, -1, 7 becomes 3, 5. A length of zero or less gives an empty list.
    for (int i = 0; i < std::min (length, numModSources); ++i)
    {
        const auto slot = order[i];

        if (slot < 0 || slot >= numModSources)
            break;

        if (std::find (list.begin(), list.begin() + (std::ptrdiff_t) count, slot) == list.begin() + (std::ptrdiff_t) count)
            list[count++] = slot;
    }

    // A program switch writes every list; most come back as they were.
    if (list != sourceLists[(size_t) id])
    {
        sourceLists[(size_t) id] = list;
        // The chain is only marked here; the next rebuildTouchedRouting builds it in the new
        // order.
        touchRouting (id);
    }
}

void VoiceEngine::finishProgramSwitch()
{
    // Resolving comes first, because it marks further values and decides which route objects are
    // active when the chains are built.
    resolveFreeLfoRoutes();
    rebuildTouchedRouting();
    programSwitching = false;
    assignmentDepth = 0;
}
