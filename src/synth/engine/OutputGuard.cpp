/*
 * Bends samples beyond ±1 towards ±2 and keeps their sign, one at a time or over a buffer.
 */
#include "synth/engine/OutputGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The largest float below the ceiling: 2 - 1/|x| rounds to 2 itself from |x| ≈ 1.7e7 on.
    constexpr float highestGuarded = 0x1.fffffep0f;

    static_assert (OutputGuard::passLimit == 1.0f && OutputGuard::ceiling == 2.0f,
                   "the bend 2 - 1/|x| meets the identity, and its slope, at 1 and tends to 2");
}

float OutputGuard::guard (float sample) noexcept
{
    const auto magnitude = std::fabs (sample);

    // The negated comparison also sends NaN, which compares false, down this path unchanged.
    if (! (magnitude > passLimit))
        return sample;

    // For -4 this gives 2 - 0.25 = 1.75, so -1.75; infinity gives 2 and is capped.
    return std::copysign (std::min (ceiling - 1.0f / magnitude, highestGuarded), sample);
}

void OutputGuard::guard (float* samples, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = guard (samples[i]);
}
