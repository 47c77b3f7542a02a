/*
 * Runs one voice's LFO, either stepping its own phase or replaying the phases and step values an
 * engine-wide LFO recorded. A replay begins with followEngineStart and then takes the samples in
 * order, since each new cycle consumes the next recorded value. After either kind of move,
 * updatePhase must run before valueAt reflects it.
 */
#include "synth/modulation/VoiceLfo.h"

#include <cassert>

VoiceLfo::VoiceLfo (const ModulationTiming& timingToUse, const LfoOscillatorWaves& wavesToUse,
                    const EngineLfoState& engineLfoToUse, const LfoValues& valuesToUse)
    : LfoState (timingToUse, wavesToUse, valuesToUse), engineLfo (engineLfoToUse)
{
}

float VoiceLfo::valueAt (float phaseOffset) const
{
    // With Freerun on, the voice's own steps are read even while a shared table is set.
    const bool readsShared = sharedSteps != nullptr && values.freerun->choice == 0;
    return waveValue (phaseOffset, false, readsShared ? sharedSteps : steps.data());
}

void VoiceLfo::updatePhase()
{
    updateSwingAndWave();
}

int VoiceLfo::advancePhase()
{
    // The slot is only reported; steps changes once drawStep is called for it.
    return stepPhase (values.rate.read());
}

float VoiceLfo::drawStep (int slot)
{
    assert (slot >= 0 && slot < lfoStepCount);

    const auto value = static_cast<float> (platform::crtRand()) * randomScale;
    steps[(size_t) slot] = value;
    return value;
}

void VoiceLfo::drawSteps()
{
    for (int slot = 0; slot < lfoStepCount; ++slot)
        drawStep (slot);
}

void VoiceLfo::startAt (float startPhase)
{
    storePhase (startPhase);
    // Keeps the jump to the start phase from counting as a new cycle on the first step.
    previousPhase = phase;
}

void VoiceLfo::resetPhase()
{
    startAt (0.0f);
    swungPhase = 0.0f;
}

void VoiceLfo::setSharedSteps (const float* sharedStepTable)
{
    sharedSteps = sharedStepTable;
}

void VoiceLfo::followEngineStart()
{
    steps = engineLfo.getSteps();
    storePhase (engineLfo.getPhaseBuffer()[0]);
    previousPhase = engineLfo.getPreviousPhase();
    engineStepCounter = 0;
}

void VoiceLfo::followEngineSample (int sample)
{
    assert (sample >= 0 && sample + 1 < phaseBufferLength);

    const auto* buffer = engineLfo.getPhaseBuffer();
    storePhase (buffer[sample + 1]);
    previousPhase = buffer[sample];

    const auto previousCycle = lfoCycleIndex (previousPhase);

    // Once the recorded values are used up, the slots keep what they hold.
    if (lfoCycleIndex (phase) != previousCycle && engineStepCounter < engineLfo.getRunStepCount())
        steps[(size_t) lfoRefreshSlot (previousCycle)] = engineLfo.getRunStepValue (engineStepCounter++);
}
