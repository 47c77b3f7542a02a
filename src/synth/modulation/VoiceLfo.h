#pragma once

#include "synth/modulation/EngineLfoState.h"

/** One LFO of one voice: its phase, its random step values and the wave its routes read.

    Per sample the voice calls updatePhase, and later in the sample either advancePhase
    (the LFO runs per voice) or followEngineSample (its "Freerun" is on; the run's hand
    over is followEngineStart at the start of the voice's tick). */
class VoiceLfo : public LfoState
{
public:
    VoiceLfo (const ModulationTiming& timing, const LfoOscillatorWaves& oscillatorWaves,
              const EngineLfoState& engineLfo, const LfoValues& values);

    /** The wave at the swung phase plus phaseOffset, 0..1; cycles by truncation, so an
        exact phase n reads cycle n at fraction 0. */
    float valueAt (float phaseOffset) const;

    /** Swing and wave index from the current phase and values. */
    void updatePhase();

    /** One sample of the per-voice phase rule. Returns the step slot due for a new value
        when a new cycle began, else -1; the caller draws it (drawStep) unless the voice
        is a unison follower. */
    int advancePhase();

    /** A new random value for one step slot; returned so a unison leader can record it. */
    float drawStep (int slot);

    /** All eight step values anew, as at a note start. */
    void drawSteps();

    /** Phase and previous phase at a note start ("Phase Start" "Rand", or a unison
        member taking its leader's start). */
    void startAt (float startPhase);

    /** Phase, previous phase and swung phase 0 ("Phase Start" "0"). */
    void resetPhase();

    /** The step table a unison follower reads "SmNoise" and "S/H" from while the LFO is
        not free-running (its own copy of the group's shared steps); null for the voice's
        own steps. */
    void setSharedSteps (const float* sharedStepTable);

    /** Takes over a free-running LFO's run: the engine LFO's steps, the run's start phase
        and the engine LFO's previous phase; the replay starts at the run's first step
        value. */
    void followEngineStart();

    /** The free-running phase of one sample from the engine LFO's phase buffer. A cycle
        change takes the run's next step value, counted by the same cycle rule the
        engine LFO used, and never beyond the values the run has drawn. */
    void followEngineSample (int sample);

private:
    const EngineLfoState& engineLfo;
    const float* sharedSteps = nullptr;
    int engineStepCounter = 0;
};
