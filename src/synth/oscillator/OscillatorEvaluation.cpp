/*
 * Turns a phase into one sample of the oscillator: the naive wave, or the held level inside a
 * window, plus the residuals of steps and slope changes around that phase. The corrections come
 * from standingSet or from a window's own set, and these must be written before the calls here.
 * While an event is recent, its records are merged into a local set, so the lasting sets need no
 * repair once it has passed. event.busy is raised when the event may still contribute, and it is
 * not cleared here. Transitions can hand the jump's share back through extra, apart from the
 * returned value.
 */
#include "synth/oscillator/Oscillator.h"

#include <cmath>

namespace
{
    // Below this row too few harmonics fit for the corrected wave; at it the wave is
    // blended with the sine by the row's weight.
    constexpr int sineBlendRow = 2;

    // endCorrections counts its windows up from 0 and passes the counter as this index, so A must
    // stay 0 and B must stay 1.
    constexpr int windowA = 0;
    constexpr int windowB = 1;

    // Goes into the merge in place of a null step or ramp pointer, since mergeCorrections is given
    // records rather than pointers.
    const CorrectionRecord noRecord {};

    /** Whether an event record merged into a set still acts at the phase: while no more
        than a quarter cycle has passed since the event, from the record's position (once
        the phase has moved on) up to its window's end. A window that runs over the
        cycle's end is followed past the wrap, as the appliers follow it. */
    bool inReach (const CorrectionRecord& record, float phase, float distance)
    {
        if (distance > Oscillator::residualReach)
            return false;

        auto x = phase;

        // With a window from 0.9 to 1.1, phase 0.05 lies below the start but within 1.1 - 1.0, so
        // it is tested as 1.05. With a window from -0.1 to 0.2, phase 0.95 lies past -0.1 + 1.0
        // and is tested as -0.05.
        if (x < record.windowStart && record.windowEnd > 1.0f && x <= record.windowEnd - 1.0f)
            x += 1.0f;
        else if (record.windowStart < 0.0f && x > record.windowEnd && x >= record.windowStart + 1.0f)
            x -= 1.0f;

        if (x > record.windowEnd)
            return false;

        // With no distance covered yet, a phase just short of the record's position still counts.
        // The window's start is not tested, so a true result does not prove that the phase lies
        // inside the window.
        return distance <= 0.0f || x >= record.position;
    }

    bool isInside (float phase, float start, float end)
    {
        // Half open: the sample at start is held, while the one exactly at end already belongs to
        // the wave.
        return start <= phase && phase < end;
    }
}

//==============================================================================
float Oscillator::correctedWave (float phase, const BandLimitRow& band)
{
    if (band.row < sineBlendRow)
        return sineValue (phase);

    const auto v = correctedNaive (phase, band);

    // The weight is the corrected wave's share: at 0.25 the result is 0.75 of the sine plus 0.25
    // of v, and at 1 it is v alone, as in the rows above.
    if (band.row == sineBlendRow)
        return (1.0f - band.weight) * sineValue (phase) + band.weight * v;

    return v;
}

// Returns the corrections alone; the caller adds them to the naive value or the held level. Steps
// and ramps are decided separately, so one may come from the merged set while the other already
// comes from the set passed in.
float Oscillator::correctionsWithEvent (float phase, const BandLimitRow& band, CorrectionSet& set,
                                        const CorrectionRecord* step, const CorrectionRecord* ramp, OscillatorEvent& event)
{
    CorrectionSet merged;
    const auto landed = mergeCorrections (set, merged, step != nullptr ? *step : noRecord, ramp != nullptr ? *ramp : noRecord);
    float sum = 0.0f;

    if (landed.step >= 0 && inReach (merged.steps[(size_t) landed.step], phase, event.distance))
    {
        event.busy = true;
        applyStepList (phase, band, sum, merged);
    }
    else
    {
        applyStepList (phase, band, sum, set);
    }

    if (landed.ramp >= 0 && inReach (merged.ramps[(size_t) landed.ramp], phase, event.distance))
    {
        event.busy = true;
        applyRampList (phase, band, sum, merged);
    }
    else
    {
        applyRampList (phase, band, sum, set);
    }

    return sum;
}

// The naive value is passed in so that windows A and B can share one evaluation of the wave.
float Oscillator::windowedValue (float phase, float naive, bool useWindowB, const BandLimitRow& band,
                                 const CorrectionRecord* step, const CorrectionRecord* ramp, OscillatorEvent* event)
{
    auto& g = *windowState;
    const auto start = useWindowB ? g.bStart : g.aStart;
    const auto end = useWindowB ? g.bEnd : g.aEnd;

    float v;
    CorrectionSet* set;

    if (start == 0.0f && end == 1.0f)
    {
        // A whole-cycle window holds the level and has no corners of its own.
        v = heldLevel;
        set = &noCorners;   // never written: a set without records stays as it is
    }
    else if (start == end)
    {
        // writeWindowSet leaves the set of an empty window cleared, so the wave's corners have to
        // come from standingSet instead.
        v = naive;
        set = &standingSet;
    }
    else
    {
        // The window's set holds the corners at both edges and the wave's corners outside, so the
        // same set serves the held and the sounding part.
        v = isInside (phase, start, end) ? heldLevel : naive;
        set = useWindowB ? &g.setB : &g.setA;
    }

    if (event != nullptr)
        v += correctionsWithEvent (phase, band, *set, step, ramp, *event);
    else
        applyCorrections (phase, band, v, *set);

    return v;
}

float Oscillator::evaluateSteady (float phase, bool spmOn, const BandLimitRow& band)
{
    if (spmOn)
    {
        const auto& g = *windowState;

        // A window A over the whole cycle holds the level unless window B is mixed in.
        if (g.isWindowAWhole() && ! g.bLive)
            return heldLevel;

        // Only an empty window A without a live window B falls through to correctedWave. Windowed
        // values are therefore not blended with the sine at low rows.
        if (! g.isWindowAEmpty() || g.bLive)
        {
            const auto n = naiveValue (phase);
            const auto a = windowedValue (phase, n, false, band, nullptr, nullptr, nullptr);

            if (! g.bLive)
                return a;

            const auto b = windowedValue (phase, n, true, band, nullptr, nullptr, nullptr);
            // The mix is window A's share: with a = 0.8, b = 0.4 and mix = 0.25 the result is 0.5.
            return b + (a - b) * g.mix;
        }
    }

    return correctedWave (phase, band);
}

float Oscillator::evaluateWithEvent (float phase, bool spmOn, const BandLimitRow& band, int mode, OscillatorEvent& event)
{
    const auto& slots = event.slots->slots;
    const auto* stepA = &slots[(size_t) EventSlots::stepSlot (mode, windowA)];
    const auto* rampA = &slots[(size_t) EventSlots::slopeSlot (mode, windowA)];
    const auto& g = *windowState;

    // Modes above partnerMode bypass the windows even with spmOn set.
    if (spmOn && mode <= partnerMode && (! g.isWindowAEmpty() || g.bLive))
    {
        const auto n = naiveValue (phase);
        const auto a = windowedValue (phase, n, false, band, stepA, rampA, &event);

        if (! g.bLive)
            return a;

        const auto* stepB = &slots[(size_t) EventSlots::stepSlot (mode, windowB)];
        const auto* rampB = &slots[(size_t) EventSlots::slopeSlot (mode, windowB)];
        const auto b = windowedValue (phase, n, true, band, stepB, rampB, &event);
        // Each window's event corrections are already in a and b, so the mix weights them along
        // with the wave.
        return b + (a - b) * g.mix;
    }

    return naiveValue (phase) + correctionsWithEvent (phase, band, standingSet, stepA, rampA, event);
}

float Oscillator::evaluateAfterRestart (float phase, bool spmOn, const BandLimitRow& band, int mode, OscillatorEvent& restart)
{
    return evaluateWithEvent (phase, spmOn, band, mode, restart);
}

// When the end is requested the wave itself is silent: the return value is 0 and only the end's
// residual is added to extra.
float Oscillator::evaluateInTransition (float phase, bool spmOn, const BandLimitRow& band, int mode,
                                        OscillatorEvent& transition, bool endRequested, float& extra)
{
    if (endRequested)
    {
        extra += endCorrections (phase, band, mode, transition, mode <= partnerMode ? 2 : 1);
        return 0.0f;
    }

    return evaluateWithEvent (phase, spmOn, band, mode, transition);
}

float Oscillator::endCorrections (float phase, const BandLimitRow& band, int mode, OscillatorEvent& transition, int windows)
{
    if (transition.distance > residualReach)
        return 0.0f;

    // Stays raised for the whole quarter cycle, even if neither record turns out to be active.
    transition.busy = true;
    float sum = 0.0f;

    // The end's records were written to act before the point; after it they act on
    // the quarter cycle that follows.
    const auto afterPoint = [] (CorrectionRecord record)
    {
        // A record at 0.4 with a window from 0.15 to 0.4 gets one from 0.4 to 0.65. The exact
        // comparison works for records from writeRestartRecords because it copies the position
        // into the window's end. Records that already reach past their position keep their window.
        if (record.windowEnd == record.position)
        {
            record.windowStart = record.position;
            record.windowEnd = record.position + residualReach;
        }

        return record;
    };

    for (int window = 0; window < windows; ++window)
    {
        const auto& step = transition.slots->slots[(size_t) EventSlots::stepSlot (mode, window)];
        const auto& ramp = transition.slots->slots[(size_t) EventSlots::slopeSlot (mode, window)];

        if (step.active)
        {
            // Applied as a copy, because applying a record may move it by a cycle and the slot
            // must keep its own position.
            auto record = afterPoint (step);
            applyStepRecord (phase, record, sum, band);
        }

        if (ramp.active)
        {
            auto record = afterPoint (ramp);
            applyRampRecord (phase, record, sum, band);
        }
    }

    return sum;
}

//==============================================================================
float Oscillator::evaluate (float phase, int type, const BandLimitRow& band, TermRecord& terms,
                            OscillatorEvent& event, bool endRequested, float& extra)
{
    if (type == steadyType)
        return correctedNaive (phase, band);

    switch (type)
    {
        case restartType:
        case partnerRestartType:
            // An unprepared restart has no usable records in terms and gets the plain corrected
            // wave below.
            if (terms.isPrepared())
            {
                auto v = naiveValue (phase);
                addRestartOsc2 (phase, band, standingSet, terms.steps[0], terms.ramps[0], event, v);
                return v;
            }

            break;

        case startType:
        case partnerStartType:
            // Prepares the records that take the wave away at this phase and produces no sample,
            // hence the 0. A naive value of 0.8 gives a step amplitude of -0.4.
            writeRestartRecords (phase, terms.steps[0], terms.ramps[0], false);
            terms.weights[0] = 1.0f;
            terms.variants = 1;
            terms.state = TermRecord::preparedState;
            return 0.0f;

        case transitionType:
        case secondTransitionType:
            if (endRequested)
            {
                extra += endCorrections (phase, band, partnerRole ? partnerMode : ownMode, event, 1);
                return 0.0f;
            }

            return evaluateTransitionOsc2 (phase, band, event, extra);

        default:
            break;
    }

    return correctedNaive (phase, band);
}

float Oscillator::correctedNaive (float phase, const BandLimitRow& band)
{
    auto v = naiveValue (phase);
    applyCorrections (phase, band, v, standingSet);
    return v;
}

// Splits the result: v carries the wave with its surrounding corners, while extra collects the
// residual of the jump itself.
float Oscillator::evaluateTransitionOsc2 (float phase, const BandLimitRow& band, OscillatorEvent& transition, float& extra)
{
    auto v = naiveValue (phase);
    const auto mode = partnerRole ? partnerMode : ownMode;
    const auto& step = transition.slots->slots[(size_t) EventSlots::stepSlot (mode, windowA)];
    const auto& ramp = transition.slots->slots[(size_t) EventSlots::slopeSlot (mode, windowA)];

    CorrectionSet merged;
    const auto landed = mergeCorrections (standingSet, merged, step, ramp);
    const bool stepInReach = landed.step >= 0 && inReach (merged.steps[(size_t) landed.step], phase, transition.distance);
    const bool rampInReach = landed.ramp >= 0 && inReach (merged.ramps[(size_t) landed.ramp], phase, transition.distance);

    if (! stepInReach && ! rampInReach)
    {
        applyCorrections (phase, band, v, standingSet);
        return v;
    }

    transition.busy = true;

    // The jump's own record goes to extra; the corners around it stay with the wave.
    if (stepInReach)
    {
        // The merged list also contains the jump's record, so applying the list after a successful
        // call would count it twice. The list is used only when the record did not act at this
        // phase.
        if (! applyStepRecord (phase, merged.steps[(size_t) landed.step], extra, band))
            applyStepList (phase, band, v, merged);
    }
    else
    {
        applyStepList (phase, band, v, standingSet);
    }

    if (rampInReach)
    {
        if (! applyRampRecord (phase, merged.ramps[(size_t) landed.ramp], extra, band))
            applyRampList (phase, band, v, merged);
    }
    else
    {
        applyRampList (phase, band, v, standingSet);
    }

    return v;
}

// Adds corrections only, so sum must already hold the naive value, as evaluate arranges.
void Oscillator::addRestartOsc2 (float phase, const BandLimitRow& band, CorrectionSet& set, const CorrectionRecord& step,
                                 const CorrectionRecord& ramp, OscillatorEvent& restart, float& sum)
{
    sum += correctionsWithEvent (phase, band, set, &step, &ramp, restart);
}
