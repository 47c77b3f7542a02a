/*
 * Compares the sync ratios with their printed labels and checks the time curve and the row choice
 * for envelope sync. Labels are parsed back into numbers, so the two tables cannot drift apart
 * unnoticed. The curve is checked at spot values, against its formula and between two entries.
 */
#include "params/SyncTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace
{
    // Reads a label such as "2", "2/3" or "4 1/2" as a number.
    double labelValue (const std::string& label)
    {
        // For "4 1/2" a blank follows the first number, so 4 becomes the whole part and 1/2 is
        // added, giving 4.5. A plain "2" has no slash; that read fails and leaves the denominator
        // at 1.
        std::istringstream in (label);
        double whole = 0.0, numerator = 0.0, denominator = 1.0;
        char slash = 0;

        in >> numerator;

        if (in.peek() == ' ')
        {
            whole = numerator;
            in >> numerator;
        }

        if (in >> slash >> denominator)
        {
            EXPECT_EQ ('/', slash) << label;
        }

        return whole + numerator / denominator;
    }
}

TEST (SyncTables, EveryLabelNamesItsRatio)
{
    for (int row = 0; row < syncRowCount; ++row)
    {
        for (int k = 0; k < syncPositionCount; ++k)
        {
            const std::string label = beatDivisionLabels[row][k];
            EXPECT_EQ (static_cast<float> (labelValue (label)), syncRatioTable[row][k]) << row << " " << k << " " << label;
        }
    }
}

TEST (SyncTables, RatiosAreTheNearestFloats)
{
    EXPECT_EQ (0.33333334f, syncRatioTable[0][1]);
    EXPECT_EQ (0.6666667f, syncRatioTable[0][3]);
    EXPECT_EQ (1.3333334f, syncRatioTable[2][1]);
    EXPECT_EQ (1.6666666f, syncRatioTable[1][5]);
    EXPECT_EQ (4.5f, syncRatioTable[2][6]);
    EXPECT_STREQ ("4 1/2", beatDivisionLabels[2][6]);
}

TEST (SyncTables, TimeCurveSpotValues)
{
    struct Case { float x; float expected; float tolerance; };
    // The curve is 10 * (10^(x^4) - 1): at 0.5 that is 10 * (10^0.0625 - 1) = 1.54782, and at 1 it
    // is 90. A tolerance of 0 asks for an exact match.
    const Case cases[] =
    {
        { 0.0f,    0.0f,     0.0f },
        { 0.125f,  0.0056f,  0.00005f },
        { 0.5f,    1.54782f, 0.00001f },
        { 0.75f,   10.72f,   0.005f },
        { 0.875f,  28.56f,   0.005f },
        { 1.0f,    90.0f,    0.0f },
        { -0.1f,   90.0f,    0.0f },   // negative inputs give the top of the curve, not 0
        { -0.0001f, 90.0f,   0.0f },
        { 1.5f,    90.0f,    0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 90.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.expected, timeCurve (c.x), c.tolerance) << c.x;
}

TEST (SyncTables, TimeCurveInterpolatesBetweenEntries)
{
    // Entries lie 1/2048 apart, so a quarter of a step tests the straight line between two
    // neighbours.
    const auto step = 1.0f / 2048.0f;
    const auto low = timeCurve (0.5f);
    const auto high = timeCurve (0.5f + step);

    EXPECT_LT (low, high);
    EXPECT_FLOAT_EQ (low + (high - low) * 0.25f, timeCurve (0.5f + 0.25f * step));
    EXPECT_NEAR (10.0 * (std::pow (10.0, std::pow (0.5 + step, 4.0)) - 1.0), high, 1e-6);
}

TEST (SyncTables, EnvelopeSyncRow)
{
    struct Case { float value; int choice; int expectedRow; };
    // Below 0.05 the envelope is unsynced, which is row -1. From there on the row is the choice
    // less one, but not below 0.
    const Case cases[] =
    {
        { 0.0f,   0, -1 },
        { 0.049f, 0, -1 },
        { std::numeric_limits<float>::quiet_NaN(), 0, -1 },
        { 0.05f,  0,  0 },   // synced by value while the choice is still "Off": the x1 row, as the host text shows
        { 0.1f,   0,  0 },
        { 0.25f,  1,  0 },
        { 0.5f,   2,  1 },
        { 0.75f,  3,  2 },
        { 1.0f,   4,  3 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.expectedRow, envelopeSyncRow (c.value, c.choice)) << c.value << " " << c.choice;
}
