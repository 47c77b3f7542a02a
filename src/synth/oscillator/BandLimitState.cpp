/*
 * Picks the residual rows for an oscillator's frequency and passes the matching spacings to the
 * oscillator. select keeps the bounds of the frequency range in which its row holds and looks the
 * row up again when the frequency leaves it. The weight is worked out on every call, and an
 * unchanged row and weight end the call before the record or the spacings are touched.
 */
#include "synth/oscillator/BandLimitState.h"

#include "params/LookupTables.h"
#include "params/ResidualTables.h"
#include "synth/oscillator/Oscillator.h"
#include "synth/oscillator/SpacingTables.h"

#include <algorithm>

namespace
{
    constexpr int lastStepRow = stepResidualRowCount - 1;
    constexpr int lastRampSpacing = rampResidualRowCount - 1;

    // Harmonic counts beyond the last row all select it; the cap keeps the conversion
    // to int defined for very low frequencies.
    constexpr float harmonicCountCap = 1.0e6f;

    constexpr float upperBoundOfNoRow = 1.0e12f;
    constexpr float lowerBoundOfLastRow = -1.0f;
}

void BandLimitState::resetForNote()
{
    lower = noLowerBound;
    upper = noUpperBound;
    voiceRow = 0;
    // -2 is neither a table row nor the -1 for none, so the next select sets the rows and spacings
    // even at the last note's pitch.
    lastSetRow = -2;
}

void BandLimitState::select (float frequency, float nyquist, bool blendRows, Oscillator& oscillator)
{
    auto row = record.row;

    if (frequency <= lower || frequency >= upper)
    {
        const auto harmonics = static_cast<int> (std::min (nyquist / frequency, harmonicCountCap));
        row = harmonicRowIndex (harmonics);

        if (row < 0)
        {
            upper = upperBoundOfNoRow;
            lower = nyquist;
        }
        else if (row == 0)
        {
            upper = nyquist;
            lower = nyquist * 0.5f;
        }
        else if (row == lastStepRow)
        {
            upper = nyquist / static_cast<float> (lastStepRow + 1);
            // Lies below a frequency of 0, so the lowest pitches stay in range.
            lower = lowerBoundOfLastRow;
        }
        else
        {
            // With nyquist 24000, row 3 gets the bounds 6000 and 4800 Hz, between which 4
            // harmonics fit.
            upper = nyquist / static_cast<float> (row + 1);
            lower = nyquist / static_cast<float> (row + 2);
        }
    }

    auto weight = 1.0f;

    if (blendRows)
    {
        // r is the room left above the row's highest harmonic. At nyquist 24000, row 3 and 5000 Hz
        // it is 4000, giving weight 0.8. The weight falls to 0 at the range's upper bound, where
        // the row below takes over without a jump.
        const auto r = nyquist - static_cast<float> (row + 1) * frequency;

        if (frequency > r && frequency > 0.0f)
            weight = r / frequency;
    }

    // The same row and weight give the same spacings.
    if (row == lastSetRow && weight == lastSetWeight)
        return;

    if (row != lastSetRow)
    {
        BandLimitRow::set (row, record);
        lastSetRow = row;
    }

    lastSetWeight = weight;
    record.weight = weight;
    voiceRow = std::max (row, 0);

    // Row 1 uses entry 0 of the spacing tables, so row 3 blends entries 1 and 2, while rows 0 and
    // 1 read entry 0 twice.
    const auto j = std::max (voiceRow - 1, 0);
    const auto i = std::max (voiceRow - 2, 0);
    const auto stepSpacing = (1.0f - weight) * stepSpacingTable[(size_t) i] + weight * stepSpacingTable[(size_t) j];
    const auto rampSpacing = (1.0f - weight) * rampSpacingTable[(size_t) std::min (i, lastRampSpacing)]
                           + weight * rampSpacingTable[(size_t) std::min (j, lastRampSpacing)];
    oscillator.setSpacings (stepSpacing, rampSpacing);
}
