#include "synth/oscillator/Oscillator.h"

#include "synth/oscillator/WaveShape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
    constexpr float stepAmplitudeScale = 0.5f;     // (a - b) / 2
    constexpr float roundingReach = 1.0e-6f;       // how far rounding may move a phase taken into the cycle
    constexpr float slopeAmplitudeScale = 0.125f;  // (a - b) / 8

    /** A corner of an output before it is given its window. */
    struct Corner
    {
        float position;
        float amplitude;
    };

    /** The corners of one list, at most one per position. */
    struct CornerList
    {
        static constexpr int capacity = CorrectionSet::listLength;

        void add (float position, float amplitude)
        {
            for (int i = 0; i < count; ++i)
            {
                if (corners[(size_t) i].position == position)
                {
                    corners[(size_t) i].amplitude += amplitude;
                    return;
                }
            }

            corners[(size_t) count++] = { position, amplitude };
        }

        /** Writes the corners into the first records of a list, each with a window from
            the midpoint with the previous corner to the midpoint with the next, taken
            around the cycle; a lone corner reaches a quarter cycle to each side. */
        void writeInto (CorrectionSet::List& list)
        {
            // A handful of corners, each at a position of its own: sorted by insertion.
            for (int i = 1; i < count; ++i)
                for (auto j = (size_t) i; j > 0 && corners[j].position < corners[j - 1].position; --j)
                    std::swap (corners[j], corners[j - 1]);

            for (int i = 0; i < count; ++i)
            {
                const auto& corner = corners[(size_t) i];
                auto& record = list[(size_t) i];
                record.position = corner.position;
                record.amplitude = corner.amplitude;
                record.active = true;

                if (count == 1)
                {
                    record.windowStart = corner.position - Oscillator::residualReach;
                    record.windowEnd = corner.position + Oscillator::residualReach;
                    continue;
                }

                const auto previous = i > 0 ? corners[(size_t) (i - 1)].position : corners[(size_t) (count - 1)].position - 1.0f;
                const auto next = i + 1 < count ? corners[(size_t) (i + 1)].position : corners[0].position + 1.0f;
                record.windowStart = 0.5f * (previous + corner.position);
                record.windowEnd = 0.5f * (corner.position + next);
            }
        }

        std::array<Corner, capacity> corners;   // only the first count are read, so left unset
        int count = 0;
    };

    /** The wave's own corners: steps and slope changes at 0 and at s. */
    struct WaveCorners
    {
        CornerList steps, ramps;
    };

    WaveCorners cornersOf (int shape, float s, float rise, float fall, float polarityFactor)
    {
        WaveCorners c;
        const auto p = polarityFactor;

        if (shape == WaveShape::triSaw)
        {
            if (s == 0.0f || s == 1.0f)
            {
                c.steps.add (0.0f, s == 0.0f ? -p : p);
            }
            else
            {
                const auto a = (rise + fall) * 0.25f;
                c.ramps.add (0.0f, -a * p);
                c.ramps.add (s, a * p);
            }
        }
        else if (shape == WaveShape::pulse)
        {
            if (s > 0.0f && s < 1.0f)
            {
                c.steps.add (0.0f, -p);
                c.steps.add (s, p);
            }
        }
        else if (s < 1.0f)
        {
            c.steps.add (0.0f, -p);

            if (s > 0.0f)
            {
                c.ramps.add (0.0f, -fall * 0.25f * p);
                c.ramps.add (s, fall * 0.25f * p);
            }
        }

        return c;
    }

    float amplitudeAt (const CornerList& list, float position)
    {
        for (int i = 0; i < list.count; ++i)
            if (list.corners[(size_t) i].position == position)
                return list.corners[(size_t) i].amplitude;

        return 0.0f;
    }
}

//==============================================================================
float Oscillator::eventCorrection (float phase, const CorrectionRecord& step, const CorrectionRecord& ramp, const BandLimitRow& band)
{
    // Moved copies: a record moved a cycle and back may not land on its own position again.
    float sum = 0.0f;

    if (auto moved = step; moved.active)
        applyStepRecord (phase, moved, sum, band);

    if (auto moved = ramp; moved.active)
        applyRampRecord (phase, moved, sum, band);

    return sum;
}

//==============================================================================
void Oscillator::writeStandingSet()
{
    // The wave's corners depend on the wave alone.
    const auto inputs = correctionInputs (0.0f, 0.0f, 0.0f);

    if (writtenStandingSet.restore (inputs, standingSet))
        return;

    standingSet.clear();
    writeWaveCorners (standingSet);
    writtenStandingSet.remember (inputs, standingSet);
}

WrittenCorrectionSet::Inputs Oscillator::correctionInputs (float held, float start, float end) const
{
    return { shape, symmetry, oneMinusSymmetry, riseFactor, fallFactor, polarityFactor, held, start, end };
}

void Oscillator::updateWindowSet (CorrectionSet& set, WrittenCorrectionSet& written, float start, float end) const
{
    const auto inputs = correctionInputs (heldLevel, start, end);

    if (written.restore (inputs, set))
        return;

    writeWindowSet (set, start, end);
    written.remember (inputs, set);
}

void Oscillator::writeCornerRecords()
{
    writeWaveCorners (resetSet);
}

void Oscillator::writeWaveCorners (CorrectionSet& set) const
{
    auto corners = cornersOf (shape, symmetry, riseFactor, fallFactor, polarityFactor);
    corners.steps.writeInto (set.steps);
    corners.ramps.writeInto (set.ramps);
}

float Oscillator::writeRestartRecords (float phase, CorrectionRecord& step, CorrectionRecord& ramp, bool levelOnly) const
{
    step = { phase, 0.0f, phase - residualReach, phase, true };
    ramp.active = false;

    if (levelOnly)
    {
        step.amplitude = -heldLevel * stepAmplitudeScale;
        return step.amplitude;
    }

    step.amplitude = -naiveValue (phase) * stepAmplitudeScale;
    const auto slope = slopeAt (phase, symmetry, riseFactor, fallFactor);

    if (slope != 0.0f)
        ramp = { phase, -slope * slopeAmplitudeScale, phase - residualReach, phase, true };

    return step.amplitude;
}

void Oscillator::writeWindowSet (CorrectionSet& set, float start, float end) const
{
    set.clear();

    if (start == end || end - start == 1.0f)
        return;

    const auto wave = cornersOf (shape, symmetry, riseFactor, fallFactor, polarityFactor);
    const auto slope = [this] (float x) { return slopeAt (x, symmetry, riseFactor, fallFactor); };

    // Leaving the window at the cycle's end is a corner at the cycle's start.
    const auto exit = end == 1.0f ? 0.0f : end;
    const auto hidden = [start, end] (float c) { return (c > start && c <= end) || (c == 0.0f && end == 1.0f); };

    WaveCorners output;

    for (int i = 0; i < wave.steps.count; ++i)
        if (const auto& c = wave.steps.corners[(size_t) i]; ! hidden (c.position) && c.position != start)
            output.steps.add (c.position, c.amplitude);

    for (int i = 0; i < wave.ramps.count; ++i)
        if (const auto& c = wave.ramps.corners[(size_t) i]; ! hidden (c.position) && c.position != start)
            output.ramps.add (c.position, c.amplitude);

    // Entering the window: from the wave, with any corner of its own there, to the level.
    output.steps.add (start, (naiveValue (start) - heldLevel) * stepAmplitudeScale + amplitudeAt (wave.steps, start));

    if (const auto r = slope (start) * slopeAmplitudeScale + amplitudeAt (wave.ramps, start); r != 0.0f)
        output.ramps.add (start, r);

    // Leaving it: from the level to the wave.
    output.steps.add (exit, (heldLevel - naiveValue (exit)) * stepAmplitudeScale);

    if (const auto r = -slope (exit) * slopeAmplitudeScale; r != 0.0f)
        output.ramps.add (exit, r);

    output.steps.writeInto (set.steps);
    output.ramps.writeInto (set.ramps);
}

//==============================================================================
float Oscillator::valueBefore (float phase) const
{
    // The wave falls to -1 at the cycle's end unless it is a rising ramp or constant +1,
    // and every shape reaches +1 just before an inner corner.
    if (phase == 1.0f)
        return symmetry == 1.0f ? polarityFactor : -polarityFactor;

    if (phase == symmetry && symmetry > 0.0f)
        return polarityFactor;

    return naiveValue (phase);
}

float Oscillator::slopeBefore (float phase) const
{
    if (phase == symmetry && symmetry > 0.0f && symmetry < 1.0f)
        return slopeAt (0.0f, symmetry, riseFactor, fallFactor);

    return slopeAt (phase, symmetry, riseFactor, fallFactor);
}

void Oscillator::writeEdgeRecords (float phase, int edgeKind, float edgePhase, bool sampleAfterEdge)
{
    resetSet.clear();

    const bool isStart = edgeKind == startEdge;
    auto b = edgePhase;

    if (isStart && b == 1.0f)
        b = 0.0f;
    else if (! isStart && b == 0.0f)
        b = 1.0f;

    // The held side is flat: the edge's step lies between the level and the wave there,
    // its slope change between 0 and the wave's slope.
    const auto wave = isStart ? naiveValue (b) : valueBefore (b);
    const auto waveSlope = isStart ? slopeAt (b, symmetry, riseFactor, fallFactor) : slopeBefore (b);
    const auto stepAmplitude = (isStart ? heldLevel - wave : wave - heldLevel) * stepAmplitudeScale;
    const auto rampAmplitude = (isStart ? -waveSlope : waveSlope) * slopeAmplitudeScale;

    // The caller knows on which side of the edge the sample lies. Phases taken into the
    // cycle may round the edge a hair past the sample, which would turn the residual to
    // the wrong side; the record then sits on the sample's near side of it.
    auto position = b;

    if (sampleAfterEdge && position > phase && position - phase < roundingReach)
        position = phase;
    else if (! sampleAfterEdge && position <= phase && phase - position < roundingReach)
        position = std::nextafter (phase, 2.0f);

    auto reachStart = sampleAfterEdge ? position : position - residualReach;
    auto reachEnd = sampleAfterEdge ? position + residualReach : position;

    int steps = 0, ramps = 0;
    const auto add = [] (CorrectionSet::List& list, int& count, float position, float amplitude, float start, float end)
    {
        if (amplitude != 0.0f)
            list[(size_t) count++] = { position, amplitude, start, end, true };
    };

    // Only on the sounding side do the wave's own corners come between the edge and the sample.
    if (isStart == sampleAfterEdge)
    {
        const auto corners = cornersOf (shape, symmetry, riseFactor, fallFactor, polarityFactor);

        if (corners.steps.count > 0 || corners.ramps.count > 0)
        {
            // The wave's next corner from the edge toward the sample.
            const bool inner = symmetry > 0.0f && symmetry < 1.0f;
            const auto c = isStart ? (inner && b < symmetry ? symmetry : 1.0f) : (inner && b > symmetry ? symmetry : 0.0f);
            auto toSample = isStart ? phase - b : b - phase;

            if (toSample < -roundingReach)
                toSample += 1.0f;

            if (toSample >= std::fabs (c - b))
            {
                // Beyond that corner the wave's own corners are the nearer ones.
                writeCornerRecords();
                return;
            }

            // The corner's record reaches only between the two: past the corner lies this
            // cycle's other side, where a record moved by a cycle must not act.
            const auto midpoint = 0.5f * (b + c);
            const auto listPosition = c == 1.0f ? 0.0f : c;
            const auto cornerStart = isStart ? midpoint : c;
            const auto cornerEnd = isStart ? c : midpoint;

            add (resetSet.steps, steps, c, amplitudeAt (corners.steps, listPosition), cornerStart, cornerEnd);
            add (resetSet.ramps, ramps, c, amplitudeAt (corners.ramps, listPosition), cornerStart, cornerEnd);

            if (isStart)
                reachEnd = std::min (reachEnd, midpoint);
            else
                reachStart = std::max (reachStart, midpoint);
        }
    }

    add (resetSet.steps, steps, position, stepAmplitude, reachStart, reachEnd);
    add (resetSet.ramps, ramps, position, rampAmplitude, reachStart, reachEnd);
}
