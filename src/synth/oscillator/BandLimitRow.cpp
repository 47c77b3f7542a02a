#include "synth/oscillator/BandLimitRow.h"

#include "params/LookupTables.h"
#include "params/ResidualTables.h"

#include <algorithm>
#include <cassert>

namespace
{
    constexpr int lastRampRow = rampResidualRowCount - 1;
    constexpr int lastResidualEntry = residualRowLength - 1;
    constexpr float residualEntriesPerCycle = 2048.0f;

    // Row 1 is a sine against a square, not a band-limited saw like row 2, so row 2
    // is never blended with it.
    constexpr int unblendedRow = 2;

    float residualAt (const float* rowStart, int i, float fraction)
    {
        if (i == lastResidualEntry)
            return rowStart[lastResidualEntry];

        return interpolateEntry (rowStart, i, fraction);
    }

    float blendedResidual (float x, const BandLimitRow& record, const float* previous, const float* current)
    {
        assert (x >= 0.0f && x <= 0.25f);

        const auto t = x * residualEntriesPerCycle;
        const auto i = static_cast<int> (t);
        const auto fraction = t - static_cast<float> (i);
        const auto currentValue = residualAt (current, i, fraction);

        if (record.row == unblendedRow)
            return currentValue;

        return (1.0f - record.weight) * residualAt (previous, i, fraction) + record.weight * currentValue;
    }
}

void BandLimitRow::set (int a, BandLimitRow& record)
{
    assert (a < stepResidualRowCount);

    // Above the last ramp row the ramp rows stay where they are.
    const auto rampRowsUnchanged = a >= lastRampRow && record.row >= lastRampRow;

    record.row = a;

    if (a < 0)
        return;

    record.stepRow = stepResidualTable[a];
    record.stepRowPrevious = stepResidualTable[std::max (a - 1, 0)];

    if (rampRowsUnchanged)
        return;

    const auto b = std::min (a, lastRampRow);
    record.rampRow = rampResidualTable[b];
    record.rampRowPrevious = rampResidualTable[std::max (b - 1, 0)];
}

float BandLimitRow::stepResidual (float x, const BandLimitRow& record)
{
    if (record.row < 0)
        return 0.0f;

    return blendedResidual (x, record, record.stepRowPrevious, record.stepRow);
}

float BandLimitRow::rampResidual (float x, const BandLimitRow& record)
{
    if (record.row < 0)
        return 0.0f;

    return -blendedResidual (x, record, record.rampRowPrevious, record.rampRow);
}
