/*
 * Builds the engine-wide parameter values and the voices, keeps the constants that depend on
 * sample rate and tempo, and drives the voices and free-running LFOs through each run.
 * Construction order matters, because a running counter gives each value its parameter id. A run
 * is either one plain tick per voice or, when unison members share LFO steps, a leader pass that
 * records step changes followed by a pass in which followers replay them. Rendering comes after
 * the ticks, then finished voices are reported to the owner, which tracks unison groups and their
 * ids. The free-running LFOs advance before the voices, and their state is saved afterwards.
 */
#include "synth/engine/VoiceEngine.h"

#include "platform/CrtRandom.h"
#include "synth/engine/ThumbMaster.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ctime>

namespace
{
    // The per-sample constants are given for this rate and scaled to the actual one.
    constexpr double referenceSampleRate = 44100.0;

    // Rates per second: each constant is the rate divided by the sample rate.
    constexpr double slewRate = 176.4;                  // slews and the release fade
    constexpr double spmSlewRate = 88.2;
    constexpr double gainSlewRate = 1380.33;
    // At the reference rate this gives 2205 / 44100 = 0.05 per sample, the initial value of
    // jumpThreshold; the other rates match their members' initial values in the same way.
    constexpr double jumpRate = 2205.0;
    constexpr double windowGlideStepRate = 86.1328125;
    constexpr double windowGlideRateRate = 43.06640625;
    constexpr double noiseRate = 22050.0;

    // The leak scales inversely with the rate: 1 - 0.01 = 0.99 at 44.1 kHz and about 0.995 at 88.2
    // kHz. The floor keeps the result at 0.5 or more at very low rates.
    constexpr double limiterLeak = 0.01;                // per sample at the reference rate
    constexpr double limiterSmoothingFloor = 0.5;
    constexpr float cutoffStepFloor = 0.75f;

    // The free LFO routes, one per LFO for each LFO's Rate, Swing, Wavetype and route
    // maps, fill one block.
    constexpr size_t freeRouteValuesPerLfo = 3 + 4 * routesPerSource;
    // Each LFO can act on each of these values of each LFO, its own included. With 3 settings and
    // 48 route maps, two LFOs would need 2 * 2 * 51 = 204 routes.
    constexpr size_t expectedFreeRoutes = ModSource::numLfos * ModSource::numLfos * freeRouteValuesPerLfo;
    // The extra alignment's worth of bytes leaves room to align the first route inside the block.
    constexpr size_t freeRouteBlockBytes = expectedFreeRoutes * sizeof (TLFOModderFree) + alignof (TLFOModderFree);

    float perSample (double ratePerSecond, float sampleRate)
    {
        return static_cast<float> (ratePerSecond / static_cast<double> (sampleRate));
    }

    // An entry is null until the constructor has stored it, so an index in range is not enough on
    // its own.
    template <typename Array>
    bool isIndexOf (int index, const Array& array) noexcept
    {
        return index >= 0 && index < static_cast<int> (array.size()) && array[(size_t) index] != nullptr;
    }
}

void StepEventList::append (const StepEvent& e) noexcept
{
    assert (count < static_cast<int> (events.size()));

    // Without asserts, an event that finds the list full is dropped and the earlier ones stay.
    if (count < static_cast<int> (events.size()))
        events[(size_t) count++] = e;
}

//==============================================================================
VoiceEngine::VoiceEngine (ThumbMaster& ownerToUse, VoiceFactory createVoice)
    : owner (ownerToUse),
      freeRoutes (freeRouteBlockBytes, expectedFreeRoutes)
{
    assert (createVoice != nullptr);

    // The seed has a resolution of one second, so engines built within the same second start from
    // the same seed.
    platform::crtSrand (static_cast<unsigned int> (std::time (nullptr)));

    // The cutoff mappings read the table as soon as their values are built, and the
    // processor applies a program before it knows the rate.
    const auto initialRate = SampleRateSettings::forRate (referenceSampleRate);
    // The slew, glide and noise constants already hold their 44.1 kHz values from their
    // initialisers, so just the rate inputs and the table are set here.
    storeRateInputs (initialRate);
    fillCutoffTable (initialRate);

    for (auto& list : sourceLists)
        list.fill (-1);

    // The parameter ids follow this order.
    globalValues = std::make_unique<GlobalValueGroup> (*this);

    // The master settings are created in two runs because their ids are not contiguous. Moving
    // either loop, or any group between them, would pair every later value with the wrong
    // catalogue entry.
    for (int i = 0; i < numLeadingMasterSettings; ++i)
        masterValues[(size_t) i] = createValue();

    unDetValues = std::make_unique<UnDetValues> (*this);
    randValues = std::make_unique<RandValues> (*this);
    keyValues = std::make_unique<KeyValues> (*this);
    velValues = std::make_unique<VelValues> (*this);

    for (int i = 0; i < ModSource::numLfos; ++i)
        lfos[(size_t) i] = std::make_unique<EngineLfo> (*this, ModSource::lfo1 + i, i);

    createFreeLfoStates();
    createFreeRoutes();

    for (int i = 0; i < ModSource::numEnvelopes; ++i)
        envelopes[(size_t) i] = std::make_unique<EnvelopeValues> (*this, ModSource::env1 + i, i);

    for (int i = 0; i < ModSource::numOscillators; ++i)
        oscSources[(size_t) i] = std::make_unique<OscModValues> (*this, ModSource::osc1 + i, i);

    for (int i = numLeadingMasterSettings; i < numMasterSettings; ++i)
        masterValues[(size_t) i] = createValue();

    // A group that creates one value too few or too many shows up here, before the voices are
    // built on the values.
    assert (idCounter == numParameters);

    for (int i = 0; i < numVoices; ++i)
    {
        voices[(size_t) i] = createVoice (*this, i);
        routedVoices[(size_t) i] = dynamic_cast<RoutedVoice*> (voices[(size_t) i].get());
    }

    // Every entry of values must be filled by now, since each is dereferenced without a check.
    for (size_t id = 0; id < values.size(); ++id)
        lastValues[id] = values[id]->defaultValue;

    // This has to wait for the master values, because it reads the filter smoothness, which
    // belongs to the second run of them.
    updateCutoffSteps();
}

VoiceEngine::~VoiceEngine() = default;

// The counter picks the catalogue entry, becomes the value's id and indexes values, so the three
// agree as long as it advances once per call. The table keeps a plain pointer, so the caller must
// keep the returned value alive as long as the engine uses it.
std::unique_ptr<ModValue> VoiceEngine::createValue()
{
    assert (idCounter < numParameters);
    const auto& d = parameterCatalogue()[(size_t) idCounter];

    auto v = std::make_unique<ModValue> (static_cast<float> (d.defaultValue), d.mappingType, *this, nullptr);
    v->id = idCounter;
    v->kind = d.kind;

    // Values the catalogue gives no section or source kind keep the ones a value starts with.
    if (d.section != ParamSection::none)
        v->section = d.section;

    if (d.modderKind != ModderKind::none)
        v->modderKind = d.modderKind;

    v->routeIndex = d.routeIndex;
    v->routeAssignmentId = d.routeAssignmentId;
    v->sourceInstance = d.sourceInstance;
    v->sourceSlot = d.sourceSlot;
    v->envelopeStage = d.envelopeStage;
    v->restartsNotes = d.engineRestartsNotes;
    v->isSyncSwitch = d.isSyncSwitch;
    v->isSyncRange = d.isSyncRange;
    v->isFreerunSwitch = d.isFreerunSwitch;
    v->isUnisonVoices = d.isUnisonVoices;

    values[(size_t) idCounter++] = v.get();
    return v;
}

//==============================================================================
void VoiceEngine::setSampleRate (const SampleRateSettings& settings)
{
    // The negated comparison also rejects NaN, and the second test rejects infinity. A rejected
    // rate leaves every constant and the table as they were.
    if (! (settings.sampleRate > 0.0f) || ! std::isfinite (settings.sampleRate))
        return;

    // This comes first because the calculations below read the sampleRate member, not the
    // settings.
    storeRateInputs (settings);

    limiterSmoothing = static_cast<float> (std::max (limiterSmoothingFloor,
                                                     1.0 - limiterLeak * referenceSampleRate / static_cast<double> (sampleRate)));
    // The step and its inverse must change together: at 88.2 kHz they are 0.25 and 4. Both are set
    // before the voices reset their noise.
    noiseStep = perSample (noiseRate, sampleRate);
    noiseStepInverse = static_cast<float> (static_cast<double> (sampleRate) / noiseRate);

    for (auto& voice : voices)
        voice->resetNoise();

    slewStep = perSample (slewRate, sampleRate);
    spmSlewStep = perSample (spmSlewRate, sampleRate);
    gainSlewStep = perSample (gainSlewRate, sampleRate);
    jumpThreshold = perSample (jumpRate, sampleRate);
    windowGlideStep = perSample (windowGlideStepRate, sampleRate);
    updateCutoffSteps();
    windowGlideRate = perSample (windowGlideRateRate, sampleRate);
    fillCutoffTable (settings);

    // The cutoffs are mapped through the table, so they are remapped once it holds the new rate's
    // entries.
    remapCutoff ((*globalValues)[GlobalValueGroup::lpfFc]);
    remapCutoff ((*globalValues)[GlobalValueGroup::hpfFc]);
}

void VoiceEngine::storeRateInputs (const SampleRateSettings& settings)
{
    fadeStep = settings.fadeStep;
    sampleRate = settings.sampleRate;
    lookahead = std::clamp (settings.lookahead, 0, maxLookahead);
    sampleTime = settings.sampleTime;
    nyquist = sampleRate / 2.0f;
    // The envelopes and LFOs read the rate from this copy, so it must change together with the
    // engine's own fields.
    modulationTiming.sampleRate = sampleRate;
    modulationTiming.sampleTime = sampleTime;
}

// Spaces the entries evenly in pitch: entry i is the lowest cutoff times 10 to the power i *
// decades / steps. From 20 Hz over 3 decades, the middle of the table would be about 632 Hz.
void VoiceEngine::fillCutoffTable (const SampleRateSettings& settings)
{
    constexpr int steps = cutoffTableSize - 1;

    for (int i = 0; i < steps; ++i)
        cutoffTable[(size_t) i] = settings.lowestCutoff
                                    * std::pow (10.0f, static_cast<float> (i) * settings.cutoffDecades / static_cast<float> (steps));

    // The last entry is stored directly, so rounding in the power cannot move the top of the
    // range.
    cutoffTable[(size_t) steps] = settings.highestCutoff;
}

void VoiceEngine::updateCutoffSteps()
{
    const auto smoothness = master (filterSmoothness).read();
    const auto rateScale = static_cast<float> (referenceSampleRate) / sampleRate;
    // A higher smoothness reading allows larger steps. At 44.1 kHz a reading of 0.1 gives a fall
    // factor of 0.9 and a rise of about 1.11; at 88.2 kHz the fall is 0.95, as there are twice as
    // many samples. From 0.25 at 44.1 kHz the floor of 0.75 applies, which also keeps the
    // reciprocal finite.
    const auto m = std::max (cutoffStepFloor, 1.0f - rateScale * smoothness);
    cutoffStepDown = m;
    cutoffStepUp = 1.0f / m;
}

void VoiceEngine::remapCutoff (ModValue& cutoff)
{
    // The normalised value is unchanged; storing it again renews the result that was taken from
    // the old table.
    cutoff.setValue (cutoff.value);

    // The voices' copies would otherwise keep results of the old table in their caches.
    cutoff.cacheIn = ModValue::cacheInvalid;

    for (auto* copy : cutoff.children)
        copy->cacheIn = ModValue::cacheInvalid;
}

// Every call replaces all seven flags, so the word must carry the whole state. Bit 0 is inverted:
// word 0 means attached with nothing running, and word 2 means attached while a program switches.
void VoiceEngine::setStateFlags (int word) noexcept
{
    const auto bit = [word] (int n) { return (word & (1 << n)) != 0; };

    engineAttached = ! bit (0);
    programSwitching = bit (1);
    reverting = bit (2);
    programLoading = bit (3);
    valuesLoading = bit (4);
    bankClosing = bit (5);
    initRunning = bit (6);
}

void VoiceEngine::setTempo (float bpm, float beatsPerSecondToUse, float position)
{
    tempoBpm = bpm;
    beatsPerSecond = beatsPerSecondToUse;
    ppqPosition = position;

    // The last usable tempo's beat length stays when a host reports none.
    if (beatsPerSecond != lastBeatsPerSecond && beatsPerSecond != 0.0f && std::isfinite (beatsPerSecond))
    {
        // At 2 beats per second this gives 0.5 s. If 0 is reported next, beatsPerSecond becomes 0
        // but secondsPerBeat stays 0.5, so synced times keep a usable length.
        secondsPerBeat = 1.0f / beatsPerSecond;
        lastBeatsPerSecond = beatsPerSecond;
    }

    modulationTiming.beatsPerSecond = beatsPerSecond;
    modulationTiming.secondsPerBeat = secondsPerBeat;
    modulationTiming.ppqPosition = ppqPosition;
}

//==============================================================================
bool VoiceEngine::sharesUnisonSteps() const noexcept
{
    // Without per-voice LFOs there are no steps to share, and with one unison voice there is no
    // follower to replay them.
    return voiceLfosInUse && master (unisonVoices).mapped > 1.0f;
}

int VoiceEngine::groupEnd (int firstVoice) const noexcept
{
    return firstVoice + owner.getVoicesPerGroup();
}

// The one-pass form, for runs in which no voice depends on another's LFO steps. It neither takes
// nor reads the run roles.
void VoiceEngine::tickAndRenderGroup (float* buffer, int firstVoice, int frames)
{
    const auto end = groupEnd (firstVoice);

    for (int v = firstVoice; v < end; ++v)
        if (voices[(size_t) v]->active)
            voices[(size_t) v]->tick (frames, TickMode::plain);

    renderAndEndVoices (buffer, firstVoice, end, frames);
    applyMasterGain (buffer, frames);
}

// First pass of a shared run. It must finish for all groups before renderGroup starts on any,
// because a follower can sit in another group than its leader.
void VoiceEngine::tickUnisonLeaders (int firstVoice, int frames)
{
    const auto end = groupEnd (firstVoice);
    takeRunRoles (firstVoice, end);
    tickLeaders (firstVoice, end, frames);
}

// Second pass, relying on the roles that tickUnisonLeaders stored for the same voices in this run.
void VoiceEngine::renderGroup (float* buffer, int firstVoice, int frames)
{
    const auto end = groupEnd (firstVoice);
    tickFollowersAndSingles (firstVoice, end, frames);
    renderAndEndVoices (buffer, firstVoice, end, frames);
    applyMasterGain (buffer, frames);
}

// Does the work of all groups on the calling thread, with the same order of passes: every leader
// ticks before the first follower.
void VoiceEngine::renderAll (float* out, int frames)
{
    takeRunRoles (0, numVoices);

    if (sharesUnisonSteps())
    {
        tickLeaders (0, numVoices, frames);
        tickFollowersAndSingles (0, numVoices, frames);
    }
    else
    {
        for (auto& voice : voices)
            if (voice->active)
                voice->tick (frames, TickMode::plain);
    }

    renderAndEndVoices (out, 0, numVoices, frames);
    applyMasterGain (out, frames);
}

void VoiceEngine::takeRunRoles (int firstVoice, int endVoice)
{
    for (int v = firstVoice; v < endVoice; ++v)
        runRoles[(size_t) v] = voices[(size_t) v]->unisonRole;
}

void VoiceEngine::tickLeaders (int firstVoice, int endVoice, int frames)
{
    for (int v = firstVoice; v < endVoice; ++v)
    {
        auto& voice = *voices[(size_t) v];

        if (! voice.active || runRoles[(size_t) v] != UnisonRole::leader)
            continue;

        // The id is read before the tick, since a leader can start fading and lose its role during
        // it.
        const auto unisonId = voice.unisonId;
        assert (unisonId >= 0 && unisonId < numUnisonGroups);
        voice.tick (frames, TickMode::leaderPass);
        // Set after the tick, when the leader's step events for this run are complete.
        owner.leaderTicked[(size_t) unisonId] = 1;
    }
}

void VoiceEngine::tickFollowersAndSingles (int firstVoice, int endVoice, int frames)
{
    for (int v = firstVoice; v < endVoice; ++v)
    {
        auto& voice = *voices[(size_t) v];
        const auto role = runRoles[(size_t) v];

        if (! voice.active || role == UnisonRole::leader)
            continue;

        if (role == UnisonRole::follower)
        {
            // A follower whose leader did not tick in this run has no steps to replay.
            if (owner.leaderTicked[(size_t) voice.unisonId] != 0)
                voice.tick (frames, TickMode::followerPass);
        }
        else
        {
            voice.tick (frames, TickMode::plain);
        }
    }
}

void VoiceEngine::renderAndEndVoices (float* buffer, int firstVoice, int endVoice, int frames)
{
    for (int v = firstVoice; v < endVoice; ++v)
    {
        auto& voice = *voices[(size_t) v];

        if (! voice.active)
            continue;

        voice.render (buffer, frames);

        // Tested again after rendering, because the render may have ended the voice itself. A
        // fading voice is left to finish its fade even if it has reached its stop.
        if (! voice.active || ! voice.stopReached || voice.fading)
            continue;

        if (voice.unisonRole == UnisonRole::single)
        {
            // The voice's state is cleared before the owner is told, so the owner sees a slot that
            // is already inactive. The -1 means there is no unison id to give back.
            voice.active = false;
            voice.fading = false;
            voice.endRequested = false;
            owner.onVoiceEnded (voice.group, voice.slot, -1, voice.threadGroup, voice.threadBit);
        }
        else if (voice.stopMarker >= 0)
        {
            // The member stays active, silent, until its whole unison group has finished;
            // clearing the marker makes sure it is counted once.
            owner.onUnisonMemberFinished (voice.unisonId, voice.threadGroup);
            voice.stopMarker = -1;
        }
    }
}

// Scales the whole buffer in place, so it must run once per buffer and run. Each frame has two
// samples: 64 frames scale 128 values, and a mapped gain of 1 halves them.
void VoiceEngine::applyMasterGain (float* buffer, int frames) const
{
    const auto gain = 0.5f * master (masterGain).mapped;

    for (int i = 0; i < 2 * frames; ++i)
        buffer[i] *= gain;
}

//==============================================================================
void VoiceEngine::endUnisonGroup (int unisonId)
{
    // Scans all voices, since a group's members may be spread over several voice groups. Singles
    // pass whatever id they still hold, because fading members keep their old one.
    for (auto& v : voices)
    {
        auto& voice = *v;

        if (! voice.active || ! voice.stopReached)
            continue;

        if (voice.unisonRole != UnisonRole::single && voice.unisonId != unisonId)
            continue;

        // The leader gives the group's id back, once.
        const auto freedId = voice.unisonRole == UnisonRole::leader ? unisonId : -1;
        voice.active = false;
        voice.fading = false;
        voice.endRequested = false;
        owner.onVoiceEnded (voice.group, voice.slot, freedId, voice.threadGroup, voice.threadBit);
    }
}

// The bits count from firstVoice: with firstVoice 8 and mask 5, voices 8 and 10 fade. Nothing here
// checks that a chosen voice is active, so the mask has to name sounding ones.
void VoiceEngine::fadeOutVoices (int firstVoice, int mask, int endVoice)
{
    for (int v = firstVoice; v < endVoice; ++v)
    {
        if ((mask & (1 << (v - firstVoice))) == 0)
            continue;

        auto& voice = *voices[(size_t) v];
        voice.fading = true;
        // The fade starts one step down: a fadeStep of 0.004 gives a first gain of 0.996.
        voice.fadeGain = 1.0f - fadeStep;

        // The id goes back now, because the role becomes single below and the voice's later end
        // will report -1. Testing the role after that change would leave the id taken.
        if (voice.unisonRole == UnisonRole::leader)
            owner.freeUnisonId (voice.unisonId, voice.threadGroup);

        // A single voice ends on its own when its fade runs out.
        voice.unisonRole = UnisonRole::single;
    }
}

//==============================================================================
template <typename Function>
void VoiceEngine::forEachFreeLfo (Function&& f)
{
    // The list is packed, so the first negative entry ends it.
    for (const auto lfoIndex : voices[0]->activeLfoList)
    {
        if (lfoIndex < 0)
            break;

        if (lfos[(size_t) lfoIndex]->isFreeRunning())
            f (*lfoStates[(size_t) lfoIndex]);
    }
}

// Goes by the voices' current roles, not the ones stored for the run, so a leader that began to
// fade during the run is passed over afterwards.
template <typename Function>
void VoiceEngine::forEachLeaderLfo (Function&& f)
{
    for (auto& v : voices)
    {
        auto& voice = *v;

        if (! voice.active || voice.unisonRole != UnisonRole::leader)
            continue;

        for (const auto lfoIndex : voice.activeLfoList)
        {
            if (lfoIndex < 0)
                break;

            if (! lfos[(size_t) lfoIndex]->isFreeRunning())
                f (voice, lfoIndex);
        }
    }
}

// Comes before the voices' ticks, with saveFreeLfoState after them for the same number of frames.
// Both ignore lengths outside 1..maxRunFrames, so a rejected run neither starts nor ends.
void VoiceEngine::advanceFreeLfos (int frames)
{
    if (! freeLfosInUse || frames < 1 || frames > maxRunFrames)
        return;

    // Every LFO begins the run before any of them advances, because the first sample of one may
    // already read another.
    forEachFreeLfo ([] (EngineLfoState& lfo) { lfo.beginRun(); });

    // Sample by sample across the LFOs: a free route of one LFO on another's Rate,
    // Swing or Wavetype reads the other's swing of the same sample.
    for (int i = 0; i < frames; ++i)
        forEachFreeLfo ([i] (EngineLfoState& lfo) { lfo.advanceSample (i); });
}

void VoiceEngine::saveFreeLfoState (int frames)
{
    if (! freeLfosInUse || frames < 1 || frames > maxRunFrames)
        return;

    forEachFreeLfo ([frames] (EngineLfoState& lfo) { lfo.endRun (frames); });
}

// Must run before the leaders tick: it fixes the steps the run starts from, and sharedSteps is not
// updated from the events until applyRecordedSteps.
void VoiceEngine::prepareUnisonSteps()
{
    forEachLeaderLfo ([this] (EngineVoice& leader, int lfoIndex)
    {
        blockStartSteps[(size_t) leader.unisonId][(size_t) lfoIndex] = sharedSteps[(size_t) leader.unisonId][(size_t) lfoIndex];
    });

    // The lists of all ids are emptied, not just those of current leaders, so an id handed out
    // again does not bring old events with it.
    for (auto& perGroup : stepEvents)
        for (auto& list : perGroup)
            list.clear();
}

void VoiceEngine::applyRecordedSteps()
{
    forEachLeaderLfo ([this] (EngineVoice& leader, int lfoIndex)
    {
        auto& steps = sharedSteps[(size_t) leader.unisonId][(size_t) lfoIndex];

        // Events are applied in the order they were recorded, so the last one for a step wins: 0.2
        // and then 0.7 for step 3 leaves 0.7.
        for (const auto& e : stepEvents[(size_t) leader.unisonId][(size_t) lfoIndex])
            steps[(size_t) e.step] = e.value;
    });
}

//==============================================================================
int VoiceEngine::getLfoSyncChoice (int lfoIndex) const
{
    // An LFO's entry is stored after its constructor returns, so a request made while its own
    // values are being built gets choice 0.
    return isIndexOf (lfoIndex, lfos) ? (*lfos[(size_t) lfoIndex])[EngineLfo::sync].choice : 0;
}

int VoiceEngine::getLfoSyncRangeChoice (int lfoIndex) const
{
    return isIndexOf (lfoIndex, lfos) ? (*lfos[(size_t) lfoIndex])[EngineLfo::syncRange].choice : 0;
}

int VoiceEngine::getPortamentoSyncChoice() const
{
    // The pointer is null while the group itself is under construction, and the answer is then
    // choice 0.
    return globalValues != nullptr ? (*globalValues)[GlobalValueGroup::portamentoSync].choice : 0;
}

int VoiceEngine::getPortamentoSyncRangeChoice() const
{
    return globalValues != nullptr ? (*globalValues)[GlobalValueGroup::portamentoSyncRange].choice : 0;
}

float VoiceEngine::getEnvelopeSyncValue (int envelopeIndex) const
{
    return isIndexOf (envelopeIndex, envelopes) ? (*envelopes[(size_t) envelopeIndex])[EnvelopeValues::sync].value : 0.0f;
}

int VoiceEngine::getEnvelopeSyncChoice (int envelopeIndex) const
{
    return isIndexOf (envelopeIndex, envelopes) ? (*envelopes[(size_t) envelopeIndex])[EnvelopeValues::sync].choice : 0;
}
