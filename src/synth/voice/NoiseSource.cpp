#include "synth/voice/NoiseSource.h"

#include "platform/CrtRandom.h"

#include <algorithm>
#include <ctime>

namespace
{
    // The double-precision pink amplitudes divided by their sum, so the stages add up to 1.
    constexpr std::array<float, NoiseSource::stageCount> baseAmplitudes
        { 0.23980224f, 0.18726823f, 0.16378245f, 0.19468479f, 0.21446231f };

    // Running sums of the stage probabilities; a draw above the last changes no stage.
    constexpr std::array<float, NoiseSource::stageCount> stageThresholds
        { 0.00198f, 0.01478f, 0.06378f, 0.23378f, 0.91578f };

    constexpr float stageGain = 1.75f;
    constexpr float randomScale = 1.0f / static_cast<float> (platform::crtRandMax);
    constexpr int runInSteps = 10;

    // Above this step (below about 40.1 kHz) a held value would last less than two
    // samples, so the channels give plain white noise.
    constexpr float whiteNoiseStep = 0.55f;
}

NoiseSource::NoiseSource (const Owner& ownerToUse)
    : owner (ownerToUse)
{
    platform::crtSrand (static_cast<unsigned int> (std::time (nullptr)));
    reset();
}

float NoiseSource::drawUnit()
{
    return static_cast<float> (platform::crtRand()) * randomScale;
}

void NoiseSource::reset()
{
    channelA = { 0.0f, drawUnit() };
    channelB = { 0.0f, drawUnit() };

    for (int k = 0; k < stageCount; ++k)
        stageAmplitudes[(size_t) k] = baseAmplitudes[(size_t) k] * stageGain;

    stageValues.fill (0.0f);
    sum = 0.0f;

    for (int i = 0; i < runInSteps; ++i)
        pinkStep();
}

float NoiseSource::pinkStep()
{
    const auto u = drawUnit();
    const auto stage = std::find_if (stageThresholds.begin(), stageThresholds.end(),
                                     [u] (float threshold) { return u <= threshold; });

    if (stage != stageThresholds.end())
    {
        const auto k = (size_t) (stage - stageThresholds.begin());
        const auto old = stageValues[k];
        const auto fresh = (drawUnit() - 0.5f) * stageAmplitudes[k] * 2.0f;
        stageValues[k] = fresh;
        sum = sum - old + fresh;
    }

    // The limited sum is kept, so later steps continue from the limit.
    sum = std::clamp (sum, -1.0f, 1.0f);
    return sum;
}

float NoiseSource::smoothRandomA()
{
    return smoothRandom (channelA);
}

float NoiseSource::smoothRandomB()
{
    return smoothRandom (channelB);
}

float NoiseSource::smoothRandom (Channel& channel)
{
    const auto step = owner.getNoiseStep();

    if (step > whiteNoiseStep)
        return drawUnit();

    auto phase = channel.phase + step;

    if (phase < 1.0f)
    {
        channel.phase = phase;
        return channel.value;
    }

    phase -= 1.0f;
    const auto fraction = phase * owner.getNoiseStepInverse();   // share of this sample after the new value
    channel.phase = phase;
    const auto next = drawUnit();
    const auto result = (1.0f - fraction) * channel.value + fraction * next;
    channel.value = next;
    return result;
}
