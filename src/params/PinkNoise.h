#pragma once

#include <array>
#include <cstdint>

/** Double-precision pink noise with its own 48-bit linear congruential generator,
    for displays on the message thread. */
class PinkNoise
{
public:
    /** Seeds the generator with the current time in milliseconds. */
    PinkNoise();

    /** Seeds the generator with a given state, for a repeatable sequence. */
    explicit PinkNoise (std::uint64_t seed);

    /** The next pink-noise sample, -1..1. */
    double next();

    /** A uniform value in -1..1 (-1 included, 1 excluded). */
    double nextUniform();

    static constexpr int stageCount = 5;

private:
    double advance();

    std::uint64_t state = 0;
    std::array<double, stageCount> stageValues {};
    double sum = 0.0;
};
