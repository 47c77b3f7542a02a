/*
 * Turns the target choices and the source list of each value into null-ended chains of active
 * routes, one for the engine value and one for each voice copy, and into flags that tell which
 * values have a route at all. Changes mark ids with touchRouting; rebuildTouchedRouting then
 * rebuilds only those chains, or all of them the first time and when unison goes between one voice
 * and several. Routes that feed the rate of a free-running LFO run once for the engine instead of
 * once per voice. resolveFreeLfoRoutes moves routes between these two forms and has to run before
 * the rebuild.
 */
#include "synth/engine/VoiceEngine.h"

#include "synth/modulation/VoiceLfo.h"
#include "synth/oscillator/WaveShape.h"

#include <algorithm>
#include <cassert>

/*  Which routes act on which value, and in which order. Every function here runs on
    the thread that changes parameters while no render runs, and allocates nothing.
*/

namespace
{
    constexpr float noTargetThreshold = 0.000001f;
    constexpr int lfoSlotCount = ModSource::numLfos;

    // Lets an LFO use an oscillator's current settings as its waveform. The group arrives untyped,
    // so the function may only be paired with the address of an OscValueGroup, as
    // createFreeLfoStates does.
    float oscillatorSettingsWave (const void* group, float phase)
    {
        const auto& g = *static_cast<const OscValueGroup*> (group);
        return WaveShape::settingsWaveAt (g[OscValueGroup::wavetype].choice, g[OscValueGroup::symmetry].value,
                                          g[OscValueGroup::polarity].choice, phase);
    }

    // Clears the mute too, so the next route that takes this slot does not start out silent.
    void deactivate (TModder& route) noexcept
    {
        route.active = false;
        route.muted = false;
    }

    // Stops at the first invalid entry, so a list must have no gaps: anything after a -1 would be
    // ignored.
    template <typename Function>
    void forEachSourceEntry (const std::array<int, numModSources>& list, Function&& f)
    {
        for (const auto slot : list)
        {
            if (slot < 0 || slot >= numModSources)
                break;

            f (slot);
        }
    }
}

//==============================================================================
void VoiceEngine::createFreeLfoStates()
{
    lfoOscillatorWaves = { { { oscillatorSettingsWave, &globalValues->osc1 },
                             { oscillatorSettingsWave, &globalValues->osc2 } } };

    modulationTiming.beatsPerSecond = beatsPerSecond;
    modulationTiming.secondsPerBeat = secondsPerBeat;
    modulationTiming.ppqPosition = ppqPosition;

    for (size_t i = 0; i < lfos.size(); ++i)
    {
        auto& lfo = *lfos[i];
        auto& wave = lfo[EngineLfo::wavetype];
        auto& rate = lfo[EngineLfo::rate];
        auto& swing = lfo[EngineLfo::swing];
        // A free-running LFO belongs to no voice, so the engine value stands on both sides of each
        // pair. The false flags hold until setRoutingFlags fills them in.
        const LfoValues settings { { &wave, &wave, false }, { &rate, &rate, false }, { &swing, &swing, false },
                                   &lfo[EngineLfo::sync], &lfo[EngineLfo::direction], &lfo[EngineLfo::freerun] };

        lfoStates[i] = std::make_unique<EngineLfoState> (modulationTiming, lfoOscillatorWaves, settings);
    }
}

// Creates one engine-wide route for each LFO on each value that can shape an LFO, so that
// resolving later only has to switch them on and off. The LFO states must exist by then, since
// each route takes a reference to one.
void VoiceEngine::createFreeRoutes()
{
    for (auto& lfo : lfos)
    {
        forEachFreeRouteValue (*lfo, [this] (ModValue& v)
        {
            for (int d = 0; d < lfoSlotCount; ++d)
                v.routeSlots[(size_t) (ModSource::lfo1 + d)] = &freeRoutes.create<TLFOModderFree> (*lfoStates[(size_t) d], d);
        });
    }
}

// Visits the values on which a free route can sit: three settings of the LFO itself and the maps
// of its routes. Creation and both sweeps of resolveFreeLfoRoutes use it, so they cover the same
// set.
template <typename Function>
void VoiceEngine::forEachFreeRouteValue (EngineLfo& lfo, Function&& f)
{
    f (lfo[EngineLfo::rate]);
    f (lfo[EngineLfo::swing]);
    f (lfo[EngineLfo::wavetype]);

    for (const auto* run : { &lfo.lowMaps, &lfo.highMaps, &lfo.amounts, &lfo.phaseOffsets })
        for (auto& map : *run)
            f (*map);
}

// Gives null for an empty slot and for a route of another type, so callers can ask about any
// value.
TLFOModderFree* VoiceEngine::freeRouteAt (ModValue& v, int slot) noexcept
{
    return dynamic_cast<TLFOModderFree*> (v.routeSlots[(size_t) slot]);
}

//==============================================================================
bool VoiceEngine::isStepHoldTime (const ModValue& v) noexcept
{
    return v.section == ParamSection::envelope
        && (v.envelopeStage == static_cast<int> (EnvelopeStage::attack)
            || v.envelopeStage == static_cast<int> (EnvelopeStage::decay)
            || v.envelopeStage == static_cast<int> (EnvelopeStage::release));
}

bool VoiceEngine::isRouteTarget (int id) const noexcept
{
    if (id < 0 || id >= numParameters)
        return false;

    const auto kind = values[(size_t) id]->kind;
    return kind == ParamKind::modulatable || kind == ParamKind::routeMap;
}

int VoiceEngine::validTarget (int id) const noexcept
{
    // Stored programs can name any parameter; only values routes can act on are targets.
    return isRouteTarget (id) ? id : ModValue::noTarget;
}

int VoiceEngine::targetOfValue (float v) const noexcept
{
    // Written as a negated comparison so that NaN also ends up as no target.
    if (! (v >= noTargetThreshold) || v > 1.0f)
        return ModValue::noTarget;

    // Ids are stored one higher and scaled to the range up to 1. With 400 parameters, 0.25 gives
    // 100.5, cut to 100, so id 99; 1.0 gives id 399, the last one; 0.001 gives 0.9, cut to 0, so
    // -1, which validTarget turns into no target.
    return validTarget (static_cast<int> (static_cast<float> (numParameters) * v + 0.5f) - 1);
}

// With three routes per source and assignments at 40 to 42, map 0 lies at 43 to 45 and map 1 at 46
// to 48, so map 1 of the route at 41 is 41 + 2 * 3 = 47.
int VoiceEngine::routeMapId (int assignmentId, int map) noexcept
{
    // Each route part is a run of one value per route, in the order of the maps.
    return assignmentId + (map + 1) * routesPerSource;
}

bool VoiceEngine::isLfoRoute (int assignmentId) const noexcept
{
    return ModSource::isLfoSlot (values[(size_t) assignmentId]->sourceSlot);
}

// Only LFO routes have the Phase Offset map; for other sources the count stops just before it.
int VoiceEngine::numRouteMaps (int assignmentId) const noexcept
{
    return isLfoRoute (assignmentId) ? TRouteModder::numMaps : TRouteModder::phaseOffset;
}

// Tests whether the id lies between the LFO's wavetype and its last Phase Offset. This works only
// while the parameters of one LFO have consecutive ids in that order.
int VoiceEngine::owningLfo (int id) const noexcept
{
    for (size_t i = 0; i < lfos.size(); ++i)
    {
        const auto first = (*lfos[i])[EngineLfo::wavetype].id;
        const auto last = lfos[i]->phaseOffsets.back()->id;

        if (id >= first && id <= last)
            return static_cast<int> (i);
    }

    return -1;
}

// The same range test for envelopes, from Delay to the last route amount; -1 means the id belongs
// to none.
int VoiceEngine::owningEnvelope (int id) const noexcept
{
    for (size_t i = 0; i < envelopes.size(); ++i)
    {
        const auto first = (*envelopes[i])[EnvelopeValues::delay].id;
        const auto last = envelopes[i]->amounts.back()->id;

        if (id >= first && id <= last)
            return static_cast<int> (i);
    }

    return -1;
}

bool VoiceEngine::isFreeLfoValue (int id) const noexcept
{
    // Any target of the LFO's own set, its routes' Phase Offsets included: a free route
    // there can change what the LFO computes, and resolving again is harmless.
    if (! isRouteTarget (id))
        return false;

    const auto lfo = owningLfo (id);
    return lfo >= 0 && lfos[(size_t) lfo]->isFreeRunning();
}

bool VoiceEngine::hasAssignedRoute (const SourceValueSet& set) const noexcept
{
    for (const auto& a : set.assignments)
        if (isRouteTarget (a->choice))
            return true;

    return false;
}

const SourceValueSet& VoiceEngine::sourceSet (int slot) const noexcept
{
    assert (slot >= 0 && slot < numModSources);

    switch (slot)
    {
        case ModSource::unDet:  return *unDetValues;
        case ModSource::rand:   return *randValues;
        case ModSource::key:    return *keyValues;
        case ModSource::vel:    return *velValues;
        default:                break;
    }

    // The order of these tests matters: LFO slots are taken out first, then whatever lies below
    // the first oscillator counts as an envelope, and the rest as oscillators.
    if (ModSource::isLfoSlot (slot))
        return *lfos[(size_t) (slot - ModSource::lfo1)];

    if (slot < ModSource::osc1)
        return *envelopes[(size_t) (slot - ModSource::env1)];

    return *oscSources[(size_t) (slot - ModSource::osc1)];
}

// Gives the id of the assignment, not its target. Siblings never share a target, so the first
// match is the only one.
int VoiceEngine::routeOnTarget (int slot, int targetId) const noexcept
{
    for (const auto& a : sourceSet (slot).assignments)
        if (validTarget (a->choice) == targetId)
            return a->id;

    return -1;
}

void VoiceEngine::removeFromSourceList (int id, int slot) noexcept
{
    // The first equal entry, if there is one: the unassignment cascade can remove the
    // same slot twice, and must not take another source's place the second time.
    auto& list = sourceLists[(size_t) id];
    const auto found = std::find (list.begin(), list.end(), slot);

    if (found == list.end())
        return;

    touchRouting (id);

    // Closes the gap instead of leaving a -1 inside, where readers would stop: 4, 7, 2, -1 without
    // 7 becomes 4, 2, -1, -1.
    std::move (found + 1, list.end(), found);
    list.back() = -1;
}

void VoiceEngine::appendToSourceList (int id, int slot) noexcept
{
    auto& list = sourceLists[(size_t) id];

    // A slot listed twice would apply its route twice.
    if (std::find (list.begin(), list.end(), slot) != list.end())
        return;

    // The list has one place per source and takes no slot twice, so a slot that is not yet listed
    // finds a free place at the end.
    const auto free = std::find (list.begin(), list.end(), -1);

    if (free != list.end())
    {
        *free = slot;
        touchRouting (id);
    }
}

// Pairs each map's engine value with the copy of the given voice, or with the engine value itself
// if there is no such copy. Entries beyond the route's map count stay null, and setMapFlags skips
// them.
TRouteModder::MapSet VoiceEngine::voiceMaps (int assignmentId, size_t voiceIndex) const
{
    TRouteModder::MapSet maps {};

    for (int m = 0; m < numRouteMaps (assignmentId); ++m)
    {
        auto* engineValue = values[(size_t) routeMapId (assignmentId, m)];
        auto* copy = voiceIndex < engineValue->children.size() ? engineValue->children[voiceIndex] : engineValue;
        maps[(size_t) m] = { engineValue, copy, false };
    }

    return maps;
}

// The counterpart for a free route: it runs once for all voices, so it reads the engine values and
// never a voice copy.
TRouteModder::MapSet VoiceEngine::engineMaps (int assignmentId) const
{
    TRouteModder::MapSet maps {};

    for (int m = 0; m < numRouteMaps (assignmentId); ++m)
    {
        auto* engineValue = values[(size_t) routeMapId (assignmentId, m)];
        maps[(size_t) m] = { engineValue, engineValue, false };
    }

    return maps;
}

//==============================================================================
void VoiceEngine::clearTargetAssignment (int assignmentId, int oldTargetId)
{
    if (assignmentId < 0 || assignmentId >= numParameters || values[(size_t) assignmentId]->kind != ParamKind::assignment)
        return;

    // A route that modulates its own maps, or a ring of routes that modulate each
    // other's, would otherwise send the cascade round for ever.
    if (clearingRoutes[(size_t) assignmentId])
        return;

    // Stays set until the end of the method, so a nested call that comes back to this route
    // returns at the test above.
    clearingRoutes.set ((size_t) assignmentId);

    const bool keepLists = programSwitching || valuesLoading;
    const auto mapCount = numRouteMaps (assignmentId);

    // First silences whatever acts on the maps of this route, in the engine values and in the
    // voice copies.
    for (int m = 0; m < mapCount; ++m)
    {
        const auto mapId = routeMapId (assignmentId, m);
        auto& map = *values[(size_t) mapId];
        touchRouting (mapId);

        for (int slot = 0; slot < numModSources; ++slot)
        {
            if (auto* route = map.routeSlots[(size_t) slot])
            {
                deactivate (*route);

                if (! keepLists)
                    removeFromSourceList (mapId, slot);
            }
        }

        for (auto* copy : map.children)
            for (auto* route : copy->routeSlots)
                if (route != nullptr)
                    deactivate (*route);
    }

    // Every route that modulated one of these maps goes too.
    for (int j = 0; j < numParameters; ++j)
    {
        auto& other = *values[(size_t) j];

        if (other.kind != ParamKind::assignment || clearingRoutes[(size_t) j])
            continue;

        const auto target = validTarget (other.choice);

        // Resetting a route here clears its own maps in turn. If B modulates a map of A, and C a
        // map of B, then unassigning A resets B, and that resets C.
        for (int m = 0; m < mapCount; ++m)
            if (target == routeMapId (assignmentId, m))
                setTargetAssignment (j, other.defaultValue);
    }

    // Last, the route is taken off its own target, along with the step hold it may have given an
    // envelope there.
    if (isRouteTarget (oldTargetId))
    {
        auto& target = *values[(size_t) oldTargetId];
        const auto slot = values[(size_t) assignmentId]->sourceSlot;
        clearSlot (target, slot, keepLists);

        if (isLfoRoute (assignmentId) && isStepHoldTime (target))
            dropStepHolds (target, slot - ModSource::lfo1);
    }

    clearingRoutes.reset ((size_t) assignmentId);
}

// Switches off one source on one value in every form it can take: the engine-wide route, the list
// entry and the route in each voice copy. During loading the list stays as it is.
void VoiceEngine::clearSlot (ModValue& v, int slot, bool keepLists)
{
    touchRouting (v.id);

    if (auto* route = v.routeSlots[(size_t) slot])
        deactivate (*route);

    if (! keepLists)
        removeFromSourceList (v.id, slot);

    for (auto* copy : v.children)
        if (auto* route = copy->routeSlots[(size_t) slot])
            deactivate (*route);
}

void VoiceEngine::dropStepHolds (const ModValue& target, int lfoIndex)
{
    const auto envelope = owningEnvelope (target.id);

    if (envelope < 0)
        return;

    // Passing null withdraws the pointer that bindVoiceRoutes handed over; otherwise the envelope
    // would keep following a route that is no longer assigned.
    for (auto* voice : routedVoices)
        if (voice != nullptr && voice->routeSources.envelopes[(size_t) envelope] != nullptr)
            voice->routeSources.envelopes[(size_t) envelope]->setStepHold (static_cast<EnvelopeStage> (target.envelopeStage), lfoIndex, nullptr);
}

//==============================================================================
ParameterSet VoiceEngine::findCyclicRoutes() const
{
    // Each route has one target, so following "the route whose map this route targets"
    // from a route either leaves the route maps or comes back: then the route takes
    // part in a ring of routes that read each other's maps, and applying any of them
    // would never end.
    ParameterSet cyclic;
    // No walk can meet more distinct routes than there are. The limit also ends walks that run
    // into a ring they are not part of: if A leads to B, and B and C lead to each other, A never
    // comes back to itself and stays unmarked.
    constexpr int maxSteps = numModSources * routesPerSource;

    for (int a = 0; a < numParameters; ++a)
    {
        if (values[(size_t) a]->kind != ParamKind::assignment)
            continue;

        auto current = a;

        for (int step = 0; step < maxSteps; ++step)
        {
            const auto target = validTarget (values[(size_t) current]->choice);

            if (target == ModValue::noTarget || values[(size_t) target]->kind != ParamKind::routeMap)
                break;

            current = values[(size_t) target]->routeAssignmentId;

            // Also catches a route that targets one of its own maps, at the very first step.
            if (current == a)
            {
                cyclic.set ((size_t) a);
                break;
            }

            if (current < 0 || current >= numParameters)
                break;
        }
    }

    return cyclic;
}

// Builds the chains of one value in the order of its source list. The routes must already be bound
// and active, and the set of cyclic routes must be current.
void VoiceEngine::buildChains (ModValue& v, int id, const ParameterSet& cyclic, bool unisonRoutesOff)
{
    const auto& list = sourceLists[(size_t) id];
    const bool stepHoldTime = isStepHoldTime (v);
    const bool isMap = v.kind == ParamKind::routeMap;

    const auto takes = [&] (int slot)
    {
        // An LFO route on an Attack, Decay or Release time is the envelope's step hold.
        if (stepHoldTime && ModSource::isLfoSlot (slot))
            return false;

        // With one unison voice the detune source is left out everywhere, which is why a change of
        // that state forces a full rebuild.
        if (unisonRoutesOff && slot == ModSource::unDet)
            return false;

        // Only a map can close a ring, so only there are cyclic routes held back. A listed slot
        // without an assignment passes this test, but is dropped below if it has no active route.
        if (isMap)
        {
            const auto route = routeOnTarget (slot, id);
            return route < 0 || ! cyclic[(size_t) route];
        }

        return true;
    };

    const auto engineRoute = [&v] (int slot) -> TModder*
    {
        auto* route = v.routeSlots[(size_t) slot];
        return route != nullptr && route->active ? route : nullptr;
    };

    size_t length = 0;

    forEachSourceEntry (list, [&] (int slot)
    {
        if (takes (slot))
            if (auto* route = engineRoute (slot))
                v.chain[length++] = route;
    });

    // The null ends the chain for its readers, so the array needs one more place than there are
    // sources.
    v.chain[length] = nullptr;
    bool routed = length > 0;

    for (auto* copy : v.children)
    {
        size_t copyLength = 0;

        forEachSourceEntry (list, [&] (int slot)
        {
            if (! takes (slot))
                return;

            // A route that runs engine-wide is the same object in every voice's chain.
            auto* route = engineRoute (slot);

            // The voice's own route is used only when no engine-wide one is active, so a source is
            // applied once and not in both forms.
            if (route == nullptr)
            {
                auto* own = copy->routeSlots[(size_t) slot];
                route = own != nullptr && own->active ? own : nullptr;
            }

            if (route != nullptr)
                copy->chain[copyLength++] = route;
        });

        copy->chain[copyLength] = nullptr;
        routed = routed || copyLength > 0;
    }

    // The flag is shared by the engine value and its copies: one non-empty chain among them is
    // enough to set it.
    modulated[(size_t) id] = routed;
}

void VoiceEngine::setMapFlags (TRouteModder& route) const
{
    for (auto& map : route.maps)
        if (map.engineValue != nullptr)
            map.modulated = modulated[(size_t) map.engineValue->id];
}

// Gives the voice's LFOs and envelopes the flags of the values they read as inputs. Inputs without
// an engine value keep the flag they had.
void VoiceEngine::setSourceFlags (RoutedVoice& voice) const
{
    const auto flag = [this] (RoutedValue& v)
    {
        if (v.engineValue != nullptr)
            v.modulated = modulated[(size_t) v.engineValue->id];
    };

    for (auto* lfo : voice.routeSources.lfos)
    {
        if (lfo == nullptr)
            continue;

        flag (lfo->values.swing);
        flag (lfo->values.wavetype);
        flag (lfo->values.rate);
    }

    for (auto* envelope : voice.routeSources.envelopes)
    {
        if (envelope == nullptr)
            continue;

        auto& in = envelope->inputs;

        for (auto* v : { &in.delay, &in.initial, &in.attack, &in.hold, &in.decay, &in.sustain, &in.release })
            flag (*v);
    }
}

// Ignores ids outside the table, so callers can pass the result of validTarget without testing for
// no target.
void VoiceEngine::touchRouting (int id) noexcept
{
    if (id >= 0 && id < numParameters)
        routingTouched.set ((size_t) id);
}

void VoiceEngine::rebuildModulationRouting()
{
    modulated.reset();
    // Rings are found before the chains are built, as buildChains leaves out the routes in them.
    cyclicRoutes = findCyclicRoutes();
    // Remembered so that rebuildTouchedRouting can tell later whether unison has gone between one
    // voice and several.
    unisonRoutesWereOff = master (unisonVoices).mapped == 1.0f;

    for (int id = 0; id < numParameters; ++id)
        buildChains (*values[(size_t) id], id, cyclicRoutes, unisonRoutesWereOff);

    // Needs a pass of its own after all chains: a route's flags depend on its maps, whose ids may
    // come later than that of its target. The full set selects every value.
    setRoutingFlags (ParameterSet().set());
    routingTouched.reset();
    routingBuilt = true;
}

void VoiceEngine::rebuildTouchedRouting()
{
    if (! routingBuilt || unisonRoutesWereOff != (master (unisonVoices).mapped == 1.0f))
    {
        rebuildModulationRouting();
        return;
    }

    // A route that joins or leaves a ring changes whether its target map's chains take it.
    const auto cyclic = findCyclicRoutes();
    // The exclusive or keeps the routes that joined a ring and those that left one; for both, the
    // target's chains have to be built again.
    const auto ringsChanged = cyclic ^ cyclicRoutes;
    cyclicRoutes = cyclic;

    for (int a = 0; a < numParameters; ++a)
        if (ringsChanged[(size_t) a])
            touchRouting (validTarget (values[(size_t) a]->choice));

    // Copied before the chains are rebuilt, to find out afterwards which values gained their first
    // route or lost their last.
    const auto before = modulated;

    for (int id = 0; id < numParameters; ++id)
        if (routingTouched[(size_t) id])
            buildChains (*values[(size_t) id], id, cyclicRoutes, unisonRoutesWereOff);

    // Besides the routes on the rebuilt values, those whose maps changed their flag: a
    // route's voice copies sit on its target, in its source's slot.
    const auto changed = modulated ^ before;

    for (int a = 0; a < numParameters; ++a)
    {
        const auto& assignment = *values[(size_t) a];

        if (assignment.kind != ParamKind::assignment)
            continue;

        // Counts to numMaps for every source. For routes with fewer maps this may mark a target
        // needlessly, which costs only another refresh of its flags; the id check keeps the lookup
        // inside the table.
        for (int m = 0; m < TRouteModder::numMaps; ++m)
        {
            const auto mapId = routeMapId (a, m);

            if (mapId < numParameters && changed[(size_t) mapId])
                touchRouting (validTarget (assignment.choice));
        }
    }

    setRoutingFlags (routingTouched);
    routingTouched.reset();
}

// Hands the new flags to the voices, the free LFOs and the routes. Only routes on the given values
// are visited, while the flags of the voices and LFO inputs are written each time.
void VoiceEngine::setRoutingFlags (const ParameterSet& routedValues)
{
    for (auto* voice : routedVoices)
        if (voice != nullptr)
            voice->setModulatedFlags (modulated);

    for (size_t i = 0; i < lfos.size(); ++i)
    {
        auto& lfo = *lfos[i];

        for (auto setting : { EngineLfo::rate, EngineLfo::swing, EngineLfo::wavetype })
            for (int d = 0; d < lfoSlotCount; ++d)
                if (auto* route = freeRouteAt (lfo[setting], ModSource::lfo1 + d); route != nullptr && route->active)
                    setMapFlags (*route);

        auto& state = lfoStates[i]->values;
        state.swing.modulated = modulated[(size_t) lfo[EngineLfo::swing].id];
        state.wavetype.modulated = modulated[(size_t) lfo[EngineLfo::wavetype].id];
        state.rate.modulated = modulated[(size_t) lfo[EngineLfo::rate].id];
    }

    for (int id = 0; id < numParameters; ++id)
    {
        if (! routedValues[(size_t) id])
            continue;

        for (auto* copy : values[(size_t) id]->children)
            for (auto* slot : copy->routeSlots)
                if (slot != nullptr && slot->active)
                    if (auto* route = asRoute (slot))
                        setMapFlags (*route);
    }

    for (auto* voice : routedVoices)
        if (voice != nullptr)
            setSourceFlags (*voice);

    freeLfosInUse = false;
    voiceLfosInUse = false;

    // refreshActiveSources gives every voice the same LFO list, so the first voice speaks for all.
    // There has to be at least one voice.
    for (const auto lfoIndex : voices[0]->activeLfoList)
    {
        if (lfoIndex < 0)
            break;

        if (lfos[(size_t) lfoIndex]->isFreeRunning())
            freeLfosInUse = true;
        else
            voiceLfosInUse = true;
    }
}

//==============================================================================
void VoiceEngine::resolveFreeLfoRoutes()
{
    // Works by mark and sweep: all keep marks are cleared, the routes still needed engine-wide are
    // marked, and active ones left without a mark go back to the voices.
    for (auto& lfo : lfos)
        forEachFreeRouteValue (*lfo, [] (ModValue& v)
        {
            for (int d = 0; d < lfoSlotCount; ++d)
                if (auto* route = freeRouteAt (v, ModSource::lfo1 + d))
                    route->keep = false;
        });

    // The free routes that reach a free-running LFO's Rate, directly or through the
    // maps of the routes that do.
    std::bitset<ModSource::numLfos> reached;

    for (auto& lfo : lfos)
    {
        if (! lfo->isFreeRunning())
            continue;

        ParameterSet frontier;
        frontier.set ((size_t) (*lfo)[EngineLfo::rate].id);
        markFreeClosure (frontier, reached);
    }

    // The LFOs whose value those routes read depend on their Swing and Wavetype.
    for (auto grown = reached; ; )
    {
        // Repeats until a pass finds nothing new. If LFO 1 modulates the rate of LFO 0 and both
        // run free, LFO 1 is reached first, and this pass then follows its Swing and Wavetype. The
        // set only grows and has one bit per LFO, so the loop ends.
        for (size_t m = 0; m < lfos.size(); ++m)
        {
            if (! grown[m])
                continue;

            ParameterSet frontier;
            frontier.set ((size_t) (*lfos[m])[EngineLfo::swing].id);
            frontier.set ((size_t) (*lfos[m])[EngineLfo::wavetype].id);
            markFreeClosure (frontier, reached);
        }

        if (reached == grown)
            break;

        grown = reached;
    }

    for (auto& lfo : lfos)
        forEachFreeRouteValue (*lfo, [this] (ModValue& v)
        {
            for (int d = 0; d < lfoSlotCount; ++d)
                if (auto* route = freeRouteAt (v, ModSource::lfo1 + d); route != nullptr && route->active && ! route->keep)
                    handBackFreeRoute (v, d, *route);
        });
}

// Walks backwards from the given values, one level at a time: from a value to the free-running
// LFOs with a route on it, then to the maps of those routes. LFOs found on the way are added to
// reached.
void VoiceEngine::markFreeClosure (ParameterSet frontier, std::bitset<ModSource::numLfos>& reached)
{
    ParameterSet visited;

    while (frontier.any())
    {
        ParameterSet next;

        for (int g = 0; g < numParameters; ++g)
        {
            if (! frontier[(size_t) g])
                continue;

            auto& target = *values[(size_t) g];

            for (size_t h = 0; h < lfos.size(); ++h)
            {
                auto& source = *lfos[h];

                if (! source.isFreeRunning())
                    continue;

                for (const auto& assignment : source.assignments)
                {
                    if (validTarget (assignment->choice) != g)
                        continue;

                    reached.set (h);
                    const auto slot = ModSource::lfo1 + static_cast<int> (h);
                    auto* route = freeRouteAt (target, slot);

                    if (route == nullptr)
                        continue;

                    route->keep = true;

                    // A route that is already active keeps its binding; only one that newly
                    // becomes engine-wide takes over from the voices.
                    if (! route->active)
                    {
                        touchRouting (g);
                        route->bind (assignment->routeIndex, engineMaps (assignment->id));
                        route->active = true;

                        for (auto* copy : target.children)
                        {
                            if (auto* own = copy->routeSlots[(size_t) slot])
                            {
                                // The mute is copied before the voice route is switched off,
                                // because deactivate clears it.
                                route->muted = own->muted;
                                deactivate (*own);
                            }
                        }
                    }

                    // Whatever modulates the maps of this route has to run engine-wide too, so the
                    // maps form the next level.
                    for (int m = 0; m < TRouteModder::numMaps; ++m)
                        next.set ((size_t) routeMapId (assignment->id, m));
                }
            }

            visited.set ((size_t) g);
        }

        // Leaving out visited values ends the walk even when routes modulate each other's maps in
        // a ring.
        frontier = next & ~visited;
    }
}

// Reverses the takeover in markFreeClosure: the engine-wide route is switched off, and each voice
// copy gets its own route back, bound to the maps of its voice and with the same mute.
void VoiceEngine::handBackFreeRoute (ModValue& x, int lfoIndex, TLFOModderFree& route)
{
    route.active = false;
    touchRouting (x.id);
    const auto slot = ModSource::lfo1 + lfoIndex;
    // The free route remembers which of the LFO's routes it was bound as, and that index leads
    // back to the assignment whose maps the voices need.
    const auto assignmentId = lfos[(size_t) lfoIndex]->assignments[(size_t) route.routeIndex]->id;

    for (size_t i = 0; i < x.children.size(); ++i)
    {
        if (auto* own = asRoute (x.children[i]->routeSlots[(size_t) slot]))
        {
            own->bind (route.routeIndex, voiceMaps (assignmentId, i));
            own->active = true;
            own->muted = route.muted;
        }
    }

    // Cleared only after the voices have taken it over, so the idle route does not carry an old
    // mute into its next use.
    route.muted = false;
}
