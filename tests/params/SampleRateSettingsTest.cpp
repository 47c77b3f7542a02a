/*
 * Checks the values derived from a sample rate, namely the lookahead, the fade step and the
 * logarithmic cutoff range, at common rates and at the lookahead's upper limit.
 */
#include "params/SampleRateSettings.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SampleRateSettings, EveryCommonRate)
{
    // The lookahead is 2 ms in whole samples: 44100 * 0.002 = 88.2 gives 88.
    const struct { double rate; int lookahead; double topHz; } cases[] =
    {
        { 22050.0,  44, 10000.0 },      // below 44.1 kHz the top stays at 20000 / 44100 of the rate
        { 44100.0,  88, 20000.0 },
        { 48000.0,  96, 20000.0 },
        { 96000.0, 192, 20000.0 },
        { 192000.0, 384, 20000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        const auto s = SampleRateSettings::forRate (c.rate);

        EXPECT_EQ (c.lookahead, s.lookahead);
        EXPECT_EQ ((float) c.rate, s.sampleRate);
        EXPECT_EQ (1.0f / (float) c.rate, s.sampleTime);
        EXPECT_EQ (176.4f / (float) c.rate, s.fadeStep);

        // The low end and its logarithm in single precision, the top in double.
        EXPECT_EQ ((float) (7.0 / c.rate), s.lowestCutoff);
        EXPECT_EQ ((float) (c.topHz / c.rate), s.highestCutoff);
        EXPECT_EQ ((double) std::log10 (s.lowestCutoff), s.cutoffLogBase);
        EXPECT_EQ ((float) s.cutoffLogRange, s.cutoffDecades);

        // The mapping spans 7 Hz to the top.
        EXPECT_NEAR (7.0, std::pow (10.0, s.cutoffLogBase) * c.rate, 1e-5);
        // The base carries a single-precision rounding error that the range has to make up for, so
        // their sum may be held to a tighter tolerance than the base alone.
        EXPECT_NEAR (c.topHz, std::pow (10.0, s.cutoffLogBase + s.cutoffLogRange) * c.rate, 1e-6);
    }
}

TEST (SampleRateSettings, TheLookaheadStopsAtItsLongest)
{
    // 768000 * 0.002 would be 1536 samples, so the limit applies; 511600 gives 1023.2 and still
    // comes out as its own 1023.
    EXPECT_EQ (SampleRateSettings::maxLookahead, SampleRateSettings::forRate (768000.0).lookahead);
    EXPECT_EQ (SampleRateSettings::maxLookahead, SampleRateSettings::forRate (512000.0).lookahead);
    EXPECT_EQ (1023, SampleRateSettings::forRate (511600.0).lookahead);
}
