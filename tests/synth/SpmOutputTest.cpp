#include "SpmTestSupport.h"

#include "synth/oscillator/WaveShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

using namespace spm_test;

namespace
{
    constexpr auto triSaw = WaveShape::triSaw;
    constexpr auto pulse = WaveShape::pulse;
    constexpr auto trapezoid = WaveShape::trapezoid;

    constexpr int sweepFrames = 1 << 15;

    using Targets = std::function<void (int, float&, float&)>;

    // Centre and radius wander over the whole cycle in about three seconds.
    void slowSweep (int n, float& centre, float& radius)
    {
        centre = 0.5f + 0.45f * std::sin (static_cast<float> (n) * 0.00006f);
        radius = 0.25f + 0.24f * std::sin (static_cast<float> (n) * 0.000034f);
    }

    // The knobs jump every 3000 frames; the voice slews centre and radius toward them as
    // fast as it lets them move.
    void jumps (int n, float& centre, float& radius)
    {
        const int k = n / 3000;
        centre = 0.1f + 0.08f * static_cast<float> ((k * 37) % 11);
        radius = 0.02f + 0.5f * static_cast<float> ((k * 53) % 7) / 6.0f;
    }

    void still (int, float& centre, float& radius)
    {
        centre = 0.5f;
        radius = 0.2f;
    }

    struct Case
    {
        int shape1;
        float s1;
        int shape2;
        float s2;
        float frequency, ratio;
    };

    SweepResult render (const Case& c, Targets targets, bool gateOnly = false)
    {
        SpmRig rig (c.shape1, c.s1, c.shape2, c.s2);
        rig.osc1.heldLevel = 0.3f;
        rig.osc2.heldLevel = -0.2f;
        return renderSweep (rig, c.frequency, c.ratio, sweepFrames, 0.5f, 0.2f, targets, gateOnly);
    }
}

// What reaches above the host's Nyquist frequency while the window moves: a window that
// only gated the naive waves puts about a quarter of each jump there. Swept slowly
// (over windows at the cycle's ends, across the inner corners, short and nearly whole),
// the corrected output keeps a small fraction of that, for both oscillators. Jumping
// knobs, slewed by the voice at its fastest, move the edges by up to 0.004 cycle per
// frame, in steps of a frame; that stepping alone leaves more, and the corrections still
// remove most of what the gated waves would put there.
TEST (SpmOutput, SweepsAndJumpsOfTheWindowStayBandLimited)
{
    const Case cases[] =
    {
        { triSaw,    0.5f, pulse,     0.5f, 440.0f,  2.0f },
        { pulse,     0.5f, triSaw,    0.5f, 440.0f,  2.0f },
        { trapezoid, 0.3f, trapezoid, 0.7f, 440.0f,  1.0f },
        { triSaw,    0.5f, triSaw,    0.2f, 110.0f,  3.0f },
        { pulse,     0.5f, pulse,     0.5f, 1760.0f, 0.5f },
        { triSaw,    0.0f, pulse,     0.5f, 220.0f,  0.25f },
        { trapezoid, 1.0f, triSaw,    0.0f, 220.0f,  4.0f },
        { triSaw,    0.5f, trapezoid, 0.0f, 660.0f,  1.0f / 3.0f },

        // Symmetries between a wave's limit and its end: each oscillator crossfades with
        // its partner, which has windows (or a windowed evaluation) of its own.
        { triSaw,    0.995f, pulse,   0.004f, 330.0f,  2.0f },
        { pulse,     0.003f, triSaw,  0.996f, 330.0f,  1.0f },
    };

    for (const auto& c : cases)
    {
        const auto where = [&] { return ::testing::Message() << "shapes " << c.shape1 << "/" << c.shape2 << " at " << c.frequency; };

        const auto reference = render (c, still);
        EXPECT_LT (outOfBandPeak (reference.first), 0.02f) << where();
        EXPECT_LT (outOfBandPeak (reference.second), 0.02f) << where();

        const auto slow = render (c, slowSweep);
        const auto slowGated = render (c, slowSweep, true);
        EXPECT_LT (outOfBandPeak (slow.first), std::min (0.04f, 0.15f * outOfBandPeak (slowGated.first))) << where();
        EXPECT_LT (outOfBandPeak (slow.second), std::min (0.04f, 0.15f * outOfBandPeak (slowGated.second))) << where();

        const auto fast = render (c, jumps);
        const auto fastGated = render (c, jumps, true);
        EXPECT_LT (outOfBandPeak (fast.first), 0.35f * outOfBandPeak (fastGated.first)) << where();
        EXPECT_LT (outOfBandPeak (fast.second), 0.35f * outOfBandPeak (fastGated.second)) << where();
    }
}

// Away from the edges' residuals the first oscillator holds its level exactly inside the
// window and the second one exactly outside it; the level's mean there is the level.
TEST (SpmOutput, EachOscillatorHoldsItsLevelWhereTheOtherSounds)
{
    for (const auto ratio : { 1.0f, 2.0f, 3.0f, 4.0f })
    {
        SpmRig rig (triSaw, 0.5f, pulse, 0.3f);
        rig.osc1.heldLevel = 0.3f;
        rig.osc2.heldLevel = -0.45f;
        rig.request (0.3f, 0.6f);

        const auto frequency = 220.0f;
        const auto increment = frequency / hostRate;
        auto phase1 = 0.0f, phase2 = 0.0f;
        std::vector<float> inside1, outside2;

        for (int n = 0; n < 8000; ++n)
        {
            rig.update (frequency, frequency * ratio);

            // A quarter cycle of the second oscillator clear of both edges.
            const auto margin = 0.25f / ratio;
            const auto cyclic = [] (float a, float b) { const auto d = std::fabs (a - b); return std::min (d, 1.0f - d); };
            const auto distanceOut = std::min (cyclic (phase1, 0.3f), cyclic (phase1, 0.6f));
            const auto v1 = rig.first (phase1);
            const auto v2 = rig.second (phase1, phase2);

            if (phase1 > 0.31f && phase1 < 0.59f)
                inside1.push_back (v1);

            if ((phase1 < 0.3f || phase1 >= 0.6f) && distanceOut > margin)
                outside2.push_back (v2);

            phase1 = advancePhase (phase1, increment);
            phase2 = advancePhase (phase2, increment * ratio);
        }

        ASSERT_FALSE (inside1.empty());
        ASSERT_FALSE (outside2.empty()) << ratio;

        for (const auto v : inside1)
            ASSERT_NEAR (0.3f, v, 0.003f) << ratio;

        for (const auto v : outside2)
            ASSERT_EQ (-0.45f, v) << ratio;

        const auto mean = std::accumulate (inside1.begin(), inside1.end(), 0.0) / static_cast<double> (inside1.size());
        EXPECT_NEAR (0.3, mean, 0.0005);
    }
}
