#pragma once

#include "params/LookupTables.h"
#include "params/ResidualTables.h"

#include <cassert>

/** One oscillator's current rows of the residual tables, blended by weight between
    the row below and the current one. */
struct BandLimitRow
{
    int row = -1;                             // -1: no harmonic fits, no correction
    const float* stepRowPrevious = nullptr;
    const float* stepRow = nullptr;
    float weight = 1.0f;                      // share of the current row
    const float* rampRowPrevious = nullptr;
    const float* rampRow = nullptr;

    /** Points the record at the rows for row number a (-1 for none). */
    static void set (int a, BandLimitRow& record);

    /** The step residual at phase distance x (0 .. 0.25) from a corner. */
    static float stepResidual (float x, const BandLimitRow& record)
    {
        if (record.row < 0)
            return 0.0f;

        return blendedResidual (x, record, record.stepRowPrevious, record.stepRow);
    }

    /** The ramp residual at phase distance x (0 .. 0.25) from a corner. */
    static float rampResidual (float x, const BandLimitRow& record)
    {
        if (record.row < 0)
            return 0.0f;

        return -blendedResidual (x, record, record.rampRowPrevious, record.rampRow);
    }

private:
    // Inline: the oscillators look residuals up for every corner they pass.
    static constexpr int lastResidualEntry = residualRowLength - 1;
    static constexpr float residualEntriesPerCycle = 2048.0f;

    // Row 1 is a sine against a square, not a band-limited saw like row 2, so row 2
    // is never blended with it.
    static constexpr int unblendedRow = 2;

    static float residualAt (const float* rowStart, int i, float fraction)
    {
        if (i == lastResidualEntry)
            return rowStart[lastResidualEntry];

        return interpolateEntry (rowStart, i, fraction);
    }

    static float blendedResidual (float x, const BandLimitRow& record, const float* previous, const float* current)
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
};
