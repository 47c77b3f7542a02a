/*
 * Points a record at the chosen row of each residual table and at the row below it, for the
 * lookups to blend; for row -1 the old pointers stay, since the lookups return 0 before using
 * them.
 */
#include "synth/oscillator/BandLimitRow.h"

#include <algorithm>
#include <cassert>

namespace
{
    constexpr int lastRampRow = rampResidualRowCount - 1;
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
    // Row 0 has no row below, so it is blended with itself.
    record.stepRowPrevious = stepResidualTable[std::max (a - 1, 0)];

    if (rampRowsUnchanged)
        return;

    const auto b = std::min (a, lastRampRow);
    record.rampRow = rampResidualTable[b];
    record.rampRowPrevious = rampResidualTable[std::max (b - 1, 0)];
}
