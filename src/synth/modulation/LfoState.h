#pragma once

#include "platform/CrtRandom.h"
#include "synth/engine/EngineConstants.h"
#include "synth/modulation/ModulationTiming.h"
#include "synth/modulation/RoutedValue.h"

#include <array>

/** An LFO's phase runs from 0 up to, not including, this. */
constexpr float lfoPhaseRange = static_cast<float> (lfoPhaseCycles);

/** crtRand() * randomScale lies in 0..1. */
constexpr float randomScale = 1.0f / static_cast<float> (platform::crtRandMax);

using LfoSteps = std::array<float, lfoStepCount>;

/** The cycle of a phase in 0..8, by the nearest rule: the integer nearest phase - 0.5,
    ties to even. That is the integer part, except that an exact odd integer n still
    belongs to cycle n - 1. Every detection of a new cycle, per voice and engine-wide,
    uses this one rule, so the voices that replay an engine LFO's run count exactly the
    cycle changes the engine LFO counted. */
int lfoCycleIndex (float phase);

/** The step slot that takes a new value when the cycle after previousCycle begins: the
    one that was current three cycles before the new cycle, so its new value is not
    read for another five cycles. */
int lfoRefreshSlot (int previousCycle);

/** The "Wavetype" choices. */
enum class LfoWave { zph1, sine, square, ramp, exp, triangle, smoothNoise, sampleAndHold, zph2 };

/** An oscillator's plain wave (-1..1 at a phase 0..1) for the ZPH waves, taken from the
    oscillator's engine-wide value group as it is set, without modulation. */
struct OscillatorWaveSource
{
    float (*waveAt) (const void* group, float phase) = nullptr;   // null reads as 0
    const void* group = nullptr;
};

/** The first and the second oscillator's waves. */
using LfoOscillatorWaves = std::array<OscillatorWaveSource, 2>;

/** The settings of one LFO that its runtime reads. The switches are engine-wide values
    (their choice is read); Wavetype, Rate and Swing can be modulated. */
struct LfoValues
{
    RoutedValue wavetype;
    RoutedValue rate;
    RoutedValue swing;
    const ModValue* sync = nullptr;
    const ModValue* direction = nullptr;
    const ModValue* freerun = nullptr;
};

/** What a voice's LFO and an engine-wide LFO share: the phase, the swing, the wave
    index, the step values and the wave functions.

    The phase accumulates in double precision: in single precision a slow LFO's step
    falls below half an ulp of the phase and the phase stops (0.01 Hz stops at 4 at
    48 kHz), while slightly faster ones are rounded up to twice their rate. Readers see
    the phase as a float in 0..8. */
class LfoState
{
public:
    LfoValues values;

    float getPhase() const                  { return phase; }
    float getPreviousPhase() const          { return previousPhase; }
    float getSwungPhase() const             { return swungPhase; }
    int getWaveIndex() const                { return waveIndex; }
    const LfoSteps& getSteps() const        { return steps; }

protected:
    LfoState (const ModulationTiming& timing, const LfoOscillatorWaves& oscillatorWaves, const LfoValues& values);

    /** Sets the phase, wrapped into 0..8; the previous phase is left alone. */
    void storePhase (double newPhase);

    /** Recomputes the swung phase from the phase and Swing, and the wave index when
        Wavetype changed. */
    void updateSwingAndWave();

    /** One sample of the phase rule at the given rate (hertz, or periods per beat when
        synced). Returns the step slot due for a new value when a new cycle began,
        else -1. */
    int stepPhase (float rate);

    /** The wave at the swung phase plus phaseOffset. The cycle is found by the nearest
        rule or by truncation, and "SmNoise" and "S/H" read stepTable. */
    float waveValue (float phaseOffset, bool nearestCycle, const float* stepTable) const;

    const ModulationTiming& timing;
    LfoSteps steps {};
    double phaseAccumulator = 0.0;
    float phase = 0.0f;
    float previousPhase = 0.0f;
    float swungPhase = 0.0f;

private:
    float oscillatorWave (int oscillator, float fraction) const;

    const LfoOscillatorWaves& oscillatorWaves;
    float swingRatio = 0.0f;
    float swingSplit = 0.0f;         // the span of the first cycle of a pair
    float firstCycleScale = 0.0f;    // 1 / swingSplit
    float secondCycleScale = 0.0f;   // 1 / (2 - swingSplit)
    float waveSource = -10.0f;       // the Wavetype value the wave index was computed from
    int waveIndex = 0;
};
