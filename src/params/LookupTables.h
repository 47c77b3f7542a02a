#pragma once

#include <array>

/** 1 / log10 (2): turns decades into octaves, so 10^x is fastExp2 (x * octavesPerDecade). */
constexpr float octavesPerDecade = 3.32192809488736234787f;

/** MIDI notes covered by the note tables. */
constexpr int midiNoteCount = 128;

/** The frequency in hertz of each MIDI note, 440 at note 69. */
extern const std::array<float, midiNoteCount> noteFrequencyTable;

/** The base-2 logarithm of noteFrequencyTable. */
extern const std::array<float, midiNoteCount> notePitchTable;

/** n / 127 for each MIDI value n. */
extern const std::array<float, midiNoteCount> unitScaleTable;

/** Linear interpolation between entries i and i + 1 of a table. All lookups share it
    so that they round alike. */
inline float interpolateEntry (const float* table, int i, float fraction)
{
    return table[i] + (table[i + 1] - table[i]) * fraction;
}

/** sin (2 pi x) for a fraction of a turn; inputs outside 0..1 are wrapped into it. */
float sinTurn (float x);

/** 2^x. Magnitudes of 31 and more are held just below 31. */
float fastExp2 (float x);

/** The convex curve (e^(4.34 x) - 1) / (e^4.34 - 1); 1 for any x outside 0..1
    (negative x included). */
float expShapeCurve (float x);

/** The slope of expShapeCurve where it has the value u; the last slope for any u
    outside 0..1 (negative u included). */
float expRateCurve (float u);

/** sign (x) * tanh (|x| / 4) below 4 in magnitude, exactly +-1 from 4 on. */
float softClip (float x);

/** The residual-table row for n harmonics below half the sample rate: -1 when none
    fits, otherwise n - 1 up to the last row. */
int harmonicRowIndex (int n);
