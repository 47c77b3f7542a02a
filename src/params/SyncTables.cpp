/*
 * Holds the tempo-sync ratios with their texts, and turns normalised values into seconds or into a
 * row of those ratios. timeCurve interpolates in a table of 2049 points that is built once;
 * envelopeSyncRow decides whether the times of an envelope are seconds or beats.
 */
#include "params/SyncTables.h"

#include "params/LookupTables.h"

#include <algorithm>
#include <array>
#include <cmath>

const float syncRatioTable[syncRowCount][syncPositionCount] =
{
    { 1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 2.0f / 3.0f, 1.0f, 4.0f / 3.0f, 3.0f / 2.0f, 5.0f / 3.0f, 2.0f },
    { 1.0f / 2.0f, 2.0f / 3.0f, 1.0f,        4.0f / 3.0f, 3.0f / 2.0f, 5.0f / 3.0f, 2.0f, 3.0f, 4.0f },
    { 1.0f,        4.0f / 3.0f, 3.0f / 2.0f, 2.0f,        3.0f, 4.0f, 9.0f / 2.0f, 6.0f, 8.0f },
    { 2.0f,        3.0f,        4.0f,        6.0f,        8.0f, 9.0f, 12.0f, 15.0f, 16.0f }
};

const char* const beatDivisionLabels[syncRowCount][syncPositionCount] =
{
    { "1/4", "1/3", "1/2", "2/3", "1",   "4/3", "3/2",   "5/3", "2" },
    { "1/2", "2/3", "1",   "4/3", "3/2", "5/3", "2",     "3",   "4" },
    { "1",   "4/3", "3/2", "2",   "3",   "4",   "4 1/2", "6",   "8" },
    { "2",   "3",   "4",   "6",   "8",   "9",   "12",    "15",  "16" }
};

namespace
{
    constexpr int timeCurveSteps = 2048;
    constexpr float timeCurveOutOfRange = 90.0f;

    using TimeCurveTable = std::array<float, timeCurveSteps + 1>;

    // Entry i is 10 * (10^((i / 2048)^4) - 1) seconds, rounded to single precision.
    TimeCurveTable makeTimeCurveTable()
    {
        TimeCurveTable table {};

        for (int i = 0; i <= timeCurveSteps; ++i)
        {
            const auto position = static_cast<double> (i) / timeCurveSteps;
            const auto square = position * position;
            // Squaring twice gives the fourth power. Position 0.5 becomes 0.0625, and 10 *
            // (10^0.0625 - 1) is about 1.55 seconds; position 1 gives the full 90.
            table[(size_t) i] = static_cast<float> (10.0 * (std::pow (10.0, square * square) - 1.0));
        }

        return table;
    }

    const TimeCurveTable& timeCurveTable()
    {
        // A local static is built on first use, so a call made while other globals are still being
        // initialised also finds a complete table.
        static const TimeCurveTable table = makeTimeCurveTable();
        return table;
    }

    // Builds the table when the library loads, so no audio thread pays for it.
    [[maybe_unused]] const bool timeCurveBuilt = (timeCurveTable(), true);
}

float timeCurve (float x)
{
    // Same as testing the table index for 0..2047, and safe for NaN.
    if (! (x >= 0.0f && x < 1.0f))
        return timeCurveOutOfRange;

    const auto& table = timeCurveTable();
    const auto t = x * static_cast<float> (timeCurveSteps);
    // Scaling by a power of two is exact, so an x just below 1 cannot round up to index 2048. For
    // x = 0.75 the index is 1536 and the fraction 0.
    const auto i = static_cast<int> (t);
    return interpolateEntry (table.data(), i, t - static_cast<float> (i));
}

int envelopeSyncRow (float syncValue, int syncChoice)
{
    // Written as a negated comparison so that NaN also counts as unsynced.
    if (! (syncValue >= envelopeSyncThreshold))
        return -1;

    // Choice 4 gives row 3. Choice 0 would give -1, which means seconds, so the clamp raises it to
    // row 0.
    return std::clamp (syncChoice - 1, 0, syncRowCount - 1);
}
