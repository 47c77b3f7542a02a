// The envelope and LFO rows of the lower half: a modulator tag, the knobs and the
// toggles of each row, bound by their offset from the row's first parameter.
#include "editor/EditorControlRows.h"
#include "editor/ZphsynthAAudioProcessorEditor.h"

namespace
{
    using namespace ControlRows;
    using Row = EditorControlRow;

    /** A control of a row: its parameter's offset from the row's first one, the rows
        that have it (bit e for envelope e) and the control with y relative to the row. */
    struct SectionRow
    {
        int offset;
        int rows;
        Row control;
    };

    // Envelope e has bit 1 << e with e counted from zero, so env3 is 1 << 2 = 4, and allRows is
    // the four bits together, 1 + 2 + 4 + 8 = 15.
    constexpr int env1 = 1, env2 = 2, env3 = 4, env4 = 8, allRows = 15;
    constexpr float none = Row::noPendingValue;
    constexpr KnobLook stageDown { -33, -25, 2.5f };
    constexpr KnobLook stageRight { -33, -38, 3.0f };

    // Fills in the arguments that the stage knobs share. Here x is the final position and dy is
    // relative to the row, because placeRows later shifts y alone.
    Row stage (float x, float dy, KnobLook look, int flags, Caption caption)
    {
        return knob (nullptr, x, dy, 26, &ImageSet::plainLabels, false, none, look, flags, caption);
    }

    // Each value is added to the id of the envelope's Delay parameter, so the order must match the
    // order of the parameters: sustain binds to firstId + 5. Inserting or swapping a name here
    // binds the later controls to other parameters.
    enum EnvelopeOffset { delay, initial, attack, hold, decay, sustain, release, shape, sync, clampMode, repeat };

    // A parameter may have several entries when its position differs between envelopes, but their
    // row bits must not overlap, or one envelope would get two controls for one parameter. Attack,
    // for example, sits at x 123.5 for envelopes 1 and 3, at 68.5 for 2 and at 72.5 for 4.
    const std::vector<SectionRow>& envelopeRows()
    {
        const int right = Row::rightwards;
        static const std::vector<SectionRow> rows
        {
            { delay,     env1,             stage (68.5f, -0.5f, stageDown, 0, { "D", 9.6f }) },
            { initial,   env3,             stage (68.5f, -0.5f, stageDown, 0, { "I", 9.0f }) },
            { attack,    env1 | env3,      stage (123.5f, -0.5f, stageDown, 0, { "A", 9.82f }) },
            { attack,    env2,             stage (68.5f, -0.5f, stageDown, 0, { "A", 9.82f }) },
            { attack,    env4,             stage (72.5f, -0.5f, stageRight, right, { "A", 9.82f }) },
            { hold,      env2,             stage (123.5f, -0.5f, stageDown, 0, { "H", 9.68f }) },
            { decay,     env1 | env2 | env3, stage (178.5f, -0.5f, stageDown, 0, { "D", 9.6f }) },
            { decay,     env4,             stage (151.5f, -0.5f, stageRight, right, { "D", 9.6f }) },
            { sustain,   env1 | env3,      stage (233.5f, -0.5f, stageDown, 0, { "S", 9.74f }) },
            { sustain,   env2,             stage (233.5f, -6.5f, stageDown, 0, { "S", 9.74f }) },
            { sustain,   env4,             stage (213.5f, -7.5f, { -33, -31, 2.5f }, right, { "S", 9.74f }) },
            { release,   env1 | env2 | env3, stage (288.5f, -0.5f, stageDown, 0, { "R", 9.32f }) },
            { release,   env4,             stage (275.5f, -0.5f, stageRight, right, { "R", 9.32f }) },

            { clampMode, env1 | env2 | env3, toggle (nullptr, 21.0f, 13.5f, 2, 4, 4, "ctrl_clamp_image", -13, 3) },
            { clampMode, env4,             toggle (nullptr, 21.0f, 15.5f, 2, 4, 4, "ctrl_clamp_image", -13, 3) },
            { shape,     allRows,          toggle (nullptr, 21.0f, -7.5f, 2, 2, 3, "exp_lin_image", -10, 4) },
            { sync,      env4,             toggle (nullptr, 215.5f, 22.5f, 5, 3, 3, "syncone248X_image", -48, 0) },
            { repeat,    env2,             toggle (nullptr, 208.5f, 22.5f, 2, 6, 2, "rpt_1x_image", 11, -8) }
        };

        return rows;
    }

    // Offsets from the LFO's Wavetype parameter, under the same ordering rule as the envelope
    // ones. These enums are unscoped and share a namespace, so a plain sync here would clash with
    // the envelope's sync.
    enum LfoOffset { wavetype, lfoSync, direction, rate, swing, freerun, phaseStart, syncRange };

    const std::vector<SectionRow>& lfoRows()
    {
        const int right = Row::rightwards;
        // The order of the entries sets only the order in which the controls are built; the
        // binding comes from the offset in each entry, so rate may stand before lfoSync.
        static const std::vector<SectionRow> rows
        {
            { wavetype,   allRows, knob (nullptr, 449.5f, 7.5f, 29, &ImageSet::lfoWaveLabels, true, none, { -32, -40, 3.0f }, right) },
            { rate,       allRows, knob (nullptr, 532.5f, 7.5f, 26, &ImageSet::hertzLabels, false, none, { -32, -40, 3.5f }, right, { "Hz" }) },
            { swing,      allRows, knob (nullptr, 603.5f, -5.5f, 26, &ImageSet::swingLabels, false, none, { -33, -23, 3.0f }, 0, { "Swing" }) },

            { lfoSync,    allRows, toggle (nullptr, 381.0f, 24.5f, 2, 3, 4, "sync_image", 0, 3) },
            { direction,  allRows, toggle (nullptr, 638.0f, 21.5f, 2, 2, 3, "for_rev_image", -15, 3) },
            { freerun,    allRows, toggle (nullptr, 381.0f, 2.5f, 2, 3, 3, "trig_free_image", -20, 2) },
            { phaseStart, allRows, toggle (nullptr, 638.0f, -7.5f, 2, 2, 3, "rand_image", 1, 3) },
            { syncRange,  allRows, toggle (nullptr, 583.0f, 26.5f, 4, 2, 3, "one248X_image", -18, 0, Row::hidden) }
        };

        return rows;
    }

    /** The rows' controls that the row has, at the row's y. */
    std::vector<std::pair<Row, int>> placeRows (const std::vector<SectionRow>& rows, int rowBit, int firstId, int y)
    {
        std::vector<std::pair<Row, int>> placed;

        for (const auto& section : rows)
        {
            // For envelope 3 the bit is 4: an entry marked env1 | env3 (5) passes, since 5 & 4 is
            // 4, while one marked env2 (2) is skipped.
            if ((section.rows & rowBit) == 0)
                continue;

            // Works on a copy, because the table is static and serves every row: adding y to the
            // entry itself would pile up the offsets from one row to the next.
            auto control = section.control;
            control.y += (float) y;
            placed.emplace_back (control, firstId + section.offset);
        }

        return placed;
    }
}

// The index counts from zero and the caption from one. The x moves only the modulator tag; the
// controls take theirs from the table.
void ZphsynthAAudioProcessorEditor::buildEnvelopeSection (int index, int firstId, int x, int y)
{
    // Adding the index relies on the envelope sources having consecutive numbers in ModSource; the
    // LFO section needs the same of its sources.
    addModulatorTag (lookAndFeel->sofiaBold13_95, "Env " + juce::String (index + 1), "LM", x - 4, y - 21,
                     ModSource::env1 + index);
    for (const auto& [control, id] : placeRows (envelopeRows(), 1 << index, firstId, y))
        buildControl (control, id);
}

void ZphsynthAAudioProcessorEditor::buildLfoSection (int index, int firstId, int x, int y)
{
    addModulatorTag (lookAndFeel->sofiaBold13_95, "Lfo " + juce::String (index + 1), "LM", x + 13, y - 12,
                     ModSource::lfo1 + index);
    // The LFOs share one layout and every entry is marked allRows, so passing allRows as the row
    // bit lets all of them through.
    for (const auto& [control, id] : placeRows (lfoRows(), allRows, firstId, y))
        buildControl (control, id);

    // Looked up after the loop, because the toggle has to be built before the table can give it
    // back. The cast yields null if the main control at this id is of another type, which the
    // assertion catches in a debug build.
    auto* syncRangeToggle = dynamic_cast<Toggle*> (controlTable[(size_t) (firstId + syncRange)].main);
    jassert (syncRangeToggle != nullptr);
    lfoSyncRangeToggles[(size_t) index] = syncRangeToggle;
}
