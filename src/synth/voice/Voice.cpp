/*
 * Wires one synthesis voice to its engine when it is built, and later lets the engine change which
 * values count as modulated or end the note at once. The constructor pairs engine values with the
 * voice's own copies, links the two oscillators, and then builds the LFOs and envelopes. Routes
 * come last, because they are given a table of pointers to every source. The sources, the table
 * and the route storage all belong to the voice, so the pointers hold as long as these members
 * stay in place.
 */
#include "synth/voice/Voice.h"

#include "synth/engine/ThumbMaster.h"
#include "synth/engine/VoiceEngine.h"
#include "synth/modulation/VoiceRouteSet.h"

namespace
{
    // A voice's route sets, one per copy that carries routes, fill one block.
    constexpr size_t expectedRouteSets = 568;
    // The size of one alignment is added to that of the sets, as slack for placing the first set
    // on its boundary wherever the block begins.
    constexpr size_t routeBlockBytes = expectedRouteSets * sizeof (VoiceRouteSet) + alignof (VoiceRouteSet);
}

// Both events point at slots inside this same object, so a state copied or moved elsewhere would
// still refer to the slots of the old one.
Voice::OscillatorState::OscillatorState (const OscillatorTiming& timing, VoiceEngine& engine, OscModValues& sourceValues)
    : oscillator (timing, true),
      source (engine, sourceValues, sourceOutput)
{
    restart.event.slots = &restart.slots;
    // A transition has two slot sets. Its event gets the one the evaluation merges after the
    // point, while the walk back adds the other to frames before it.
    transition.event.slots = &transition.evaluationSlots;
}

// Members initialise in the order the class declares them, whatever the order here: the oscillator
// timing, the filter constants and the value copies come before the oscillators and filters that
// take them. Both filters keep a reference to the one set of filter constants, so a change to it
// reaches both.
Voice::Voice (VoiceEngine& engineToUse, int voiceIndex)
    : NoteVoice (voiceIndex),
      engine (engineToUse),
      values (engineToUse),
      keySource (engineToUse, *engineToUse.keyValues, key, curvedKey),
      velSource (engineToUse, *engineToUse.velValues, velocity, curvedVelocity),
      randSource (engineToUse, *engineToUse.randValues, randomValue),
      unDetSource (engineToUse, *engineToUse.unDetValues, detunePosition, unisonSpread, unisonRandom),
      osc1 (oscillatorTiming, engineToUse, *engineToUse.oscSources[0]),
      osc2 (oscillatorTiming, engineToUse, *engineToUse.oscSources[1]),
      noise (engineToUse),
      ring (std::make_unique<VoiceFrame[]> (ringLength)),
      lowpass (SvFilter::Type::lowpass, filterConstants),
      highpass (SvFilter::Type::highpass, filterConstants),
      routeStore (routeBlockBytes, expectedRouteSets)
{
    auto& global = *engine.globalValues;
    // The second oscillator's ids follow the first's as a block: its gain has the id
    // numOscillatorParameters + gain, where the first's is simply gain.
    bindOscillatorValues (osc1Values, 0, global.osc1);
    bindOscillatorValues (osc2Values, numOscillatorParameters, global.osc2);

    const auto shared = [this, &global] (GlobalValueGroup::Value v) { return routed (global[v].id); };
    spmCenterValue = shared (GlobalValueGroup::spmCenter);
    spmRadiusValue = shared (GlobalValueGroup::spmRadius);
    spmOsc1Value = shared (GlobalValueGroup::spmOsc1);
    lpfFcValue = shared (GlobalValueGroup::lpfFc);
    hpfFcValue = shared (GlobalValueGroup::hpfFc);
    lpfQValue = shared (GlobalValueGroup::lpfQ);
    hpfQValue = shared (GlobalValueGroup::hpfQ);
    portamentoShapeValue = shared (GlobalValueGroup::portamentoShape);
    portamentoTimeValue = shared (GlobalValueGroup::portamentoTime);
    // Sync and time range are bound straight to the engine's values, with no copy in the voice, so
    // they are the same for every voice of the engine.
    portamentoSyncValue = &global[GlobalValueGroup::portamentoSync];
    portamentoTimeRangeValue = &global[GlobalValueGroup::portamentoTimeRange];

    osc1.oscillator.setRole (true, &osc2.oscillator);
    osc2.oscillator.setRole (false, nullptr);
    spmLink.bind (osc1.oscillator, osc2.oscillator);

    buildSources();
}

Voice::~Voice() = default;

std::unique_ptr<EngineVoice> Voice::create (VoiceEngine& engine, int voiceIndex)
{
    return std::make_unique<Voice> (engine, voiceIndex);
}

// Pairs the engine's value with this voice's copy of the same id. The modulated flag starts false
// and changes for the voice's own members in setModulatedFlags.
RoutedValue Voice::routed (int id) const
{
    return { engine.values[(size_t) id], values.copyOf (id), false };
}

// The ids are computed as firstId plus the enumerator, so the order of the enumerators must match
// the engine's numbering of its values. The last three are settings taken from the engine's group
// itself and carry no flag.
void Voice::bindOscillatorValues (OscillatorValues& v, int firstId, const OscValueGroup& engineGroup)
{
    const auto at = [this, firstId] (OscValueGroup::Value value) { return routed (firstId + value); };

    v.gain = at (OscValueGroup::gain);
    v.symmetry = at (OscValueGroup::symmetry);
    v.spmDc = at (OscValueGroup::spmDc);
    v.phaseOffset = at (OscValueGroup::phaseOffset);
    v.noise = at (OscValueGroup::noise);
    v.octave = at (OscValueGroup::octave);
    v.semitones = at (OscValueGroup::semitones);
    v.cents = at (OscValueGroup::cents);
    v.pan = at (OscValueGroup::pan);
    v.wavetype = &engineGroup[OscValueGroup::wavetype];
    v.polarity = &engineGroup[OscValueGroup::polarity];
    v.startType = &engineGroup[OscValueGroup::startType];
}

// Works in three passes: build the sources, enter them in the table, then add the routes. The
// order matters because a route can name a source of any kind, for instance an LFO's rate driven
// by an envelope that is built after it.
void Voice::buildSources()
{
    for (int i = 0; i < ModSource::numLfos; ++i)
    {
        auto& lfo = *engine.lfos[(size_t) i];
        LfoValues lfoValues;
        lfoValues.wavetype = routed (lfo[EngineLfo::wavetype].id);
        lfoValues.rate = routed (lfo[EngineLfo::rate].id);
        lfoValues.swing = routed (lfo[EngineLfo::swing].id);
        lfoValues.sync = &lfo[EngineLfo::sync];
        lfoValues.direction = &lfo[EngineLfo::direction];
        lfoValues.freerun = &lfo[EngineLfo::freerun];

        lfos[(size_t) i] = std::make_unique<VoiceLfo> (engine.modulationTiming, engine.lfoOscillatorWaves,
                                                       *engine.lfoStates[(size_t) i], lfoValues);
        // Only the copies are made here; their routes wait until the table below is full.
        lfoRoutes[(size_t) i] = std::make_unique<RouteCopies> (lfo);
    }

    for (int i = 0; i < ModSource::numEnvelopes; ++i)
    {
        auto& set = *engine.envelopes[(size_t) i];
        EnvelopeInputs inputs;
        inputs.delay = routed (set[EnvelopeValues::delay].id);
        inputs.initial = routed (set[EnvelopeValues::initial].id);
        inputs.attack = routed (set[EnvelopeValues::attack].id);
        inputs.hold = routed (set[EnvelopeValues::hold].id);
        inputs.decay = routed (set[EnvelopeValues::decay].id);
        inputs.sustain = routed (set[EnvelopeValues::sustain].id);
        inputs.release = routed (set[EnvelopeValues::release].id);
        inputs.shape = &set[EnvelopeValues::shape];
        inputs.sync = &set[EnvelopeValues::sync];
        inputs.clampMode = &set[EnvelopeValues::clampMode];
        inputs.repeat = &set[EnvelopeValues::repeat];

        envelopes[(size_t) i] = std::make_unique<Envelope> (engine.modulationTiming, inputs);
        envelopeRoutes[(size_t) i] = std::make_unique<RouteCopies> (set);
    }

    routeSources.unDet = &unDetSource;
    routeSources.rand = &randSource;
    routeSources.key = &keySource;
    routeSources.vel = &velSource;

    // The table holds plain pointers while the arrays keep ownership, so replacing an LFO or
    // envelope later would leave its entry dangling.
    for (int i = 0; i < ModSource::numLfos; ++i)
        routeSources.lfos[(size_t) i] = lfos[(size_t) i].get();

    for (int i = 0; i < ModSource::numEnvelopes; ++i)
        routeSources.envelopes[(size_t) i] = envelopes[(size_t) i].get();

    routeSources.oscillators = { &osc1.source, &osc2.source };

    // The sources' route maps first, source by source in slot order; then the voice's own values.
    const auto addRoutes = [this] (ModValue& copy) { addVoiceRoutes (copy, routeSources, routeStore); };
    unDetSource.routes.forEachMap (addRoutes);
    randSource.routes.forEachMap (addRoutes);
    keySource.routes.forEachMap (addRoutes);
    velSource.routes.forEachMap (addRoutes);

    for (auto& routes : lfoRoutes)
        routes->forEachMap (addRoutes);

    for (auto& routes : envelopeRoutes)
        routes->forEachMap (addRoutes);

    osc1.source.routes.forEachMap (addRoutes);
    osc2.source.routes.forEachMap (addRoutes);
    values.addRoutes (routeSources, routeStore);
}

// Looks up each value's flag by its engine id: nine values for each of two oscillators and nine
// shared ones, 27 in all. A routed member added to the voice has to be listed here too, or its
// flag stays false and its routes go unheard.
void Voice::setModulatedFlags (const ModulatedSet& modulated)
{
    const auto flag = [&modulated] (RoutedValue& v) { v.modulated = modulated[(size_t) v.engineValue->id]; };

    for (auto* v : { &osc1Values, &osc2Values })
        for (auto* value : { &v->gain, &v->symmetry, &v->spmDc, &v->phaseOffset, &v->noise,
                             &v->octave, &v->semitones, &v->cents, &v->pan })
            flag (*value);

    for (auto* value : { &spmCenterValue, &spmRadiusValue, &spmOsc1Value, &lpfFcValue, &hpfFcValue,
                         &lpfQValue, &hpfQValue, &portamentoShapeValue, &portamentoTimeValue })
        flag (*value);
}

// With no note sounding, only the noise restarts.
void Voice::resetNoise()
{
    noise.reset();

    // The engine calls this when the sample rate changes. A sounding note cannot carry
    // over: the lookahead, and with it the ring's read position, and every rate-dependent
    // step it runs with change under it. It ends at once.
    if (active)
    {
        // The state is cleared before the owner is told, so the voice already reads as idle during
        // that call. No fade or end transition runs.
        active = false;
        fading = false;
        endRequested = false;
        // Only a leader passes its unison id. Other voices pass -1, so a group's id is not
        // reported once per member.
        engine.getOwner().onVoiceEnded (group, slot, unisonRole == UnisonRole::leader ? unisonId : -1, threadGroup, threadBit);
    }
}
