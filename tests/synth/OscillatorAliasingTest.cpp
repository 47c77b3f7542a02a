#include "OscillatorTestSupport.h"

#include "synth/oscillator/WaveShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace oscillator_test;

namespace
{
    // 2^16 samples at the oscillator rate; with an odd number of cycles in them, no alias
    // of the first fold lands on a harmonic.
    constexpr int frameLength = 1 << 16;

    constexpr auto triSaw = WaveShape::triSaw;
    constexpr auto pulse = WaveShape::pulse;
    constexpr auto trapezoid = WaveShape::trapezoid;

    int cyclesFor (float frequency)
    {
        return static_cast<int> (frequency * frameLength / oscillatorRate) | 1;
    }

    double aliasingOf (int shape, float symmetry, float frequency)
    {
        OscillatorRig rig (shape, symmetry);
        const auto cycles = cyclesFor (frequency);
        return nonHarmonicLevel (renderPeriodic (rig, cycles, frameLength), cycles);
    }

    // A sixth of an octave apart, from lowest to highest.
    std::vector<float> sweep (float lowest, float highest)
    {
        std::vector<float> frequencies;

        for (auto f = lowest; f <= highest; f *= 1.12246f)
            frequencies.push_back (f);

        return frequencies;
    }

    struct Case
    {
        const char* wave;
        int shape;
        float symmetry;
        std::vector<float> frequencies;
        double limit;   // dB relative to the fundamental
    };
}

// Each tone is rendered directly at the oscillator rate (twice the host rate) with its
// corrections, at exactly periodic phases. What is measured is the energy below the
// host's Nyquist frequency that is not harmonic: the aliasing an ideal decimation to the
// host rate keeps. At 8 kHz fewer than three harmonics fit and the sine sounds.
TEST (OscillatorAliasing, CorrectedWavesStayBelowTheirLimits)
{
    const std::vector<float> aNotes { 110.0f, 220.0f, 440.0f, 880.0f, 1760.0f, 3520.0f, 4000.0f };

    const Case cases[] =
    {
        { "falling saw", triSaw, 0.0f, aNotes, -70.0 },
        { "rising saw", triSaw, 1.0f, aNotes, -70.0 },
        { "falling saw", triSaw, 0.0f, { 8000.0f }, -50.0 },
        { "rising saw", triSaw, 1.0f, { 8000.0f }, -50.0 },

        // Where the band limit falls just above a harmonic, the step residual's cut-off
        // at a quarter cycle leaves more: no pitch gets near the naive wave's level.
        { "falling saw", triSaw, 0.0f, sweep (110.0f, 4000.0f), -60.0 },

        { "triangle", triSaw, 0.5f, sweep (30.0f, 4400.0f), -90.0 },
        { "triangle", triSaw, 0.5f, { 8000.0f }, -90.0 },
        { "leaning TriSaw", triSaw, 0.8f, sweep (30.0f, 2500.0f), -75.0 },
        { "square", pulse, 0.5f, aNotes, -70.0 },
        { "narrow pulse", pulse, 0.2f, { 440.0f, 1000.0f }, -70.0 },
        { "trapezoid", trapezoid, 0.3f, aNotes, -70.0 },

        // Crossfaded toward the sawtooth, with corners as close as the row allows.
        { "near sawtooth", triSaw, 0.02f, sweep (110.0f, 4000.0f), -50.0 },
    };

    for (const auto& c : cases)
        for (const auto frequency : c.frequencies)
            EXPECT_LE (aliasingOf (c.shape, c.symmetry, frequency), c.limit) << c.wave << " at " << frequency << " Hz";
}

TEST (OscillatorAliasing, TheMeasureSeesTheNaiveWavesAliasing)
{
    for (const auto symmetry : { 0.0f, 0.5f })
    {
        OscillatorRig rig (triSaw, symmetry);
        const auto cycles = cyclesFor (4000.0f);

        EXPECT_GT (nonHarmonicLevel (renderNaive (rig, cycles, frameLength), cycles), -60.0) << symmetry;
    }
}
