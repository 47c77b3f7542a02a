/*
 * Computes a voice's frames sample by sample and writes them into the lookahead ring that render
 * reads later. Each sample advances envelopes and LFOs, checks for a fade or an end, updates both
 * pitches and computes one frame with two oversampled steps per oscillator; phases and LFOs then
 * move on. Controls are slewed toward their targets, while jumps and the end of a note go through
 * transitions that start from a snapshot. Oscillator 1 comes before oscillator 2, which can depend
 * on its pitch, glide offset and SPM window. Unison leaders log their LFO step changes in the
 * engine for followers to replay.
 */
#include "synth/voice/Voice.h"

#include "params/LookupTables.h"
#include "synth/engine/VoiceEngine.h"
#include "synth/oscillator/PhaseWrap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    constexpr float quarterTurn = 0.25f;            // pan gains: left = sin (2 pi (0.25 - p))
    constexpr float neverArrivingTime = 0.996f;     // raw unsynced portamento time that never arrives
    constexpr float rangeOctaveTime = 6.0f;         // "Time Range": the time is per 1/6 octave
    constexpr double glideDone = -1000.0;
    constexpr double glideDoneBelow = -50.0;

    // A glide longer than this many samples (years) is as good as endless; the limit keeps
    // the conversion defined for absurd times or tempo factors.
    constexpr double longestGlide = static_cast<double> (INT_MAX);

    // Moves by at most one step and lands exactly on the target: from 0.25 to 1 in steps of 0.25
    // it gives 0.5, 0.75 and 1. The exact landing is what lets arrived compare bits.
    float slewToward (float last, float target, float step) noexcept
    {
        if (target > last + step)
            return last + step;

        if (target < last - step)
            return last - step;

        return target;
    }

    float clampUnit (float x) noexcept
    {
        return std::clamp (x, 0.0f, 1.0f);
    }

    // The slewed values of an oscillator, a bit each.
    enum SettledValue
    {
        panSettled = 1,
        gainSettled = 2,
        symmetrySettled = 4,
        spmDcSettled = 8,
        phaseOffsetSettled = 16,
        noiseSettled = 32,
        // The sum of the six bits above it. A further slewed value of an oscillator needs its own
        // bit here, or computeFrame would skip the slews while that value is still moving.
        allSettled = 63,
        spmOsc1Settled = 64,        // the SPM values, shared by the oscillators
        spmWindowSettled = 128
    };

    // A slew whose state has the bits of its target leaves it as it is.
    bool arrived (float state, float target) noexcept
    {
        std::uint32_t a, b;
        std::memcpy (&a, &state, sizeof (a));
        std::memcpy (&b, &target, sizeof (b));
        return a == b;
    }

    // The oscillator's phase with its offset, into 0..1.
    float offsetPhase (float accumulator, float offset) noexcept
    {
        return offset == 0.0f ? accumulator : wrapPhase (accumulator + offset);
    }

    template <typename Function>
    void forEachListed (const int* list, int length, Function&& f)
    {
        for (int i = 0; i < length && list[i] >= 0; ++i)
            f (list[i]);
    }
}

//==============================================================================
void Voice::tick (int frames, int mode)
{
    if (! active)
        return;

    // The leader pass has to run before the follower pass, because followers replay the step
    // changes their leader logged. In other modes every active voice runs.
    if (mode == TickMode::leaderPass && unisonRole != UnisonRole::leader)
        return;

    if (mode == TickMode::followerPass && unisonRole == UnisonRole::leader)
        return;

    oscillatorTiming.windowGlideStep = engine.windowGlideStep;
    oscillatorTiming.windowGlideRate = engine.windowGlideRate;

    beginTickLfos (mode);
    settleControls();

    for (int i = 0; i < frames; ++i)
    {
        // Envelopes and LFOs come first, so that the values read for this sample's pitch and frame
        // see their current state.
        const bool gainEnvelopeRuns = advanceEnvelopes();

        forEachListed (activeLfoList.data(), (int) activeLfoList.size(), [this] (int l) { lfos[(size_t) l]->updatePhase(); });

        if (fadeRequested)
        {
            fadeRequested = false;

            if (! fading)
                beginFadeOut();
        }

        // The note ends by itself once the key is up and no envelope that drives the gain is
        // running. endFrame then moves through states: -1 asks computeFrame to write the end
        // transition, -2 means it is running, and 0 or more is the ring position from which the
        // voice is silent.
        if (! fading && ! keyDown && ! gainEnvelopeRuns && ! endRequested)
        {
            endRequested = true;
            endFrame = -1;
        }

        // A voice stolen before its first frame still starts from its own values.
        if ((! fading && ! endRequested) || ! firstFrameDone)
        {
            // Skipped while fading or ending, so the oscillators keep running at their last
            // increments. The bend is cleared here because updateOsc1Pitch sets it only when there
            // is a bend.
            pitchNote = note;
            bendOffset = 0.0f;

            if (! firstFrameDone)
                primeFirstFrame();

            // The order is fixed: oscillator 1 computes the glide offset and the frequency that
            // oscillator 2 reuses, and oscillator 2's update then advances the glide once for the
            // sample.
            updateOsc1Pitch();
            updateOsc2Pitch();
        }

        // Taken before computeFrame, so the frame that sets endFrame is still written as zeros;
        // from the next sample on nothing is computed.
        const bool finished = endRequested && endFrame >= 0;

        if (! finished)
            computeFrame (ring[(size_t) writePosition]);

        // The position moves on even for a finished voice, otherwise render's read position would
        // never reach endFrame.
        if (++writePosition == ringLength)
            writePosition = 0;

        if (! finished)
        {
            osc1.phase = advancePhase (osc1.phase, osc1.increment);
            osc2.phase = advancePhase (osc2.phase, osc2.increment);
            lastNote = pitchNote;
        }

        advanceLfos (i, mode);
    }
}

bool Voice::advanceEnvelopes()
{
    bool gainEnvelopeRuns = false;

    forEachListed (activeEnvelopeList.data(), (int) activeEnvelopeList.size(), [this, &gainEnvelopeRuns] (int e)
    {
        auto& envelope = *envelopes[(size_t) e];

        if (envelope.hasEnded())
            return;

        // Tested before the advance, so an envelope that ends in this very step still counts as
        // running for the sample.
        gainEnvelopeRuns = gainEnvelopeRuns || envelope.drivesGain;
        envelope.advance();
    });

    return gainEnvelopeRuns;
}

void Voice::beginTickLfos (int mode)
{
    const bool replaying = mode == TickMode::followerPass && unisonRole == UnisonRole::follower;
    eventCursors.fill (0);

    forEachListed (activeLfoList.data(), (int) activeLfoList.size(), [this, replaying] (int l)
    {
        if (engine.lfos[(size_t) l]->isFreeRunning())
        {
            if (engine.freeLfosInUse)
                lfos[(size_t) l]->followEngineStart();
        }
        else if (replaying && engine.stepEvents[(size_t) unisonId][(size_t) l].size() > 0)
        {
            // The leader's table as the run began; its changes are replayed sample by sample.
            followerSteps[(size_t) l] = engine.blockStartSteps[(size_t) unisonId][(size_t) l];
        }
    });
}

void Voice::advanceLfos (int sample, int mode)
{
    const bool leader = unisonRole == UnisonRole::leader;
    const bool follower = unisonRole == UnisonRole::follower;
    const bool replaying = mode == TickMode::followerPass && follower;

    forEachListed (activeLfoList.data(), (int) activeLfoList.size(), [&] (int l)
    {
        auto& lfo = *lfos[(size_t) l];

        if (engine.lfos[(size_t) l]->isFreeRunning())
        {
            if (engine.freeLfosInUse)
                lfo.followEngineSample (sample);

            return;
        }

        const auto step = lfo.advancePhase();

        // Followers do not draw, as a draw of their own would make them drift from the leader. The
        // leader logs the sample, step and value of each draw instead.
        if (step >= 0 && ! follower)
        {
            const auto value = lfo.drawStep (step);

            if (leader)
                engine.stepEvents[(size_t) unisonId][(size_t) l].append ({ sample, step, value });
        }

        if (! replaying)
            return;

        const auto& events = engine.stepEvents[(size_t) unisonId][(size_t) l];
        auto& cursor = eventCursors[(size_t) l];

        // Relies on the events being in ascending sample order, which the leader's append per
        // sample gives. An event of sample 5 waits until sample 5, is applied at the end of it as
        // in the leader, and several events of one sample are all taken.
        for (; cursor < events.size() && events.begin()[cursor].sample <= sample; ++cursor)
            if (events.begin()[cursor].sample == sample)
                followerSteps[(size_t) l][(size_t) events.begin()[cursor].step] = events.begin()[cursor].value;
    });
}

//==============================================================================
void Voice::primeFirstFrame()
{
    osc1.source.hasOutput = false;
    osc2.source.hasOutput = false;

    if (osc1.source.drivesRoutes)
        primeSource (osc1, osc1Values, true);

    if (osc2.source.drivesRoutes)
        primeSource (osc2, osc2Values, false);

    spmOn = engine.master (VoiceEngine::spmOnOff).choice != 0;
    oscillatorMode = engine.master (VoiceEngine::oscillatorMode).choice;

    for (auto* o : { &osc1, &osc2 })
    {
        const auto& v = o == &osc1 ? osc1Values : osc2Values;
        o->gain = v.gain.read();
        o->symmetry = clampUnit (v.symmetry.readRaw());
        o->oscillator.targetSymmetry = o->symmetry;
        o->spmDc = v.spmDc.read();
        o->oscillator.heldLevel = o->spmDc;
        // The partner takes the same level, since both sound together during a crossfade.
        o->oscillator.partner->heldLevel = o->spmDc;
        o->phaseOffset = clampUnit (v.phaseOffset.readRaw());
        o->noise = v.noise.read();
        // The sign of the noise value picks the kind of noise and its square is the blend: -0.5 is
        // pink noise at 0.25.
        o->noiseAmount = o->noise * o->noise;
        o->pan = v.pan.read();
        o->left = sinTurn (quarterTurn - o->pan);
        o->right = sinTurn (o->pan);
    }

    spmOsc1 = clampUnit (spmOsc1Value.readRaw());

    if (spmOn)
    {
        spmCenter = clampUnit (spmCenterValue.readRaw());
        spmRadius = clampUnit (spmRadiusValue.readRaw());
        setRequestedWindow();
    }
}

void Voice::primeSource (OscillatorState& o, const OscillatorValues& v, bool firstChannel)
{
    const auto x = offsetPhase (o.phase, v.phaseOffset.engineValue->value);
    auto w = o.oscillator.naiveValueAt (x, v.symmetry.engineValue->value);
    const auto gain = v.gain.read();
    const auto n = v.noise.read();

    if (n < 0.0f)
    {
        w += (noise.pinkStep() - w) * (n * n);
    }
    else if (n > 0.0f)
    {
        // Kept so that oscillator 1's first frame uses the value its source output was built with
        // instead of drawing another.
        o.firstNoise = 2.0f * (firstChannel ? noise.smoothRandomA() : noise.smoothRandomB()) - 1.0f;
        w += (o.firstNoise - w) * (n * n);
    }

    // Maps a wave of -1 to 1 at full gain onto 0 to 1, so silence gives 0.5.
    o.sourceOutput = (gain * w + 1.0f) * 0.5f;
    o.source.hasOutput = true;
}

//==============================================================================
void Voice::updateOsc1Pitch()
{
    if (engine.bendAmount > 0.0f)
    {
        const auto range = engine.master (engine.bendDown ? VoiceEngine::downBendRange : VoiceEngine::upBendRange).mapped;
        bendOffset = engine.bendAmount * range;

        if (engine.bendDown)
            bendOffset = -bendOffset;
    }

    const auto p1 = pitchSumOf (osc1, osc1Values);
    // Stored without the bend: bend and glide shift both oscillators alike, so
    // updateFrequencyRatios needs only the difference of these sums.
    osc1.pitchSum = p1;
    const auto e = p1 + bendOffset;
    osc1.pitchUnchanged = false;

    float pitch;

    if (glideOn)
    {
        pitch = glidePitch() + e;
    }
    else
    {
        // With the same offset and the same note the frequency from the last sample still holds,
        // which saves the exponential and, through pitchUnchanged, the band selection.
        if (e == osc1.lastSum && pitchNote == lastNote)
        {
            osc1.pitchUnchanged = true;
            return;
        }

        pitch = notePitchTable[(size_t) pitchNote] + e;
    }

    // Pitches are base-2 logarithms of frequency, so offsets add up in octaves and an offset of 1
    // doubles the frequency.
    setFrequency (osc1, fastExp2 (pitch));
    osc1.lastSum = e;
}

void Voice::updateOsc2Pitch()
{
    if (osc2Locked)
    {
        osc2.pitchUnchanged = osc1.pitchUnchanged;

        // The locked oscillator is a plain multiple of the first: with a ratio of 2 and 220 Hz it
        // runs at 440 Hz. Its own octave, semitone and cent values are not used.
        if (! osc1.pitchUnchanged)
        {
            osc2.frequency = lockRatio * osc1.frequency;
            osc2.increment = lockRatio * osc1.increment;
            osc2.halfIncrement = lockRatio * osc1.halfIncrement;
        }

        advanceGlide();
        return;
    }

    const auto p2 = pitchSumOf (osc2, osc2Values);
    osc2.pitchSum = p2;
    const auto d = p2 + bendOffset;
    const auto notePitch = notePitchTable[(size_t) pitchNote];

    if (glideOn)
    {
        // Uses the glide offset that glidePitch computed for oscillator 1 in this same sample.
        setFrequency (osc2, fastExp2 ((glideUp ? notePitch - glideOffset : notePitch + glideOffset) + d));
        osc2.pitchUnchanged = false;
    }
    else if (d != osc2.lastSum || pitchNote != lastNote)
    {
        setFrequency (osc2, fastExp2 (notePitch + d));
        osc2.pitchUnchanged = false;
    }
    else
    {
        osc2.pitchUnchanged = true;
    }

    osc2.lastSum = d;
    advanceGlide();
}

void Voice::setFrequency (OscillatorState& o, float frequency) noexcept
{
    o.frequency = frequency;
    // The phase counts in cycles: 441 Hz at 44100 samples per second advances 0.01 per host sample
    // and 0.005 per oversampled step.
    o.increment = frequency * engine.sampleTime;
    o.halfIncrement = o.increment * 0.5f;
}

// Returns the note's pitch shifted by what is left of the glide, and sets the step that
// advanceGlide applies afterwards. The length in samples is worked out again only when the time or
// one of the choices has changed, so a time moved during a glide changes its speed from the
// current position on.
float Voice::glidePitch()
{
    auto t = portamentoTimeValue.read();
    const auto syncChoice = portamentoSyncValue->choice;
    const auto rangeChoice = portamentoTimeRangeValue->choice;

    if (syncChoice != 0)
        t *= engine.secondsPerBeat;

    if (t != cachedTime || syncChoice != cachedSyncChoice || rangeChoice != cachedRangeChoice)
    {
        cachedTime = t;
        cachedSyncChoice = syncChoice;
        cachedRangeChoice = rangeChoice;
        cachedRawTime = syncChoice != 0 ? 0.0f : portamentoTimeValue.readRaw();

        auto seconds = static_cast<double> (t);

        // At 0.1 s per sixth of an octave, a glide of one octave takes 0.6 s.
        if (rangeChoice != 0)
            seconds *= static_cast<double> (rangeOctaveTime * glideLength);

        // Rounds to the nearest sample. Less than one sample gives 0, which counts as a finished
        // glide below.
        const auto samples = seconds * static_cast<double> (engine.sampleRate) + 0.5;
        cachedGlideSamples = samples >= 1.0 ? static_cast<int> (std::min (samples, longestGlide)) : 0;
    }

    if (cachedGlideSamples != 0 && glideProgress < 1.0)
    {
        // The linear share of progress per sample, 1 / length. A step of 0 holds the glide at its
        // present position; a synced time is exempt because its cached raw time is 0.
        const auto b = cachedRawTime > neverArrivingTime ? 0.0 : 1.0 / static_cast<double> (cachedGlideSamples);
        const auto shape = static_cast<double> (portamentoShapeValue.read());

        // The shape bends the glide toward an exponential start (below 0.5) or end (above).
        if (shape <= 0.5)
        {
            // At a shape of 0.5 the curve's weight is 0 and the step is exactly b, a straight
            // line; at 0.25 curve and line have half the weight each. The other branch mirrors
            // this, with the remaining distance and 1 - shape.
            glideStep = static_cast<double> (expRateCurve (static_cast<float> (glideProgress))) * b * (1.0 - 2.0 * shape) + b * 2.0 * shape;
            glideOffset = static_cast<float> ((1.0 - glideProgress) * static_cast<double> (glideLength));
        }
        else
        {
            const auto g = 1.0 - glideProgress;
            glideOffset = static_cast<float> (g * static_cast<double> (glideLength));
            glideStep = static_cast<double> (expRateCurve (static_cast<float> (g))) * b * (1.0 - 2.0 * (1.0 - shape)) + b * 2.0 * (1.0 - shape);
        }
    }
    else
    {
        glideStep = glideDone;
        glideOffset = 0.0f;
    }

    const auto notePitch = notePitchTable[(size_t) pitchNote];
    // An upward glide approaches from below: with a length of 2 octaves and a progress of 0.25 the
    // pitch is 1.5 octaves under the note.
    const auto pitch = glideUp ? notePitch - glideOffset : notePitch + glideOffset;
    glideFrequency = fastExp2 (pitch);
    return pitch;
}

void Voice::advanceGlide()
{
    if (! glideOn)
        return;

    // Both conditions hold only after glidePitch has used an offset of 0, so the last gliding
    // sample is already at the note's own pitch. The steady branch may then keep that frequency;
    // ending the glide any earlier would leave the note slightly off pitch.
    if (glideProgress > 1.0 || glideStep < glideDoneBelow)
        glideOn = false;

    glideProgress += glideStep;
}

//==============================================================================
void Voice::settleControls()
{
    // Values no route acts on change only between runs: the pitch sums are read once
    // for the run, and a slew that has arrived stays where it is for the whole run.
    holdPitch (osc1, osc1Values);
    holdPitch (osc2, osc2Values);
    osc1.settled = osc2.settled = spmSettled = 0;

    // Before the first frame the states still belong to an earlier note, so none of them may count
    // as settled.
    if (! firstFrameDone)
        return;

    osc1.settled = settledValues (osc1, osc1Values);
    osc2.settled = settledValues (osc2, osc2Values);
    // The window bit needs both the centre and the radius to have arrived, hence the AND of two
    // results with the same bit.
    spmSettled = settledBit (spmOsc1Value, spmOsc1, clampUnit (spmOsc1Value.readRaw()), spmOsc1Settled)
               | (settledBit (spmCenterValue, spmCenter, clampUnit (spmCenterValue.readRaw()), spmWindowSettled)
                  & settledBit (spmRadiusValue, spmRadius, clampUnit (spmRadiusValue.readRaw()), spmWindowSettled));
}

void Voice::holdPitch (OscillatorState& o, const OscillatorValues& v) noexcept
{
    // One modulated part is enough to have the whole sum read again for each sample.
    o.pitchHeld = ! (v.octave.modulated || v.semitones.modulated || v.cents.modulated);

    if (o.pitchHeld)
        o.heldPitchSum = readPitchSum (v);
}

float Voice::pitchSumOf (const OscillatorState& o, const OscillatorValues& v) noexcept
{
    return o.pitchHeld ? o.heldPitchSum : readPitchSum (v);
}

float Voice::readPitchSum (const OscillatorValues& v) noexcept
{
    return v.octave.read() + v.semitones.read() + v.cents.read();
}

int Voice::settledBit (const RoutedValue& value, float state, float target, int bit) noexcept
{
    // A modulated value never counts as settled, since its target can move within the run even if
    // it matches now.
    return ! value.modulated && arrived (state, target) ? bit : 0;
}

int Voice::settledValues (const OscillatorState& o, const OscillatorValues& v) noexcept
{
    return settledBit (v.pan, o.pan, v.pan.read(), panSettled)
         | settledBit (v.gain, o.gain, v.gain.read(), gainSettled)
         | settledBit (v.symmetry, o.symmetry, clampUnit (v.symmetry.readRaw()), symmetrySettled)
         | settledBit (v.spmDc, o.spmDc, v.spmDc.read(), spmDcSettled)
         | settledBit (v.phaseOffset, o.phaseOffset, clampUnit (v.phaseOffset.readRaw()), phaseOffsetSettled)
         | settledBit (v.noise, o.noise, v.noise.read(), noiseSettled);
}

// Runs in a fixed order: slews and snapshots first, then shapes and windows, the frame's settings,
// the transitions, and last the samples. A fading or ending voice is frozen, so its slewed values,
// shapes and windows stay as they were. The end transition is written once, in the frame where
// endFrame is still -1.
void Voice::computeFrame (VoiceFrame& frame)
{
    // The first frame takes its values whatever happened before it.
    const bool frozen = firstFrameDone && (fading || endRequested);
    const bool ending = endRequested && endFrame == -1;

    // The first frame keeps the outputs primeFirstFrame computed for the routes read in it.
    if (firstFrameDone)
    {
        osc1.source.hasOutput = false;
        osc2.source.hasOutput = false;
    }

    osc1.extra = {};
    osc2.extra = {};

    const bool slews1 = ! frozen && osc1.settled != allSettled;
    const bool slews2 = ! frozen && osc2.settled != allSettled;

    // First oscillator.
    if (slews1)
    {
        slewPanAndGain (osc1, osc1Values);
        slewSymmetry (osc1, osc1Values);
        slewOffsets (osc1, osc1Values);
    }

    if (! frozen && (spmSettled & spmOsc1Settled) == 0)
        spmOsc1 = slewToward (spmOsc1, clampUnit (spmOsc1Value.readRaw()), engine.slewStep);

    if (ending)
    {
        osc1.restart.pending = false;
        // Has to come before the end transition is written, and the pending restart is dropped
        // because the transition takes over from it.
        snapshot (osc1);
    }

    // Read after slewOffsets, so that this frame already uses the new phase offset.
    const auto phase1 = offsetPhase (osc1.phase, osc1.phaseOffset);

    if (! frozen)
    {
        // Selects the band row and reports a changed shape, both of which updateSpmWindow needs
        // next.
        const bool shapeChanged = updateOscillator (osc1, true);

        if (spmOn)
            updateSpmWindow (shapeChanged);

        if (slews1)
            slewNoise (osc1, osc1Values);
    }

    if (osc1.noiseAmount > 0.0f)
    {
        osc1.noiseValues[0] = drawNoise (osc1, true, true);
        osc1.noiseValues[1] = drawNoise (osc1, true, false);
    }

    const auto phase1b = wrapPhase (phase1 + osc1.halfIncrement);

    // Second oscillator.
    if (slews2)
    {
        slewPanAndGain (osc2, osc2Values);
        slewSymmetry (osc2, osc2Values);
        slewOffsets (osc2, osc2Values);
    }

    if (! frozen && spmOn && ! (osc1.pitchUnchanged && osc2.pitchUnchanged))
        updateFrequencyRatios();

    if (ending)
    {
        osc2.restart.pending = false;
        snapshot (osc2);
    }

    const auto phase2 = offsetPhase (osc2.phase, osc2.phaseOffset);
    const auto phase2b = wrapPhase (phase2 + osc2.halfIncrement);

    if (! frozen)
    {
        updateOscillator (osc2, false);

        if (slews2)
            slewNoise (osc2, osc2Values);
    }

    writeFilterSettings (frame);
    frame.osc1Gain = osc1.gain;
    frame.osc2Gain = osc2.gain;
    frame.phase (0, 0) = phase1;
    frame.phase (0, 1) = phase1b;
    frame.phase (1, 0) = phase2;
    frame.phase (1, 1) = phase2b;
    frame.osc1Left = osc1.left;
    frame.osc1Right = osc1.right;
    frame.osc2Left = osc2.left;
    frame.osc2Right = osc2.right;

    if (! firstFrameDone)
    {
        // Needs the phases, gains and pans just written, and has to run before this frame's
        // transitions are handled. The samples are filled in only at the end.
        fillHistory (frame);
        firstFrameDone = true;
    }

    // Oscillator 2's noise is drawn here only when its output is a modulation source;
    // otherwise only where its blend applies.
    osc2NoiseDrawn = osc2.source.drivesRoutes && osc2.noiseAmount > 0.0f;

    if (osc2NoiseDrawn)
    {
        osc2.noiseValues[0] = drawNoise (osc2, false, true);
        osc2.noiseValues[1] = drawNoise (osc2, false, false);
    }

    if (osc1.source.drivesRoutes)
        computeSourceOutput (osc1);

    if (osc2.source.drivesRoutes)
        computeSourceOutput (osc2);

    if (osc1.transitionStarted)
        handleOsc1Transition (phase1);

    if (ending)
    {
        writeEndTransition (osc1, transitionOsc1, phase1);
        writeEndTransition (osc2, transitionOsc2, phase2);
        // Keeps the end transition from being written again in the next frame.
        endFrame = -2;
    }

    if (osc2.transitionStarted)
        handleOsc2Transition (phase2);

    // The sub-steps have to run in time order, as each evaluation moves a running event on by half
    // an increment.
    auto s1a = evaluateOsc1 (phase1, 0);
    auto s1b = evaluateOsc1 (phase1b, 1);
    auto s2a = evaluateOsc2 (phase1, phase2, 0);
    auto s2b = evaluateOsc2 (phase1b, phase2b, 1);

    // Without a transition an ending oscillator is silent. Once both transitions have run out,
    // this frame holds only zeros and its ring position becomes the point where render stops. The
    // test for a negative endFrame keeps the first such position.
    if (endRequested)
    {
        if (! osc1.transition.inProgress)
            s1a = s1b = 0.0f;

        if (! osc2.transition.inProgress)
            s2a = s2b = 0.0f;

        if (! osc1.transition.inProgress && ! osc2.transition.inProgress && endFrame < 0)
            endFrame = writePosition;
    }

    // An oscillator the mode leaves out has still been evaluated, so its events run on; only its
    // samples are zeroed.
    const bool osc1Heard = oscillatorMode != 2;
    const bool osc2Heard = oscillatorMode != 0;
    frame.samples[VoiceFrame::osc1First] = osc1Heard ? s1a : 0.0f;
    frame.samples[VoiceFrame::osc1Second] = osc1Heard ? s1b : 0.0f;
    frame.samples[VoiceFrame::osc2First] = osc2Heard ? s2a : 0.0f;
    frame.samples[VoiceFrame::osc2Second] = osc2Heard ? s2b : 0.0f;

    osc1.previousPhase = phase1b;
    osc2.previousPhase = phase2b;
    osc1.transitionStarted = false;
    osc2.transitionStarted = false;
}

void Voice::slewPanAndGain (OscillatorState& o, const OscillatorValues& v)
{
    if ((o.settled & panSettled) == 0)
    {
        const auto pan = slewToward (o.pan, v.pan.read(), engine.slewStep);

        // The sines are computed only when the pan moves. A pan of 0 gives left 1 and right 0,
        // 0.25 the reverse, and 0.125 about 0.707 on both sides, so the power stays constant.
        if (pan != o.pan)
        {
            o.pan = pan;
            o.left = sinTurn (quarterTurn - pan);
            o.right = sinTurn (pan);
        }
    }

    if ((o.settled & gainSettled) == 0)
        o.gain = slewToward (o.gain, v.gain.read(), engine.gainSlewStep);
}

void Voice::slewSymmetry (OscillatorState& o, const OscillatorValues& v)
{
    if ((o.settled & symmetrySettled) != 0)
        return;

    const auto target = clampUnit (v.symmetry.readRaw());
    // A jump needs more than one slew step, at least the threshold, and no transition in progress.
    // While one runs, even a large change is slewed, so the running transition is not overwritten.
    const auto change = std::fabs (target - o.symmetry);

    // A jump too large to slew is taken at once, as a band-limited transition.
    if (change > engine.slewStep && change >= engine.jumpThreshold && ! o.transition.inProgress)
    {
        o.restart.pending = false;
        // The snapshot must be taken before the symmetry changes, since it is the old state the
        // transition starts from. transitionStarted then makes updateOscillator apply the new
        // shape at once and computeFrame handle the transition.
        snapshot (o);
        o.symmetry = target;
        o.transitionStarted = true;
        o.oscillator.stopGlides();
    }
    else
    {
        o.symmetry = slewToward (o.symmetry, target, engine.slewStep);
    }

    o.oscillator.targetSymmetry = o.symmetry;
}

void Voice::slewOffsets (OscillatorState& o, const OscillatorValues& v)
{
    if ((o.settled & spmDcSettled) == 0)
    {
        o.spmDc = slewToward (o.spmDc, v.spmDc.read(), engine.slewStep);
        o.oscillator.heldLevel = o.spmDc;
        o.oscillator.partner->heldLevel = o.spmDc;
    }

    if ((o.settled & phaseOffsetSettled) == 0)
        o.phaseOffset = slewToward (o.phaseOffset, clampUnit (v.phaseOffset.readRaw()), engine.slewStep);
}

void Voice::slewNoise (OscillatorState& o, const OscillatorValues& v)
{
    if ((o.settled & noiseSettled) != 0)
        return;

    const auto a = v.noise.read();

    // Between pink (negative) and smooth (positive) noise the magnitude carries over.
    if ((a < 0.0f) != (o.noise < 0.0f))
        o.noise = -o.noise;

    o.noise = slewToward (o.noise, a, engine.slewStep);
    o.noiseAmount = o.noise * o.noise;
}

float Voice::drawNoise (OscillatorState& o, bool firstChannel, bool firstSubStep)
{
    if (o.noise < 0.0f)
        return noise.pinkStep();

    // The note's first smooth value was drawn with the first modulation-source output.
    if (firstSubStep && ! firstFrameDone && o.source.drivesRoutes)
        return o.firstNoise;

    return 2.0f * (firstChannel ? noise.smoothRandomA() : noise.smoothRandomB()) - 1.0f;
}

bool Voice::updateOscillator (OscillatorState& o, bool blendRows)
{
    // The band depends on the frequency, so an unchanged pitch keeps its row. The selection has to
    // precede updateSymmetry, which takes the row.
    if (! o.pitchUnchanged)
        o.band.select (o.frequency, engine.nyquist, blendRows, o.oscillator);

    if (o.transitionStarted)
        o.oscillator.applyAtOnce = true;

    return o.oscillator.updateSymmetry (o.band.voiceRow);
}

void Voice::updateFrequencyRatios()
{
    if (osc2Locked)
    {
        frequencyRatio = lockRatio;
        inverseFrequencyRatio = inverseLockRatio;
    }
    else if (osc2.pitchSum - osc1.pitchSum > 0.0f)
    {
        frequencyRatio = fastExp2 (osc2.pitchSum - osc1.pitchSum);
        inverseFrequencyRatio = 1.0f / frequencyRatio;
    }
    else
    {
        inverseFrequencyRatio = fastExp2 (osc1.pitchSum - osc2.pitchSum);
        frequencyRatio = 1.0f / inverseFrequencyRatio;
    }

    spmLink.setRatio (frequencyRatio, inverseFrequencyRatio);
}

void Voice::updateSpmWindow (bool shapeChanged)
{
    if ((spmSettled & spmWindowSettled) == 0)
        slewSpmWindow();

    // A changed shape may move the admissible windows even when the request stayed.
    auto& own = osc1.oscillator;
    own.updateWindow (osc1.band.voiceRow, shapeChanged);

    // The partner's window matters only while a crossfade is running.
    if (own.crossfadeCount > 0)
        own.partner->updateWindow (osc1.band.voiceRow, shapeChanged);
}

void Voice::slewSpmWindow()
{
    const auto centre = slewToward (spmCenter, clampUnit (spmCenterValue.readRaw()), engine.spmSlewStep);
    const auto radius = slewToward (spmRadius, clampUnit (spmRadiusValue.readRaw()), engine.spmSlewStep);

    if (centre != spmCenter || radius != spmRadius)
    {
        spmCenter = centre;
        spmRadius = radius;
        setRequestedWindow();
    }
}

void Voice::setRequestedWindow()
{
    // Clips the window to one cycle rather than wrapping it: a centre of 0.25 with a radius of 0.5
    // gives 0 to 0.75.
    windowStart = spmCenter - spmRadius > 0.0f ? spmCenter - spmRadius : 0.0f;
    windowEnd = spmCenter + spmRadius < 1.0f ? spmCenter + spmRadius : 1.0f;

    for (auto* o : { &osc1.oscillator, osc1.oscillator.partner.get() })
        o->setWindow (windowStart, windowEnd);
}

bool Voice::outsideSpmWindow (float phase) const noexcept
{
    // The start belongs to the window and the end does not, so a window of 0 to 1 covers every
    // phase of the cycle.
    return ! (windowStart <= phase && phase < windowEnd);
}

void Voice::writeFilterSettings (VoiceFrame& frame)
{
    frame.lpfCutoff = lpfFcValue.read();
    frame.lpfResonance = lpfQValue.read();
    frame.hpfCutoff = hpfFcValue.read();
    frame.hpfResonance = hpfQValue.read();
}

void Voice::computeSourceOutput (OscillatorState& o)
{
    // The stored phase has not been advanced yet, so adding the increment gives the output for the
    // next sample, which is when the routes read it.
    const auto x = wrapPhase (o.phase + o.phaseOffset + o.increment);
    auto w = o.oscillator.naiveValueAt (x, o.symmetry);

    if (o.noiseAmount > 0.0f)
        w += (o.noiseValues[0] - w) * o.noiseAmount;

    o.sourceOutput = (o.gain * w + 1.0f) * 0.5f;
    o.source.hasOutput = true;
}

//==============================================================================
float Voice::evaluateOsc1 (float phase, int subStep)
{
    auto& o = osc1;
    auto& t = o.transition;
    auto& r = o.restart;
    const auto& band = o.band.record;
    auto& extra = o.extra[(size_t) subStep];

    const auto evaluate = [&] (Oscillator& which, int mode)
    {
        if (t.inProgress)
            return which.evaluateInTransition (phase, spmOn, band, mode, t.event, endRequested, extra);

        if (r.pending)
            return which.evaluateAfterRestart (phase, spmOn, band, mode, r.event);

        return which.evaluateSteady (phase, spmOn, band);
    };

    // The oscillator and its partner crossfaded, as they sound.
    const auto blended = [&] (int ownMode, int partnerMode)
    {
        auto v = evaluate (o.oscillator, ownMode);

        if (o.oscillator.crossfadeCount > 0 && ! endRequested)
        {
            const auto p = evaluate (*o.oscillator.partner, partnerMode);
            const auto k = o.oscillator.crossfadeMix;
            // A full mix returns the partner's value itself, free of the rounding the blend
            // formula could add.
            v = k == 1.0f ? p : v + (p - v) * k;
        }

        return v;
    };

    // Cleared before the evaluations, which set it again when they still need the event;
    // endEvaluation reads the result.
    t.event.busy = false;
    r.event.busy = false;

    auto v = blended (Oscillator::ownMode, Oscillator::partnerMode);

    if (! endRequested)
    {
        const auto n = o.noiseValues[(size_t) subStep];

        // With SPM on, the noise applies only outside the window, where oscillator 1 sounds;
        // evaluateOsc2 blends its own noise inside it.
        if (o.noiseAmount > 0.0f && (! spmOn || outsideSpmWindow (phase)))
            v += (n - v) * o.noiseAmount;

        // "SPM Osc1": the share of the full wave that sounds through the window as well.
        if (spmOn && spmOsc1 > 0.0f)
        {
            auto h = blended (Oscillator::ownFullWaveMode, Oscillator::partnerFullWaveMode);

            if (o.noiseAmount > 0.0f)
                h += (n - h) * o.noiseAmount;

            // With spmOsc1 at 0.25, a windowed value of 0.2 and a full wave of 0.6 give 0.3.
            v += (h - v) * spmOsc1;
        }
    }

    endEvaluation (o);
    return v + extra;
}

float Voice::evaluateOsc2 (float phase1, float phase2, int subStep)
{
    auto& o = osc2;
    auto& t = o.transition;
    auto& r = o.restart;
    const auto& band = o.band.record;
    auto& extra = o.extra[(size_t) subStep];

    int type = Oscillator::steadyType;
    int partnerType = Oscillator::steadyType;
    auto* event = &r.event;

    if (t.inProgress)
    {
        // The two sub-steps of a transition have different types, while a restart instead
        // distinguishes the oscillator from its partner.
        type = partnerType = subStep == 0 ? Oscillator::transitionType : Oscillator::secondTransitionType;
        event = &t.event;
    }
    else if (r.pending)
    {
        type = Oscillator::restartType;
        partnerType = Oscillator::partnerRestartType;
    }

    t.event.busy = false;
    r.event.busy = false;

    // With SPM on the second oscillator sounds inside the first one's window.
    const auto evaluate = [&] (Oscillator& which, int whichType, TermRecord& terms)
    {
        if (spmOn)
            return which.evaluate (phase1, phase2, whichType, band, spmLink, *event, endRequested, extra);

        return which.evaluate (phase2, whichType, band, terms, *event, endRequested, extra);
    };

    auto v = evaluate (o.oscillator, type, r.terms);

    if (o.oscillator.crossfadeCount > 0 && ! endRequested)
    {
        const auto p = evaluate (*o.oscillator.partner, partnerType, r.partnerTerms);
        const auto k = o.oscillator.crossfadeMix;
        v = k == 1.0f ? p : v + (p - v) * k;
    }

    // A windowed jump's records exist once its first sub-step has been evaluated.
    if (t.walkBackPending && ! endRequested)
    {
        t.walkBackPending = false;
        walkBack (o, 1, &Voice::osc2JumpCorrection);
    }

    if (! endRequested && o.noiseAmount > 0.0f && (! spmOn || ! outsideSpmWindow (phase1)))
    {
        // Uses the values computeFrame drew when the output is a modulation source, so the sound
        // and the source share the same noise. Otherwise a value is drawn only for sub-steps that
        // need it.
        const auto n = osc2NoiseDrawn ? o.noiseValues[(size_t) subStep] : drawNoise (o, false, subStep == 0);
        v += (n - v) * o.noiseAmount;
    }

    endEvaluation (o);
    return v + extra;
}

void Voice::endEvaluation (OscillatorState& o) noexcept
{
    // An event ends with the first sub-step whose evaluation no longer needed its corrections.
    if (o.transition.inProgress)
    {
        // The distance is in cycles since the event: at an increment of 0.01 it grows by 0.005 per
        // sub-step. A restart is not moved on while a transition is in progress.
        if (o.transition.event.busy)
            o.transition.event.distance += o.halfIncrement;
        else
            o.transition.inProgress = false;
    }
    else if (o.restart.pending)
    {
        if (o.restart.event.busy)
            o.restart.event.distance += o.halfIncrement;
        else
            o.restart.pending = false;
    }
}
