/*
 * Checks how BandLimitState::select turns a pitch into a residual row, a blend weight against the
 * row below and the frequency bounds within which that row stays valid. In these cases a tone with
 * n whole harmonics up to Nyquist gets row n - 1, limited to 1000. The call also writes the
 * matching spacings into the oscillator it is given, so the tests read both objects afterwards.
 */
#include "synth/oscillator/BandLimitState.h"
#include "synth/oscillator/Oscillator.h"
#include "synth/oscillator/SpacingTables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    constexpr float nyquist = 22050.0f;

    struct OscillatorBandLimit : public ::testing::Test
    {
        OscillatorBandLimit()   { band.resetForNote(); }

        // Declared before the oscillator, which is constructed from it: members are initialised in
        // declaration order.
        OscillatorTiming timing;
        Oscillator oscillator { timing, false };
        BandLimitState band;
    };
}

TEST_F (OscillatorBandLimit, RowCountsTheHarmonicsBelowNyquist)
{
    band.select (441.0f, nyquist, true, oscillator);

    EXPECT_EQ (49, band.record.row);
    EXPECT_EQ (49, band.voiceRow);
    EXPECT_FLOAT_EQ (441.0f, band.upper);
    // Row 49 reaches down to the pitch where a 51st harmonic would fit, about 432.4 Hz. Its upper
    // bound, 22050 / 50, still belongs to it.
    EXPECT_FLOAT_EQ (nyquist / 51.0f, band.lower);
    EXPECT_EQ (0.0f, band.record.weight);   // 50 harmonics exactly: the row below's residual
    EXPECT_EQ (stepResidualTable[48], band.record.stepRowPrevious);

    // The second oscillator uses its row alone.
    band.select (441.0f, nyquist, false, oscillator);
    EXPECT_EQ (49, band.record.row);
    EXPECT_EQ (1.0f, band.record.weight);
}

TEST_F (OscillatorBandLimit, WeightIsTheFractionAboveTheRow)
{
    // 10.5 harmonics give row 9 half the weight and row 8 the other half. The spacing tables are
    // indexed by row minus one, hence entries 8 and 7.
    band.select (22050.0f / 10.5f, nyquist, true, oscillator);

    EXPECT_EQ (9, band.record.row);
    EXPECT_NEAR (0.5f, band.record.weight, 0.0001f);
    EXPECT_NEAR (0.5f * stepSpacingTable[7] + 0.5f * stepSpacingTable[8], oscillator.stepSpacing, 1.0e-6f);
    EXPECT_NEAR (0.5f * rampSpacingTable[7] + 0.5f * rampSpacingTable[8], oscillator.rampSpacing, 1.0e-6f);
    EXPECT_EQ (std::max (oscillator.stepSpacing, oscillator.rampSpacing), oscillator.wideSpacing);
}

TEST_F (OscillatorBandLimit, AboveNyquistNothingIsCorrected)
{
    band.select (30000.0f, nyquist, true, oscillator);

    EXPECT_EQ (-1, band.record.row);
    EXPECT_EQ (0, band.voiceRow);
    EXPECT_EQ (0.5f, oscillator.stepSpacing);
    EXPECT_EQ (0.5f, oscillator.rampSpacing);
    EXPECT_EQ (0.0f, BandLimitRow::stepResidual (0.1f, band.record));
    EXPECT_EQ (0.0f, BandLimitRow::rampResidual (0.1f, band.record));
}

TEST_F (OscillatorBandLimit, VeryLowPitchesUseTheLastRows)
{
    // 22050 harmonics would fit, so the row is limited. Row 1000 shares entry 60 of the ramp
    // residuals but has a step spacing of its own.
    band.select (1.0f, nyquist, true, oscillator);
    EXPECT_EQ (1000, band.record.row);
    EXPECT_EQ (rampResidualTable[60], band.record.rampRow);
    EXPECT_EQ (stepSpacingTable[999], oscillator.stepSpacing);

    band.select (0.0001f, nyquist, true, oscillator);
    EXPECT_EQ (1000, band.record.row);
}

TEST_F (OscillatorBandLimit, RowIsRecomputedOnlyOutsideItsBounds)
{
    // 22 whole harmonics give row 21, valid from 22050 / 23 to 22050 / 22, about 958.7 to 1002.3
    // Hz. 1001 Hz lies inside and keeps the bounds, while 1102.5 Hz lies above them.
    band.select (1000.0f, nyquist, true, oscillator);
    const auto lower = band.lower;
    const auto upper = band.upper;

    band.select (1001.0f, nyquist, true, oscillator);
    EXPECT_EQ (21, band.record.row);
    EXPECT_EQ (lower, band.lower);
    EXPECT_EQ (upper, band.upper);

    band.select (nyquist / 20.0f, nyquist, true, oscillator);
    EXPECT_EQ (19, band.record.row);

    band.resetForNote();
    band.select (nyquist / 20.0f, nyquist, true, oscillator);
    EXPECT_EQ (19, band.record.row);
}
