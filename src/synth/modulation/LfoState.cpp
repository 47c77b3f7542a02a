/*
 * Advances an LFO's phase through a range of eight cycles and shapes it into wave values.
 * stepPhase moves the phase and reports which random step slot is due for a new value;
 * updateSwingAndWave then derives the swung phase and the wave index, and waveValue reads both. A
 * step leaves the swung phase as it was, so updateSwingAndWave has to run before waveValue can see
 * the new phase.
 */
#include "synth/modulation/LfoState.h"

#include "params/LookupTables.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double phaseRange = lfoPhaseRange;
    constexpr float swingPairSpan = 2.0f;
    constexpr int lastWave = static_cast<int> (LfoWave::zph2);
    constexpr int refreshDistance = 2;

    // Into [0, 8). One subtraction covers every ordinary step; anything further out
    // (a negative song position, a modulated phase offset) is reduced with fmod.
    double wrapIntoPhaseRange (double p)
    {
        if (p >= phaseRange)
            p -= phaseRange;

        // Written as a negated range test so that a NaN, which fails every comparison, enters the
        // branch as well.
        if (! (p >= 0.0 && p < phaseRange))
        {
            // fmod keeps the sign of its operand: -8.5 becomes -0.5, and adding the range gives
            // 7.5.
            p = std::fmod (p, phaseRange);

            if (p < 0.0)
                p += phaseRange;

            if (! (p >= 0.0 && p < phaseRange))   // NaN, or -tiny + 8 rounding to 8
                p = 0.0;
        }

        return p;
    }

    // A phase just below 8 rounds up to 8 as a float; readers must never see 8.
    float phaseView (double p)
    {
        const auto view = static_cast<float> (p);
        return view < lfoPhaseRange ? view : 0.0f;
    }

    // Starts and ends at 0.5, peaks at 1 for t = 0.25 and reaches 0 at t = 0.75.
    float triangle (float t)
    {
        if (t <= 0.25f)
            return 2.0f * t + 0.5f;

        if (t <= 0.75f)
            return 1.0f - 2.0f * (t - 0.25f);

        return 2.0f * (t - 0.75f);
    }
}

int lfoCycleIndex (float phase)
{
    const auto whole = static_cast<int> (phase);
    const bool oddInteger = phase == static_cast<float> (whole) && (whole & 1) != 0;
    return oddInteger ? whole - 1 : whole;
}

int lfoRefreshSlot (int previousCycle)
{
    // Adding the step count first keeps the operand of % from going negative for cycles 0 and 1;
    // with eight steps, cycle 0 gives slot 6.
    return (previousCycle - refreshDistance + lfoStepCount) % lfoStepCount;
}

LfoState::LfoState (const ModulationTiming& timingToUse, const LfoOscillatorWaves& wavesToUse, const LfoValues& valuesToUse)
    : values (valuesToUse), timing (timingToUse), oscillatorWaves (wavesToUse)
{
}

void LfoState::storePhase (double newPhase)
{
    // Later steps add to the double, never to the rounded float view.
    phaseAccumulator = wrapIntoPhaseRange (newPhase);
    phase = phaseView (phaseAccumulator);
}

void LfoState::updateSwingAndWave()
{
    const auto ratio = values.swing.read();

    if (ratio > 1.0f)
    {
        const auto inPair = std::fmod (phase, swingPairSpan);

        // swingRatio starts at 0, so the first ratio above 1 fills in the scales before they are
        // used.
        if (ratio != swingRatio)
        {
            swingRatio = ratio;
            // Ratio 3 splits a pair at 1.5: phase 0.75 becomes 0.5, and phase 1.75 becomes 1 +
            // 0.25 * 2 = 1.5. Each pair still spans two cycles.
            swingSplit = 2.0f * ratio / (ratio + 1.0f);
            firstCycleScale = 1.0f / swingSplit;
            secondCycleScale = 1.0f / (swingPairSpan - swingSplit);
        }

        const auto pairStart = phase - inPair;
        swungPhase = inPair <= swingSplit ? pairStart + inPair * firstCycleScale
                                          : pairStart + 1.0f + (inPair - swingSplit) * secondCycleScale;
    }
    else
    {
        swungPhase = phase;
    }

    const auto wave = values.wavetype.read();

    if (wave != waveSource)
    {
        waveSource = wave;
        waveIndex = std::clamp (static_cast<int> (wave + 0.5f), 0, lastWave);
    }
}

int LfoState::stepPhase (float rate)
{
    // Periods per beat times beats per second gives hertz: 0.5 at 2 beats per second is 1 Hz.
    if (values.sync->choice > 0)
        rate *= timing.beatsPerSecond;

    // Taken before previousPhase is overwritten below. The cycles are only compared for
    // inequality, so a step across several cycles still reports one slot.
    const auto previousCycle = lfoCycleIndex (previousPhase);
    storePhase (phaseAccumulator + static_cast<double> (rate) * static_cast<double> (timing.sampleTime));
    previousPhase = phase;

    return lfoCycleIndex (phase) != previousCycle ? lfoRefreshSlot (previousCycle) : -1;
}

float LfoState::waveValue (float phaseOffset, bool nearestCycle, const float* stepTable) const
{
    auto p = swungPhase + phaseOffset;

    if (p >= lfoPhaseRange)
        p -= lfoPhaseRange;

    // Catches negative offsets, offsets beyond one range, and NaN, so that cycle stays a valid
    // index into stepTable.
    if (! (p >= 0.0f && p < lfoPhaseRange))
        p = phaseView (wrapIntoPhaseRange (p));

    const auto cycle = nearestCycle ? lfoCycleIndex (p) : static_cast<int> (p);
    // Under the nearest rule an exact odd phase ends its cycle instead of starting one: 3.0 is
    // cycle 2 with fraction 1.
    const auto fraction = p - static_cast<float> (cycle);
    const bool reverse = values.direction->choice != 0;
    // Fraction 0 is left alone, so a reversed cycle starts at the curve's own start value; 0.25
    // becomes 0.75.
    const auto mirrored = reverse && fraction > 0.0f ? 1.0f - fraction : fraction;

    switch (static_cast<LfoWave> (waveIndex))
    {
        case LfoWave::zph1:           return oscillatorWave (0, mirrored);
        case LfoWave::sine:           return (sinTurn (mirrored) + 1.0f) * 0.5f;
        // Tests the unmirrored fraction, because mirrored stays 0 at the start of a cycle and
        // would read high there when reversed.
        case LfoWave::square:         return (reverse ? fraction >= 0.5f : fraction < 0.5f) ? 1.0f : 0.0f;
        case LfoWave::ramp:           return reverse ? 1.0f - fraction : fraction;
        case LfoWave::exp:            return expShapeCurve (mirrored);
        case LfoWave::triangle:       return triangle (mirrored);
        case LfoWave::sampleAndHold:  return stepTable[cycle];

        case LfoWave::smoothNoise:
        {
            // Glides from the previous cycle's step to this one's, with cycle 0 starting from the
            // last slot; Direction has no effect here.
            const auto from = stepTable[cycle == 0 ? lfoStepCount - 1 : cycle - 1];
            return from + (stepTable[cycle] - from) * fraction;
        }

        case LfoWave::zph2:
            break;
    }

    return oscillatorWave (1, mirrored);
}

float LfoState::oscillatorWave (int oscillator, float fraction) const
{
    const auto& source = oscillatorWaves[(size_t) oscillator];
    // A missing source yields 0, which the scaling below turns into 0.5, the middle of the range.
    const auto wave = source.waveAt != nullptr ? source.waveAt (source.group, fraction) : 0.0f;
    return (wave + 1.0f) * 0.5f;
}
