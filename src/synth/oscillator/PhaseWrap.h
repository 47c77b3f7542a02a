#pragma once

#include <cmath>

/** A phase of 1 or more taken back into 0..1 by whole cycles; smaller phases unchanged. */
inline float wrapPhase (float phase)
{
    return phase >= 1.0f ? phase - std::floor (phase) : phase;
}

/** The phase one increment on, wrapped into 0..1 whatever the increment: an increment of
    a cycle or more (a pitch at or above the rate) must not carry the phase away. For
    increments below 1 this is the same as subtracting one cycle when the sum reaches 1. */
inline float advancePhase (float phase, float increment)
{
    return wrapPhase (phase + increment);
}
