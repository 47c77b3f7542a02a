#include "synth/engine/EngineLfo.h"

#include "synth/engine/VoiceEngine.h"

#include <cmath>

EngineLfo::EngineLfo (VoiceEngine& engineToUse, int slotToUse, int instanceToUse)
    : SourceValueSet (engineToUse, slotToUse, instanceToUse)
{
    for (auto& setting : settings)
        setting = engine.createValue();

    createRoutes();
}

int EngineLfo::cycleIndex (float phaseToUse) noexcept
{
    return static_cast<int> (std::nearbyint (phaseToUse - 0.5f));
}

int EngineLfo::refreshedStep (int cycle) noexcept
{
    // Written so that cycles 0 and 1 give slots 6 and 7 rather than negative ones.
    return ((cycle - 2) % lfoStepCount + lfoStepCount) % lfoStepCount;
}

void EngineLfo::updateSwing()
{
    auto& swingValue = (*this)[swing];
    const auto r = swingModulated ? swingValue.read() : swingValue.mapped;

    if (r > 1.0f)
    {
        const auto c = std::fmod (phase, 2.0f);

        if (r != swingRatio)
        {
            swingRatio = r;
            swingSplit = 2.0f * r / (r + 1.0f);
            swingSplitInverse = 1.0f / swingSplit;
            swingRestInverse = 1.0f / (2.0f - swingSplit);
        }

        swungPhase = c <= swingSplit ? (phase - c) + c * swingSplitInverse
                                     : (phase - c) + 1.0f + (c - swingSplit) * swingRestInverse;
    }
    else
    {
        swungPhase = phase;
    }

    auto& wave = (*this)[wavetype];
    const auto w = wavetypeModulated ? wave.read() : wave.mapped;

    if (w != waveSource)
    {
        waveSource = w;
        waveIndex = static_cast<int> (w + 0.5f);
    }
}
