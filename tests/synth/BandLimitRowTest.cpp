/*
 * Checks how a BandLimitRow picks two neighbouring rows of the residual tables, and how its
 * residuals interpolate between entries and blend the rows by weight. The fixture overwrites a few
 * rows with values that are easy to compute by hand and restores them afterwards. The order in a
 * test is set, then weight where it matters, then the residual calls, which read both from the
 * record.
 */
#include "synth/oscillator/BandLimitRow.h"

#include "params/ResidualTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    using Row = float[residualRowLength];

    // Fills a few residual rows with recognisable ramps and puts the tables back after
    // the test, so other tests see the real contents.
    class BandLimitRowTest : public ::testing::Test
    {
    protected:
        // Neighbours, because a row is blended with the one below it, and both above row 2, which
        // has a rule of its own.
        static constexpr int previousRow = 4;
        static constexpr int currentRow = 5;

        void SetUp() override
        {
            // Saving has to come before the loop below, or TearDown would put the test values back
            // instead of the real ones.
            save (stepResidualTable[1]);
            save (stepResidualTable[2]);
            save (stepResidualTable[previousRow]);
            save (stepResidualTable[currentRow]);
            save (rampResidualTable[1]);
            save (rampResidualTable[2]);
            save (rampResidualTable[previousRow]);
            save (rampResidualTable[currentRow]);

            for (int i = 0; i < residualRowLength; ++i)
            {
                stepResidualTable[1][i] = 1000.0f;
                stepResidualTable[2][i] = 500.0f;
                rampResidualTable[1][i] = 1000.0f;
                rampResidualTable[2][i] = 500.0f;
                // Entry i holds i here and 2i + 1 in the row above, so a result tells which row
                // and entry were read.
                stepResidualTable[previousRow][i] = static_cast<float> (i);
                stepResidualTable[currentRow][i] = static_cast<float> (2 * i + 1);
                rampResidualTable[previousRow][i] = static_cast<float> (i);
                rampResidualTable[currentRow][i] = static_cast<float> (2 * i + 1);
            }
        }

        void TearDown() override
        {
            for (auto& [row, contents] : saved)
                std::copy (contents.begin(), contents.end(), *row);
        }

        BandLimitRow record;

    private:
        void save (Row& row)
        {
            saved.push_back ({ &row, std::vector<float> (row, row + residualRowLength) });
        }

        std::vector<std::pair<Row*, std::vector<float>>> saved;
    };
}

TEST_F (BandLimitRowTest, SetPointsAtTheRowAndTheOneBelow)
{
    BandLimitRow::set (currentRow, record);

    EXPECT_EQ (currentRow, record.row);
    EXPECT_EQ (stepResidualTable[currentRow], record.stepRow);
    EXPECT_EQ (stepResidualTable[previousRow], record.stepRowPrevious);
    EXPECT_EQ (rampResidualTable[currentRow], record.rampRow);
    EXPECT_EQ (rampResidualTable[previousRow], record.rampRowPrevious);

    // Row 0 has no row below it, so it is its own previous row.
    BandLimitRow::set (0, record);
    EXPECT_EQ (stepResidualTable[0], record.stepRow);
    EXPECT_EQ (stepResidualTable[0], record.stepRowPrevious);
    EXPECT_EQ (rampResidualTable[0], record.rampRowPrevious);
}

TEST_F (BandLimitRowTest, RampRowsStopAtTheLastRampRow)
{
    BandLimitRow::set (1000, record);
    EXPECT_EQ (stepResidualTable[1000], record.stepRow);
    EXPECT_EQ (rampResidualTable[60], record.rampRow);
    EXPECT_EQ (rampResidualTable[59], record.rampRowPrevious);

    // Both rows lie past the last ramp row: the step pointers move on while the ramp pointers stay
    // at 60 and 59.
    BandLimitRow::set (61, record);
    BandLimitRow::set (70, record);
    EXPECT_EQ (stepResidualTable[69], record.stepRowPrevious);
    EXPECT_EQ (rampResidualTable[60], record.rampRow);
    EXPECT_EQ (rampResidualTable[59], record.rampRowPrevious);

    BandLimitRow::set (59, record);
    EXPECT_EQ (rampResidualTable[59], record.rampRow);
    EXPECT_EQ (rampResidualTable[58], record.rampRowPrevious);
}

TEST_F (BandLimitRowTest, NoRowGivesNoResidual)
{
    // Gives the record real row pointers first, so the zeros must come from row -1 and not from an
    // empty record.
    BandLimitRow::set (currentRow, record);
    BandLimitRow::set (-1, record);

    EXPECT_EQ (-1, record.row);
    EXPECT_EQ (0.0f, BandLimitRow::stepResidual (0.1f, record));
    EXPECT_EQ (0.0f, BandLimitRow::rampResidual (0.1f, record));
}

TEST_F (BandLimitRowTest, ResidualsInterpolateAndBlendByWeight)
{
    BandLimitRow::set (currentRow, record);
    // The weight is the share of the current row; the row below gets the other 0.75.
    record.weight = 0.25f;

    // Half-way between entries 100 and 101: 100.5 below, 202 in the current row.
    const auto x = 100.5f / 2048.0f;
    // 75.375 + 50.5 = 125.875, which a float holds exactly, so plain equality works.
    const auto blended = 0.75f * 100.5f + 0.25f * 202.0f;

    EXPECT_EQ (blended, BandLimitRow::stepResidual (x, record));
    EXPECT_EQ (-blended, BandLimitRow::rampResidual (x, record));

    // A quarter cycle away reads the last entries.
    EXPECT_EQ (0.75f * 512.0f + 0.25f * 1025.0f, BandLimitRow::stepResidual (0.25f, record));

    record.weight = 1.0f;
    EXPECT_EQ (1.0f, BandLimitRow::stepResidual (0.0f, record));
}

TEST_F (BandLimitRowTest, RowTwoIsNeverBlendedWithRowOne)
{
    BandLimitRow::set (2, record);
    // Blending would give 0.9 × 1000 + 0.1 × 500 = 950; the expected 500 is row 2 alone.
    record.weight = 0.1f;

    EXPECT_EQ (500.0f, BandLimitRow::stepResidual (0.1f, record));
    EXPECT_EQ (-500.0f, BandLimitRow::rampResidual (0.1f, record));

    BandLimitRow::set (3, record);
    record.weight = 0.5f;
    // Row 3 does blend with row 2. The fixture does not overwrite row 3, so its share is read from
    // the table.
    EXPECT_EQ (0.5f * 500.0f + 0.5f * stepResidualTable[3][0], BandLimitRow::stepResidual (0.0f, record));
}
