#include "params/SampleRateSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double lowestCutoffHz = 7.0;
    constexpr double highestCutoffHz = 20000.0;
    constexpr double lowestFullRangeRate = 44100.0;
    constexpr double lookaheadSeconds = 0.002;
    constexpr float fadeStepAtUnitRate = 176.4f;
}

SampleRateSettings SampleRateSettings::forRate (double rate)
{
    // The roundings are part of the sound: the low end and its logarithm are taken in
    // single precision, as the engine's cutoff table is, the top in double precision.
    const auto top = rate < lowestFullRangeRate ? highestCutoffHz / lowestFullRangeRate : highestCutoffHz / rate;

    SampleRateSettings s;
    s.lowestCutoff = static_cast<float> (lowestCutoffHz / rate);
    s.highestCutoff = static_cast<float> (top);
    s.cutoffLogBase = static_cast<double> (std::log10 (s.lowestCutoff));
    s.cutoffLogRange = std::log10 (top) - s.cutoffLogBase;
    s.cutoffDecades = static_cast<float> (s.cutoffLogRange);
    s.fadeStep = fadeStepAtUnitRate / static_cast<float> (rate);
    s.sampleTime = 1.0f / static_cast<float> (rate);
    s.sampleRate = static_cast<float> (rate);
    s.lookahead = std::min (maxLookahead, static_cast<int> (rate * lookaheadSeconds + 0.5));
    return s;
}
