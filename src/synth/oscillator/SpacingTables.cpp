/*
 * Supplies the least corner spacing for each band-limit index as two lookup tables. The step table
 * is worked out from a short list of anchors by a constexpr function, while the ramp table is
 * listed in full. Both are constants once initialised, so readers share them without locking.
 */
#include "synth/oscillator/SpacingTables.h"

#include <cstddef>

namespace
{
    struct Anchor
    {
        int index;
        float spacing;
    };

    // The measured step spacings; entries between them are interpolated.
    constexpr Anchor stepSpacingAnchors[] =
    {
        { 0, 0.5f }, { 1, 0.5f }, { 2, 0.488f }, { 3, 0.488f }, { 4, 0.293554f }, { 5, 0.232497f },
        { 6, 0.192164f }, { 7, 0.163574f }, { 8, 0.142269f }, { 9, 0.125793f }, { 10, 0.112678f },
        { 20, 0.054609f }, { 60, 0.017325f }, { 100, 0.0101588f }, { 200, 0.00492339f },
        { 500, 0.0018898f }, { 1000, 0.000915884f },
    };

    // A spacing falls roughly as 1 / index, so its reciprocal is interpolated linearly:
    // the result lies between the anchors, never rises, and meets each anchor exactly.
    constexpr std::array<float, stepResidualRowCount> makeStepSpacingTable()
    {
        std::array<float, stepResidualRowCount> table {};
        // Starting at 1 gives index 0 a lower anchor too. The last anchor's index must be at least
        // stepResidualRowCount - 1, or the search below runs off the array.
        int next = 1;

        for (int i = 0; i < stepResidualRowCount; ++i)
        {
            while (stepSpacingAnchors[next].index < i)
                ++next;

            const auto& above = stepSpacingAnchors[next];
            const auto& below = stepSpacingAnchors[next - 1];

            if (i == above.index)
            {
                table[(std::size_t) i] = above.spacing;
                continue;
            }

            // Index 15 lies halfway between anchors 10 and 20: the reciprocals 8.875 and 18.312
            // average 13.593, giving 0.07357, where interpolating the spacings themselves would
            // give 0.0836.
            const auto t = static_cast<double> (i - below.index) / (above.index - below.index);
            const auto reciprocal = (1.0 - t) / below.spacing + t / above.spacing;
            table[(std::size_t) i] = static_cast<float> (1.0 / reciprocal);
        }

        return table;
    }
}

const std::array<float, stepResidualRowCount> stepSpacingTable = makeStepSpacingTable();

// One value per row: if rampResidualRowCount grew beyond this list, the extra entries would
// silently be zero.
const std::array<float, rampResidualRowCount> rampSpacingTable
{
    0.5f, 0.5f, 0.402f, 0.189f, 0.154f, 0.13f, 0.11f, 0.0984f, 0.0866f, 0.0787f, 0.0709f, 0.063f, 0.0591f,
    0.0551f, 0.0512f, 0.048f, 0.0449f, 0.0417f, 0.0394f, 0.037f, 0.0354f, 0.0331f, 0.0323f, 0.0307f,
    0.0291f, 0.0276f, 0.026f, 0.0252f, 0.0244f, 0.0236f, 0.0228f, 0.022f, 0.0213f, 0.0205f, 0.0197f,
    0.0189f, 0.0184f, 0.0177f, 0.0172f, 0.0168f, 0.0163f, 0.0158f, 0.0154f, 0.0149f, 0.0146f, 0.0142f,
    0.0139f, 0.0134f, 0.0132f, 0.0130f, 0.0125f, 0.0123f, 0.012f, 0.0118f, 0.0113f, 0.0111f, 0.0109f,
    0.0106f, 0.0104f, 0.0102f, 0.00992f,
};
