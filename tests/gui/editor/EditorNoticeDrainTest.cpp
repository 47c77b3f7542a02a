// The notice drain on the real processor: what other threads and program switches change
// reaches the controls after one tick of the editor's timer.
#include "RoutedEditorFixture.h"

#include "editor/WaveformPlot.h"
#include "params/ParameterModel.h"
#include "params/PluginParameter.h"
#include "processor/ProcessorTestAccess.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

namespace guitest
{
    namespace
    {
        class EditorNoticeDrainTest : public RoutedEditorFixture
        {
        protected:
            juce::Colour colourOf (ColourTable::Id id) const    { return editor->getColours()[id].current; }

            /** Two programs of the factory banks whose first LFO's Sync differs, the first
                with it off; both -1 when there are none. */
            std::pair<int, int> programsWithDifferentLfoSync()
            {
                const int sync = idOf ("Lfo1 Sync");
                int off = -1, on = -1;

                // A later program with the same setting replaces an earlier one until both kinds
                // are found: off, off, on gives 1 and 2. The last program tried stays selected, so
                // callers have to select the one they need.
                for (int index = 0; index < EditorFacingProcessor::numPrograms && (off < 0 || on < 0); ++index)
                {
                    selectProgram (index);
                    (valueOf (sync) < 0.5f ? off : on) = index;
                }

                return { off, on };
            }
        };
    }

    TEST_F (EditorNoticeDrainTest, AutomationFromAnotherThreadShowsOnItsKnobAfterOneDrain)
    {
        openEditor();
        drain();
        showEditorInWindow();

        const auto knobs = plainBackgroundKnobs();
        ASSERT_GE (knobs.size(), 2u);

        struct Write { const Knob* knob; float before, after; };
        std::vector<Write> writes;

        for (const auto* knob : { knobs.front(), knobs.back() })
        {
            const float before = valueOf (knob->parameterIndex);
            // The new value is always at least 0.4 away from the old one, so the two notch
            // positions are clearly apart: 0.3 goes to 0.9, and 0.5 goes to 0.1.
            writes.push_back ({ knob, before, before < 0.5f ? 0.9f : 0.1f });
        }

        std::thread host ([&] { for (const auto& w : writes) synth->setParameter (w.knob->parameterIndex, w.after); });
        // Joining first guarantees that every write is complete before the editor is looked at.
        host.join();

        // No message loop has run since the writes, so this picture must still show the old
        // values; a write from another thread may not touch the controls directly.
        const auto unchanged = snapshot (*editor);
        drain();
        const auto shown = snapshot (*editor);

        for (const auto& w : writes)
        {
            SCOPED_TRACE (nameOf (w.knob->parameterIndex).toStdString());
            EXPECT_NEAR (w.knob->value, w.after, 1e-6f);
            // The notch is drawn in the panel's background colour. The old position shows it
            // before the drain; afterwards the new position shows it and the old one has gone back
            // to the knob's body colour.
            EXPECT_TRUE (pixelIs (unchanged, notchPoint (*w.knob, w.before), colourOf (ColourTable::mainBackground), 24));
            EXPECT_TRUE (pixelIs (shown, notchPoint (*w.knob, w.after), colourOf (ColourTable::mainBackground), 24));
            EXPECT_TRUE (pixelIs (shown, notchPoint (*w.knob, w.before), colourOf (ColourTable::knobBody), 24));
        }
    }

    TEST_F (EditorNoticeDrainTest, ProgramSwitchRevaluesRelabelsAndRestoresRingsMutesAndOrders)
    {
        const auto [syncOff, syncOn] = programsWithDifferentLfoSync();
        ASSERT_GE (syncOff, 0);
        ASSERT_GE (syncOn, 0);

        // Program syncOn gets a route of its own, muted, its ring selected, with a second
        // source moved in front of it.
        selectProgram (syncOn);
        openEditorOnEmptyProgram (true);
        synth->setParameter (idOf ("Lfo1 Sync"), 1.0f);
        const auto targets = knobTargets();
        const int target = targets.front();
        const int lfoRoute = routesOf (ModSource::lfo1).front(), envRoute = routesOf (ModSource::env1).front();
        ASSERT_TRUE (assignRoute (lfoRoute, target));
        ASSERT_TRUE (assignRoute (envRoute, target));
        synth->setModderMute (target, ModSource::lfo1, true);
        // The sources in use come first and the unused places are filled with -1. The envelope is
        // put in front although its route was assigned second, so the order cannot pass for the
        // order of assignment.
        synth->setModderOrder (target, { ModSource::env1, ModSource::lfo1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, 1, 0);
        synth->selectRing (target, ModSource::env1);
        drain();

        selectProgram (syncOff);
        drain();
        const auto* host = mainKnob (target);
        ASSERT_NE (host, nullptr);
        // An assignment of -1 marks a ring without a route; the other program must not show the
        // route made above.
        EXPECT_EQ (host->rings[ModSource::lfo1]->assignmentId, -1);
        EXPECT_TRUE (editor->getDrawerRows().empty() || editor->getDrawerRows().front().assignmentId != lfoRoute);

        selectProgram (syncOn);
        drain();

        // Settings that relabel others keep their value within a class of values.
        for (const auto& knob : editor->getKnobs())
        {
            if (synth->getParameterModel().parameterTable[(size_t) knob->parameterIndex]->hasDependents)
                continue;

            EXPECT_NEAR (knob->value, valueOf (knob->parameterIndex), 1e-6f) << nameOf (knob->parameterIndex);
        }

        const auto& rate = *mainKnob (idOf ("Lfo1 Rate"));
        const auto& beats = editor->getImageSet().beatLabels;
        // The labels are compared by the addresses of their icons, so the knob has to use one of
        // the image set's own beat label sets, whichever fits its current range.
        EXPECT_TRUE (std::any_of (beats.begin(), beats.end(), [&rate] (const auto& set)
                                  { return rate.stepLabels == std::vector<const ShapeIcon*> (set.begin(), set.end()); }));
        EXPECT_EQ (rate.caption, "Ppb");

        // The knob was looked up while the other program was selected. Main-panel knobs stay the
        // same objects across a switch and only their contents are replaced, so the pointer is
        // still good.
        EXPECT_EQ (host->rings[ModSource::lfo1]->assignmentId, lfoRoute);
        EXPECT_EQ (host->rings[ModSource::env1]->assignmentId, envRoute);
        EXPECT_TRUE (host->rings[ModSource::lfo1]->muted);
        EXPECT_FALSE (host->rings[ModSource::env1]->muted);
        EXPECT_EQ (host->sourceOrder[0], ModSource::env1);
        EXPECT_EQ (host->sourceOrder[1], ModSource::lfo1);
        EXPECT_EQ (host->sourceOrder[2], -1);
        EXPECT_EQ (host->selectedSource, ModSource::env1);

        const auto& rows = editor->getDrawerRows();
        ASSERT_EQ (rows.size(), 2u);
        // The drawer lists the LFO's route first although the ring order puts the envelope first.
        // The muted route shows its bypassed image and the other one its normal image.
        EXPECT_EQ (rows[0].assignmentId, lfoRoute);
        EXPECT_EQ (rows[0].tile->shownImage, &rows[0].tile->bypassedImage);
        EXPECT_EQ (rows[1].tile->shownImage, &rows[1].tile->normalImage);
    }

    TEST_F (EditorNoticeDrainTest, WaveformDisplaysFollowTheirOscillatorsWaveAndSymmetry)
    {
        openEditor();
        drain();
        // Both displays are brought up to date first, so a later difference comes from the case's
        // own writes.
        editor->redrawWaveDisplays();

        struct Case { const char* wavetype; const char* symmetry; float wave, symmetryValue; int display; };
        const Case cases[]
        {
            { "Osc1 Wavetype", "Osc1 Symmetry", 0.5f, 0.5f, 1 },    // pulse
            { "Osc1 Wavetype", "Osc1 Symmetry", 0.0f, 0.2f, 1 },    // saw
            { "Osc2 Wavetype", "Osc2 Symmetry", 1.0f, 0.8f, 2 }     // trapezoid
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.wavetype);
            // Displays are numbered 1 and 2, so 3 minus one gives the other: 3 - 1 = 2. Its path
            // is kept to show that changing one oscillator leaves the other's display alone.
            const auto otherBefore = editor->getWavePath (3 - c.display).toString();
            synth->setParameter (idOf (c.wavetype), c.wave);
            synth->setParameter (idOf (c.symmetry), c.symmetryValue);
            drain();
            editor->redrawWaveDisplays();

            const auto& osc = *(c.display == 1 ? synth->getParameterModel().soundParams->osc1
                                               : synth->getParameterModel().soundParams->osc2);
            WaveformPlot expected;
            WaveformPlot other;
            // The noise is filled for both oscillators at once, the first plot being oscillator
            // 1's. For display 2 the arguments are swapped so that the expected plot receives the
            // second oscillator's noise.
            WaveformPlot::fillNoise (synth->getPinkNoise(), c.display == 1 ? expected : other, c.display == 1 ? other : expected);
            expected.rebuild ({ osc.wavetype->getValue(), osc.symmetry->getValue(), 0.5, osc.polarity->getValue() },
                              [&osc] (double x) { return osc.shapeValueAt (x); });

            // The expected plot was built with a fixed 0.5 in the noise position, so the
            // comparison holds only while the oscillator's own noise setting is 0.5.
            ASSERT_NEAR (osc.noise->getValue(), 0.5, 1e-9) << "the comparison leaves the noise out";
            EXPECT_EQ (editor->getWavePath (c.display).toString(), expected.path.toString());
            EXPECT_EQ (editor->getWavePath (3 - c.display).toString(), otherBefore);
        }

        // A setting that is not a shape parameter draws nothing again.
        const auto before = editor->getWavePath (2).toString();
        // Pan does not affect the waveform's shape, so even an explicit redraw must leave the path
        // unchanged.
        synth->setParameter (idOf ("Osc2 Pan"), 0.9f);
        drain();
        editor->redrawWaveDisplays();
        EXPECT_EQ (editor->getWavePath (2).toString(), before);
    }

    TEST_F (EditorNoticeDrainTest, DrainKeepsUpWithThousandsOfAutomationWritesPerSecond)
    {
        openEditor();
        drain();
        const auto knobs = plainBackgroundKnobs();
        ASSERT_GE (knobs.size(), 20u);

        std::atomic<bool> running { true };
        std::atomic<int> writes { 0 };
        std::thread host ([&]
        {
            for (int round = 0; running; ++round)
            {
                // Each knob's value moves on by 0.02 per round, so no write repeats the one
                // before: round 3 sends 0.065 to knob 5. The values wrap round at 1.
                for (int i = 0; i < 20; ++i)
                    synth->setParameter (knobs[(size_t) i]->parameterIndex, (float) ((round * 20 + i) % 1000) / 1000.0f);

                writes += 20;
                // At 20 writes per pass and at least 500 microseconds between passes, the writer
                // cannot exceed 40000 writes per second.
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });

        using Clock = std::chrono::steady_clock;
        double longestTick = 0.0, totalTicks = 0.0;
        int ticks = 0;
        const auto end = Clock::now() + std::chrono::milliseconds (1500);

        while (Clock::now() < end)
        {
            // The message loop runs the processor's own timers (the queue's compaction) too.
            pumpMessages (20);
            // Only the drain is timed; the message loop's own work stays out of the figures.
            const auto start = Clock::now();
            drain();
            const double ms = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
            longestTick = std::max (longestTick, ms);
            totalTicks += ms;
            ++ticks;
        }

        // The writer has to stop and be joined before the last drain. Otherwise new notices could
        // arrive after it, and the checks for an empty queue and matching values would fail at
        // random.
        running = false;
        host.join();
        drain();

        const double perSecond = writes / 1.5;
        std::cout << "drain under " << (int) perSecond << " writes/s: " << ticks << " ticks, mean "
                  << totalTicks / ticks << " ms, longest " << longestTick << " ms" << std::endl;
        RecordProperty ("meanTickMs", std::to_string (totalTicks / ticks));
        RecordProperty ("longestTickMs", std::to_string (longestTick));

        // This guards the timing check: a short tick proves little unless the writer really kept
        // the queue busy.
        EXPECT_GT (perSecond, 2000.0);
        EXPECT_LT (longestTick, 25.0) << "a tick must not take the message thread for a whole period";
        EXPECT_EQ (ProcessorTestAccess::notices (*synth).size(), 0);

        for (int i = 0; i < 20; ++i)
            EXPECT_NEAR (knobs[(size_t) i]->value, valueOf (knobs[(size_t) i]->parameterIndex), 1e-6f);
    }

    TEST_F (EditorNoticeDrainTest, NoticesPiledUpWhileNobodyDrainsAreCompactedAndShownByOneTick)
    {
        openEditor();
        drain();
        // The editor's own timer would otherwise drain the queue during the long message loop
        // below, and the compaction could not be seen.
        editor->stopTimer();
        const auto knobs = plainBackgroundKnobs();
        ASSERT_GE (knobs.size(), 20u);

        std::thread host ([&]
        {
            for (int round = 0; round < 200; ++round)
                for (int i = 0; i < 20; ++i)
                    synth->setParameter (knobs[(size_t) i]->parameterIndex, (float) ((round + i) % 97) / 97.0f);
        });
        host.join();

        auto& queue = ProcessorTestAccess::notices (*synth);
        // Writing merges nothing: each of the 4000 writes leaves its own notice until the
        // processor's timer runs.
        EXPECT_EQ (queue.size(), 200 * 20);

        // The processor's own timer keeps only the newest value of each parameter.
        pumpMessages (2300);
        EXPECT_EQ (queue.size(), 20);

        // One drain has to empty the compacted queue and bring all 20 knobs to their last values.
        drain();
        EXPECT_EQ (queue.size(), 0);

        // The expected values come from the last round, 199: knob 0 ends at 199 % 97 = 5, so 5/97,
        // and knob 19 at 218 % 97 = 24, so 24/97. An older notice surviving the compaction would
        // show a different number.
        for (int i = 0; i < 20; ++i)
            EXPECT_NEAR (knobs[(size_t) i]->value, (float) ((199 + i) % 97) / 97.0f, 1e-6f);
    }
}
