#include "SpmTestSupport.h"

#include "synth/oscillator/WaveShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace spm_test;

namespace
{
    constexpr auto triSaw = WaveShape::triSaw;
    constexpr auto pulse = WaveShape::pulse;
    constexpr auto trapezoid = WaveShape::trapezoid;

    struct Wave
    {
        int shape;
        float s;
    };

    const Wave waves[] =
    {
        { triSaw, 0.5f }, { triSaw, 0.0f }, { triSaw, 1.0f }, { triSaw, 0.3f },
        { pulse, 0.5f }, { pulse, 0.2f }, { pulse, 0.0f },
        { trapezoid, 0.4f }, { trapezoid, 0.0f }, { trapezoid, 1.0f },

        // Beyond the symmetry limit: the oscillator crossfades with its partner.
        { triSaw, 0.995f }, { pulse, 0.004f },
    };

    const float requests[][2] =
    {
        { 0.2f, 0.6f }, { 0.0f, 0.3f }, { 0.55f, 1.0f }, { 0.32f, 0.49f }, { 0.05f, 0.12f },
        { 0.0f, 0.02f }, { 0.49f, 0.53f }, { 0.02f, 0.97f }, { 0.7f, 0.9f },
    };

    // Samples this far apart in the first oscillator's phase: a band-limited output at the
    // pitches below moves by less than a few hundredths between them, while a corner left
    // uncorrected jumps by its full height (the levels and waves differ by 0.5 or more).
    constexpr float scanStep = 5.0e-5f;
    constexpr float jumpLimit = 0.1f;

    /** The largest change between neighbouring samples of a function over one cycle of
        the first oscillator's phase (given to it unwrapped, 0 to 1). */
    template <typename Output>
    float largestJump (Output output, float& where)
    {
        auto previous = output (0.0f);
        auto largest = 0.0f;

        for (int i = 1; i <= static_cast<int> (1.0f / scanStep); ++i)
        {
            const auto a = static_cast<float> (i) * scanStep;
            const auto v = output (a);

            if (std::fabs (v - previous) > largest)
            {
                largest = std::fabs (v - previous);
                where = a;
            }

            previous = v;
        }

        return largest;
    }
}

// Every corner of the first oscillator's windowed output (the wave's own corners outside
// the window, the two edges, edges on a corner or at the cycle's ends, and both windows
// of a blended arrangement) carries a correction of the size of its jump: the corrected
// output is continuous all round the cycle.
TEST (SpmEdges, FirstOscillatorCorrectionsCancelEveryJump)
{
    for (const auto& w : waves)
    {
        for (const auto& r : requests)
        {
            for (const auto level : { 0.3f, -1.0f })
            {
                SpmRig rig (w.shape, w.s, pulse, 0.5f);
                rig.osc1.heldLevel = level;
                rig.request (r[0], r[1]);
                rig.update (220.0f, 220.0f);

                float where = 0.0f;
                const auto jump = largestJump ([&] (float a) { return rig.first (a < 1.0f ? a : a - 1.0f); }, where);
                const auto& g = *rig.osc1.windowState;
                ASSERT_LT (jump, jumpLimit) << "shape " << w.shape << " s " << w.s << " [" << r[0] << ", " << r[1]
                                            << ") level " << level << " at " << where << " windows [" << g.aStart << ", "
                                            << g.aEnd << ") [" << g.bStart << ", " << g.bEnd << ") mix " << g.mix;
            }
        }
    }
}

// The same for the second oscillator, which sounds inside the first one's window with its
// own phase running at the ratio: every edge, wherever it falls in the second
// oscillator's cycle (across its corners, on them, just beside them), and every corner
// of its wave inside the window are corrected.
TEST (SpmEdges, SecondOscillatorCorrectionsCancelEveryJump)
{
    for (const auto& w : waves)
    {
        for (const auto& r : requests)
        {
            for (const auto ratio : { 0.25f, 1.0f, 1.5f, 3.0f })
            {
                for (const auto offset : { 0.0f, 0.137f })
                {
                    SpmRig rig (triSaw, 0.5f, w.shape, w.s);
                    rig.osc2.heldLevel = -0.3f;
                    rig.request (r[0], r[1]);
                    rig.update (220.0f, 220.0f * ratio);

                    // Over one cycle of the first oscillator the second one's phase runs
                    // from the offset at the ratio.
                    float where = 0.0f;
                    const auto jump = largestJump ([&] (float a)
                    {
                        const auto x = offset + ratio * a;
                        return rig.second (a < 1.0f ? a : a - 1.0f, x - std::floor (x));
                    }, where);

                    const auto& g = *rig.osc1.windowState;
                    EXPECT_LT (jump, jumpLimit) << "shape " << w.shape << " s " << w.s << " [" << r[0] << ", " << r[1]
                                                << ") ratio " << ratio << " offset " << offset << " at " << where
                                                << " windows [" << g.aStart << ", " << g.aEnd << ") [" << g.bStart << ", "
                                                << g.bEnd << ") mix " << g.mix;
                }
            }
        }
    }
}
