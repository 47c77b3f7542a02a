/*
 * Smooths an oscillator's output where a note starts, ends or changes its settings between two
 * frames. For a change, the settings kept by snapshot give the value and slope before it, the
 * current ones those after it, and the differences become correction records. One copy is walked
 * back over the lookahead frames in the ring, the other is scaled for the evaluation after the
 * point. A note start gets silent frames from fillHistory, which are then corrected the same way.
 * Snapshots must precede the change, and records must be written before a walk reads them.
 */
#include "synth/voice/Voice.h"

#include "synth/engine/VoiceEngine.h"
#include "synth/oscillator/LookaheadWalk.h"
#include "synth/oscillator/WaveShape.h"

#include <utility>

namespace
{
    constexpr float stepScale = -0.5f;      // a step from old to new: (old - new) / 2
    constexpr float slopeScale = -0.125f;   // a slope change: (old - new) / 8
    // Also keeps writeCorrectionPair from dividing by a share of zero.
    constexpr float leastHeardShare = 1.0e-6f;   // below it an output counts as silent after a transition's point

    // The slots of one group: the oscillator's step, the partner's step, the oscillator's
    // slope, the partner's slope.
    constexpr int partnerOffset = 1;
    // Adds to partnerOffset, so the partner's slope sits in slot 1 + 2 = 3 of its group.
    constexpr int slopeOffset = 2;
    constexpr int groupSize = 4;

    /** A wave's value and slope at one phase. */
    struct Point
    {
        float value = 0.0f;
        float slope = 0.0f;

        Point operator* (float k) const noexcept    { return { value * k, slope * k }; }
    };

    Point blend (Point a, Point b, float k) noexcept
    {
        // Returning b directly keeps a full blend exact, since a + (b - a) can round to something
        // else.
        if (k == 1.0f)
            return b;

        return { a.value + (b.value - a.value) * k, a.slope + (b.slope - a.slope) * k };
    }

    // Shape and polarity come from o, while symmetry and edge factors are passed in, so the same
    // oscillator can be evaluated with its snapshot settings or with its partner's.
    Point waveAt (const Oscillator& o, float phase, float symmetry, float rise, float fall) noexcept
    {
        return { WaveShape::value (o.shape, phase, symmetry, 1.0f - symmetry, rise, fall, o.polarityFactor),
                 WaveShape::slope (o.shape, phase, symmetry, rise, fall, o.polarityFactor) };
    }

    // The range is half-open: a window from 0.25 to 0.75 holds 0.25 but not 0.75. The full window
    // from 0 to 1 is matched separately so that it also holds a phase of exactly 1. A window whose
    // start lies above its end holds nothing.
    bool windowHolds (float start, float end, float phase) noexcept
    {
        if (start == end)
            return false;

        return (start == 0.0f && end == 1.0f) || (start <= phase && phase < end);
    }
}

//==============================================================================
void Voice::snapshot (OscillatorState& o)
{
    auto& old = o.transition.old;
    auto& osc = o.oscillator;
    const auto& partner = *osc.partner;

    old.crossfade = osc.crossfadeCount > 0;
    old.mix = osc.crossfadeMix;
    old.symmetry = osc.symmetry;
    old.rise = osc.riseFactor;
    old.fall = osc.fallFactor;
    old.partnerSymmetry = partner.symmetry;
    old.partnerRise = partner.riseFactor;
    old.partnerFall = partner.fallFactor;

    // Clearing the flags here means that a swap found by the transition handlers took place after
    // this snapshot.
    o.transition.rolesSwapped = false;
    osc.rolesSwapped = false;

    // The windowed output is kept for the first oscillator alone, so the window swap flags are
    // reset together with it, on both the oscillator and its partner.
    if (&o == &osc1)
    {
        o.transition.oldWindowed = WindowedOutput::of (osc);
        osc.windowsSwapped = false;
        osc.partner->windowsSwapped = false;
    }
}

// Must run before the correction writers, which read the point, the previous phase and the noise
// amount set here. Phases are expected within one cycle, so a single wrap is enough. With a
// previous phase of 0.96 and a current one of 0.1, the span is -0.86 + 1 = 0.14, the point 0.96 +
// 0.07 = 1.03, wrapped to 0.03, and the distance 0.07.
void Voice::startTransitionRecord (OscillatorState& o, float phaseNow)
{
    auto& t = o.transition;
    const auto previous = o.previousPhase;

    // The point lies half-way between the last evaluated phase and this frame's first.
    auto span = phaseNow - previous;

    if (span < 0.0f)
        span += 1.0f;

    auto point = previous + span * 0.5f;

    // A point of exactly 1 is left as it is; the wrap below still gives the right distance from
    // it.
    if (point > 1.0f)
        point -= 1.0f;

    auto distance = phaseNow - point;

    if (distance < 0.0f)
        distance += 1.0f;

    t.previousPhase = previous;
    t.point = point;
    t.event.distance = distance;
    t.noiseAmount = o.noiseAmount;
    // Stays false until a record is written, so a change that alters neither value nor slope needs
    // no walk back.
    t.inProgress = false;
}

void Voice::writeCorrectionPair (Transition& t, int stepSlot, int slopeSlot, float oldValue, float newValue,
                                 float oldSlope, float newSlope, float gain, float heard)
{
    const auto weight = gain < 1.0f ? gain : 1.0f;

    // The walk back adds the records to the blended output as they are. After the point
    // the blends weigh the output the records act in by the share it is heard at, so that
    // share is divided out of the evaluation's copy; an output all but silent after the
    // point keeps the walk back's records.
    const auto evaluationWeight = heard >= leastHeardShare ? weight / heard : weight;
    const auto windowStart = t.point - Oscillator::residualReach;

    const auto write = [&t, windowStart, weight, evaluationWeight] (int slot, float amount)
    {
        t.slots.slots[(size_t) slot] = { t.point, amount * weight, windowStart, t.point, true };
        t.evaluationSlots.slots[(size_t) slot] = { t.point, amount * evaluationWeight, windowStart, t.point, true };
        t.inProgress = true;
    };

    if (oldValue != newValue)
        write (stepSlot, (newValue - oldValue) * stepScale);

    if (oldSlope != newSlope)
        write (slopeSlot, (newSlope - oldSlope) * slopeScale);
}

// The part of the final output that this share of the oscillator makes up, with noise taken from
// the transition record and not from the live setting. With noise at 0.25 and spmOsc1 at 0.4, the
// full wave's gain is 0.75 * 0.4 = 0.3.
float Voice::shareGain (const OscillatorState& o, int kind) const noexcept
{
    auto g = o.transition.noiseAmount > 0.0f ? 1.0f - o.transition.noiseAmount : 1.0f;

    // With SPM on, the first oscillator's full-wave share is "SPM Osc1" and the rest the remainder.
    if (kind == transitionFullWave && spmOsc1 < 1.0f)
        g *= spmOsc1;

    if (kind == transitionOsc1 && spmOn)
        g *= 1.0f - spmOsc1;

    return g;
}

// Takes the old output at the last evaluated phase and the new one at this frame's phase, one on
// either side of the point, then splits the jump between the oscillator and its partner. How it is
// split depends on whether a crossfade ran before, runs now, or both.
void Voice::writeTransitionCorrections (OscillatorState& o, int kind, float phaseNow)
{
    auto& t = o.transition;
    const auto& old = t.old;
    const auto& osc = o.oscillator;
    const auto& partner = *osc.partner;
    const auto base = kind == transitionFullWave ? EventSlots::fullWaveGroup : EventSlots::mainGroup;
    const auto g = shareGain (o, kind);

    const auto oldOwn = waveAt (osc, t.previousPhase, old.symmetry, old.rise, old.fall);
    const auto oldPartner = waveAt (osc, t.previousPhase, old.partnerSymmetry, old.partnerRise, old.partnerFall);
    const auto newOwn = waveAt (osc, phaseNow, osc.symmetry, osc.riseFactor, osc.fallFactor);
    const auto newPartner = waveAt (osc, phaseNow, partner.symmetry, partner.riseFactor, partner.fallFactor);

    const bool oldOn = old.crossfade;
    const bool newOn = osc.crossfadeCount > 0;
    // k is the mix after the change, bigK the one from the snapshot.
    const auto k = osc.crossfadeMix;
    const auto bigK = old.mix;

    // After the point the first oscillator's records act inside its output, which the
    // crossfade then weighs beside the noise and "SPM Osc1"; the second oscillator adds
    // its jump's records after its blends.
    const auto heard = [&] (int offset)
    {
        if (kind == transitionOsc2)
            return 1.0f;

        if (! newOn)
            return g;

        // At k = 1 the oscillator's own share is 0, and writeCorrectionPair then keeps the
        // undivided weight.
        return g * (offset == 0 ? 1.0f - k : k);
    };

    const auto pair = [this, &t, base, &heard] (int offset, Point from, Point to, float gain)
    {
        writeCorrectionPair (t, base + offset, base + offset + slopeOffset, from.value, to.value, from.slope, to.slope, gain,
                             heard (offset));
    };

    if (! oldOn && ! newOn)
    {
        pair (0, oldOwn, newOwn, g);
    }
    else if (! oldOn)
    {
        // A crossfade starts: the oscillator's and the partner's shares of the jump.
        pair (0, oldOwn, newOwn, g * (1.0f - k));
        // Both parts start from the same old wave, since the partner was not heard before. With g
        // = 1 and k = 0.25 the walk back carries 0.75 of one jump and 0.25 of the other. For the
        // first oscillator the evaluation's copies are unscaled, because gain and heard share are
        // equal and the blend still to come applies them.
        pair (partnerOffset, oldOwn, newPartner, g * k);
    }
    else if (! newOn)
    {
        // The old output was a mix of two waves, but the oscillator alone carries on, so the whole
        // jump goes into its slots and the partner's stay cleared.
        pair (0, blend (oldOwn, oldPartner, bigK), newOwn, g);
    }
    else
    {
        // The mix may have moved as well, so the shares are multiplied into the waves before they
        // are compared. With bigK = 0.25 and k = 0.5, the oscillator's jump runs from 0.75 of its
        // old wave to 0.5 of its new one.
        auto ownPart = oldOwn * (1.0f - bigK);
        auto partnerPart = oldPartner * bigK;

        // After a swap the present oscillator was the partner at the snapshot, so the old parts
        // change places to keep each jump within one wave.
        if (t.rolesSwapped)
            std::swap (ownPart, partnerPart);

        pair (0, ownPart, newOwn * (1.0f - k), g);
        pair (partnerOffset, partnerPart, newPartner * k, g);
    }
}

// Gives the output just before the point from the snapshot, already scaled by its share, so the
// caller can go down to zero with a gain of 1. It relies on startTransitionRecord having stored
// the previous phase and noise amount.
void Voice::endTransitionValues (const OscillatorState& o, int kind, float& value, float& slope) const
{
    const auto& t = o.transition;
    const auto& old = t.old;
    auto p = waveAt (o.oscillator, t.previousPhase, old.symmetry, old.rise, old.fall);

    if (old.crossfade)
        p = blend (p, waveAt (o.oscillator, t.previousPhase, old.partnerSymmetry, old.partnerRise, old.partnerFall), old.mix);

    const auto g = shareGain (o, kind);

    if (g < 1.0f)
        p = p * g;

    value = p.value;
    slope = p.slope;
}

// The full wave and the windowed output fill their slots before the single walk back, which sums
// them in one pass. Walking earlier would leave out the records written later.
void Voice::handleOsc1Transition (float phaseNow)
{
    auto& t = osc1.transition;
    startTransitionRecord (osc1, phaseNow);
    t.rolesSwapped = osc1.oscillator.rolesSwapped;
    osc1.oscillator.rolesSwapped = false;
    t.clearSlots();

    // At spmOsc1 = 0 the full wave is not heard, so its group stays cleared.
    if (spmOn && spmOsc1 > 0.0f)
        writeTransitionCorrections (osc1, transitionFullWave, phaseNow);

    if (spmOn)
        handleWindowedTransition (phaseNow);
    else
        writeTransitionCorrections (osc1, transitionOsc1, phaseNow);

    if (t.inProgress)
        walkBack (osc1, 0, &Voice::osc1TransitionCorrection);
}

void Voice::handleWindowedTransition (float phaseNow)
{
    auto& t = osc1.transition;
    auto& own = osc1.oscillator;
    WindowedOutput::Pairs pairs;
    const auto count = t.oldWindowed.transitionPairs (own, WindowedOutput::of (own), t.previousPhase, phaseNow, own.heldLevel,
                                                      t.noiseAmount, t.rolesSwapped, own.windowsSwapped,
                                                      own.partner->windowsSwapped, pairs);
    // The swap flags are cleared after transitionPairs has read them, so that the next transition
    // does not count the same swap again.
    own.windowsSwapped = false;
    own.partner->windowsSwapped = false;

    // The windowed output is what "SPM Osc1" leaves of the full wave.
    const auto gain = 1.0f - spmOsc1;

    for (int i = 0; i < count; ++i)
    {
        const auto& pair = pairs[(size_t) i];
        // The evaluation's weight comes to 1 / share: with a gain of 0.6 and a share of 0.5 it is
        // 0.6 / 0.3 = 2. At spmOsc1 = 1 the gain is 0 and the records have no effect.
        writeCorrectionPair (t, pair.stepSlot, pair.slopeSlot, pair.before.value, pair.after.value,
                             pair.before.slope, pair.after.slope, gain, gain * pair.share);
    }
}

// Unlike in endTransitionValues, the noise amount is handed to the windowed output, so what
// remains to apply here is the share left by spmOsc1.
float Voice::windowedEndValue (float& slope) const
{
    const auto& t = osc1.transition;
    const auto& own = osc1.oscillator;
    const auto p = t.oldWindowed.at (own, t.previousPhase, own.heldLevel, t.noiseAmount);
    const auto gain = 1.0f - spmOsc1;
    slope = p.slope * gain;
    return p.value * gain;
}

// Uses the output that spmLink logged last instead of evaluating the wave again. The window is
// tested at the first oscillator's previous phase, and outside it the noise does not reduce the
// value.
float Voice::windowedEndValueOsc2 (float& slope) const
{
    float value;
    spmLink.lastOutput (value, slope);

    // The second oscillator's noise sounds where it does, inside the window.
    const auto& t = osc2.transition;

    if (t.noiseAmount > 0.0f && ! outsideSpmWindow (osc1.previousPhase))
    {
        value *= 1.0f - t.noiseAmount;
        slope *= 1.0f - t.noiseAmount;
    }

    return value;
}

void Voice::handleOsc2Transition (float phaseNow)
{
    auto& t = osc2.transition;
    startTransitionRecord (osc2, phaseNow);
    t.rolesSwapped = osc2.oscillator.rolesSwapped;
    osc2.oscillator.rolesSwapped = false;
    t.clearSlots();

    if (spmOn)
    {
        // The windowed evaluation writes the jump's records from the output it logged
        // last; the walk back follows its first sub-step.
        float oldValue, oldSlope;
        spmLink.lastOutput (oldValue, oldSlope);
        spmLink.startJump (t.point, oldValue, oldSlope, t.noiseAmount);
        // Set without comparing values, because the new output is not known yet. The return skips
        // the walk back below, which would find the slots still empty.
        t.inProgress = true;
        t.walkBackPending = true;
        return;
    }

    writeTransitionCorrections (osc2, transitionOsc2, phaseNow);

    if (t.inProgress)
        walkBack (osc2, 1, &Voice::osc2TransitionCorrection);
}

// Treats the end of a note as a jump to zero, using the old output in the form that the current
// mode and kind call for.
void Voice::writeEndTransition (OscillatorState& o, int kind, float phaseNow)
{
    auto& t = o.transition;
    startTransitionRecord (o, phaseNow);
    t.rolesSwapped = false;
    t.clearSlots();

    float value, slope;

    if (spmOn && kind == transitionOsc1)
        value = windowedEndValue (slope);
    else if (spmOn)
        value = windowedEndValueOsc2 (slope);
    else
        endTransitionValues (o, kind, value, slope);

    // The first oscillator's windowed part and full wave end at the same point, so their sum fits
    // one pair of records. Parts of 0.3 and 0.2 give a step of (0 - 0.5) * -0.5 = 0.25.
    if (kind == transitionOsc1 && spmOn && spmOsc1 > 0.0f)
    {
        float fullValue, fullSlope;
        endTransitionValues (o, transitionFullWave, fullValue, fullSlope);
        value += fullValue;
        slope += fullSlope;
    }

    // From the old output down to silence; after the point the end's records are added
    // after the blends.
    writeCorrectionPair (t, EventSlots::mainGroup, EventSlots::mainGroup + slopeOffset, value, 0.0f, slope, 0.0f, 1.0f, 1.0f);

    if (t.inProgress)
    {
        if (&o == &osc1)
            walkBack (o, 0, &Voice::osc1TransitionCorrection);
        else
            walkBack (o, 1, &Voice::osc2TransitionCorrection);
    }
}

// The correction is passed as a member pointer so that one walk serves both oscillators. It reads
// the slots while the walk runs, so they must be complete beforehand.
void Voice::walkBack (OscillatorState& o, int oscillator, float (Voice::*correction) (float))
{
    // An oscillator the mode leaves out keeps its silent frames.
    if ((oscillator == 0 && oscillatorMode == 2) || (oscillator == 1 && oscillatorMode == 0))
        return;

    RingView view (ring.get(), oscillator);
    LookaheadWalk::backFromPoint (view, writePosition, engine.lookahead, o.transition.point,
                                  [this, correction] (float phase) { return (this->*correction) (phase); });
}

float Voice::osc1TransitionCorrection (float phase)
{
    return transitionCorrection (osc1, phase);
}

float Voice::osc2TransitionCorrection (float phase)
{
    return transitionCorrection (osc2, phase);
}

// With SPM on, the second oscillator's jump records are held by spmLink and not in the
// transition's slots, hence a separate correction.
float Voice::osc2JumpCorrection (float phase)
{
    return spmLink.jumpCorrection (phase, osc2.band.record);
}

// Adds the walk back's records without any blending, since their amounts were weighted when
// written. The evaluation's copies must not be used here: they are divided by the heard share and
// would come out too large.
float Voice::transitionCorrection (OscillatorState& o, float phase)
{
    auto& own = o.oscillator;
    auto& partner = *own.partner;
    const auto& slots = o.transition.slots.slots;
    const auto& band = o.band.record;
    float sum = 0.0f;

    // Assumes that the groups lie back to back from slot 0 and that windowBGroup is the last. A
    // new group placed after it would be skipped.
    for (int base = 0; base < EventSlots::windowBGroup + groupSize; base += groupSize)
    {
        sum += own.eventCorrection (phase, slots[(size_t) base], slots[(size_t) (base + slopeOffset)], band);
        sum += partner.eventCorrection (phase, slots[(size_t) (base + partnerOffset)],
                                        slots[(size_t) (base + partnerOffset + slopeOffset)], band);
    }

    return sum;
}

//==============================================================================
void Voice::fillHistory (const VoiceFrame& first)
{
    // The lookahead before the note: the first frame's settings, silent samples.
    auto index = writePosition;

    for (int k = 0; k < engine.lookahead; ++k)
    {
        // Steps backwards from the write position, which is not itself filled while the lookahead
        // is shorter than the ring. With a ring of 8, a write position of 2 and a lookahead of 4,
        // the frames are 1, 0, 7 and 6.
        index = index == 0 ? ringLength - 1 : index - 1;
        auto& frame = ring[(size_t) index];
        frame = first;

        for (auto& s : frame.samples)
            s = 0.0f;
    }

    const auto e = first.phases[VoiceFrame::osc1First];
    const bool outside = outsideSpmWindow (e);

    // The first oscillator: a start from silence at e, for each part that sounds.
    auto& r1 = osc1.restart;
    auto& own1 = osc1.oscillator;
    auto& partner1 = *own1.partner;
    r1.pending = true;
    r1.crossfade = own1.crossfadeCount > 0;
    r1.mix = own1.crossfadeMix;
    // With SPM on, the first oscillator's windowed part takes noise outside the window and the
    // second oscillator inside it, so the two noise shares are set by opposite tests.
    r1.noiseShare = ! spmOn || outside ? osc1.noiseAmount : 0.0f;
    r1.event.distance = 0.0f;
    // Slots for parts that do not sound, such as a partner without a crossfade, are not written
    // below and must not keep records from an earlier note.
    r1.slots.deactivateAll();

    auto& slots = r1.slots.slots;
    const auto start = [&slots, e] (const Oscillator& o, int group, int offset, bool windowed, bool useB)
    {
        const auto& g = *o.windowState;
        // Tells the records whether the window is already open at the start phase; a part without
        // a window passes false.
        const bool level = windowed && (useB ? windowHolds (g.bStart, g.bEnd, e) : windowHolds (g.aStart, g.aEnd, e));
        o.writeRestartRecords (e, slots[(size_t) (group + offset)], slots[(size_t) (group + offset + slopeOffset)], level);
    };

    if (spmOn && spmOsc1 > 0.0f)
    {
        start (own1, EventSlots::fullWaveGroup, 0, false, false);

        if (r1.crossfade)
            start (partner1, EventSlots::fullWaveGroup, partnerOffset, false, false);
    }

    start (own1, EventSlots::mainGroup, 0, spmOn, false);

    if (r1.crossfade)
        start (partner1, EventSlots::mainGroup, partnerOffset, spmOn, false);

    if (spmOn && own1.windowState->bLive)
        start (own1, EventSlots::windowBGroup, 0, true, true);

    if (spmOn && r1.crossfade && partner1.windowState->bLive)
        start (partner1, EventSlots::windowBGroup, partnerOffset, true, true);

    RingView view1 (ring.get(), 0);
    LookaheadWalk::backFromStart (view1, writePosition, engine.lookahead, e, osc1.halfIncrement,
                                  [this] (float phase) { return restartCorrectionOsc1 (phase); });

    // The second oscillator: its evaluation prepares its start records.
    auto& r2 = osc2.restart;
    auto& own2 = osc2.oscillator;
    const auto phase2 = first.phases[VoiceFrame::osc2First];
    auto unused = 0.0f;
    // Cleared before the evaluations below fill them, so that terms of an earlier note cannot
    // reach the walk.
    r2.terms.reset();
    r2.partnerTerms.reset();
    spmLink.resetTerms();
    r2.crossfade = own2.crossfadeCount > 0;

    const auto prepare = [&] (Oscillator& which, int type, TermRecord& terms)
    {
        // With SPM on, the evaluation also takes the first oscillator's phase and leaves its terms
        // in spmLink; otherwise they go into the record passed in. restartCorrectionOsc2 makes the
        // same choice when reading them.
        if (spmOn)
            which.evaluate (e, phase2, type, osc2.band.record, spmLink, r2.event, false, unused);
        else
            which.evaluate (phase2, type, osc2.band.record, terms, r2.event, false, unused);
    };

    prepare (own2, Oscillator::startType, r2.terms);

    if (r2.crossfade)
        prepare (*own2.partner, Oscillator::partnerStartType, r2.partnerTerms);

    r2.pending = true;
    r2.mix = own2.crossfadeMix;
    r2.noiseShare = spmOn && outside ? 0.0f : osc2.noiseAmount;
    r2.event.distance = 0.0f;

    RingView view2 (ring.get(), 1);
    LookaheadWalk::backFromStart (view2, writePosition, engine.lookahead, phase2, osc2.halfIncrement,
                                  [this] (float phase) { return restartCorrectionOsc2 (phase); });
}

// Combines the start records in a fixed order: the two windows, then the crossfade, then noise,
// then spmOsc1. With a windowed sum of 0.4, a full wave of 0.6 and noise at 0.5 on both, the parts
// become 0.2 and 0.3, and spmOsc1 = 0.5 gives 0.25.
float Voice::restartCorrectionOsc1 (float phase)
{
    if (oscillatorMode == 2)
        return 0.0f;

    auto& r = osc1.restart;
    auto& own = osc1.oscillator;
    auto& partner = *own.partner;
    const auto& slots = r.slots.slots;
    const auto& band = osc1.band.record;

    const auto windowed = [&] (Oscillator& o, int offset)
    {
        auto a = o.eventCorrection (phase, slots[(size_t) (EventSlots::mainGroup + offset)],
                                    slots[(size_t) (EventSlots::mainGroup + offset + slopeOffset)], band);

        if (spmOn && o.windowState->bLive)
        {
            const auto b = o.eventCorrection (phase, slots[(size_t) (EventSlots::windowBGroup + offset)],
                                              slots[(size_t) (EventSlots::windowBGroup + offset + slopeOffset)], band);
            // A mix of 1 leaves window A alone and 0 leaves window B. For a = 0.4, b = 0.2 and a
            // mix of 0.25 the result is 0.25.
            a = b + (a - b) * o.windowState->mix;
        }

        return a;
    };

    const auto fullWave = [&] (Oscillator& o, int offset)
    {
        return o.eventCorrection (phase, slots[(size_t) (EventSlots::fullWaveGroup + offset)],
                                  slots[(size_t) (EventSlots::fullWaveGroup + offset + slopeOffset)], band);
    };

    const auto crossfaded = [&] (auto part)
    {
        auto v = part (own, 0);

        if (r.crossfade)
        {
            const auto p = part (partner, partnerOffset);
            v = r.mix == 1.0f ? p : v + (p - v) * r.mix;
        }

        return v;
    };

    auto v = crossfaded (windowed);

    if (r.noiseShare > 0.0f)
        v *= 1.0f - r.noiseShare;

    if (spmOn && spmOsc1 > 0.0f)
    {
        auto full = crossfaded (fullWave);

        // The full wave has no window, so it takes the noise amount directly and not the noise
        // share, which can be 0 inside the window.
        if (osc1.noiseAmount > 0.0f)
            full *= 1.0f - osc1.noiseAmount;

        v += (full - v) * spmOsc1;
    }

    return v;
}

float Voice::restartCorrectionOsc2 (float phase)
{
    if (oscillatorMode == 0)
        return 0.0f;

    auto& r = osc2.restart;
    auto& own = osc2.oscillator;
    const auto& band = osc2.band.record;
    float v;

    if (spmOn)
    {
        // The crossfade is handed over here, so it must not be applied a second time afterwards.
        v = spmLink.startCorrection (phase, band, r.crossfade, r.mix);
    }
    else
    {
        v = own.eventCorrection (phase, r.terms.steps[0], r.terms.ramps[0], band);

        if (r.crossfade)
        {
            const auto p = own.partner->eventCorrection (phase, r.partnerTerms.steps[0], r.partnerTerms.ramps[0], band);
            v = r.mix == 1.0f ? p : v + (p - v) * r.mix;
        }
    }

    // Shared by both branches; fillHistory has already set the share to 0 for a start outside the
    // SPM window.
    if (r.noiseShare > 0.0f)
        v *= 1.0f - r.noiseShare;

    return v;
}
