// The editor's own mouse handling, through real mouse events on its window: the click
// window, turning a knob inside one host gesture, toggles, the drawer handles and the
// drawer's wheel.
#include "EditorMouseFixture.h"

#include "processor/ProcessorTestAccess.h"

#include <functional>

namespace guitest
{
    using Editor = ZphsynthAAudioProcessorEditor;

    class EditorMouseTest : public EditorMouseFixture
    {
    protected:
        /** The first shown main-panel knob that has a double-click value. */
        Knob& knobWithDoubleClickValue() const
        {
            // A pendingValue at or below -0.5 counts as having no double-click value. Zero is a
            // real value and passes, which a test for "greater than zero" would get wrong.
            for (const auto& knob : editor->getKnobs())
                if (! knob->hidden && knob->pendingValue > -0.5f && knob->parameterIndex >= 0)
                    return *knob;

            ADD_FAILURE() << "no knob has a double-click value";
            return *editor->getKnobs().front();
        }

        // Gives the middle of a state's cell, counted from the track's left edge. With centreX
        // 100, trackWidth 60 and cell 20 the edge is at 70, and state 2 gives 70 + 20 * 2.5 = 120.
        static juce::Point<int> cellOf (const Toggle& toggle, int state)
        {
            const float x = toggle.centreX - toggle.trackWidth / 2.0f + toggle.cell * ((float) state + 0.5f);
            return juce::Point<float> (x, toggle.centreY).roundToInt();
        }
    };

    TEST_F (EditorMouseTest, KnobTurnsOnlyPastOnePixelAndInsideOneGestureThatEndsOnRelease)
    {
        openInWindow();
        auto& knob = knobFor ("LPF Fc");
        const int id = knob.parameterIndex;
        const auto centre = centreOf (knob);
        const float start = knob.getNormalisedValue();

        // Turn away from the nearer end, so that no step is clipped.
        const int direction = start > 0.5f ? 1 : -1;

        mouseDown (centre);
        // The pointer moves one pixel on both axes at once, so neither axis alone may start the
        // drag.
        mouseDrag (centre + juce::Point<int> (1, direction));
        EXPECT_TRUE (host.entries.empty()) << "a 1 px move starts no drag";

        // Both offsets are measured from the press point, not from the previous position. From a
        // start of 0.7 the direction is 1, so the pointer moves down the screen and the value
        // falls.
        mouseDrag (centre.translated (0, 2 * direction));
        mouseDrag (centre.translated (0, 5 * direction));
        mouseUp (centre.translated (0, 5 * direction));
        waitOutClickWindow();

        // There is one value for each of the two drags past the threshold and none for the first
        // small move.
        ASSERT_EQ (host.about (id), (std::vector<std::string> { "begin", "value", "value", "end" }));
        ASSERT_EQ (host.entries.size(), 4u) << "nothing but the knob's own gesture reaches the host";

        // Entry 0 is the gesture's begin, so the values are entries 1 and 2. They correspond to 2
        // and 5 pixels from the press, which means the pixels spent passing the threshold count as
        // well.
        const float perPixel = 0.04f / Knob::range;
        EXPECT_NEAR (host.entries[1].value, start - (float) direction * 2.0f * perPixel, 1.0e-5f);
        EXPECT_NEAR (host.entries[2].value, start - (float) direction * 5.0f * perPixel, 1.0e-5f);
        EXPECT_NEAR (valueOf (id), host.entries[2].value, 1.0e-6f);
    }

    TEST_F (EditorMouseTest, ClickTableOnAKnob)
    {
        enum Action { singleClick, doubleClick, clicksOnePixelApart, heldStill };

        struct Case
        {
            const char* name;
            Action action;
            // The flag turns stands for a gesture that opens and closes without a value, as when
            // the button is held past the click window. With both flags false the host must hear
            // nothing at all.
            bool sendsDoubleClickValue, turns;
        };

        const Case cases[]
        {
            { "single click", singleClick, false, false },
            { "two clicks at one pixel", doubleClick, true, false },
            { "two clicks 1 px apart", clicksOnePixelApart, false, false },
            { "press held still", heldStill, false, true },
        };

        openInWindow();
        auto& knob = knobWithDoubleClickValue();
        const int id = knob.parameterIndex;

        // All cases use the same editor and knob, so each one ends by waiting out the click
        // window; otherwise its last click would be counted with the next case's first.
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            host.entries.clear();
            const auto at = centreOf (knob);

            switch (c.action)
            {
                case singleClick:           click (at); break;
                case doubleClick:           click (at); click (at); break;
                // Two quick clicks count as a double-click only on the same pixel; one pixel apart
                // they send nothing.
                case clicksOnePixelApart:   click (at); click (at.translated (1, 0)); break;
                case heldStill:             mouseDown (at); waitOutClickWindow(); mouseUp (at); break;
            }

            waitOutClickWindow();

            std::vector<std::string> expected;

            if (c.sendsDoubleClickValue)
                expected = { "begin", "value", "end" };
            else if (c.turns)
                expected = { "begin", "end" };

            EXPECT_EQ (host.about (id), expected);
            // The total has to match as well, which shows that no other parameter was reported.
            EXPECT_EQ (host.entries.size(), expected.size());

            // A failed expectation does not stop the test, so the size is checked again before
            // entry 1 is read.
            if (c.sendsDoubleClickValue && host.entries.size() == 3)
            {
                EXPECT_EQ (host.entries[1].value, knob.pendingValue);
            }
        }
    }

    TEST_F (EditorMouseTest, TheFirstPressAfterAProgramChangeMadeElsewhereOnlyResetsThePointer)
    {
        openInWindow();
        auto& knob = knobWithDoubleClickValue();
        const auto at = centreOf (knob);
        click (at);
        waitOutClickWindow();

        // The program is changed on the processor and not through the editor, which learns of it
        // in the drain. The log is cleared afterwards so that only the clicks count.
        synth->setCurrentProgram (synth->getCurrentProgram() + 1);
        drain();
        host.entries.clear();

        // The first press is swallowed: the second alone is a single click.
        click (at);
        click (at);
        waitOutClickWindow();
        // Had the first press counted, the two clicks on one pixel would have been a double-click
        // and logged "begin", "value", "end".
        EXPECT_TRUE (host.entries.empty());

        // Only one press is swallowed for each program change, so the next pair is an ordinary
        // double-click again.
        click (at);
        click (at);
        waitOutClickWindow();
        EXPECT_EQ (host.about (knob.parameterIndex), (std::vector<std::string> { "begin", "value", "end" }));
    }

    TEST_F (EditorMouseTest, DraggingAlongAShownToggleSendsEachNewStateInsideOnePressGesture)
    {
        openInWindow();
        Toggle* toggle = nullptr;

        // The drag crosses three cells, hence at least three states. Starting from state 0 makes
        // the press land on the current state, so the press itself sends no value. The loop does
        // not stop early, so the last match is used.
        for (const auto& candidate : editor->getToggles())
            if (candidate->shown && candidate->count >= 3 && candidate->state == 0)
                toggle = candidate.get();

        ASSERT_NE (toggle, nullptr);
        const int id = toggle->parameterIndex;

        mouseDown (cellOf (*toggle, 0));
        mouseDrag (cellOf (*toggle, 1));
        // Draining between the moves lets the toggle take over the state just sent before the
        // pointer reaches the next cell.
        drain();
        mouseDrag (cellOf (*toggle, 2));
        drain();
        mouseUp (cellOf (*toggle, 2));
        waitOutClickWindow();

        EXPECT_EQ (host.about (id), (std::vector<std::string> { "begin", "value", "value", "end" }));
        // States are spread evenly over 0 to 1: state 2 of three is 2 / 2 = 1.0, and of five it is
        // 2 / 4 = 0.5.
        EXPECT_EQ (valueOf (id), 2.0f / (float) (toggle->count - 1));
    }

    TEST_F (EditorMouseTest, AHiddenTogglesPlaceTakesNoPressButTheShownToggleDoes)
    {
        openInWindow();
        std::vector<Toggle*> hiddenToggles { editor->getPortamentoSyncRangeToggle() };

        for (auto* toggle : editor->getLfoSyncRangeToggles())
            hiddenToggles.push_back (toggle);

        for (auto* toggle : hiddenToggles)
        {
            ASSERT_NE (toggle, nullptr);
            const int id = toggle->parameterIndex;
            SCOPED_TRACE (nameOf (id).toStdString());
            ASSERT_FALSE (toggle->shown) << "hidden at the program's defaults";

            const float before = valueOf (id);
            // The cell is chosen to differ from the current state, so a press that got through
            // would change the value. A toggle of four states at state 0 is pressed on cell 3; one
            // at any other state is pressed on cell 0.
            const auto cell = cellOf (*toggle, toggle->state == 0 ? toggle->count - 1 : 0);
            click (cell);
            mouseDown (cell);
            // A drag starting on the hidden toggle is tried as well as a click, since either could
            // open a gesture.
            mouseDrag (cell.translated (-20, 0));
            mouseUp (cell.translated (-20, 0));
            waitOutClickWindow();
            EXPECT_EQ (valueOf (id), before);
            EXPECT_TRUE (host.about (id).empty());

            // The same press once the toggle is shown: the place was its track.
            toggle->shown = true;
            click (cell);
            toggle->shown = false;
            EXPECT_NE (valueOf (id), before);
            EXPECT_EQ (host.about (id), (std::vector<std::string> { "begin", "value", "end" }));

            // The old value is put back and the log emptied, so this toggle's changes do not leak
            // into the next pass.
            synth->setParameter (id, before);
            drain();
            host.entries.clear();
        }
    }

    TEST_F (EditorMouseTest, DrawerHandlesOpenAndCloseTheDrawerButNotInsideAClickWindow)
    {
        auto& view = openInWindow();
        const juce::Point<int> openHandle (642, 13), closeHandle (653, 13);
        ASSERT_EQ (view.getWidth(), Editor::closedWidth);

        click (openHandle);
        EXPECT_EQ (view.getWidth(), Editor::openWidth);
        // The drawer's state is kept in the processor as well as in the editor's width, and the
        // viewport is a child of the editor only while the drawer is open. All three have to agree
        // after each click.
        EXPECT_TRUE (synth->getDrawerOpen());
        EXPECT_EQ (view.getDrawerViewport().getParentComponent(), &view);

        click (closeHandle);
        EXPECT_EQ (view.getWidth(), Editor::closedWidth);
        EXPECT_FALSE (synth->getDrawerOpen());
        EXPECT_EQ (view.getDrawerViewport().getParentComponent(), nullptr);

        // A press on the handle while a click on a knob is still being counted only ends it.
        click (centreOf (knobFor ("LPF Fc")));
        // This click falls inside the knob's click window, so it is used up there and the drawer
        // stays closed. The knob is left with a single click, which sends nothing to the host.
        click (openHandle);
        EXPECT_EQ (view.getWidth(), Editor::closedWidth);
        waitOutClickWindow();
        EXPECT_TRUE (host.entries.empty());
    }

    TEST_F (EditorMouseTest, TheWheelLeavesADrawerWhoseContentFits)
    {
        // This has to come before the editor opens, so that it starts at its open width.
        synth->setDrawerOpen (true);
        auto& view = openInWindow();
        auto& stored = ProcessorTestAccess::currentStored (*synth);
        ASSERT_EQ (view.getWidth(), Editor::openWidth);

        // The points lie to the right of the drawer handles, to the left of them, and close to the
        // top edge.
        for (auto at : { juce::Point<int> (800, 300), juce::Point<int> (300, 300), juce::Point<int> (800, 5) })
        {
            wheel (at, -0.5f);
            pumpMessages (50);
            EXPECT_EQ (view.getDrawerViewport().getViewPosition(), juce::Point<int> (0, 0));
            // This reads the stored program through a reference, so it sees the current scroll on
            // every pass. The position on screen and the stored one are checked separately.
            EXPECT_EQ (stored.drawerScroll, 0);
        }
    }

    TEST_F (EditorMouseTest, ADrawerKnobLostMidDragEndsItsGestureAndTheRestOfTheDragGoesNowhere)
    {
        struct Case
        {
            const char* what;
            std::function<void (ZphsynthAAudioProcessor&, int assignmentId)> hostAction;
        };

        const Case cases[]
        {
            { "the host unassigns the route", [] (ZphsynthAAudioProcessor& p, int assignment) { p.setParameter (assignment, 0.0f); } },
            { "the host changes the program", [] (ZphsynthAAudioProcessor& p, int) { p.setCurrentProgram (1); } }
        };

        synth->setDrawerOpen (true);
        auto& view = openInWindow();
        const int assignment = idOf ("Lfo1 Target1"), amountId = idOf ("Lfo1 Target1 Amount");

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // The second case leaves program 1 selected, and either case may leave a route behind,
            // so each pass returns to program 0 and initialises it.
            synth->setCurrentProgram (0);
            synth->initProgram();
            drain();
            assignRoute ("Lfo1 Target1", "LPF Fc");
            ASSERT_EQ (view.getDrawerRows().size(), 1u);
            // Assigning the route was itself reported to the host, so the log is emptied before
            // the drag.
            host.entries.clear();

            const auto& amount = *view.getDrawerRows()[0].knobs[Knob::amountSatellite];
            // The knob's centre is relative to the drawer's content, so the drawer's offset inside
            // the editor is added to reach window coordinates.
            const auto onAmount = centreOf (amount) + juce::Point<int> (Editor::closedWidth + 1, Editor::drawerMargin);
            mouseDown (onAmount);
            mouseDrag (onAmount.translated (0, -3));
            mouseDrag (onAmount.translated (0, -6));
            // The gesture must really be open here, or the checks after the host's action would
            // pass without testing anything.
            ASSERT_EQ (view.getGestureParameter(), amountId);

            c.hostAction (*synth, assignment);
            drain();

            EXPECT_EQ (view.getGestureParameter(), -1);
            EXPECT_EQ (view.getPressedKnob(), nullptr);
            const auto gesture = host.about (amountId);
            ASSERT_FALSE (gesture.empty());
            // The mouse button is still down, so this end comes from losing the knob and not from
            // a release.
            EXPECT_EQ (gesture.back(), "end");

            // The pointer still moves over the place where the knob was.
            mouseDrag (onAmount.translated (0, -12));
            mouseUp (onAmount.translated (0, -12));
            waitOutClickWindow();
            EXPECT_EQ (host.about (amountId), gesture) << "nothing more reaches the host for the lost knob";
        }
    }
}
