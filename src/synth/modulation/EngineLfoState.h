#pragma once

#include "synth/modulation/LfoState.h"

/** The run-time state with which an engine-wide LFO runs once for all voices while its
    "Freerun" is on; the LFO's engine values and routes live with the engine. The engine
    runs it ahead of each render: beginRun, advanceSample for every frame
    (interleaved with the other free-running LFOs, whose routes may modulate it), then,
    after the voices have rendered, endRun. The voices replay the run from the phase
    buffer and the run's new step values; the steps themselves change only in endRun,
    so engine-level routes read the same step values for the whole run.

    Its values are engine-wide: Wavetype and Swing are read through their own routes
    while modulated, Rate always through its routes. */
class EngineLfoState : public LfoState
{
public:
    EngineLfoState (const ModulationTiming& timing, const LfoOscillatorWaves& oscillatorWaves, const LfoValues& values);

    /** The wave at the swung phase plus phaseOffset, 0..1; cycles by the nearest rule,
        so an exact odd phase n reads cycle n - 1 at fraction 1. */
    float valueAt (float phaseOffset) const;

    /** Swing and wave index for the coming phase step. */
    void updateSwing();

    void saveSteps();
    void restoreSteps();

    /** Saves the steps and sets the run's start phase: locked to the song position while
        synced and the host gives one (a pre-roll's negative position wrapped into
        0..8), else carried on from the last run. */
    void beginRun();

    /** Swing, then one phase step written to phase buffer entry sample + 1; a new cycle
        draws the next of the run's step values. */
    void advanceSample (int sample);

    /** Restores the saved steps and applies the run's step values where the phase
        buffer's first `frames` steps changed cycle; the phase carries on. */
    void endRun (int frames);

    /** Phase, swung phase and carried phase 0 and eight new step values: switching
        "Freerun" on starts the LFO afresh. */
    void restart();

    const float* getPhaseBuffer() const     { return phaseBuffer.data(); }
    int getRunStepCount() const             { return runStepCount; }
    float getRunStepValue (int index) const { return runStepValues[(size_t) index]; }

private:
    LfoSteps savedSteps {};
    double carriedPhase = 0.0;
    std::array<float, phaseBufferLength> phaseBuffer {};
    std::array<float, phaseBufferLength> runStepValues {};
    int runStepCount = 0;
};
