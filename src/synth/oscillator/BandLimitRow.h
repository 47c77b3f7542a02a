#pragma once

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
    static float stepResidual (float x, const BandLimitRow& record);

    /** The ramp residual at phase distance x (0 .. 0.25) from a corner. */
    static float rampResidual (float x, const BandLimitRow& record);
};
