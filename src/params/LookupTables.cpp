/*
 * Replaces costly sine, power, tanh and curve formulas with linear interpolation in tables that
 * are computed once. Each lookup first brings its input into the table's range, then splits the
 * scaled position into an index and a fraction for interpolateEntry. That function reads entry i +
 * 1 too, so a table has one entry more than it has steps, and the range checks keep i below the
 * last entry. The note tables are indexed directly by MIDI value and need no interpolation.
 */
#include "params/LookupTables.h"

#include "params/ResidualTables.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int sineSteps = 512;
    constexpr int powerSteps = 512;
    constexpr int curveSteps = 2048;
    constexpr int tanhSteps = 2048;

    constexpr double shapeCurveExponent = 4.34;
    // This is 4.34 / (e^4.34 - 1). The slope of the shape curve is 4.34 * u plus this constant,
    // where u is the curve's value, so the rate table is a straight line in u.
    constexpr double rateCurveOffset = 0.05732586;

    // The rate curve's ends are stored values, not the formula: the first slope and
    // the last five, over which the slope flattens.
    constexpr float rateCurveFirst = 0.057386648f;
    // At u = 1 the formula would give 4.3973, against the 4.3926697 stored here.
    constexpr std::array<float, 5> rateCurveLast { 4.3884363f, 4.3894944f, 4.3905530f, 4.3916116f, 4.3926697f };

    constexpr float shapeCurveOutOfRange = 1.0f;
    constexpr float clipLimit = 4.0f;
    // Maps the limit 4 to 4 * 512 = 2048, the last index of the tanh table.
    constexpr float clipTableScale = 512.0f;      // tanh table index per unit of |x|
    constexpr float fastExp2Limit = 30.999998f;   // the largest float below 31, so 1 << n stays defined

    constexpr double twoPi = 6.283185307179586476925;

    template <int steps>
    using Table = std::array<float, steps + 1>;

    template <int steps, typename Formula>
    Table<steps> makeTable (Formula formula)
    {
        Table<steps> table {};

        // The formulas work in double and are rounded to float once, on storing.
        for (int i = 0; i <= steps; ++i)
            table[(size_t) i] = static_cast<float> (formula (i));

        return table;
    }

    struct Tables
    {
        Table<sineSteps> sine = makeTable<sineSteps> ([] (int i) { return std::sin (twoPi * i / sineSteps); });
        Table<powerSteps> power = makeTable<powerSteps> ([] (int i) { return std::exp2 (static_cast<double> (i) / powerSteps); });
        Table<tanhSteps> tanh = makeTable<tanhSteps> ([] (int i) { return std::tanh (static_cast<double> (i) / tanhSteps); });

        Table<curveSteps> shapeCurve = makeTable<curveSteps> ([] (int i)
        {
            return std::expm1 (shapeCurveExponent * i / curveSteps) / std::expm1 (shapeCurveExponent);
        });

        Table<curveSteps> rateCurve = makeRateCurve();

        static Table<curveSteps> makeRateCurve()
        {
            auto table = makeTable<curveSteps> ([] (int i) { return shapeCurveExponent * i / curveSteps + rateCurveOffset; });
            table.front() = rateCurveFirst;
            // Overwrites entries 2044 to 2048.
            std::copy (rateCurveLast.begin(), rateCurveLast.end(), table.end() - (long) rateCurveLast.size());
            return table;
        }
    };

    const Tables& tables()
    {
        // Being local to the function, the tables are built on first use, even if that comes from
        // another static initialiser.
        static const Tables instance;
        return instance;
    }

    // Builds the tables when the library loads, so no audio thread pays for them.
    [[maybe_unused]] const bool tablesBuilt = (tables(), true);

    template <typename Formula>
    std::array<float, midiNoteCount> makeNoteTable (Formula formula)
    {
        std::array<float, midiNoteCount> table {};

        for (int i = 0; i < midiNoteCount; ++i)
            table[(size_t) i] = static_cast<float> (formula (i));

        return table;
    }

    constexpr double concertPitch = 440.0;
    constexpr int concertNote = 69;
    constexpr double semitonesPerOctave = 12.0;
    constexpr double maxMidiValue = 127.0;

    // Interpolates a table over its whole range for a position t of 0 .. steps, both
    // ends included.
    template <size_t size>
    float lookUpClosed (const std::array<float, size>& table, float t)
    {
        const auto i = static_cast<int> (t);

        // At t = 512 in the sine table, interpolating would read entry 513, past the end.
        if (i == static_cast<int> (size) - 1)
            return table.back();

        return interpolateEntry (table.data(), i, t - static_cast<float> (i));
    }
}

const std::array<float, midiNoteCount> noteFrequencyTable = makeNoteTable ([] (int i)
{
    // Note 81 gives 440 * 2^(12 / 12) = 880.
    return concertPitch * std::exp2 ((i - concertNote) / semitonesPerOctave);
});

const std::array<float, midiNoteCount> notePitchTable = makeNoteTable ([] (int i)
{
    return std::log2 (concertPitch) + (i - concertNote) / semitonesPerOctave;
});

const std::array<float, midiNoteCount> unitScaleTable = makeNoteTable ([] (int i) { return i / maxMidiValue; });

float sinTurn (float x)
{
    // Written as a negated range test so that NaN, which fails every comparison, enters the branch
    // as well.
    if (! (x >= 0.0f && x <= 1.0f))
    {
        // -0.25 becomes 0.75, which is index 384 and a sine of -1. A tiny negative x can round to
        // exactly 1, which the closed range accepts.
        x -= std::floor (x);

        if (! (x >= 0.0f && x <= 1.0f))   // NaN or infinity
            x = 0.0f;
    }

    return lookUpClosed (tables().sine, x * static_cast<float> (sineSteps));
}

// Works on |x| and inverts at the end. For x = -1.5, n is 1 and the fraction lands on index 256,
// so 1.4142 * 2 = 2.8284 and the result is 0.3536.
float fastExp2 (float x)
{
    auto a = std::fabs (x);

    // NaN is treated as 0 and so yields 1; infinity is held at the limit.
    if (! (a <= fastExp2Limit))
        a = std::isnan (a) ? 0.0f : fastExp2Limit;

    const auto n = static_cast<int> (a);
    const auto t = (a - static_cast<float> (n)) * static_cast<float> (powerSteps);
    const auto i = static_cast<int> (t);
    const auto mantissa = interpolateEntry (tables().power.data(), i, t - static_cast<float> (i));
    const auto result = mantissa * static_cast<float> (1 << n);

    return x < 0.0f ? 1.0f / result : result;
}

float expShapeCurve (float x)
{
    if (! (x >= 0.0f && x < 1.0f))
        return shapeCurveOutOfRange;

    // Scaling by a power of two is exact, so x below 1 keeps t below 2048 and i + 1 within the
    // table. For x = 0.5, i is 1024 and the result is about 0.1025.
    const auto t = x * static_cast<float> (curveSteps);
    const auto i = static_cast<int> (t);
    return interpolateEntry (tables().shapeCurve.data(), i, t - static_cast<float> (i));
}

float expRateCurve (float u)
{
    const auto& table = tables().rateCurve;

    if (! (u >= 0.0f && u < 1.0f))
        return table.back();

    // For u = 0.1025 this gives about 4.34 * 0.1025 + 0.0573 = 0.502, the shape curve's slope at x
    // = 0.5.
    const auto t = u * static_cast<float> (curveSteps);
    const auto i = static_cast<int> (t);
    return interpolateEntry (table.data(), i, t - static_cast<float> (i));
}

float softClip (float x)
{
    const auto a = std::fabs (x);

    // NaN also ends up here and gives 1 with the sign of x.
    if (! (a < clipLimit))
        return std::copysign (1.0f, x);

    // For x = 2, t is 1024 and the table holds tanh (0.5), about 0.462.
    const auto t = a * clipTableScale;
    const auto i = static_cast<int> (t);
    const auto value = interpolateEntry (tables().tanh.data(), i, t - static_cast<float> (i));

    return x < 0.0f ? -value : value;
}

int harmonicRowIndex (int n)
{
    if (n < 1)
        return -1;

    // One harmonic uses row 0 and two use row 1; counts beyond the last row share it.
    return std::min (n - 1, stepResidualRowCount - 1);
}
