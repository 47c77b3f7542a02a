/*
 * Renders a block of LFO phase ahead of its readers and puts off the step changes it causes.
 * beginRun clears the run's counter and writes buffer entry 0, advanceSample then fills the
 * following entries in order, and endRun finds the cycle changes again from that buffer. All three
 * work on the phase and steps held by the base class.
 */
#include "synth/modulation/EngineLfoState.h"

#include <cassert>
#include <cmath>

EngineLfoState::EngineLfoState (const ModulationTiming& timingToUse, const LfoOscillatorWaves& wavesToUse, const LfoValues& valuesToUse)
    : LfoState (timingToUse, wavesToUse, valuesToUse)
{
}

float EngineLfoState::valueAt (float phaseOffset) const
{
    return waveValue (phaseOffset, true, steps.data());
}

void EngineLfoState::updateSwing()
{
    updateSwingAndWave();
}

void EngineLfoState::saveSteps()
{
    savedSteps = steps;
}

void EngineLfoState::restoreSteps()
{
    steps = savedSteps;
}

void EngineLfoState::beginRun()
{
    saveSteps();

    if (values.sync->choice > 0 && timing.hasSongPosition())
    {
        // At 2 periods per beat and song position 5 the product is 10, which the phase range of 8
        // wraps to 2.
        const auto periodsPerBeat = values.rate.engineValue->read();
        storePhase (std::fmod (static_cast<double> (periodsPerBeat) * static_cast<double> (timing.ppqPosition),
                               static_cast<double> (lfoPhaseRange)));
        carriedPhase = phaseAccumulator;
    }
    else
    {
        storePhase (carriedPhase);
    }

    previousPhase = phase;
    phaseBuffer[0] = phase;
    runStepCount = 0;
}

void EngineLfoState::advanceSample (int sample)
{
    assert (sample >= 0 && sample + 1 < phaseBufferLength);

    updateSwing();
    const auto slot = stepPhase (RoutedValue::readRouted (*values.rate.engineValue));
    phaseBuffer[(size_t) sample + 1] = phase;

    if (slot >= 0 && runStepCount < phaseBufferLength)
        runStepValues[(size_t) runStepCount++] = static_cast<float> (platform::crtRand()) * randomScale;
}

void EngineLfoState::endRun (int frames)
{
    assert (frames > 0 && frames < phaseBufferLength);

    restoreSteps();
    auto next = 0;

    // Values are handed out in the order advanceSample drew them, each to the slot of the cycle
    // being left.
    for (int j = 1; j <= frames && next < runStepCount; ++j)
    {
        const auto previousCycle = lfoCycleIndex (phaseBuffer[(size_t) j - 1]);

        if (lfoCycleIndex (phaseBuffer[(size_t) j]) != previousCycle)
            steps[(size_t) lfoRefreshSlot (previousCycle)] = runStepValues[(size_t) next++];
    }

    // After 4 frames the buffer holds entries 0 to 4, so entry 3 is the phase before the last
    // step.
    previousPhase = phaseBuffer[(size_t) frames - 1];
    carriedPhase = phaseAccumulator;
}

void EngineLfoState::restart()
{
    storePhase (0.0);
    swungPhase = 0.0f;
    carriedPhase = 0.0;

    for (auto& step : steps)
        step = static_cast<float> (platform::crtRand()) * randomScale;
}
