/*
 * Pins the values of the lookup functions and note tables at chosen points: exact entries, points
 * between them, both ends of the range, and inputs outside it, NaN and infinity included. Most
 * functions are run through expectCases with a table of inputs and expected results, while the
 * tables are read directly.
 */
#include "params/LookupTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    constexpr double twoPi = 6.283185307179586;

    struct Case { float x; float expected; float tolerance; };

    // A tolerance of 0 asks for equality, under which 0 and -0 count as the same. The input is
    // printed on failure.
    void expectCases (float (*function) (float), std::initializer_list<Case> cases)
    {
        for (const auto& c : cases)
        {
            if (c.tolerance == 0.0f)
                EXPECT_EQ (c.expected, function (c.x)) << c.x;
            else
                EXPECT_NEAR (c.expected, function (c.x), c.tolerance) << c.x;
        }
    }
}

TEST (LookupTables, SinTurn)
{
    // The sine of this twoPi is about -2.4e-16, so a tolerance of 1e-19 still tells the last entry
    // from 0.
    expectCases (sinTurn, {
        { 0.0f,   0.0f,  0.0f },
        { 0.25f,  1.0f,  0.0f },
        { 0.75f, -1.0f,  0.0f },
        // The last entry, not the wrap to 0. The C runtimes' sines of 2 pi, which fill
        // that entry, differ in their last digits (mingw-w64's uses the x87 fsin).
        { 1.0f,  static_cast<float> (std::sin (twoPi)), 1.0e-19f },
        { 0.1f,  static_cast<float> (std::sin (0.1 * twoPi)), 0.00003f },
    });
}

TEST (LookupTables, SinTurnWrapsInputsOutsideOneTurn)
{
    // Only the fraction of a turn counts: 1.25 and -0.75 both become 0.25, and -2.625 becomes
    // 0.375. These fractions are exact in binary, so equality can be asked for. NaN and infinity
    // have no fraction and give 0.
    EXPECT_EQ (1.0f, sinTurn (1.25f));
    EXPECT_EQ (1.0f, sinTurn (-0.75f));
    EXPECT_EQ (sinTurn (0.125f), sinTurn (7.125f));
    EXPECT_EQ (sinTurn (0.375f), sinTurn (-2.625f));
    EXPECT_EQ (0.0f, sinTurn (notANumber));
    EXPECT_EQ (0.0f, sinTurn (infinity));
}

TEST (LookupTables, FastExp2)
{
    // Whole exponents must be exact, negative ones too. Fractional ones may be slightly off.
    expectCases (fastExp2, {
        { 3.0f,    8.0f,       0.0f },
        { 10.0f,   1024.0f,    0.0f },
        { -1.0f,   0.5f,       0.0f },
        { -3.0f,   0.125f,     0.0f },
        { 0.0f,    1.0f,       0.0f },
        { 30.0f,   1073741824.0f, 0.0f },
        { 0.5f,    1.41421356f, 0.00001f },
        { -2.5f,   0.17677670f, 0.000001f },
        { 2.0f * octavesPerDecade, 100.0f, 0.001f },   // 10^2
    });
}

TEST (LookupTables, FastExp2HoldsHugeMagnitudesBelow31)
{
    // This is the largest float below 31, so its result lies just under 2^31. Larger inputs must
    // give that same value, and large negative ones exactly its reciprocal. NaN counts as exponent
    // 0 and gives 1.
    const auto top = fastExp2 (30.999998f);

    for (auto x : { 31.0f, 40.0f, 1.0e30f, infinity })
        EXPECT_EQ (top, fastExp2 (x)) << x;

    for (auto x : { -31.0f, -40.0f, -infinity })
        EXPECT_EQ (1.0f / top, fastExp2 (x)) << x;

    EXPECT_GT (top, 2.0e9f);
    EXPECT_EQ (1.0f, fastExp2 (notANumber));
}

TEST (LookupTables, ExpShapeCurve)
{
    // 1 / (e^2.17 + 1) equals (e^2.17 - 1) / (e^4.34 - 1), about 0.1025: halfway along, the
    // exponential has covered only a tenth of its rise.
    expectCases (expShapeCurve, {
        { 0.0f,  0.0f,    0.0f },
        { 0.5f,  static_cast<float> (1.0 / (std::exp (2.17) + 1.0)), 0.000001f },
        { 1.0f,  1.0f,    0.0f },
        { -0.1f, 1.0f,    0.0f },   // outside the table the curve gives its end, negatives included
        { 1.5f,  1.0f,    0.0f },
        { notANumber,   1.0f,    0.0f },
    });
}

TEST (LookupTables, ExpRateCurve)
{
    // As with the shape curve, a negative input or NaN gives the value at 1, not the one at 0.
    expectCases (expRateCurve, {
        { 0.0f,              0.057386648f, 0.0f },
        { 1.0f / 2048.0f,    0.0594450f,   0.000004f },
        { 0.5f,              2.2273276f,   0.000004f },
        { 2043.0f / 2048.0f, 4.3867335f,   0.000004f },
        { 2044.0f / 2048.0f, 4.3884363f,   0.0f },
        { 2047.0f / 2048.0f, 4.3916116f,   0.0f },
        { 1.0f,              4.392669677734375f, 0.0f },
        { -0.1f,             4.392669677734375f, 0.0f },
        { notANumber,               4.392669677734375f, 0.0f },
    });
}

TEST (LookupTables, SoftClip)
{
    expectCases (softClip, {
        { 0.0f,    0.0f,   0.0f },
        { -0.0f,   0.0f,   0.0f },
        { 2.0f,    static_cast<float> (std::tanh (0.5)), 0.000001f },   // tanh (|x| / 4), not tanh (|x|)
        { -2.0f,  -static_cast<float> (std::tanh (0.5)), 0.000001f },
        { 3.999f,  0.7615f, 0.0001f },
        { 4.0f,    1.0f,   0.0f },   // the jump at 4 belongs to the clipper
        { -4.0f,  -1.0f,   0.0f },
        { -5.0f,  -1.0f,   0.0f },
        { 1.0e9f,  1.0f,   0.0f },
    });
}

TEST (LookupTables, NoteTables)
{
    // Note 69 is the A at 440 Hz, and note 81, twelve semitones up, doubles it.
    EXPECT_EQ (440.0f, noteFrequencyTable[69]);
    EXPECT_NEAR (8.1758f, noteFrequencyTable[0], 0.0001f);
    EXPECT_EQ (12543.854f, noteFrequencyTable[127]);
    EXPECT_EQ (880.0f, noteFrequencyTable[81]);

    // The pitch is the base 2 logarithm of the frequency. Note 0 lies 69 / 12 = 5.75 octaves below
    // note 69, hence 8.78 - 5.75 = 3.03.
    EXPECT_EQ (8.7813597f, notePitchTable[69]);
    EXPECT_EQ (3.0313597f, notePitchTable[0]);

    // Raising 2 to the pitch must give the frequency back. Comparing the ratio with 1 keeps the
    // tolerance relative, the same for low and high notes.
    for (int n = 0; n < midiNoteCount; n += 7)
        EXPECT_NEAR (1.0, std::exp2 (notePitchTable[(size_t) n]) / noteFrequencyTable[(size_t) n], 1e-6) << n;

    EXPECT_EQ (0.0f, unitScaleTable[0]);
    EXPECT_EQ (64.0f / 127.0f, unitScaleTable[64]);
    EXPECT_EQ (1.0f, unitScaleTable[127]);
}

TEST (LookupTables, HarmonicRowIndex)
{
    // The row is one less than the harmonic count, held at 1000 from 1001 harmonics up. A count of
    // 0 or less has no row and gives -1.
    const std::pair<int, int> cases[] = { { -5, -1 }, { 0, -1 }, { 1, 0 }, { 2, 1 }, { 1001, 1000 }, { 1002, 1000 }, { 5000, 1000 } };

    for (const auto& [harmonics, row] : cases)
        EXPECT_EQ (row, harmonicRowIndex (harmonics)) << harmonics;
}
