// Settings that set another knob's scale: its step labels, steps, turning and unit caption
// follow them, on the main panel and on the drawer knobs of routes onto that knob.
#include "RoutedEditorFixture.h"

#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

namespace guitest
{
    namespace
    {
        using LabelSet = ImageSet::LabelSet;

        struct Setting { const char* name; float value; };

        // One row of the table: the starting settings, the one change under test, and what the
        // affected knobs must show afterwards.
        struct RelabelCase
        {
            std::vector<Setting> before;            ///< applied and drained first
            Setting change;
            std::vector<const char*> knobs;         ///< the knobs relabelled
            // This is a function and not a reference because the table is built before the editor
            // is opened, and the image set is taken from that editor.
            std::function<const LabelSet& (const ImageSet&)> labels;
            bool discrete;
            std::vector<const char*> captions;      ///< per knob; empty: not checked
            int syncRangeToggle = -1;               ///< 0..2 an LFO's, 3 portamento's; -1 none
        };

        // The result holds pointers, so comparing it with a knob's stepLabels checks that the knob
        // uses the very icons of the image set, in the same order, and not equal copies.
        std::vector<const ShapeIcon*> asConst (const LabelSet& set)
        {
            return { set.begin(), set.end() };
        }

        class EditorRelabelTest : public RoutedEditorFixture
        {
        protected:
            void apply (const Setting& setting)
            {
                // The parameter is changed on the processor and then drained, so that when apply
                // returns the editor has handled the change and its knobs can be checked.
                synth->setParameter (idOf (setting.name), setting.value);
                drain();
            }

            Toggle* syncRangeToggle (int which) const
            {
                // Callers must rule out -1 first, because the cast to size_t would turn it into a
                // huge index.
                return which < 3 ? editor->getLfoSyncRangeToggles()[(size_t) which] : editor->getPortamentoSyncRangeToggle();
            }
        };
    }

    TEST_F (EditorRelabelTest, EachSettingGivesItsKnobsTheirStepLabelsAndUnitCaption)
    {
        // The explicit reference return type matters: without it the inner lambda would return a
        // copy, and the std::function would hand out a reference to a temporary.
        const auto beats = [] (int row) { return [row] (const ImageSet& s) -> const LabelSet& { return s.beatLabels[(size_t) row]; }; };
        const auto envBeats = [] (int row) { return [row] (const ImageSet& s) -> const LabelSet& { return s.envBeatLabels[(size_t) row]; }; };
        const auto set = [] (LabelSet ImageSet::* member) { return [member] (const ImageSet& s) -> const LabelSet& { return s.*member; }; };
        // One envelope sync setting relabels all three of these knobs, so its rows carry three
        // captions in the same order.
        const std::vector<const char*> adr { "Env4 Attack", "Env4 Decay", "Env4 Release" };

        // For LFO and portamento sync, range values 0, 0.4, 0.6 and 1 select beat rows 0, 1, 2 and
        // 3. Env4 Sync has no separate range here: 0 gives the plain labels, 0.5 envelope row 1
        // and 1 envelope row 3. The toggle column is filled in where an LFO's or portamento's sync
        // itself is switched, since that decides whether the range toggle is shown.
        const RelabelCase cases[]
        {
            { { { "Lfo1 Sync", 0.0f }, { "Lfo1 Sync Range", 0.0f } }, { "Lfo1 Sync", 1.0f }, { "Lfo1 Rate" }, beats (0), true, { "Ppb" }, 0 },
            { { { "Lfo1 Sync", 1.0f } }, { "Lfo1 Sync", 0.0f }, { "Lfo1 Rate" }, set (&ImageSet::hertzLabels), false, { "Hz" }, 0 },
            { { { "Lfo2 Sync", 1.0f } }, { "Lfo2 Sync Range", 1.0f }, { "Lfo2 Rate" }, beats (3), true, { "Ppb" } },
            { { { "Lfo3 Sync", 1.0f } }, { "Lfo3 Sync Range", 0.4f }, { "Lfo3 Rate" }, beats (1), true, { "Ppb" } },
            { { { "Portamento Sync", 0.0f }, { "Portamento Sync Range", 0.0f } }, { "Portamento Sync", 1.0f },
              { "Portamento Time" }, beats (0), true, { "Beats" }, 3 },
            { { { "Portamento Sync", 1.0f } }, { "Portamento Sync Range", 0.6f }, { "Portamento Time" }, beats (2), true, { "Beats" } },
            { { { "Portamento Sync", 1.0f } }, { "Portamento Sync", 0.0f }, { "Portamento Time" },
              set (&ImageSet::secondsLabels), false, { "Sec" }, 3 },
            { { { "Env4 Sync", 0.0f } }, { "Env4 Sync", 0.5f }, adr, envBeats (1), true, { "A", "D", "R" } },
            { { { "Env4 Sync", 0.5f } }, { "Env4 Sync", 1.0f }, adr, envBeats (3), true, { "A", "D", "R" } },
            { { { "Env4 Sync", 0.5f } }, { "Env4 Sync", 0.0f }, adr, set (&ImageSet::plainLabels), false, { "A", "D", "R" } },
            { { { "Lfo1 Direction", 0.0f } }, { "Lfo1 Direction", 1.0f }, { "Lfo1 Wavetype" },
              set (&ImageSet::lfoWaveReverseLabels), true, {} },
            { { { "Lfo1 Direction", 1.0f } }, { "Lfo1 Direction", 0.0f }, { "Lfo1 Wavetype" },
              set (&ImageSet::lfoWaveLabels), true, {} },
            { { { "Osc1 Wavetype", 0.0f } }, { "Osc1 Wavetype", 0.5f }, { "Osc1 Symmetry" },
              set (&ImageSet::symmetryPulseLabels), false, {} },
            { { { "Osc1 Wavetype", 0.5f } }, { "Osc1 Wavetype", 1.0f }, { "Osc1 Symmetry" },
              set (&ImageSet::symmetryTrapezoidLabels), false, {} },
            { { { "Osc2 Wavetype", 1.0f } }, { "Osc2 Wavetype", 0.0f }, { "Osc2 Symmetry" },
              set (&ImageSet::symmetrySawLabels), false, {} }
        };

        // One editor serves all the rows, so settings made by earlier rows stay in force. A new
        // row must therefore set in its before list whatever its outcome depends on.
        openEditorOnEmptyProgram (false);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.change.name) + " to " + std::to_string (c.change.value));

            for (const auto& setting : c.before)
                apply (setting);

            apply (c.change);
            // The expected labels are taken from the open editor's image set, as the comparison
            // below is by pointer.
            const auto& expected = c.labels (editor->getImageSet());

            for (size_t k = 0; k < c.knobs.size(); ++k)
            {
                const auto* knob = mainKnob (idOf (c.knobs[k]));
                ASSERT_NE (knob, nullptr) << c.knobs[k];
                EXPECT_EQ (knob->stepLabels, asConst (expected)) << c.knobs[k];
                // The step count equals the number of labels even for knobs that turn smoothly;
                // whether the knob snaps to the steps is told by the discrete flag alone.
                EXPECT_EQ (knob->steps, (int) expected.size()) << c.knobs[k];
                EXPECT_EQ (knob->discrete, c.discrete) << c.knobs[k];

                // A row either names no captions or gives one per knob, since the same index is
                // used for both lists.
                if (! c.captions.empty())
                {
                    EXPECT_EQ (knob->caption, c.captions[k]) << c.knobs[k];
                }
            }

            if (c.syncRangeToggle >= 0)
            {
                // The range toggle follows the sync switch: a change to 1.0 must show it and a
                // change to 0.0 must hide it.
                EXPECT_EQ (syncRangeToggle (c.syncRangeToggle)->shown, c.change.value >= 0.5f);
            }
        }
    }

    TEST_F (EditorRelabelTest, RepeatingASettingWithinItsClassChangesNothing)
    {
        openEditorOnEmptyProgram (false);
        apply ({ "Lfo1 Sync", 1.0f });
        auto* rate = mainKnob (idOf ("Lfo1 Rate"));
        // This is a copy, not a reference, so it still holds the earlier labels if the knob is
        // relabelled later.
        const auto labels = rate->stepLabels;

        // A knob relabelled again would lose a caption set by hand; an unchanged one keeps it.
        const_cast<Knob*> (rate)->caption = "kept";
        // Sending the same value again must not rebuild the knob, which the hand-set caption would
        // reveal.
        apply ({ "Lfo1 Sync", 1.0f });
        apply ({ "Osc1 Wavetype", 0.1f });
        EXPECT_EQ (rate->caption, "kept");
        EXPECT_EQ (rate->stepLabels, labels);
    }

    TEST_F (EditorRelabelTest, DrawerKnobsOfRoutesFollowTheirTargetAndTheirEnvelopesClampMode)
    {
        openEditorOnEmptyProgram (true);
        const int symmetry = idOf ("Osc1 Symmetry");
        ASSERT_NE (mainKnob (symmetry), nullptr);
        // The route's two drawer knobs are found 12 and 24 places after the route itself, so a
        // route with index 100 would have its knobs at 112 and 124.
        const int velRoute = routesOf (ModSource::vel).front();
        ASSERT_TRUE (assignRoute (velRoute, symmetry));
        drain();

        // The route is already assigned when the wave type changes, so this checks that existing
        // drawer knobs are relabelled along with their target.
        apply ({ "Osc1 Wavetype", 0.5f });
        // asConst returns a temporary, and binding it to a const reference keeps it alive to the
        // end of the test.
        const auto& pulse = asConst (editor->getImageSet().symmetryPulseLabels);
        EXPECT_EQ (drawerKnob (velRoute + 12)->stepLabels, pulse);
        EXPECT_EQ (drawerKnob (velRoute + 24)->stepLabels, pulse);

        // An envelope route made while its Clamp Mode is on starts with the plain labels.
        apply ({ "Env1 Clamp Mode", 1.0f });
        const int envRoute = routesOf (ModSource::env1).front();
        ASSERT_TRUE (assignRoute (envRoute, symmetry));
        drain();

        const auto& plain = asConst (editor->getImageSet().plainLabels);
        // Clamp Mode is on at this point, so off, on, off makes each step a real change and tests
        // both directions, including a second return to the target's labels.
        const Setting steps[] { { "Env1 Clamp Mode", 0.0f }, { "Env1 Clamp Mode", 1.0f }, { "Env1 Clamp Mode", 0.0f } };
        EXPECT_EQ (drawerKnob (envRoute + 12)->stepLabels, plain);

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.value);
            apply (step);
            // With Clamp Mode off, the drawer knobs take the labels the target shows now, which
            // are the pulse ones after the wave type change above; with it on, they show the plain
            // ones.
            const auto& expected = step.value > 0.5f ? plain : mainKnob (symmetry)->stepLabels;

            for (int map : { envRoute + 12, envRoute + 24 })
                EXPECT_EQ (drawerKnob (map)->stepLabels, expected);

            // The velocity route has the same target but a different source, so switching Env1's
            // Clamp Mode must leave its labels alone.
            EXPECT_EQ (drawerKnob (velRoute + 12)->stepLabels, pulse) << "another source's route stays";
        }
    }
}
