/*
 * Sets a voice up for a note and winds it down again. A note event is turned into pitch, velocity,
 * unison and glide values, then the envelopes, LFOs, start phases, filters and oscillator events
 * are put into their starting state. Unison voices share random LFO phases and step tables through
 * the engine, indexed by the unison id, so a leader has to start before its followers. A release
 * only turns the envelopes off and sets flags, which the tick code acts on sample by sample.
 */
#include "synth/voice/Voice.h"

#include "params/LookupTables.h"
#include "platform/CrtRandom.h"
#include "synth/engine/ThumbMaster.h"
#include "synth/engine/VoiceEngine.h"
#include "synth/oscillator/WaveShape.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float lockFreeBelow = -1.0f;        // the "Free" lock maps to -10
    constexpr float halfCycle = 0.5f;

    enum StartType { startAtZero, startAtZeroCrossing, startAtRandom };

    float drawRandom()
    {
        return static_cast<float> (platform::crtRand()) * VoiceEngine::randomScale;
    }
}

// The negative values match no choice index or time, so the first glidePitch call of a note finds
// its cache stale and works the glide length out again.
void Voice::resetPortamentoCaches() noexcept
{
    cachedSyncChoice = -5;
    cachedRangeChoice = -5;
    cachedGlideSamples = -1;
    cachedTime = -15.0f;
    cachedRawTime = -15.0f;
    glideProgress = 0.0;
}

// The note has to be stored first, because the key lookup here and the glide target in
// setGlideValues both read it.
void Voice::setNoteValues (const NoteEvent& event)
{
    note = event.note;
    key = unitScaleTable[(size_t) std::clamp (note, 0, midiNoteCount - 1)];
    curvedKey = ResponseCurve::forValue (engine.master (VoiceEngine::keytrackCurve).readRaw()).apply (key);
    setUnisonValues (event);
    velocity = event.velocity;
    curvedVelocity = ResponseCurve::forValue (engine.master (VoiceEngine::velocityCurve).readRaw()).apply (velocity);
    setGlideValues (event);
}

void Voice::setUnisonValues (const NoteEvent& event)
{
    const auto m = event.lastMember;

    // A single-member note keeps what the voice had.
    if (m <= 0)
        return;

    // Spreads the members evenly over 0 to 1: with lastMember 3, members 0 to 3 get 0, 1/3, 2/3
    // and 1.
    unisonSpread = static_cast<float> (event.member) / static_cast<float> (m);
    unisonRandom = 2.0f * drawRandom() - 1.0f;

    // The first member's offset is kept from being negative and the last one's from being
    // positive. A draw of 0.2 gives -0.6, which member 0 turns into 0.6.
    if (event.member == 0 && unisonRandom < 0.0f)
        unisonRandom = -unisonRandom;

    if (event.member == m && unisonRandom > 0.0f)
        unisonRandom = -unisonRandom;

    unDetSource.updateDetunePosition (engine.master (VoiceEngine::unisonAsymmetry).readRaw());
}

void Voice::setGlideValues (const NoteEvent& event)
{
    glideOn = event.glide != 0;

    auto start = 0.0f;

    // An explicit start frequency wins over a start note; with neither, start stays 0 and the
    // glide is refused below.
    if (event.glideStartFrequency > 0.0f)
        start = event.glideStartFrequency;
    else if (event.glideStartNote >= 0 && event.glideStartNote < midiNoteCount)
        start = noteFrequencyTable[(size_t) event.glideStartNote];

    glideFrequency = start;

    if (! glideOn)
        return;

    // Nothing to glide from gives no finite length: the note starts at its own pitch.
    if (! (start > 0.0f))
    {
        glideOn = false;
        return;
    }

    const auto target = noteFrequencyTable[(size_t) std::clamp (note, 0, midiNoteCount - 1)];
    glideUp = target > start;

    // The length is in octaves and not negative, as glideUp holds the direction: 110 Hz to 440 Hz
    // is a ratio of 4, so 2 octaves. Equal pitches give 0.
    if (glideUp)
        glideLength = std::log10 (target / start) * octavesPerDecade;
    else
        glideLength = start > target ? std::log10 (start / target) * octavesPerDecade : 0.0f;
}

void Voice::prepareNote (const NoteEvent& event)
{
    resetPortamentoCaches();
    randomValue = drawRandom();
    setNoteValues (event);
}

//==============================================================================
void Voice::startNote (const NoteEvent& event)
{
    active = true;
    keyDown = true;
    fading = false;
    stopReached = false;
    stopMarker = -1;
    endRequested = false;
    // No table index equals -1, so the first sample cannot take the "pitch unchanged" shortcut and
    // computes its frequency.
    lastNote = -1;
    resetPortamentoCaches();

    unisonRole = event.unisonRole;
    unisonId = event.unisonId;
    randomValue = drawRandom();
    note = event.note;
    group = event.group;
    slot = event.slot;
    threadGroup = event.threadGroup;
    threadBit = event.threadBit;

    lockRatio = (*engine.globalValues)[GlobalValueGroup::spmOsc2Lock].read();
    osc2Locked = engine.master (VoiceEngine::spmOnOff).choice != 0 && ! (lockRatio < lockFreeBelow);

    if (osc2Locked)
        inverseLockRatio = 1.0f / lockRatio;

    setNoteValues (event);

    for (const auto e : activeEnvelopeList)
    {
        if (e < 0)
            break;

        envelopes[(size_t) e]->noteOn();
    }

    startLfos();

    for (auto* o : { &osc1, &osc2 })
    {
        const auto& v = o == &osc1 ? osc1Values : osc2Values;
        o->phase = startPhaseOf (v);
        o->previousPhase = o->phase;
    }

    lowpass.reset();
    highpass.reset();
    clearDecimators();

    for (auto* o : { &osc1, &osc2 })
    {
        const auto& v = o == &osc1 ? osc1Values : osc2Values;
        o->band.resetForNote();
        o->pitchUnchanged = false;
        o->oscillator.setPolarity (v.polarity->choice >= 1 ? -1 : 1);
        o->oscillator.resetShape (v.wavetype->choice + 1);
        o->transition.inProgress = false;
        o->transition.walkBackPending = false;
        o->restart.event.distance = 0.0f;
        o->restart.pending = false;
        o->transitionStarted = false;
    }

    writePosition = 0;
    firstFrameDone = false;
    fadeRequested = false;
    endFrame = -1;
}

void Voice::startLfos()
{
    const bool leader = unisonRole == UnisonRole::leader;
    const bool follower = unisonRole == UnisonRole::follower;

    for (const auto i : activeLfoList)
    {
        if (i < 0)
            break;

        auto& lfo = *lfos[(size_t) i];
        const auto& settings = *engine.lfos[(size_t) i];
        const bool freeRunning = settings.isFreeRunning();

        if (settings[EngineLfo::phaseStart].choice != 0)
        {
            // A follower's own draw is replaced by the leader's, yet it still advances the random
            // sequence.
            auto start = drawRandom();

            if (leader)
                engine.startPhases[(size_t) unisonId][(size_t) i] = start;
            else if (follower)
                start = engine.startPhases[(size_t) unisonId][(size_t) i];

            lfo.startAt (start);

            if (! freeRunning)
                lfo.updatePhase();
        }
        else
        {
            lfo.resetPhase();
        }

        if (! follower)
            lfo.drawSteps();

        if (leader && ! freeRunning)
            engine.sharedSteps[(size_t) unisonId][(size_t) i] = lfo.getSteps();

        // The follower works on its own copy, since advanceLfos later writes the leader's new
        // steps into it at the sample where they occurred.
        if (follower)
            followerSteps[(size_t) i] = engine.sharedSteps[(size_t) unisonId][(size_t) i];

        lfo.setSharedSteps (follower ? followerSteps[(size_t) i].data() : nullptr);
    }
}

float Voice::startPhaseOf (const OscillatorValues& v)
{
    const auto startType = v.startType->choice;

    if (startType == startAtRandom)
        return drawRandom();

    if (startType != startAtZeroCrossing)
        return 0.0f;

    // A zero crossing of the wave; for TriSaw on its longer segment.
    const auto s = std::clamp (v.symmetry.readRaw(), 0.0f, 1.0f);

    // For TriSaw a symmetry of 0.25 gives 0.25 + 0.75 / 2 = 0.625, and 0.75 gives 0.375. The
    // default case takes the middle of the part after the symmetry point, or 0 when a symmetry of
    // 1 leaves no such part.
    switch (v.wavetype->choice + 1)
    {
        case WaveShape::triSaw:     return 1.0f - s > s ? s + (1.0f - s) * halfCycle : s * halfCycle;
        case WaveShape::pulse:      return 0.0f;
        default:                    return 1.0f - s > 0.0f ? s + (1.0f - s) * halfCycle : 0.0f;
    }
}

//==============================================================================
void Voice::noteOff (bool noKeyWaiting)
{
    fadeRequested = ! noKeyWaiting;
    keyDown = false;
    endRequested = false;

    for (const auto e : activeEnvelopeList)
    {
        if (e < 0)
            break;

        envelopes[(size_t) e]->noteOff();
    }
}

// The gain starts one step below full, and render lowers it per frame: a step of 0.25 gives 0.75,
// then 0.5, and the third frame ends the voice. The leader's unison id is released here and the
// role becomes single, so that render does not report the same id again when the fade runs out.
void Voice::beginFadeOut()
{
    fading = true;
    fadeGain = 1.0f - engine.fadeStep;

    if (unisonRole == UnisonRole::leader)
        engine.getOwner().freeUnisonId (unisonId, threadGroup);

    unisonRole = UnisonRole::single;
}
