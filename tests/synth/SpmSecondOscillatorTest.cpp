#include "SpmTestSupport.h"

#include "synth/oscillator/WaveShape.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace spm_test;

namespace
{
    constexpr auto triSaw = WaveShape::triSaw;
    constexpr auto pulse = WaveShape::pulse;

    constexpr float level = -0.4f;
    constexpr float jumpLimit = 0.1f;

    float cyclicDistance (float a, float b)
    {
        const auto d = std::fabs (a - b);
        return std::min (d, 1.0f - d);
    }

    /** A second oscillator gated by the window, with the first oscillator a constant
        wave, so that the first one's window is used as requested. */
    struct Gated
    {
        Gated (int shape, float symmetry, float start, float end, float ratio)
            : rig (pulse, 0.0f, shape, symmetry), ratio (ratio)
        {
            rig.osc2.heldLevel = level;
            rig.request (start, end);
            rig.update (220.0f, 220.0f * ratio);
        }

        /** The output with the second oscillator in phase with the first. */
        float at (float a, int type = Oscillator::steadyType)
        {
            const auto x = ratio * a;
            return rig.second (a, x - std::floor (x), type);
        }

        SpmRig rig;
        float ratio;
    };
}

// Locked 1:1 and in phase, with the window [0.25, 0.75): the wave sounds between the
// edges, which fall on its phases 0.25 and 0.75, and the level elsewhere. Locked 2:1, the
// same window holds one whole cycle of the second oscillator.
TEST (SpmSecondOscillator, SoundsInsideTheWindowAtTheLockedPhase)
{
    for (const auto ratio : { 1.0f, 2.0f })
    {
        Gated g (triSaw, 0.5f, 0.25f, 0.75f, ratio);
        const auto& osc2 = g.rig.osc2;

        for (int i = 0; i < 200; ++i)
        {
            const auto a = (static_cast<float> (i) + 0.5f) / 200.0f;
            const auto x = std::fmod (ratio * a, 1.0f);
            const auto clear = std::min (cyclicDistance (a, 0.25f), cyclicDistance (a, 0.75f)) * ratio > 0.05f
                            && std::min (cyclicDistance (x, 0.0f), cyclicDistance (x, 0.5f)) > 0.05f;

            if (! clear)
                continue;

            const bool inside = a >= 0.25f && a < 0.75f;
            EXPECT_NEAR (inside ? osc2.naiveValue (x) : level, g.at (a), 0.01f) << ratio << " at " << a;
        }
    }
}

// Locked 1:4, the window [0.4, 0.6) holds 0.05 cycles of the second oscillator and its gap
// 0.2. At a narrow-window spacing of 0.1 the window sounds widened to 0.1 at half its
// share; at 0.125 widening would narrow the gap below the spacing and it holds the level.
TEST (SpmSecondOscillator, NarrowWindowsWidenWhereTheGapAllows)
{
    const auto evaluate = [] (float start, float end, float step)
    {
        Gated g (triSaw, 0.5f, start, end, 0.25f);
        g.rig.osc2.setSpacings (step, 0.05f);
        return g.at (0.5f);
    };

    const auto widened = evaluate (0.3f, 0.7f, 0.1f);
    EXPECT_NE (level, widened);
    EXPECT_NEAR (level + (widened - level) * 0.5f, evaluate (0.4f, 0.6f, 0.1f), 1.0e-5f);
    EXPECT_EQ (level, evaluate (0.4f, 0.6f, 0.125f));
}

// An edge on the second oscillator's corner and one a rounding step beside it sound the
// same, and an edge moving slowly across the corner moves the output continuously: the
// edge's two placements, on the corner and a spacing away, are blended by where it lies.
// (A sample half-way between the edge and a corner a spacing away sees the residuals meet
// there, as a wave's own corners at the symmetry limit do: a few hundredths, against a
// jump of 1.3 uncorrected.)
TEST (SpmSecondOscillator, EdgesAtTheCornerBlendContinuously)
{
    for (const auto shape : { triSaw, pulse })
    {
        Gated on (shape, 0.25f, 0.25f, 0.9f, 1.0f);
        Gated beside (shape, 0.25f, std::nextafter (0.25f, 1.0f), 0.9f, 1.0f);

        for (int i = 0; i < 100; ++i)
        {
            const auto a = 0.2f + 0.001f * static_cast<float> (i);
            EXPECT_NEAR (on.at (a), beside.at (a), 1.0e-5f) << shape << " at " << a;
        }

        Gated moving (shape, 0.25f, 0.2f, 0.9f, 1.0f);
        float previous[20];

        for (int k = 0; k <= 1000; ++k)
        {
            const auto start = 0.2f + 0.0001f * static_cast<float> (k);
            moving.rig.request (start, 0.9f);
            moving.rig.update (220.0f, 220.0f);

            for (int j = 0; j < 20; ++j)
            {
                const auto v = moving.at (0.2f + 0.005f * static_cast<float> (j));

                if (k > 0)
                {
                    ASSERT_NEAR (previous[j], v, jumpLimit) << shape << " start " << start << " sample " << j;
                }

                previous[j] = v;
            }
        }
    }
}

// A window whose width hovers around the narrow-window spacing d switches between the
// wave and the level only when it passes 1.0625 d going up or 0.9375 d going down. (The
// restart evaluation does not widen narrow windows.)
TEST (SpmSecondOscillator, NarrowWindowDecisionsHaveHysteresis)
{
    constexpr float d = 0.1f;
    Gated g (triSaw, 0.5f, 0.3f, 0.3f + 0.099f, 1.0f);

    const struct { float width; bool sounds; } steps[] =
    {
        { 0.099f, false }, { 0.104f, false }, { 0.107f, true }, { 0.095f, true }, { 0.093f, false }, { 0.104f, false },
    };

    for (const auto& s : steps)
    {
        g.rig.request (0.3f, 0.3f + s.width);
        g.rig.update (220.0f, 220.0f);
        g.rig.osc2.setSpacings (d, 0.05f);
        const auto v = g.at (0.3f + 0.5f * s.width, Oscillator::restartType);
        EXPECT_EQ (s.sounds, v != level) << "width " << s.width;
    }
}
