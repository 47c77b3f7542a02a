#pragma once

#include "params/ResidualTables.h"

#include <array>

/** The least distance in cycles between a step corner and its neighbour, by
    band-limit index; never increasing. */
extern const std::array<float, stepResidualRowCount> stepSpacingTable;

/** The same for a slope corner; indexes above the last entry use the last entry. */
extern const std::array<float, rampResidualRowCount> rampSpacingTable;
