#pragma once

/** Rows of the step-residual table: one per band limit, 1 to 1001 harmonics. */
constexpr int stepResidualRowCount = 1001;

/** Rows of the ramp-residual table; band limits above the last row use the last row. */
constexpr int rampResidualRowCount = 61;

/** Entries per residual row: phase distances 0 to 0.25 cycle in steps of 1/2048. */
constexpr int residualRowLength = 513;

/** The band-limited correction before a step of amplitude 1, by band limit and phase
    distance. Filled once before the first voice renders; read-only afterwards. */
extern float stepResidualTable[stepResidualRowCount][residualRowLength];

/** The negated correction on either side of a slope change of amplitude 1, by band
    limit and phase distance. Filled once before the first voice renders; read-only
    afterwards. */
extern float rampResidualTable[rampResidualRowCount][residualRowLength];
