/*
 * Makes pink noise as the sum of five held random values, where a call to next redraws at most
 * one, each with its own probability. A single generator supplies the stage choice, the new values
 * and nextUniform, so the order of calls shapes the sequence.
 */
#include "params/PinkNoise.h"

#include <algorithm>
#include <chrono>

namespace
{
    constexpr std::array<double, PinkNoise::stageCount> amplitudes { 3.8024, 2.9694, 2.597, 3.087, 3.4006 };
    constexpr double amplitudeSum = 15.8564;

    // Running sums of the stage probabilities; a draw above the last changes no stage.
    constexpr std::array<double, PinkNoise::stageCount> thresholds { 0.00198, 0.01478, 0.06378, 0.23378, 0.91578 };

    constexpr std::uint64_t multiplier = 25214903917u;
    constexpr std::uint64_t increment = 11u;
    constexpr std::uint64_t stateMask = (std::uint64_t { 1 } << 48) - 1;
    constexpr double unitPerDraw = 1.0 / 4294967296.0;   // 2^-32
    constexpr int runInSteps = 10;

    std::uint64_t millisecondsSinceEpoch()
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t> (duration_cast<milliseconds> (system_clock::now().time_since_epoch()).count());
    }
}

PinkNoise::PinkNoise()
    : PinkNoise (millisecondsSinceEpoch())
{
}

PinkNoise::PinkNoise (std::uint64_t seed)
    : state (seed)
{
    // The stages start at zero; these calls give them a chance to fill before the first sample is
    // used.
    for (int i = 0; i < runInSteps; ++i)
        next();
}

double PinkNoise::advance()
{
    // The product may wrap at 64 bits without harm, since only the low 48 are kept.
    state = (state * multiplier + increment) & stateMask;
    return static_cast<double> (static_cast<std::uint32_t> (state >> 16)) * unitPerDraw;
}

double PinkNoise::next()
{
    const auto u = advance();
    // Example: u = 0.5 picks the last stage, u = 0.95 picks none and the previous sample repeats.
    const auto stage = std::find_if (thresholds.begin(), thresholds.end(),
                                     [u] (double threshold) { return u <= threshold; });
    auto old = 0.0;
    auto fresh = 0.0;

    if (stage != thresholds.end())
    {
        const auto k = (size_t) (stage - thresholds.begin());
        fresh = (advance() - 0.5) * 2.0 * amplitudes[k];
        old = stageValues[k];
        stageValues[k] = fresh;
    }

    // Only the output is limited; the sum stays the exact sum of the stages.
    sum = sum + fresh - old;
    // The amplitudes add up to amplitudeSum, so the limit only catches rounding.
    return std::clamp (sum / amplitudeSum, -1.0, 1.0);
}

double PinkNoise::nextUniform()
{
    return (advance() - 0.5) * 2.0;
}
