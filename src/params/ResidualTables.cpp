/*
 * Provides the storage for both residual tables, zero until they are filled.
 */
#include "params/ResidualTables.h"

float stepResidualTable[stepResidualRowCount][residualRowLength] {};
float rampResidualTable[rampResidualRowCount][residualRowLength] {};
