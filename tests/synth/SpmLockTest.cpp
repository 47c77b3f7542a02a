#include "SpmTestSupport.h"

#include "synth/oscillator/WaveShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

using namespace spm_test;

namespace
{
    constexpr auto triSaw = WaveShape::triSaw;
    constexpr auto pulse = WaveShape::pulse;
    constexpr auto trapezoid = WaveShape::trapezoid;

    constexpr int frameLength = 1 << 16;   // samples at the oversampled rate
    constexpr float oversampledRate = 2.0f * hostRate;

    /** A locked ratio p / q. */
    struct Ratio
    {
        int p, q;

        float value() const     { return static_cast<float> (p) / static_cast<float> (q); }
    };

    float phaseOf (int64_t sample, int64_t cycles)
    {
        return static_cast<float> ((sample * cycles) % frameLength) / static_cast<float> (frameLength);
    }

    /** Both oscillators over one FFT frame with exactly periodic phases: the first one
        makes cycles1 cycles in it, the second ratio times as many. */
    SweepResult renderLocked (SpmRig& rig, int cycles1, Ratio ratio)
    {
        const auto cycles2 = cycles1 * ratio.p / ratio.q;
        const auto f1 = oversampledRate * static_cast<float> (cycles1) / frameLength;
        rig.update (f1, f1 * ratio.value());

        SweepResult result;

        for (int n = 0; n < frameLength; ++n)
        {
            const auto p1 = phaseOf (n, cycles1);
            result.first.push_back (rig.first (p1));
            result.second.push_back (rig.second (p1, phaseOf (n, cycles2)));
        }

        return result;
    }

    size_t strongestBin (const std::vector<float>& signal)
    {
        const auto magnitudes = spectrum (signal);
        return static_cast<size_t> (std::max_element (magnitudes.begin() + 1, magnitudes.end()) - magnitudes.begin());
    }

    const Ratio lockRatios[] = { { 1, 4 }, { 1, 3 }, { 1, 2 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } };
}

// With the window over the whole cycle the second oscillator sounds throughout: its
// spectrum is a harmonic series on the ratio times the first oscillator's frequency. With
// a window it sounds in bursts at the first one's rate, so every line falls on a
// multiple of the common period's frequency, f1 / q.
TEST (SpmLock, SecondOscillatorRunsAtTheLockedRatio)
{
    constexpr int cycles1 = 12 * 25;   // divisible by every q; about 400 Hz

    for (const auto& ratio : lockRatios)
    {
        const auto cycles2 = cycles1 * ratio.p / ratio.q;

        SpmRig whole (triSaw, 0.5f, pulse, 0.5f);
        whole.request (0.0f, 1.0f);
        const auto full = renderLocked (whole, cycles1, ratio);
        EXPECT_EQ ((size_t) cycles2, strongestBin (full.second)) << ratio.p << "/" << ratio.q;
        EXPECT_LT (nonHarmonicLevel (full.second, cycles2), -60.0) << ratio.p << "/" << ratio.q;

        SpmRig gated (triSaw, 0.5f, pulse, 0.5f);
        gated.osc2.heldLevel = 0.2f;
        gated.request (0.25f, 0.75f);
        const auto bursts = renderLocked (gated, cycles1, ratio);
        EXPECT_LT (nonHarmonicLevel (bursts.second, cycles1 / ratio.q), -60.0) << ratio.p << "/" << ratio.q;
    }
}

// The window's edges are corrected like the waves' own corners: with the Sub-Period Mixer
// on, both oscillators keep the aliasing bound that the plain waves with steps keep over
// a sweep of pitches (-60 dB), over waves, windows and locked ratios. Left out: second
// oscillators above 2.5 kHz, where fewer than ten harmonics fit and every edge lies within
// a spacing of a corner, and below 50 Hz, where the residual tables' resolution limits
// the plain waves as well (a saw at 34 Hz reaches -64 dB, with half the steps). An edge at
// the spacing from a corner aliases as much as a wave's own corners at the symmetry
// limit; the windows here keep clear of that.
TEST (SpmLock, WindowedOutputsKeepTheAliasingBounds)
{
    const struct
    {
        int shape1;
        float s1;
        int shape2;
        float s2;
        float start, end;
    } cases[] =
    {
        { triSaw,    0.5f, pulse,     0.5f, 0.25f, 0.75f },
        { pulse,     0.3f, triSaw,    0.5f, 0.0f,  0.6f },
        { trapezoid, 0.3f, trapezoid, 0.6f, 0.55f, 1.0f },
        { triSaw,    0.0f, triSaw,    1.0f, 0.15f, 0.4f },
    };

    constexpr float highestSecond = 2500.0f;
    constexpr float lowestSecond = 50.0f;

    for (const auto& c : cases)
    {
        for (const auto cycles1 : { 75, 300, 1200 })   // about 100, 400 and 1600 Hz
        {
            for (const auto& ratio : lockRatios)
            {
                const auto f2 = oversampledRate * static_cast<float> (cycles1) / frameLength * ratio.value();

                if (cycles1 % ratio.q != 0 || f2 > highestSecond || f2 < lowestSecond)
                    continue;

                SpmRig rig (c.shape1, c.s1, c.shape2, c.s2);
                rig.osc1.heldLevel = 0.3f;
                rig.osc2.heldLevel = -0.2f;
                rig.request (c.start, c.end);
                const auto out = renderLocked (rig, cycles1, ratio);
                const auto where = [&] { return ::testing::Message() << "shapes " << c.shape1 << "/" << c.shape2 << " ["
                                                                     << c.start << ", " << c.end << ") cycles " << cycles1
                                                                     << " ratio " << ratio.p << "/" << ratio.q; };

                EXPECT_LT (nonHarmonicLevel (out.first, cycles1), -60.0) << where();
                EXPECT_LT (nonHarmonicLevel (out.second, cycles1 / ratio.q), -60.0) << where();
            }
        }
    }
}
