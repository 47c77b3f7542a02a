#pragma once

#include "synth/engine/EngineConstants.h"
#include "synth/engine/SourceValueSets.h"

/** One LFO's engine-wide values (its eight settings and its routes) and the state with
    which it runs once for all voices while its "Freerun" is on. */
class EngineLfo : public SourceValueSet
{
public:
    enum Setting
    {
        wavetype, sync, direction, rate, swing, freerun, phaseStart, syncRange
    };

    EngineLfo (VoiceEngine& engine, int slot, int instance);

    ModValue& operator[] (Setting s) noexcept               { return *settings[(size_t) s]; }
    const ModValue& operator[] (Setting s) const noexcept   { return *settings[(size_t) s]; }

    bool isFreeRunning() const noexcept     { return (*this)[freerun].choice != 0; }
    bool isSynced() const noexcept          { return (*this)[sync].choice != 0; }

    /** The cycle whose step value a phase reads: the integer nearest to phase - 0.5,
        ties to even, so an exact odd integer n belongs to cycle n - 1. */
    static int cycleIndex (float phase) noexcept;

    /** The step slot that takes a new value when a phase leaves cycle k: the one that
        was current three cycles before the next. */
    static int refreshedStep (int cycle) noexcept;

    /** Recomputes the swung phase from the phase and the Swing value, and the wave index
        from the Wavetype value. */
    void updateSwing();

    void saveSteps() noexcept       { savedSteps = steps; }
    void restoreSteps() noexcept    { steps = savedSteps; }

    std::array<std::unique_ptr<ModValue>, numLfoSettings> settings;

    float phase = 0.0f;
    float previousPhase = 0.0f;
    float swungPhase = 0.0f;
    float carriedPhase = 0.0f;                  // the phase at the end of the last run

    std::array<float, lfoStepCount> steps {};
    std::array<float, lfoStepCount> savedSteps {};

    std::array<float, phaseBufferLength> newSteps {};   // drawn during the current run, in order
    int newStepCount = 0;

    std::array<float, phaseBufferLength> phaseBuffer {};  // entry 0: the run's start, i + 1: after sample i

    float swingRatio = 0.0f;
    float swingSplit = 0.0f;            // e = 2r / (r + 1), the length of a pair's first cycle
    float swingSplitInverse = 0.0f;     // 1 / e
    float swingRestInverse = 0.0f;      // 1 / (2 - e)

    int waveIndex = 0;
    float waveSource = -10.0f;          // the Wavetype value waveIndex was taken from

    // Whether routes act on these values; the Rate is always read through its chain.
    bool wavetypeModulated = false;
    bool swingModulated = false;
};
