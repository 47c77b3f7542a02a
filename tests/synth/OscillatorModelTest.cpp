/*
 * Checks the oscillator's uncorrected wave, its symmetry handling, the phase wrap and the settings
 * wave against values worked out by hand. The fixture's tests set a shape, run frames at chosen
 * target symmetries and read the blend of the oscillator with its partner. A target nearer to 0 or
 * 1 than the shape's spacing is split: the oscillator takes the limit, the partner takes the end,
 * and a mix joins them. State carries over from one update to the next, so the order of updates
 * matters.
 */
#include "synth/oscillator/Oscillator.h"
#include "synth/oscillator/PhaseWrap.h"
#include "synth/oscillator/WaveShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
    constexpr auto triSaw = WaveShape::triSaw;
    constexpr auto pulse = WaveShape::pulse;
    constexpr auto trapezoid = WaveShape::trapezoid;

    struct OscillatorModel : public ::testing::Test
    {
        OscillatorModel()
        {
            oscillator.setRole (true, nullptr);
        }

        // The first update after this takes its target without a glide, which the tests that check
        // values after a single update rely on.
        void start (int shape, int polarity = 1)
        {
            oscillator.setPolarity (polarity);
            oscillator.resetShape (shape);
        }

        // One frame's update with a row whose limit is rampSpacing (TriSaw).
        void update (float target, float rampSpacing = 0.02f)
        {
            oscillator.setSpacings (0.01f, rampSpacing);
            oscillator.targetSymmetry = target;
            oscillator.updateSymmetry (20);
        }

        // The mix is the partner's weight: with own 0.2, partner 0.6 and mix 0.75 the result is
        // 0.5.
        float output (float phase)
        {
            const auto own = oscillator.naiveValue (phase);

            if (oscillator.crossfadeCount == 0)
                return own;

            return own + (oscillator.partner->naiveValue (phase) - own) * oscillator.crossfadeMix;
        }

        OscillatorTiming timing;
        Oscillator oscillator { timing, true };
    };

    struct WaveCase { int shape; float symmetry; int polarity; float phase; float expected; };
}

TEST_F (OscillatorModel, NaiveWaves)
{
    // A triSaw rises up to the symmetry and falls after it: at 0.5 and phase 0.4999, 2 * 0.4999 *
    // 2 - 1 is 0.9996. A pulse is already low at the symmetry itself, hence the pair at 0.29 and
    // 0.3. A trapezoid holds 1 up to the symmetry and then falls to -1.
    const WaveCase cases[] =
    {
        { triSaw, 0.5f, 1, 0.0f, -1.0f }, { triSaw, 0.5f, 1, 0.25f, 0.0f }, { triSaw, 0.5f, 1, 0.4999f, 0.9996f },
        { triSaw, 0.5f, 1, 0.75f, 0.0f }, { triSaw, 0.5f, -1, 0.0f, 1.0f }, { triSaw, 0.5f, -1, 0.4999f, -0.9996f },
        { triSaw, 0.0f, 1, 0.25f, 0.5f }, { triSaw, 1.0f, 1, 0.25f, -0.5f },
        { pulse, 0.0f, 1, 0.3f, -1.0f }, { pulse, 1.0f, 1, 0.3f, 1.0f }, { pulse, 0.3f, 1, 0.29f, 1.0f }, { pulse, 0.3f, 1, 0.3f, -1.0f },
        { trapezoid, 1.0f, 1, 0.9f, 1.0f }, { trapezoid, 0.0f, 1, 0.25f, 0.5f }, { trapezoid, 0.5f, 1, 0.75f, 0.0f },
        { 7, 0.5f, 1, 0.75f, 0.0f },   // any other code is a trapezoid
    };

    for (const auto& c : cases)
    {
        start (c.shape, c.polarity);
        oscillator.setSymmetry (c.symmetry);
        EXPECT_NEAR (c.expected, oscillator.naiveValue (c.phase), 0.00001f) << c.shape << " " << c.symmetry << " " << c.phase;
        EXPECT_NEAR (c.expected, oscillator.naiveValueAt (c.phase, c.symmetry), 0.00001f);
    }
}

TEST_F (OscillatorModel, SlopeFactorsAreCappedButTheWaveStillSpansItsRange)
{
    start (triSaw);
    oscillator.setSymmetry (0.0005f);

    // 1 / 0.0005 would be 2000, so the factor stops at 1000. Used for the wave itself it would
    // give 2 * 0.00025 * 1000 - 1 = -0.5 in mid-rise; the 0 expected next needs the uncapped rise.
    EXPECT_EQ (1000.0f, oscillator.riseFactor);
    EXPECT_NEAR (0.0f, oscillator.naiveValue (0.00025f), 0.0001f);
    EXPECT_NEAR (1.0f / 0.9995f, oscillator.fallFactor, 0.0001f);
    EXPECT_EQ (2000.0f, oscillator.slopeAt (0.0001f, 0.0005f, oscillator.riseFactor, oscillator.fallFactor));

    oscillator.setSymmetry (0.9995f);
    EXPECT_EQ (1000.0f, oscillator.fallFactor);
    EXPECT_NEAR (0.0f, oscillator.naiveValue (0.99975f), 0.001f);
}

TEST_F (OscillatorModel, SineFallbackFollowsTheWave)
{
    // A pulse at either end and a trapezoid at 1 are constant, and the fallback gives that
    // constant, with its polarity, instead of a sine. A triSaw at 1 gives the sine inverted: -1 at
    // phase 0.25, where the symmetric one gives 1.
    const WaveCase cases[] =
    {
        { pulse, 0.0f, 1, 0.3f, -1.0f }, { pulse, 1.0f, 1, 0.3f, 1.0f }, { pulse, 0.0f, -1, 0.3f, 1.0f },
        { trapezoid, 1.0f, 1, 0.3f, 1.0f }, { triSaw, 1.0f, 1, 0.25f, -1.0f }, { triSaw, 0.5f, 1, 0.25f, 1.0f },
        { triSaw, 0.5f, -1, 0.25f, -1.0f }, { pulse, 0.5f, 1, 0.75f, -1.0f },
    };

    for (const auto& c : cases)
    {
        start (c.shape, c.polarity);
        update (c.symmetry, 0.0f);
        EXPECT_NEAR (c.expected, oscillator.sineValue (c.phase), 0.00001f) << c.shape << " " << c.symmetry;
    }
}

TEST_F (OscillatorModel, TargetNearAnEndIsCrossfadedWithTheEndWave)
{
    start (triSaw);
    update (0.99f);

    // Taken at once after a note start.
    EXPECT_FLOAT_EQ (0.98f, oscillator.symmetry);
    EXPECT_EQ (1.0f, oscillator.partner->symmetry);
    // The limit is 1 - 0.02 = 0.98, and the mix is the target's share of the way from there to the
    // end: (0.99 - 0.98) / 0.02.
    EXPECT_FLOAT_EQ (0.5f, oscillator.crossfadeMix);
    EXPECT_EQ (1, oscillator.crossfadeCount);
    EXPECT_EQ (Oscillator::atOne, oscillator.partner->symmetryClass);
    EXPECT_EQ (oscillator.shape, oscillator.partner->shape);
}

TEST_F (OscillatorModel, ReachingTheEndHandsOverAndTheOldSymmetryFadesOut)
{
    start (triSaw);
    update (0.99f);
    const auto before = output (0.3f);

    update (1.0f);
    // The two have traded symmetries: the oscillator holds the end, and the partner keeps the old
    // limit while it fades out.
    EXPECT_EQ (1.0f, oscillator.symmetry);
    EXPECT_FLOAT_EQ (0.98f, oscillator.partner->symmetry);
    EXPECT_TRUE (oscillator.rolesSwapped);
    EXPECT_NEAR (before, output (0.3f), 0.01f);   // one glide step from the same blend

    int frames = 1;

    for (; oscillator.crossfadeCount > 0 && frames < 2000; ++frames)
        update (1.0f);

    EXPECT_EQ (0, oscillator.crossfadeCount);
    // More than 100 frames means a glide and not a jump. The comparison after it can be exact
    // because output leaves the partner out once the count is 0.
    EXPECT_GT (frames, 100);
    EXPECT_EQ (oscillator.naiveValueAt (0.3f, 1.0f), output (0.3f));
}

TEST_F (OscillatorModel, TargetInsideTheLimitsIsTakenAsItIs)
{
    start (triSaw);
    update (0.5f);
    update (0.4f);

    EXPECT_EQ (0.4f, oscillator.symmetry);
    EXPECT_EQ (0, oscillator.crossfadeCount);
    EXPECT_FALSE (oscillator.updateSymmetry (20));   // nothing changed
}

TEST_F (OscillatorModel, EachShapeIsLimitedByItsOwnSpacing)
{
    // The target of 0.005 lies below both limits, so each shape stops at its own: the pulse at the
    // step spacing, the two sloped shapes at the ramp spacing.
    const struct { int shape; float limit; } cases[] = { { pulse, 0.01f }, { triSaw, 0.03f }, { trapezoid, 0.03f } };

    for (const auto& c : cases)
    {
        start (c.shape);
        oscillator.setSpacings (0.01f, 0.03f);   // ramp-side spacing max (0.005, 0.03)
        oscillator.targetSymmetry = 0.005f;
        oscillator.updateSymmetry (20);

        EXPECT_FLOAT_EQ (c.limit, oscillator.symmetry) << c.shape;
        EXPECT_EQ (1, oscillator.crossfadeCount);
    }
}

// A jump handled at once while the oscillator sits at the end and its partner inside:
// the oscillator takes the limit and the partner the end, and the mix must be the
// partner's share of the target, so that the output is the blend the target asks for.
TEST_F (OscillatorModel, JumpBackNearTheEndBlendsByTheTarget)
{
    start (triSaw);
    update (0.99f);
    update (1.0f);
    ASSERT_EQ (1, oscillator.crossfadeCount);

    // Skips the glide for one frame only, since the update clears the flag again.
    oscillator.applyAtOnce = true;
    update (0.995f);

    EXPECT_FLOAT_EQ (0.98f, oscillator.symmetry);
    EXPECT_EQ (1.0f, oscillator.partner->symmetry);
    // (0.995 - 0.98) / 0.02, the weight of the partner at the end.
    EXPECT_FLOAT_EQ (0.75f, oscillator.crossfadeMix);
    EXPECT_FALSE (oscillator.applyAtOnce);
    EXPECT_NEAR (0.25f * oscillator.naiveValueAt (0.5f, 0.98f) + 0.75f * oscillator.naiveValueAt (0.5f, 1.0f), output (0.5f), 0.00001f);
}

TEST_F (OscillatorModel, JumpToTheEndEndsTheCrossfadeAtOnce)
{
    start (triSaw);
    update (0.99f);
    oscillator.applyAtOnce = true;
    update (1.0f);

    EXPECT_EQ (0, oscillator.crossfadeCount);
    EXPECT_EQ (1.0f, oscillator.symmetry);
    EXPECT_TRUE (oscillator.rolesSwapped);
}

TEST_F (OscillatorModel, PartnerFollowsShapePolarityAndHeldLevel)
{
    start (pulse, -1);
    oscillator.heldLevel = 0.3f;
    // The pulse's limit becomes 0.05, so the target of 0.02 is crossfaded with the end at 0 and
    // brings the partner into use.
    oscillator.setSpacings (0.05f, 0.02f);
    oscillator.targetSymmetry = 0.02f;
    oscillator.updateSymmetry (20);

    const auto& p = *oscillator.partner;
    EXPECT_EQ (pulse, p.shape);
    EXPECT_EQ (-1, p.polarity);
    EXPECT_EQ (0.3f, p.heldLevel);
    EXPECT_EQ (0.0f, p.symmetry);
    EXPECT_FALSE (p.standingSet.steps[0].active);   // a constant wave has no corners
}

TEST (OscillatorPhase, AdvanceWrapsWhateverTheIncrement)
{
    EXPECT_EQ (0.9f + 0.3f - 1.0f, advancePhase (0.9f, 0.3f));   // unchanged below one cycle
    EXPECT_EQ (0.4f + 0.3f, advancePhase (0.4f, 0.3f));
    EXPECT_FLOAT_EQ (0.25f, advancePhase (0.5f, 2.75f));

    // Note 127 two octaves up at 44.1 kHz: more than a cycle per sample.
    const auto increment = 12543.854f * 4.0f / 44100.0f;
    auto phase = 0.0f;

    // The increment is about 1.138, so taking off a single cycle is not enough: 0.9 + 1.138 - 1 is
    // still above 1.
    for (int i = 0; i < 100000; ++i)
    {
        phase = advancePhase (phase, increment);
        ASSERT_GE (phase, 0.0f);
        ASSERT_LT (phase, 1.0f);
    }
}

TEST (OscillatorSettingsWave, MatchesTheOscillatorWaves)
{
    OscillatorTiming timing;
    Oscillator oscillator (timing, false);

    for (int choice = 0; choice < 3; ++choice)
    {
        oscillator.setShape (choice + 1);

        for (const auto s : { 0.0f, 0.3f, 1.0f })
        {
            oscillator.setSymmetry (s);

            for (const auto x : { 0.0f, 0.2f, 0.5f, 0.9f })
            {
                EXPECT_FLOAT_EQ (oscillator.naiveValueAt (x, s), WaveShape::settingsWaveAt (choice, s, 0, x)) << choice << " " << s << " " << x;
                EXPECT_EQ (-WaveShape::settingsWaveAt (choice, s, 0, x), WaveShape::settingsWaveAt (choice, s, 1, x));
            }
        }
    }

    EXPECT_EQ (1.0f - 2.0f * 0.3f, WaveShape::settingsWaveAt (0, 0.0f, 0, 0.3f));
}

// Per-voice LFOs call it from every render thread at once, each with its own symmetry.
TEST (OscillatorSettingsWave, ConcurrentCallsDoNotDisturbEachOther)
{
    std::vector<std::thread> threads;
    // Sized before any thread starts and written at one index per thread, so the counts need no
    // lock; they are read after the joins.
    std::vector<int> wrong (4, 0);

    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back ([t, &wrong]
        {
            // Gives 0.2, 0.35, 0.5 and 0.65, so that a value shared between calls would show as a
            // wrong result.
            const auto s = 0.2f + 0.15f * static_cast<float> (t);

            for (int i = 0; i < 20000; ++i)
            {
                const auto x = static_cast<float> (i % 100) / 100.0f;
                // Multiplies by the reciprocal instead of dividing, because the comparison is
                // exact and the two can round differently.
                const auto expected = x < s ? 2.0f * x * (1.0f / s) - 1.0f : 1.0f - 2.0f * (x - s) * (1.0f / (1.0f - s));

                if (WaveShape::settingsWaveAt (0, s, 0, x) != expected)
                    ++wrong[(size_t) t];
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    for (const auto count : wrong)
        EXPECT_EQ (0, count);
}
