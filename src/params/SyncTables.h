#pragma once

/** Rows of the tempo-sync tables: x1, x2, x4 and x8. */
constexpr int syncRowCount = 4;

/** Beat ratios in each row. */
constexpr int syncPositionCount = 9;

/** Beat ratios by row and position: cycles per beat for LFO rates, beats for
    portamento and envelope times. */
extern const float syncRatioTable[syncRowCount][syncPositionCount];

/** The texts of syncRatioTable, entry for entry. */
extern const char* const beatDivisionLabels[syncRowCount][syncPositionCount];

/** The unsynced time in seconds for a normalised time value: a fourth-power curve
    from 0 to 90 seconds; 90 for anything outside 0..1 (negative values included). */
float timeCurve (float x);

/** An envelope Sync base value at or above this makes the envelope's times beats. */
constexpr float envelopeSyncThreshold = 0.05f;

/** The syncRatioTable row of an envelope's times, or -1 when its times are seconds.
    The Sync choice "1x".."8x" gives rows 0..3; a value that is synced by the
    threshold but still has the choice "Off" uses the x1 row, as its host text does.
    The envelope generator and the time mapping both decide through this. */
int envelopeSyncRow (float syncValue, int syncChoice);
