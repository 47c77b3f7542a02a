#pragma once

#include "synth/oscillator/BandLimitRow.h"

class Oscillator;

/** The band limit of one of a voice's oscillators: the residual rows for the number of
    harmonics of its frequency that fit below half the host sample rate, with the bounds
    of the frequency range over which that number holds. The oscillator's partner uses
    the same state. */
struct BandLimitState
{
    /** Forgets the row, so that the next selection computes one afresh. */
    void resetForNote();

    /** Chooses the row for a frequency in Hz, the weight toward it from the row below
        (blendRows; otherwise the row alone) and the oscillator's spacings. Call it in the
        frames in which the oscillator's pitch changed. */
    void select (float frequency, float nyquist, bool blendRows, Oscillator& oscillator);

    BandLimitRow record;   // row -1: no harmonic fits, so no correction acts
    int lastSetRow = -2;   // the row last given to BandLimitRow::set
    float lastSetWeight = 0.0f;   // the weight with which that row last set the spacings
    int voiceRow = 0;      // the row, never below 0
    float lower = noLowerBound;
    float upper = noUpperBound;

    // Bounds no frequency lies between, so that the first selection computes a row.
    static constexpr float noLowerBound = 1.0e9f;
    static constexpr float noUpperBound = -15.0f;
};
