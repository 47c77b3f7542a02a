#pragma once

/** The protective stage on the engine's mixed output. Legal settings (resonant filters
    in series, high gains) can drive the mix far past full scale, which no host or
    speaker should receive: every sample within ±1 passes bit for bit, and beyond that
    the level bends smoothly towards ±2, continuous in value and slope at ±1 and never
    reaching 2. */
namespace OutputGuard
{
    /** Samples of this magnitude or less pass unchanged. */
    constexpr float passLimit = 1.0f;

    /** The magnitude every guarded sample stays below. */
    constexpr float ceiling = 2.0f;

    float guard (float sample) noexcept;

    /** Guards count samples in place. */
    void guard (float* samples, int count) noexcept;
}
