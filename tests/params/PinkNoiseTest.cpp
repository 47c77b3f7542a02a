/*
 * Checks a pink noise source against a second implementation of the same algorithm, then checks
 * repeatability and output ranges. Both sides start from one seed and must draw random numbers in
 * the same order, because one extra draw shifts everything after it. Comparisons are exact, so the
 * order of floating-point operations counts as well.
 */
#include "params/PinkNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace
{
    // The 48-bit generator and the five stages, as the pink noise is defined.
    struct ReferencePink
    {
        explicit ReferencePink (std::uint64_t seed) : state (seed)
        {
            for (int i = 0; i < 10; ++i)
                next();
        }

        double uniform()
        {
            // The product may wrap at 64 bits: 2^48 divides 2^64, so the remainder is still right.
            state = (state * 25214903917u + 11u) % (std::uint64_t { 1 } << 48);
            return static_cast<double> (static_cast<std::uint32_t> (state >> 16)) / 4294967296.0;
        }

        double next()
        {
            static constexpr std::array<double, 5> thresholds { 0.00198, 0.01478, 0.06378, 0.23378, 0.91578 };
            static constexpr std::array<double, 5> amplitudes { 3.8024, 2.9694, 2.597, 3.087, 3.4006 };
            const auto u = uniform();

            for (size_t k = 0; k < thresholds.size(); ++k)
            {
                // The first threshold not below u picks the one stage to renew, and only then is a
                // second number drawn. With u = 0.05 that is stage 2; above 0.91578 the sum stays
                // as it was.
                if (u <= thresholds[k])
                {
                    const auto fresh = (uniform() - 0.5) * 2.0 * amplitudes[k];
                    sum = sum + fresh - stages[k];
                    stages[k] = fresh;
                    break;
                }
            }

            // 15.8564 is the sum of the five amplitudes, so the quotient fits -1 to 1 and the
            // clamp catches rounding in the running sum.
            return std::clamp (sum / 15.8564, -1.0, 1.0);
        }

        std::uint64_t state;
        std::array<double, 5> stages {};
        double sum = 0.0;
    };
}

TEST (PinkNoise, FollowsTheSeededGenerator)
{
    for (std::uint64_t seed : { std::uint64_t { 0 }, std::uint64_t { 1700000000123 } })
    {
        PinkNoise noise (seed);
        ReferencePink reference (seed);

        for (int i = 0; i < 5000; ++i)
        {
            ASSERT_EQ (reference.next(), noise.next()) << seed << " " << i;

            // nextUniform() has to take one number from the generator that next() uses, or the
            // pink values after it stop matching.
            if (i % 100 == 0)
            {
                ASSERT_EQ ((reference.uniform() - 0.5) * 2.0, noise.nextUniform()) << seed << " " << i;
            }
        }
    }
}

TEST (PinkNoise, SameSeedSameSequence)
{
    PinkNoise a (123456789), b (123456789), c (123456790);
    bool differs = false;

    for (int i = 0; i < 100; ++i)
    {
        const auto value = a.next();
        EXPECT_EQ (value, b.next());
        differs = differs || value != c.next();
    }

    EXPECT_TRUE (differs);
}

TEST (PinkNoise, StaysWithinItsRanges)
{
    PinkNoise noise;

    for (int i = 0; i < 20000; ++i)
    {
        const auto pink = noise.next();
        const auto uniform = noise.nextUniform();
        ASSERT_GE (pink, -1.0);
        ASSERT_LE (pink, 1.0);
        ASSERT_GE (uniform, -1.0);
        ASSERT_LT (uniform, 1.0);
    }
}
