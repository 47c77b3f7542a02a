#include "synth/oscillator/ResidualTableContents.h"

#include "params/ResidualTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <utility>

namespace
{
    constexpr double pi = 3.141592653589793238462643;
    constexpr double twoPi = 2.0 * pi;

    // The residuals are sampled at 2048 points per cycle, so a whole cycle of a sine
    // series is one 2048-point transform; only its first quarter is kept.
    constexpr int pointsPerCycle = 2048;
    constexpr int transformBits = 11;
    static_assert (1 << transformBits == pointsPerCycle);
    static_assert (stepResidualRowCount + 1 < pointsPerCycle / 2, "harmonics must not fold over in the transform");

    // Rows below this use the sine against a square; rows below the next one square
    // their Lanczos factors.
    constexpr int firstBandLimitedStepRow = 2;
    constexpr int firstSingleLanczosStepRow = 4;
    constexpr int firstTaperedRampRow = 2;

    // Ramp rows 2 and up fall smoothly to 0 by this entry and stay 0 after it. The fall
    // starts as early as each row's closeness to its formula allows: a short fall would
    // spread the removed tail over high harmonics, which alias.
    constexpr int rampTaperEnd = 456;
    constexpr int rampTaperStart = 208;
    constexpr int firstRowTaperStart = 320;   // the narrowest row has the largest tail

    double sinc (double y)
    {
        return y == 0.0 ? 1.0 : std::sin (pi * y) / (pi * y);
    }

    double distanceOfEntry (int i)
    {
        return static_cast<double> (i) / pointsPerCycle;
    }

    /** sum over k of b[k] sin (2 pi k n / 2048) for two coefficient rows at once, by one
        inverse transform of the complex row b1 + i b2. */
    class SineSeriesTransform
    {
    public:
        SineSeriesTransform()
        {
            for (int k = 0; k < pointsPerCycle / 2; ++k)
            {
                twiddleRe[(size_t) k] = std::cos (twoPi * k / pointsPerCycle);
                twiddleIm[(size_t) k] = std::sin (twoPi * k / pointsPerCycle);
            }

            for (int n = 0; n < pointsPerCycle; ++n)
            {
                int reversed = 0;

                for (int bit = 0; bit < transformBits; ++bit)
                    reversed |= ((n >> bit) & 1) << (transformBits - 1 - bit);

                bitReversed[(size_t) n] = reversed;
            }
        }

        /** first[k], second[k] for k = 1 .. harmonics; the sums for n = 0 .. residualRowLength - 1
            land in firstSum and secondSum. */
        void evaluate (const double* first, const double* second, int harmonics, double* firstSum, double* secondSum)
        {
            re.fill (0.0);
            im.fill (0.0);

            // b sin x = b (e^ix - e^-ix) / 2i: bin k gets -i c / 2, bin N - k gets +i c / 2.
            for (int k = 1; k <= harmonics; ++k)
            {
                const auto cRe = first[k];
                const auto cIm = second[k];
                re[(size_t) k] = 0.5 * cIm;
                im[(size_t) k] = -0.5 * cRe;
                re[(size_t) (pointsPerCycle - k)] = -0.5 * cIm;
                im[(size_t) (pointsPerCycle - k)] = 0.5 * cRe;
            }

            transform();

            for (int n = 0; n < residualRowLength; ++n)
            {
                firstSum[n] = re[(size_t) n];
                secondSum[n] = im[(size_t) n];
            }
        }

    private:
        // In-place inverse transform (positive exponent), unscaled. Real arithmetic
        // throughout: std::complex products would go through the library's NaN checks.
        void transform()
        {
            for (int n = 0; n < pointsPerCycle; ++n)
            {
                const auto m = bitReversed[(size_t) n];

                if (m > n)
                {
                    std::swap (re[(size_t) n], re[(size_t) m]);
                    std::swap (im[(size_t) n], im[(size_t) m]);
                }
            }

            for (int half = 1, stride = pointsPerCycle / 2; half < pointsPerCycle; half *= 2, stride /= 2)
            {
                for (int start = 0; start < pointsPerCycle; start += 2 * half)
                {
                    for (int j = 0; j < half; ++j)
                    {
                        const auto wRe = twiddleRe[(size_t) (j * stride)];
                        const auto wIm = twiddleIm[(size_t) (j * stride)];
                        const auto a = (size_t) (start + j);
                        const auto b = a + (size_t) half;
                        const auto tRe = re[b] * wRe - im[b] * wIm;
                        const auto tIm = re[b] * wIm + im[b] * wRe;
                        re[b] = re[a] - tRe;
                        im[b] = im[a] - tIm;
                        re[a] += tRe;
                        im[a] += tIm;
                    }
                }
            }
        }

        std::array<double, pointsPerCycle / 2> twiddleRe {}, twiddleIm {};
        std::array<int, pointsPerCycle> bitReversed {};
        std::array<double, pointsPerCycle> re {}, im {};
    };

    /** The Lanczos-smoothed sawtooth coefficients of step row r: (2/pi) sigma_k / k for
        the r + 1 harmonics, sigma squared for the narrowest rows. */
    void stepCoefficients (int row, std::array<double, stepResidualRowCount + 1>& coefficients)
    {
        const auto harmonics = row + 1;
        const auto width = static_cast<double> (row + 2);

        for (int k = 1; k <= harmonics; ++k)
        {
            auto sigma = sinc (k / width);

            if (row < firstSingleLanczosStepRow)
                sigma *= sigma;

            coefficients[(size_t) k] = 2.0 / pi * sigma / k;
        }
    }

    void fillSineStepRow (float* row)
    {
        for (int i = 0; i < residualRowLength; ++i)
            row[i] = static_cast<float> (std::sin (twoPi * distanceOfEntry (i)) - 1.0);
    }

    void fillStepRows()
    {
        for (int r = 0; r < firstBandLimitedStepRow; ++r)
            fillSineStepRow (stepResidualTable[r]);

        SineSeriesTransform series;
        std::array<double, stepResidualRowCount + 1> first {}, second {};
        std::array<double, residualRowLength> firstSum {}, secondSum {};

        for (int r = firstBandLimitedStepRow; r < stepResidualRowCount; r += 2)
        {
            const auto pairRow = std::min (r + 1, stepResidualRowCount - 1);
            stepCoefficients (r, first);
            second.fill (0.0);

            if (pairRow != r)
                stepCoefficients (pairRow, second);

            series.evaluate (first.data(), second.data(), pairRow + 1, firstSum.data(), secondSum.data());

            for (int i = 0; i < residualRowLength; ++i)
            {
                const auto sawtooth = -1.0 + 2.0 * distanceOfEntry (i);
                stepResidualTable[r][i] = static_cast<float> (sawtooth + firstSum[(size_t) i]);

                if (pairRow != r)
                    stepResidualTable[pairRow][i] = static_cast<float> (sawtooth + secondSum[(size_t) i]);
            }
        }
    }

    /** 1 - 4d minus the Lanczos-smoothed triangle of the odd harmonics up to r + 1. */
    double rampFormula (int row, int entry, const std::array<double, pointsPerCycle>& cosine)
    {
        const auto width = static_cast<double> (row + 2);
        double sum = 0.0;

        for (int k = 1; k <= row + 1; k += 2)
            sum += sinc (k / width) * cosine[(size_t) ((k * entry) % pointsPerCycle)] / (k * k);

        return 1.0 - 4.0 * distanceOfEntry (entry) - 8.0 / (pi * pi) * sum;
    }

    // The raised-cosine fall of the tapered ramp rows: 1 up to the taper's start, 0 from its end.
    double rampTaper (int row, int entry)
    {
        const auto start = row == firstTaperedRampRow ? firstRowTaperStart : rampTaperStart;

        if (entry <= start)
            return 1.0;

        if (entry >= rampTaperEnd)
            return 0.0;

        const auto t = static_cast<double> (entry - start) / (rampTaperEnd - start);
        return 0.5 * (1.0 + std::cos (pi * t));
    }

    void fillRampRows()
    {
        std::array<double, pointsPerCycle> cosine {};

        for (int n = 0; n < pointsPerCycle; ++n)
            cosine[(size_t) n] = std::cos (twoPi * n / pointsPerCycle);

        for (int r = 0; r < rampResidualRowCount; ++r)
        {
            for (int i = 0; i < residualRowLength; ++i)
            {
                const auto taper = r < firstTaperedRampRow ? 1.0 : rampTaper (r, i);
                rampResidualTable[r][i] = taper == 0.0 ? 0.0f : static_cast<float> (rampFormula (r, i, cosine) * taper);
            }

            // The formula's last entry is 0 up to rounding; keep it exactly 0.
            rampResidualTable[r][residualRowLength - 1] = 0.0f;
        }
    }
}

void computeResidualTables()
{
    fillStepRows();
    fillRampRows();
}

void fillResidualTables()
{
    static std::once_flag filled;
    std::call_once (filled, computeResidualTables);
}
