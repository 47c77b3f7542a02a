#include "SpmTestSupport.h"

#include "synth/oscillator/WaveShape.h"
#include "synth/oscillator/WindowedOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace spm_test;

namespace
{
    constexpr auto triSaw = WaveShape::triSaw;
    constexpr auto pulse = WaveShape::pulse;
    constexpr auto trapezoid = WaveShape::trapezoid;

    WindowedOutput::Source randomSource (std::mt19937& random, bool bLive)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const auto a = unit (random), b = unit (random), c = unit (random), d = unit (random);
        const auto s = 0.05f + 0.9f * unit (random);

        WindowedOutput::Source source;
        source.aStart = std::min (a, b);
        source.aEnd = std::max (a, b);
        source.bStart = std::min (c, d);
        source.bEnd = std::max (c, d);
        source.mix = unit (random);
        source.bLive = bLive;
        source.requestedStart = source.aStart;
        source.requestedEnd = source.aEnd;
        source.symmetry = s;
        source.rise = 1.0f / s;
        source.fall = 1.0f / (1.0f - s);
        return source;
    }
}

// The first oscillator's windowed output jumps at a symmetry change. Whatever starts or
// ends with the jump (the crossfade, either oscillator's second window) and whatever
// changed names (the oscillator and its partner, windows A and B), the correction pairs
// add up to the jump of the weighted output, in value and in slope.
TEST (SpmEvents, WindowTransitionPairsAddUpToTheJump)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    OscillatorTiming timing;
    Oscillator first (timing, true);
    first.resetShape (triSaw);

    for (int pattern = 0; pattern < 512; ++pattern)
    {
        const auto bit = [pattern] (int b) { return (pattern >> b & 1) != 0; };

        WindowedOutput before, after;
        before.crossfade = bit (0);
        after.crossfade = bit (1);
        before.own = randomSource (random, bit (2));
        after.own = randomSource (random, bit (3));
        before.partner = randomSource (random, bit (4));
        after.partner = randomSource (random, bit (5));
        before.crossfadeMix = unit (random);
        after.crossfadeMix = unit (random);

        const auto previous = unit (random);
        const auto now = previous + 0.001f < 1.0f ? previous + 0.001f : previous;
        const auto level = 2.0f * unit (random) - 1.0f;
        const auto noise = bit (6) ? 0.3f : 0.0f;

        WindowedOutput::Pairs pairs;
        const auto count = before.transitionPairs (first, after, previous, now, level, noise, bit (7), bit (8), bit (6), pairs);

        WindowedOutput::Point sum;

        for (int i = 0; i < count; ++i)
        {
            sum.value += pairs[(size_t) i].after.value - pairs[(size_t) i].before.value;
            sum.slope += pairs[(size_t) i].after.slope - pairs[(size_t) i].before.slope;
        }

        const auto from = before.at (first, previous, level, noise);
        const auto to = after.at (first, now, level, noise);
        ASSERT_NEAR (to.value - from.value, sum.value, 1.0e-4f) << pattern;
        ASSERT_NEAR (to.slope - from.slope, sum.slope, 1.0e-2f) << pattern;
        ASSERT_EQ ((after.crossfade ? 2 : 1) + (after.own.bLive ? 1 : 0) + (after.crossfade && after.partner.bLive ? 1 : 0), count);
    }
}

namespace
{
    struct EventCase
    {
        int shape;
        float s;
        float start, end;
        float ratio;
    };

    const EventCase eventCases[] =
    {
        { triSaw,    0.5f, 0.2f, 0.6f, 1.0f },
        { pulse,     0.3f, 0.0f, 0.45f, 2.0f },
        { trapezoid, 0.4f, 0.5f, 1.0f, 0.5f },
        { triSaw,    0.0f, 0.1f, 0.9f, 3.0f },
        { pulse,     0.5f, 0.3f, 0.32f, 0.25f },
    };
}

// A note starts from silence: what the start's records add to the lookahead history just
// before the first sample meets what the restart evaluation gives just after it, wherever
// the start falls against the window and the second oscillator's cycle.
TEST (SpmEvents, SecondOscillatorStartsFromSilenceWithoutAJump)
{
    constexpr float epsilon = 2.0e-5f;

    for (const auto& c : eventCases)
    {
        for (int k = 0; k < 40; ++k)
        {
            const auto a = static_cast<float> (k) / 40.0f + 0.003f;
            const auto x = std::fmod (0.37f + c.ratio * a, 1.0f);

            SpmRig rig (triSaw, 0.5f, c.shape, c.s);
            rig.osc2.heldLevel = 0.4f;
            rig.request (c.start, c.end);
            rig.update (220.0f, 220.0f * c.ratio);
            rig.link.resetTerms();
            EXPECT_EQ (0.0f, rig.second (a, x, Oscillator::startType));

            const auto history = rig.link.startCorrection (x - epsilon * c.ratio, rig.band2.record, false, 0.0f);
            rig.event.distance = epsilon * c.ratio;
            const auto first = rig.second (a + epsilon, x + epsilon * c.ratio, Oscillator::restartType);

            ASSERT_NEAR (history, first, 0.02f) << c.shape << " [" << c.start << ", " << c.end << ") ratio " << c.ratio
                                                << " at " << a;
            ASSERT_NEAR (0.0f, rig.link.startCorrection (x - 0.26f, rig.band2.record, false, 0.0f), 1.0e-6f);
        }
    }
}

// A symmetry jump of the second oscillator with the window on: the output before the
// point, corrected by the jump's records as the walk back adds them, meets the output
// after it, and the records' steps add up to the jump of the output.
TEST (SpmEvents, SecondOscillatorJumpIsCorrectedOnBothSides)
{
    constexpr float epsilon = 2.0e-5f;

    for (const auto& c : eventCases)
    {
        for (int k = 0; k < 40; ++k)
        {
            const auto a = static_cast<float> (k) / 40.0f + 0.003f;
            const auto x = std::fmod (0.37f + c.ratio * a, 1.0f);

            SpmRig rig (triSaw, 0.5f, c.shape, c.s);
            rig.osc2.heldLevel = 0.4f;
            rig.request (c.start, c.end);
            rig.update (220.0f, 220.0f * c.ratio);

            const auto before = rig.second (a, x);
            float oldValue, oldSlope;
            rig.link.lastOutput (oldValue, oldSlope);

            // The jump, taken at once as a transition takes it.
            rig.osc2.targetSymmetry = c.s < 0.5f ? c.s + 0.3f : c.s - 0.3f;
            rig.osc2.applyAtOnce = true;
            rig.osc2.updateSymmetry (rig.band2.voiceRow);

            const auto point = x + 0.5f * epsilon * c.ratio;
            rig.link.startJump (point, oldValue, oldSlope, 0.0f);
            rig.event.distance = 0.5f * epsilon * c.ratio;
            const auto after = rig.second (a + epsilon, x + epsilon * c.ratio, Oscillator::transitionType);
            const auto history = before + rig.link.jumpCorrection (x, rig.band2.record);

            const auto where = [&] { return ::testing::Message() << c.shape << " [" << c.start << ", " << c.end << ") ratio "
                                                                 << c.ratio << " at " << a; };
            ASSERT_NEAR (history, after, 0.02f) << where();

            float newValue, newSlope;
            rig.link.lastOutput (newValue, newSlope);
            float steps = 0.0f;

            for (const auto& side : rig.link.sides)
                for (const auto& instance : side.block.steps)
                    for (const auto& record : instance)
                        if (record.active)
                            steps += record.amplitude;

            ASSERT_NEAR (newValue - oldValue, -2.0f * steps, 1.0e-4f) << where();
        }
    }
}

// The log of the last evaluation gives the output and the slope of its naive wave.
TEST (SpmEvents, LastOutputIsTheLoggedNaiveOutput)
{
    SpmRig rig (triSaw, 0.5f, triSaw, 0.5f);
    rig.osc2.heldLevel = 0.4f;
    rig.request (0.1f, 0.5f);
    rig.update (220.0f, 220.0f);

    for (const auto a : { 0.25f, 0.3f, 0.75f, 0.8f })
    {
        const auto v = rig.second (a, a);
        float value, slope;
        rig.link.lastOutput (value, slope);
        EXPECT_EQ (v, value) << a;
        EXPECT_EQ (a < 0.5f ? rig.osc2.slopeAt (a, 0.5f, 2.0f, 2.0f) : 0.0f, slope) << a;
    }
}
