// Where every knob and toggle of the editor stands and what it is bound to. The
// expected bounds come from the controls' centres and sizes by the widgets' own rules:
// a knob's image is size × imageScale wide, rounded up from 0.1 short of a pixel, at
// the centre minus half of that; a toggle's is scale × N × 9 + 1 by scale × 9 + 1.
#include "EditorFixture.h"

#include <map>
#include <set>

namespace guitest
{
    namespace
    {
        // One expected control. A knob uses only size and imageScale, a toggle only states and the
        // two scales, and the other group stays at zero. The name must match the parameter's
        // exactly, because the tests look up its id by it.
        struct Placement
        {
            juce::String parameter;
            bool isKnob;
            float x, y;
            float size = 0.0f, imageScale = 0.0f;   // knobs
            int states = 0;                         // toggles
            float scaleX = 0.0f, scaleY = 0.0f;

            juce::Rectangle<int> expectedBounds() const
            {
                if (isKnob)
                {
                    // Osc1 Gain has size 27 and scale 2.5, so 67.5 + 0.9 = 68.4 gives a side of
                    // 68. Its left edge is 532.5 - 33.75 = 498.75, cut to 498, and its top 88.5 -
                    // 33.75 = 54.75, cut to 54.
                    const int side = (int) (size * imageScale + 0.9f);
                    return { (int) (x - imageScale * size / 2.0f), (int) (y - imageScale * size / 2.0f), side, side };
                }

                // Only the width grows with the number of states. Note Mode has 3 states at scales
                // 1.5 and 3: its width is 1.5 × 27 + 1 = 41.5, cut to 41, and its height 3 × 9 + 1
                // = 28. Its corner is at 210 - 20.25 = 189.75, cut to 189, and 25.5 - 13.5 = 12.
                constexpr float cell = 9.0f;
                const float width = (float) states * cell;
                return { (int) (x - scaleX * width / 2.0f), (int) (y - scaleY * cell / 2.0f),
                         (int) ((double) (scaleX * width) + 1.0), (int) ((double) (scaleY * cell) + 1.0) };
            }
        };

        Placement knob (const juce::String& name, float x, float y, float size, float imageScale)
        {
            return { name, true, x, y, size, imageScale };
        }

        Placement toggle (const juce::String& name, float x, float y, int states, float scaleX, float scaleY)
        {
            // The two zeros fill the knob's fields, which are declared before the toggle's and
            // cannot be skipped in a braced list.
            return { name, false, x, y, 0.0f, 0.0f, states, scaleX, scaleY };
        }

        std::vector<Placement> mainPanel()
        {
            std::vector<Placement> rows;

            for (int osc = 1; osc <= 2; ++osc)
            {
                const juce::String o = "Osc" + juce::String (osc) + " ";
                // Eight of an oscillator's nine knobs share this centre line, which lies 50 pixels
                // lower for the second oscillator. Symmetry and the three toggles do not follow
                // it: Symmetry moves down by 57 pixels and the toggles by 52, so they have their
                // own pair of values.
                const float y = osc == 1 ? 88.5f : 138.5f;
                rows.push_back (knob (o + "Symmetry", 124.5f, osc == 1 ? 85.5f : 142.5f, 28, 2.5f));
                rows.push_back (knob (o + "Phase Offset", 299.5f, y, 28, 2.5f));
                rows.push_back (knob (o + "Octave", 356.5f, y, 28, 2.5f));
                rows.push_back (knob (o + "Semitones", 413.5f, y, 28, 2.5f));
                rows.push_back (knob (o + "Cents", 475.5f, y, 28, 2.5f));
                rows.push_back (knob (o + "Gain", 532.5f, y, 27, 2.5f));
                rows.push_back (knob (o + "Pan", 589.5f, y, 27, 2.5f));
                rows.push_back (knob (o + "Noise", 185.5f, y, 28, 2.5f));
                rows.push_back (knob (o + "SPM DC", 242.5f, y, 28, 2.5f));
                rows.push_back (toggle (o + "Start Type", 629, osc == 1 ? 95.5f : 147.5f, 3, 1.5f, 3));
                rows.push_back (toggle (o + "Polarity", 633.5f, osc == 1 ? 74.5f : 126.5f, 2, 3, 3));
                rows.push_back (toggle (o + "Wavetype", 70, osc == 1 ? 90.5f : 142.5f, 3, 2, 4));
            }

            // These controls follow no repeated row, so each has its own numbers. The order of the
            // entries does not matter: one test looks each of them up by name and the other
            // collects their ids in a set.
            const std::vector<Placement> rest
            {
                knob ("SPM Center", 64.5f, 228.5f, 29, 2.5f),
                knob ("SPM Radius", 126.5f, 219.5f, 29, 2.5f),
                knob ("SPM Osc1", 178.5f, 228.5f, 29, 2.5f),
                knob ("SPM Osc2 Lock", 242.5f, 208.5f, 25, 3),
                knob ("Master Gain", 153.5f, 23.5f, 27, 2.5f),
                toggle ("Note Mode", 210, 25.5f, 3, 1.5f, 3),
                toggle ("Unison Voices", 600, 25.5f, 4, 1.5f, 3),
                toggle ("Max Polyphony", 548, 25.5f, 4, 1.5f, 3),
                knob ("Up Bend Range", 85.5f, 23.5f, 24, 2.5f),
                knob ("Down Bend Range", 29.5f, 31.5f, 26, 2.5f),
                knob ("LPF Fc", 456.5f, 228.5f, 29, 2.5f),
                knob ("HPF Fc", 569.5f, 228.5f, 29, 2.5f),
                knob ("LPF Q", 512.5f, 205.5f, 26, 2.75f),
                knob ("HPF Q", 625.5f, 205.5f, 26, 2.75f),
                knob ("Filter Smoothness", 640.5f, 244.5f, 16, 2),
                toggle ("Portamento OnOff", 17, 542.5f, 2, 2, 3),
                toggle ("Portamento Sync", 66, 542.5f, 2, 3, 4),
                toggle ("Portamento Sync Range", 185, 579.5f, 4, 1.5f, 3),
                knob ("Portamento Shape", 207.5f, 548.5f, 26, 2.75f),
                toggle ("Portamento Origin", 23, 574.5f, 2, 3, 4),
                toggle ("Portamento Time Range", 72, 574.5f, 2, 3, 4),
                knob ("Portamento Time", 134.5f, 559.5f, 29, 3),
                toggle ("LPF OnOff", 505, 240.5f, 2, 2, 3),
                toggle ("HPF OnOff", 609, 240.5f, 2, 2, 3),
                toggle ("SPM OnOff", 13, 222.5f, 2, 2, 3),
                toggle ("Oscillator Mode", 32, 112.5f, 3, 1.5f, 3),
                knob ("Unison Asymmetry", 335.5f, 297.5f, 20, 2),
                knob ("Keytrack Curve", 335.5f, 366.5f, 20, 3),
                knob ("Velocity Curve", 335.5f, 443.5f, 20, 3)
            };

            rows.insert (rows.end(), rest.begin(), rest.end());
            return rows;
        }

        std::vector<Placement> envelopeRows()
        {
            std::vector<Placement> rows;
            // The centre lines of the four envelopes are 58, 58 and 69 pixels apart, so no single
            // step gives them.
            const float rowY[] { 293, 351, 409, 478 };

            for (int e = 1; e <= 3; ++e)
            {
                const juce::String p = "Env" + juce::String (e) + " ";
                const float y = rowY[e - 1];
                // The order of the names sets the positions, since a stage is placed by its index:
                // Hold, second in envelope 2, stands in the column where envelopes 1 and 3 have
                // Attack.
                const juce::StringArray stages = e == 1 ? juce::StringArray { "Delay", "Attack", "Decay", "Sustain", "Release" }
                                               : e == 2 ? juce::StringArray { "Attack", "Hold", "Decay", "Sustain", "Release" }
                                                        : juce::StringArray { "Initial", "Attack", "Decay", "Sustain", "Release" };

                // The k-th stage knob at 55 × (k + 1) + 3 + 10.5; envelope 2's Sustain 6 pixels higher.
                for (int k = 0; k < stages.size(); ++k)
                {
                    // Env1 Delay, with k = 0, comes out at 55 + 13.5 = 68.5 across and 293 - 0.5 =
                    // 292.5 down; Env2 Sustain, with k = 3, at 233.5 and 351 - 6.5 = 344.5.
                    const float dy = (e == 2 && stages[k] == "Sustain") ? -6.5f : -0.5f;
                    rows.push_back (knob (p + stages[k], 55.0f * (float) (k + 1) + 3.0f + 10.5f, y + dy, 26, 2.5f));
                }

                rows.push_back (toggle (p + "Clamp Mode", 21, y + 13.5f, 2, 4, 4));
                rows.push_back (toggle (p + "Shape", 21, y - 7.5f, 2, 2, 3));
            }

            // Envelope 2 alone has this toggle; 351 is its centre line from rowY, which puts the
            // toggle at 373.5.
            rows.push_back (toggle ("Env2 Repeat", 208.5f, 351 + 22.5f, 2, 6, 2));

            const float y = rowY[3];
            // Envelope 4 keeps off the 55-pixel grid of the others: its four stages are 79, 62 and
            // 62 pixels apart, and all but Sustain use an image scale of 3. Sustain sits 7 pixels
            // higher than the rest.
            rows.push_back (knob ("Env4 Attack", 72.5f, y - 0.5f, 26, 3));
            rows.push_back (knob ("Env4 Decay", 151.5f, y - 0.5f, 26, 3));
            rows.push_back (knob ("Env4 Sustain", 213.5f, y - 7.5f, 26, 2.5f));
            rows.push_back (knob ("Env4 Release", 275.5f, y - 0.5f, 26, 3));
            rows.push_back (toggle ("Env4 Clamp Mode", 21, y + 15.5f, 2, 4, 4));
            rows.push_back (toggle ("Env4 Shape", 21, y - 7.5f, 2, 2, 3));
            rows.push_back (toggle ("Env4 Sync", 215.5f, y + 22.5f, 5, 3, 3));
            return rows;
        }

        std::vector<Placement> lfoRows()
        {
            std::vector<Placement> rows;
            // The three rows are alike and 85 pixels apart, so each control is given by an offset
            // from its row's centre line: Lfo2 Rate stands at 387 + 7.5 = 394.5.
            const float rowY[] { 302, 387, 472 };

            for (int l = 1; l <= 3; ++l)
            {
                const juce::String p = "Lfo" + juce::String (l) + " ";
                const float y = rowY[l - 1];
                rows.push_back (knob (p + "Wavetype", 449.5f, y + 7.5f, 29, 3));
                rows.push_back (knob (p + "Rate", 532.5f, y + 7.5f, 26, 3.5f));
                rows.push_back (knob (p + "Swing", 603.5f, y - 5.5f, 26, 3));
                rows.push_back (toggle (p + "Sync", 381, y + 24.5f, 2, 3, 4));
                rows.push_back (toggle (p + "Direction", 638, y + 21.5f, 2, 2, 3));
                rows.push_back (toggle (p + "Freerun", 381, y + 2.5f, 2, 3, 3));
                rows.push_back (toggle (p + "Phase Start", 638, y - 7.5f, 2, 2, 3));
                rows.push_back (toggle (p + "Sync Range", 583, y + 26.5f, 4, 2, 3));
            }

            return rows;
        }

        std::vector<Placement> everyControl()
        {
            // This list serves two tests, one for the places and one for which parameters have a
            // control, so a new knob or toggle on the main panel needs an entry here or both fail.
            auto rows = mainPanel();

            // The braces make a list with copies of both vectors that lives until the loop ends,
            // so the references into it stay valid.
            for (const auto& more : { envelopeRows(), lfoRows() })
                rows.insert (rows.end(), more.begin(), more.end());

            return rows;
        }
    }

    class EditorLayoutTest : public EditorFixture {};

    TEST_F (EditorLayoutTest, EveryControlStandsAtItsPlaceBoundToTheParameterItIsNamedFor)
    {
        auto& view = openEditor();
        const auto rows = everyControl();

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.parameter);
            // An unknown name gives -1, so the assertion has to come before the id is used as an
            // index. A failed ASSERT ends the whole test, not only this row.
            const int id = idOf (row.parameter);
            ASSERT_GE (id, 0);
            auto* control = view.getControlTable()[(size_t) id].main;
            ASSERT_NE (control, nullptr);
            EXPECT_EQ (control->getParameterIndex(), id);

            if (row.isKnob)
            {
                auto* knob = dynamic_cast<Knob*> (control);
                ASSERT_NE (knob, nullptr);
                // The bounds are compared as text, so a failure prints the position and size of
                // both rectangles.
                EXPECT_EQ (knob->component->getBounds().toString(), row.expectedBounds().toString());
                EXPECT_EQ (knob->component->getParentComponent(), &view);
                EXPECT_TRUE (knob->component->isVisible());
            }
            else
            {
                auto* toggle = dynamic_cast<Toggle*> (control);
                ASSERT_NE (toggle, nullptr);
                EXPECT_EQ (toggle->count, row.states);
                EXPECT_EQ (toggle->component->getBounds().toString(), row.expectedBounds().toString());
                EXPECT_EQ (toggle->component->getParentComponent(), &view);
            }
        }

        // The rows name different parameters and each was found bound to its own control, so equal
        // counts mean that the editor has no knob or toggle missing from the lists.
        EXPECT_EQ (rows.size(), view.getKnobs().size() + view.getToggles().size());
    }

    TEST_F (EditorLayoutTest, ControlTableHoldsAMainControlForExactlyTheParametersThatHaveOne)
    {
        auto& view = openEditor();
        std::set<int> placed;

        for (const auto& row : everyControl())
            placed.insert (idOf (row.parameter));

        const auto& table = view.getControlTable();
        ASSERT_EQ (table.size(), (size_t) ::numParameters);

        for (int id = 0; id < ::numParameters; ++id)
        {
            // The comparison works both ways: a listed parameter without a control fails, and so
            // does a control whose parameter is not listed. EXPECT lets the loop go on, so one run
            // reports all the differences.
            EXPECT_EQ (table[(size_t) id].main != nullptr, placed.count (id) == 1) << nameOf (id);
            EXPECT_EQ (table[(size_t) id].drawer, nullptr);
        }

        // Stages that an envelope does not have are not built.
        for (const auto* absent : { "Env1 Hold", "Env1 Initial", "Env2 Delay", "Env2 Initial", "Env3 Delay", "Env3 Hold",
                                    "Env4 Delay", "Env4 Hold", "Env4 Initial", "Env1 Repeat", "Env1 Sync", "Env2 Sync" })
            EXPECT_EQ (table[(size_t) idOf (absent)].main, nullptr) << absent;
    }

    TEST_F (EditorLayoutTest, KnobsSnapAndResetOnDoubleClickOnlyWhereTheyShould)
    {
        auto& view = openEditor();
        const std::set<juce::String> snapping { "SPM Osc2 Lock", "Osc1 Octave", "Osc2 Octave", "Osc1 Semitones",
                                                "Osc2 Semitones", "Up Bend Range", "Down Bend Range",
                                                "Lfo1 Wavetype", "Lfo2 Wavetype", "Lfo3 Wavetype" };
        std::set<juce::String> resetting { "Keytrack Curve", "Velocity Curve" };

        // This adds ten names, from "Osc1 Symmetry" to "Osc2 SPM DC", which with the two curves
        // makes twelve.
        for (const juce::String o : { "Osc1 ", "Osc2 " })
            for (const auto* item : { "Symmetry", "Cents", "Pan", "Noise", "SPM DC" })
                resetting.insert (o + item);

        // The loop goes through the editor's knobs and not through the two sets, so a knob that
        // snaps or holds 0.5 without being listed fails too. Knobs outside the second set must
        // hold -1.
        for (const auto& knob : view.getKnobs())
        {
            const auto name = nameOf (knob->getParameterIndex());
            SCOPED_TRACE (name);
            EXPECT_EQ (knob->discrete, snapping.count (name) == 1);
            EXPECT_FLOAT_EQ (knob->pendingValue, resetting.count (name) == 1 ? 0.5f : -1.0f);
        }
    }

    TEST_F (EditorLayoutTest, KnobSettingsFollowTheirRows)
    {
        auto& view = openEditor();
        const auto& images = view.getImageSet();

        struct Expected
        {
            const char* parameter;
            int steps;
            bool grouping, ticks, plain, noLabels, rightwards;
            const char* caption;
        };

        // These rows are a sample of the knobs, in which each of the five flags is true in at
        // least one row and false in at least one other.
        const Expected cases[]
        {
            { "Osc1 Semitones",   25, false, true,  false, true,  false, "" },
            { "Osc2 Gain",        2,  false, false, true,  false, false, "" },
            { "SPM Osc1",         3,  true,  false, false, false, true,  "Osc1" },
            { "SPM Osc2 Lock",    8,  true,  false, false, false, false, "Osc2" },
            { "Master Gain",      2,  false, false, false, false, false, "Vol" },
            { "Down Bend Range",  25, false, true,  false, false, false, "Down" },
            { "Portamento Time",  2,  true,  false, false, false, true,  "Sec" },
            { "Env1 Delay",       2,  false, false, false, false, false, "D" },
            { "Env4 Sustain",     2,  false, false, false, false, true,  "S" },
            { "Lfo2 Wavetype",    9,  false, false, false, false, true,  "" },
            { "Lfo3 Rate",        5,  false, false, false, false, true,  "Hz" },
            { "Lfo1 Swing",       3,  false, false, false, false, false, "Swing" }
        };

        for (const auto& expected : cases)
        {
            SCOPED_TRACE (expected.parameter);
            auto* knob = dynamic_cast<Knob*> (view.getControlTable()[(size_t) idOf (expected.parameter)].main);
            ASSERT_NE (knob, nullptr);
            EXPECT_EQ (knob->steps, expected.steps);
            EXPECT_EQ (knob->onGrouping, expected.grouping);
            EXPECT_EQ (knob->showTicks, expected.ticks);
            EXPECT_EQ (knob->plain, expected.plain);
            EXPECT_EQ (knob->noStepLabels, expected.noLabels);
            // The flag stands for one of two layouts, so false demands stripDownwards and does not
            // leave the layout open.
            EXPECT_EQ (knob->stripLayout, expected.rightwards ? Knob::stripRightwards : Knob::stripDownwards);
            EXPECT_EQ (knob->caption, juce::String (expected.caption));
        }

        auto* lfoWave = dynamic_cast<Knob*> (view.getControlTable()[(size_t) idOf ("Lfo1 Wavetype")].main);
        ASSERT_NE (lfoWave, nullptr);
        // This form of std::equal compares as many labels as the knob has, so the image set must
        // hold at least that many.
        EXPECT_TRUE (std::equal (lfoWave->stepLabels.begin(), lfoWave->stepLabels.end(), images.lfoWaveLabels.begin()));
        auto* downBend = dynamic_cast<Knob*> (view.getControlTable()[(size_t) idOf ("Down Bend Range")].main);
        EXPECT_FLOAT_EQ (downBend->endLabelSpread, 1.0f);
    }

    TEST_F (EditorLayoutTest, SyncRangeTogglesStartHiddenWithCaptionImagesInPlace)
    {
        auto& view = openEditor();

        ASSERT_NE (view.getPortamentoSyncRangeToggle(), nullptr);
        EXPECT_FALSE (view.getPortamentoSyncRangeToggle()->shown);
        EXPECT_EQ (view.getPortamentoSyncRangeToggle()->getParameterIndex(), idOf ("Portamento Sync Range"));

        for (int lfo = 0; lfo < 3; ++lfo)
        {
            // The array counts from 0 and the parameter names from 1, so entry 0 must be bound to
            // "Lfo1 Sync Range".
            auto* toggle = view.getLfoSyncRangeToggles()[(size_t) lfo];
            ASSERT_NE (toggle, nullptr);
            EXPECT_FALSE (toggle->shown);
            EXPECT_EQ (toggle->getParameterIndex(), idOf ("Lfo" + juce::String (lfo + 1) + " Sync Range"));
        }

        // Every other toggle is drawn and has its caption image, at int(centre) + offset.
        struct Caption { const char* parameter; const char* image; int dx, dy; };
        const Caption captions[]
        {
            { "Note Mode", "pml_image", -13, 2 }, { "Osc2 Wavetype", "saw_trap_pulse_image", -18, -16 },
            { "Env2 Repeat", "rpt_1x_image", 11, -8 }, { "Env4 Sync", "syncone248X_image", -48, 0 },
            { "Lfo3 Phase Start", "rand_image", 1, 3 }
        };

        for (const auto& caption : captions)
        {
            SCOPED_TRACE (caption.parameter);
            auto* toggle = dynamic_cast<Toggle*> (view.getControlTable()[(size_t) idOf (caption.parameter)].main);
            ASSERT_NE (toggle, nullptr);
            EXPECT_TRUE (toggle->shown);
            // Addresses are compared, so the toggle must show the very image held in the set and
            // not an equal copy. The lookup's result is dereferenced at once, so the image names
            // above must exist in the set.
            EXPECT_EQ (toggle->component->captionImage, &view.getImageSet().findToggleImage (caption.image)->image);
            // The centre is cut to a whole pixel before the offset is added, and the component's
            // corner is taken off because the caption is placed relative to it. For Note Mode that
            // gives 210 - 13 - 189 = 8 across and 25 + 2 - 12 = 15 down.
            EXPECT_EQ (toggle->component->captionX, (int) toggle->centreX + caption.dx - toggle->component->getX());
            EXPECT_EQ (toggle->component->captionY, (int) toggle->centreY + caption.dy - toggle->component->getY());
        }
    }

    TEST_F (EditorLayoutTest, ModulatorTagsCarryTheFirstRouteOfTheirSource)
    {
        auto& view = openEditor();
        const auto& model = synth->getParameterModel();

        struct Expected { const char* text; int firstRoute; };
        // The tags are matched by position, so this order is part of what is tested. The route ids
        // are read from the model, so a different numbering there needs no change here.
        const Expected tags[]
        {
            { "Uni", model.unDetFirstAssignment[0] }, { "Rand", model.randFirstAssignment[0] },
            { "Key", model.keyFirstAssignment[0] }, { "Vel", model.velFirstAssignment[0] },
            { "Osc 1", model.oscFirstAssignment[0] }, { "Osc 2", model.oscFirstAssignment[1] },
            { "Env 1", model.envFirstAssignment[0] }, { "Env 2", model.envFirstAssignment[1] },
            { "Env 3", model.envFirstAssignment[2] }, { "Env 4", model.envFirstAssignment[3] },
            { "Lfo 1", model.lfoFirstAssignment[0] }, { "Lfo 2", model.lfoFirstAssignment[1] },
            { "Lfo 3", model.lfoFirstAssignment[2] }
        };

        ASSERT_EQ (view.getModulatorTags().size(), std::size (tags));

        for (size_t i = 0; i < std::size (tags); ++i)
        {
            EXPECT_EQ (view.getModulatorTags()[i]->text, juce::String (tags[i].text));
            EXPECT_EQ (view.getModulatorTags()[i]->firstAssignmentId, tags[i].firstRoute);
            // The comparison above would also pass if both sides held the same negative number;
            // this one rules that out.
            EXPECT_GE (tags[i].firstRoute, 0);
        }

        // "LM": the left edge at the anchor, centred down; "CM": centred both ways.
        const auto& env1 = *view.getModulatorTags()[6];
        EXPECT_EQ (env1.x, 0);
        // Envelope 1's centre line is at 293, and its tag is centred 21 pixels above it, at 272.
        EXPECT_EQ (env1.y + env1.image.getHeight() / 2, 293 - 21);
        const auto& uni = *view.getModulatorTags()[0];
        EXPECT_EQ (uni.x + uni.image.getWidth() / 2, 336);
    }
}
