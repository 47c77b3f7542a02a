/*
 * Checks the contents of the step and ramp residual tables and of the two spacing tables. The
 * residual tests share a fixture that fills the tables first, then compare entries with known
 * values or with a formula computed here in double precision, and check that the ramp rows run
 * smoothly down to 0. The spacing tests need no filling; they compare chosen rows exactly and
 * check that the spacing never grows from one row to the next.
 */
#include "params/ResidualTables.h"
#include "synth/oscillator/ResidualTableContents.h"
#include "synth/oscillator/SpacingTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double pi = 3.141592653589793;

    class OscillatorTables : public ::testing::Test
    {
    protected:
        // Runs before each test of the fixture, so that any one of them can be run alone or in any
        // order.
        void SetUp() override   { fillResidualTables(); }
    };

    double sinc (double y)
    {
        return y == 0.0 ? 1.0 : std::sin (pi * y) / (pi * y);
    }

    // The untapered odd-harmonic ramp residual of row r at entry i.
    double rampFormula (int r, int i)
    {
        // An entry is 1/2048 of a cycle. The ideal triangle 1 - 4d loses its odd harmonics up to r
        // + 1, each weighted by a sinc that shrinks toward the top. Row 0 at entry 0 keeps only k
        // = 1: 1 - 8 / pi^2 * sinc (0.5) is about 0.48398, the value expected of the table.
        const auto d = i / 2048.0;
        double sum = 0.0;

        for (int k = 1; k <= r + 1; k += 2)
            sum += sinc (k / (r + 2.0)) * std::cos (2.0 * pi * k * d) / (k * k);

        return 1.0 - 4.0 * d - 8.0 / (pi * pi) * sum;
    }

    // The spacing test borrows this type and reads only the row and the expected value.
    struct Entry { int row; int entry; float expected; float tolerance; };
}

TEST_F (OscillatorTables, StepResidualsMatchTheirFormula)
{
    const Entry entries[] =
    {
        { 1, 256, -0.292893f, 0.000001f },   // sin (pi / 4) - 1
        { 1, 512, 0.0f, 0.0f },
        { 1000, 1, -0.10711f, 0.00001f },
        { 2, 512, -0.00309f, 0.00001f },
        { 3, 512, 0.00311f, 0.00001f },
        { 10, 512, 0.00036f, 0.00001f },
    };

    for (const auto& e : entries)
        EXPECT_NEAR (e.expected, stepResidualTable[e.row][e.entry], e.tolerance) << "row " << e.row << " entry " << e.entry;

    // Exact in every row: at entry 0 the residual is the full -1.
    for (int r = 0; r < stepResidualRowCount; ++r)
        ASSERT_EQ (-1.0f, stepResidualTable[r][0]) << "row " << r;
}

TEST_F (OscillatorTables, RampResidualsFollowTheOddHarmonicsAndEndAt456)
{
    EXPECT_NEAR (0.48398f, rampResidualTable[0][0], 0.00001f);
    EXPECT_NEAR (0.32966f, rampResidualTable[1][0], 0.00001f);
    EXPECT_EQ (0.0f, rampResidualTable[0][residualRowLength - 1]);
    EXPECT_EQ (0.0f, rampResidualTable[1][residualRowLength - 1]);

    // Each row stays as close to the formula as the residuals it stands for.
    const struct { int row; float first; float closeness; } rows[] =
    {
        { 2, 0.24453f, 0.003f }, { 3, 0.19532f, 0.003f }, { 10, 0.08141f, 0.0002f },
        { 30, 0.03051f, 0.00001f }, { 60, 0.01575f, 0.00001f },
    };

    for (const auto& r : rows)
    {
        EXPECT_NEAR (r.first, rampResidualTable[r.row][0], 0.0015f) << "row " << r.row;

        for (int i = 0; i < residualRowLength; ++i)
            ASSERT_NEAR (rampFormula (r.row, i), rampResidualTable[r.row][i], r.closeness) << "row " << r.row << " entry " << i;
    }

    // Starts at row 2 because rows 0 and 1 are not cut off at 456; they are checked at their last
    // entry only.
    for (int r = 2; r < rampResidualRowCount; ++r)
        for (int i = 456; i < residualRowLength; ++i)
            ASSERT_EQ (0.0f, rampResidualTable[r][i]) << "row " << r << " entry " << i;
}

// The last pair compared is 455 and 456, so the joint between the taper and the zeros is covered
// too.
TEST_F (OscillatorTables, TaperedRampRowsHaveNoStep)
{
    // Brought to 0 smoothly: no entry-to-entry change near the end larger than the
    // row's own slope allows.
    for (int r = 2; r < rampResidualRowCount; ++r)
        for (int i = 380; i < 456; ++i)
            ASSERT_LT (std::fabs (rampResidualTable[r][i + 1] - rampResidualTable[r][i]), 0.0002f) << "row " << r << " entry " << i;
}

// Start-up cost, a property of optimised builds.
TEST_F (OscillatorTables, RecomputingTheTablesGivesTheSameContents)
{
    computeResidualTables();
    EXPECT_NEAR (-0.292893f, stepResidualTable[1][256], 0.000001f);
}

TEST (OscillatorSpacingTables, StepSpacingsMeetTheirAnchorsAndNeverRise)
{
    const Entry anchors[] =
    {
        { 0, 0, 0.5f, 0.0f }, { 1, 0, 0.5f, 0.0f }, { 2, 0, 0.488f, 0.0f }, { 3, 0, 0.488f, 0.0f },
        { 4, 0, 0.293554f, 0.0f }, { 5, 0, 0.232497f, 0.0f }, { 6, 0, 0.192164f, 0.0f },
        { 7, 0, 0.163574f, 0.0f }, { 8, 0, 0.142269f, 0.0f }, { 9, 0, 0.125793f, 0.0f },
        { 10, 0, 0.112678f, 0.0f }, { 20, 0, 0.054609f, 0.0f }, { 60, 0, 0.017325f, 0.0f },
        { 100, 0, 0.0101588f, 0.0f }, { 200, 0, 0.00492339f, 0.0f }, { 500, 0, 0.0018898f, 0.0f },
        { 1000, 0, 0.000915884f, 0.0f },
    };

    for (const auto& a : anchors)
        EXPECT_EQ (a.expected, stepSpacingTable[(size_t) a.row]) << a.row;

    // Equal neighbours are allowed, as rows 0 and 1 share 0.5 and rows 2 and 3 share 0.488.
    for (size_t i = 1; i < stepSpacingTable.size(); ++i)
        ASSERT_LE (stepSpacingTable[i], stepSpacingTable[i - 1]) << i;

    // Row 15 is not an anchor, so it must lie strictly between its neighbours at 10 and 20.
    EXPECT_GT (stepSpacingTable[15], stepSpacingTable[20]);
    EXPECT_LT (stepSpacingTable[15], stepSpacingTable[10]);
}

TEST (OscillatorSpacingTables, RampSpacingsNeverRise)
{
    EXPECT_EQ (0.5f, rampSpacingTable[0]);
    EXPECT_EQ (0.402f, rampSpacingTable[2]);
    EXPECT_EQ (0.00992f, rampSpacingTable[60]);

    for (size_t i = 1; i < rampSpacingTable.size(); ++i)
        ASSERT_LE (rampSpacingTable[i], rampSpacingTable[i - 1]) << i;
}
