/*
 * Checks NoiseSource draw by draw. Each test records the draws that follow a seed, seeds the
 * generator again and compares the noise with the recorded list. The comparisons are largely
 * exact, so the order and number of draws are part of what is tested. FakeRate supplies the step
 * per sample, and ReferencePink works out the pink noise separately from the same draws.
 */
#include "synth/voice/NoiseSource.h"

#include "platform/CrtRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
    constexpr float scale = 1.0f / 32767.0f;

    struct FakeRate : NoiseSource::Owner
    {
        // The step is the share of a 22050 Hz period that one sample covers: 0.5 at 44.1 kHz,
        // about 0.23 at 96 kHz.
        explicit FakeRate (float sampleRate)
            : step (22050.0f / sampleRate), inverse (sampleRate / 22050.0f) {}

        float getNoiseStep() const override        { return step; }
        float getNoiseStepInverse() const override { return inverse; }

        float step, inverse;
    };

    // The next draws of the calling thread's generator after seeding it.
    std::vector<float> drawsAfterSeed (unsigned int seed, int count)
    {
        // Recording moves the generator on by count draws, so callers must seed again before they
        // run the noise.
        platform::crtSrand (seed);
        std::vector<float> draws;

        for (int i = 0; i < count; ++i)
            draws.push_back (static_cast<float> (platform::crtRand()) * scale);

        return draws;
    }

    // The pink noise as the five stages and the kept, limited sum define it.
    struct ReferencePink
    {
        float step (const std::vector<float>& draws, size_t& next)
        {
            static constexpr std::array<float, 5> thresholds { 0.00198f, 0.01478f, 0.06378f, 0.23378f, 0.91578f };
            static constexpr std::array<float, 5> base { 0.23980224f, 0.18726823f, 0.16378245f, 0.19468479f, 0.21446231f };
            const auto u = draws[next++];

            // The first draw picks a stage and a second one gives its new value: 0.5 lies between
            // 0.23378 and 0.91578 and renews the last stage. Above 0.91578 no stage changes and
            // only one draw is used.
            for (size_t k = 0; k < thresholds.size(); ++k)
            {
                if (u <= thresholds[k])
                {
                    const auto fresh = (draws[next++] - 0.5f) * (base[k] * 1.75f) * 2.0f;
                    sum = sum - stages[k] + fresh;
                    stages[k] = fresh;
                    break;
                }
            }

            // The limited value is kept, so after a clamp the sum no longer equals the total of
            // the stages. Limiting only the returned value would make later steps differ.
            sum = std::clamp (sum, -1.0f, 1.0f);
            return sum;
        }

        std::array<float, 5> stages {};
        float sum = 0.0f;
    };

    class NoiseSourceTest : public ::testing::Test
    {
    protected:
        static constexpr unsigned int seed = 4711;
    };
}

TEST_F (NoiseSourceTest, ResetDrawsHeldValuesThenRunsThePinkStagesIn)
{
    FakeRate rate (44100.0f);
    NoiseSource noise (rate);

    const auto draws = drawsAfterSeed (seed, 200);
    platform::crtSrand (seed);
    noise.reset();

    // The first calls return the held values drawn first: A, then B.
    EXPECT_EQ (draws[0], noise.smoothRandomA());
    EXPECT_EQ (draws[1], noise.smoothRandomB());

    // Starts over so that the count below holds whatever the two calls above drew. next begins at
    // 2 for the two held values.
    platform::crtSrand (seed);
    noise.reset();
    ReferencePink reference;
    size_t next = 2;

    for (int i = 0; i < 10; ++i)
        reference.step (draws, next);

    // The generator's next value must be the first one the reference has not used, which proves
    // that reset took exactly that many draws.
    EXPECT_EQ (draws[next], static_cast<float> (platform::crtRand()) * scale);
}

TEST_F (NoiseSourceTest, PinkStepFollowsTheGeneratorAndKeepsItsLimitedSum)
{
    FakeRate rate (44100.0f);
    NoiseSource noise (rate);
    const int steps = 20000;
    // Room for the two held values and at most two draws for each step.
    const auto draws = drawsAfterSeed (seed, 2 + 2 * (10 + steps));

    platform::crtSrand (seed);
    noise.reset();
    ReferencePink reference;
    size_t next = 2;

    for (int i = 0; i < 10; ++i)
        reference.step (draws, next);

    int limited = 0;

    for (int i = 0; i < steps; ++i)
    {
        const auto expected = reference.step (draws, next);
        ASSERT_EQ (expected, noise.pinkStep()) << i;
        limited += std::abs (expected) == 1.0f ? 1 : 0;
    }

    // The stages reach +-1.75 together, so the limit is hit and later steps go on from it.
    EXPECT_GT (limited, 0);
}

TEST_F (NoiseSourceTest, SmoothRandomAt44kHoldsEachValueForTwoSamples)
{
    FakeRate rate (44100.0f);
    NoiseSource noise (rate);
    const auto first = noise.smoothRandomA();
    const auto draws = drawsAfterSeed (seed, 4);
    platform::crtSrand (seed);

    EXPECT_EQ (first, noise.smoothRandomA());   // the step falls at the end of this sample
    EXPECT_EQ (draws[0], noise.smoothRandomA());
    EXPECT_EQ (draws[0], noise.smoothRandomA());

    // Channel B keeps its own phase and held value; its step takes the next draw.
    const auto heldB = noise.smoothRandomB();
    EXPECT_EQ (heldB, noise.smoothRandomB());
    // Both channels draw from one generator in call order: A's fourth call took draws[1], B's
    // second took draws[2], and A's sixth takes draws[3].
    EXPECT_EQ (draws[1], noise.smoothRandomA());
    EXPECT_EQ (draws[1], noise.smoothRandomA());
    EXPECT_EQ (draws[3], noise.smoothRandomA());
    EXPECT_EQ (draws[2], noise.smoothRandomB());
}

TEST_F (NoiseSourceTest, SmoothRandomAt96kBlendsOnTheStepSample)
{
    FakeRate rate (96000.0f);
    NoiseSource noise (rate);
    const auto draws = drawsAfterSeed (seed, 64);
    platform::crtSrand (seed);

    auto held = noise.smoothRandomA();
    size_t drawn = 0;
    int lastStep = 0;

    for (int i = 1; i < 200; ++i)
    {
        const auto out = noise.smoothRandomA();

        if (out == held)
            continue;

        // A changed output marks a step: this sample is a blend of the old and new values, and the
        // next one must be the new value itself.
        const auto fresh = draws[drawn++];
        EXPECT_GE (out, std::min (held, fresh)) << i;
        EXPECT_LE (out, std::max (held, fresh)) << i;

        if (drawn > 1)
        {
            // 96000 / 22050 is about 4.35, so steps lie 4 or 5 samples apart. The first step has
            // no earlier one to measure from.
            EXPECT_TRUE (i - lastStep == 4 || i - lastStep == 5) << i;
        }

        lastStep = i;
        held = fresh;
        EXPECT_EQ (held, noise.smoothRandomA());
        // Counts the extra sample read in the line above.
        ++i;
    }

    EXPECT_NEAR (200.0 * 22050.0 / 96000.0, static_cast<double> (drawn), 1.0);
}

TEST_F (NoiseSourceTest, SmoothRandomBelow40kIsWhiteNoise)
{
    FakeRate rate (32000.0f);
    NoiseSource noise (rate);
    const auto draws = drawsAfterSeed (seed, 6);
    platform::crtSrand (seed);

    // At this rate each call returns a new draw unblended, so A and B take turns through the list
    // and no held value comes first.
    for (size_t i = 0; i < draws.size(); i += 2)
    {
        EXPECT_EQ (draws[i], noise.smoothRandomA());
        EXPECT_EQ (draws[i + 1], noise.smoothRandomB());
    }
}
