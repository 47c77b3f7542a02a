#include "synth/engine/OutputGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
    float fromBits (std::uint32_t bits)
    {
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

    std::uint32_t bitsOf (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }
}

TEST (OutputGuard, PassesEverySampleWithinFullScaleBitForBit)
{
    // Every float from +0 up to 1, and its negative (-0 included), on a stride through
    // the bit patterns that still visits each binade thousands of times, then every
    // one of the last 2^16 floats below 1.
    const auto one = bitsOf (1.0f);

    for (std::uint32_t bits = 0; bits <= one; bits += bits < one - 65536 ? 997 : 1)
    {
        for (auto sign : { 0u, 0x80000000u })
        {
            const auto x = fromBits (bits | sign);
            ASSERT_EQ (bitsOf (x), bitsOf (OutputGuard::guard (x))) << x;
        }
    }
}

TEST (OutputGuard, BendsBeyondFullScaleSmoothlyAndStaysBelowTwo)
{
    // Continuous in value and slope where the bend starts.
    const float justAbove = std::nextafter (1.0f, 2.0f);
    EXPECT_EQ (justAbove, OutputGuard::guard (justAbove));

    for (float h : { 1e-3f, 1e-2f })
    {
        const auto slope = (OutputGuard::guard (1.0f + h) - 1.0f) / h;
        EXPECT_NEAR (1.0, slope, 2.0 * h) << h;
    }

    // Rising (until it meets the largest float below 2), odd and below 2 all the way to
    // the largest floats and infinity.
    const float inputs[] = { 1.001f, 1.1f, 1.5f, 2.0f, 4.0f, 10.0f, 100.0f, 1e4f, 1e7f, 2e7f, 1e30f,
                             std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity() };
    float previous = 1.0f;

    for (float x : inputs)
    {
        const auto y = OutputGuard::guard (x);
        EXPECT_GE (y, previous) << x;
        EXPECT_LT (y, OutputGuard::ceiling) << x;
        EXPECT_LE (y, x) << x;
        EXPECT_EQ (-y, OutputGuard::guard (-x)) << x;
        previous = y;
    }

    EXPECT_FLOAT_EQ (1.5f, OutputGuard::guard (2.0f));
    EXPECT_FLOAT_EQ (1.9f, OutputGuard::guard (10.0f));
}

TEST (OutputGuard, GuardsABufferInPlace)
{
    float samples[] = { 0.5f, -1.0f, 3.0f, -40.0f, 1.0f };
    OutputGuard::guard (samples, 5);

    const float expected[] = { 0.5f, -1.0f, 2.0f - 1.0f / 3.0f, -(2.0f - 1.0f / 40.0f), 1.0f };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (expected[i], samples[i]) << i;
}
