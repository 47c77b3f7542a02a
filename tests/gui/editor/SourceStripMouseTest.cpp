// A knob's source strip and the drawer under the mouse, through real mouse events on the
// editor's window: ring selection, mutes, reordering by dragging a cell, the "Remove
// modulator" menu, the drawer rows' swap arrows and the drawer's wheel.
#include "EditorMouseFixture.h"

#include "params/ParameterCatalogue.h"

namespace guitest
{
    using Editor = ZphsynthAAudioProcessorEditor;

    // Each test opens the editor in a window, assigns routes by name and then acts with the mouse.
    // What a gesture changes in the processor can be read at once, while the knobs and drawer rows
    // follow after drain. Between separate clicks waitOutClickWindow must run, or two of them
    // would count as a double click.
    class SourceStripMouseTest : public EditorMouseFixture
    {
    protected:
        /** A point in a strip cell: from its top-left, 4 px across and down by within. */
        static juce::Point<int> inCell (const Knob& knob, int cell, int within = 3)
        {
            // The height within the cell matters for drops: 1 is in its upper half and 5 in its
            // lower half, which decides whether a dragged source goes before or after it.
            return juce::Point<int> (knob.stripX, knob.stripY) + knob.stripCellOffset (cell) + juce::Point<int> (4, within);
        }

        /** The LPF cutoff knob with routes from Lfo1, Env1 and Osc1, in that order. */
        Knob& cutoffWithThreeSources()
        {
            for (const auto* route : { "Lfo1 Target1", "Env1 Target1", "Osc1 Target1" })
                assignRoute (route, "LPF Fc");

            auto& knob = knobFor ("LPF Fc");
            // The strip lists sources in the order their routes were assigned, and -1 marks the
            // first empty cell.
            EXPECT_EQ (std::vector<int> (knob.sourceOrder.begin(), knob.sourceOrder.begin() + 4),
                       (std::vector<int> { ModSource::lfo1, ModSource::env1, ModSource::osc1, -1 }));
            return knob;
        }

        static juce::Component* topModal()
        {
            // Index 0 is the topmost modal component; the result is null when nothing is modal.
            return juce::ModalComponentManager::getInstance()->getModalComponent (0);
        }

        /** Picks the first item of the open menu as a keyboard would. */
        static void pickFirstMenuItem()
        {
            auto* menu = topModal();
            ASSERT_NE (menu, nullptr);
            // The down key highlights the first item and return picks it. The result arrives on
            // the message loop, hence the pumping.
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            pumpMessages (100);
        }

        /** Routes onto n different modulatable values with controls: n drawer rows. */
        void assignDrawerRows (int n)
        {
            // Eleven names, so n may be at most 11. They differ because all the routes come from
            // Env 2, and one source takes a target once.
            const juce::StringArray targets { "Osc1 Gain", "Osc2 Gain", "Osc1 Pan", "Osc2 Pan", "Osc1 Cents",
                                              "Osc2 Cents", "SPM Osc1", "LPF Fc", "LPF Q", "HPF Fc", "HPF Q" };

            for (int i = 0; i < n; ++i)
                assignRoute ("Env2 Target" + juce::String (i + 1), targets[i]);

            ASSERT_EQ ((int) editor->getDrawerRows().size(), n);
        }
    };

    TEST_F (SourceStripMouseTest, SingleClicksSelectAndDeselectTheRingAndDoubleClicksMuteTheRoute)
    {
        openInWindow();
        assignRoute ("Lfo1 Target1", "LPF Fc");
        auto& knob = knobFor ("LPF Fc");
        const int id = knob.parameterIndex, lfo = ModSource::lfo1;
        const auto cell = inCell (knob, 0);

        // Waiting after the click lets it stand as a single one, which selects the ring; the same
        // click again deselects it.
        click (cell);
        waitOutClickWindow();
        EXPECT_EQ (knob.selectedSource, lfo);
        EXPECT_EQ (synth->getSelectedRings(), (std::vector<SelectedRing> { { id, lfo } }));

        click (cell);
        waitOutClickWindow();
        EXPECT_EQ (knob.selectedSource, -1);
        EXPECT_TRUE (synth->getSelectedRings().empty());

        // Two clicks without a wait make a double click, which mutes the route and leaves the
        // selection alone.
        click (cell);
        click (cell);
        waitOutClickWindow();
        EXPECT_EQ (synth->getModderMutes(), (std::vector<ModderMute> { { id, lfo } }));
        EXPECT_EQ (knob.selectedSource, -1) << "a double click selects nothing";
        // The mute is in the processor already; the ring takes it over when the notices are
        // drained.
        drain();
        EXPECT_TRUE (knob.rings[(size_t) lfo]->muted);

        // A second double click takes the mute away again.
        click (cell);
        click (cell);
        waitOutClickWindow();
        EXPECT_TRUE (synth->getModderMutes().empty());
    }

    TEST_F (SourceStripMouseTest, SatellitesOfTheSelectedRingAndDrawerKnobsTurnTheirRouteMaps)
    {
        synth->setDrawerOpen (true);
        auto& view = openInWindow();
        assignRoute ("Lfo1 Target1", "LPF Fc");
        auto& knob = knobFor ("LPF Fc");
        // Selects the ring first, as the Amount wedge dragged below is a satellite of the selected
        // ring.
        click (inCell (knob, 0));
        waitOutClickWindow();
        ASSERT_EQ (knob.selectedSource, ModSource::lfo1);

        auto& amount = *knob.rings[ModSource::lfo1]->satellites[Knob::amountSatellite];
        const auto& drawerLow = *view.getDrawerRows().at (0).knobs[Knob::lowSatellite];
        // Drawer knobs have positions relative to the drawer's content, so this origin is added
        // for them, while the wedge on the main panel needs no shift.
        const auto drawerOrigin = juce::Point<int> (Editor::closedWidth + 1, Editor::drawerMargin);

        struct Case { const char* name; juce::Point<int> at; int parameterId; };

        const Case cases[]
        {
            { "the Amount wedge", juce::Point<float> (amount.ringPointX, amount.ringPointY).roundToInt(),
              idOf ("Lfo1 Target1 Amount") },
            { "the drawer's Low knob", centreOf (drawerLow) + drawerOrigin, idOf ("Lfo1 Target1 Low Map") },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            host.entries.clear();
            const float before = valueOf (c.parameterId);
            // Moves away from the nearer end of the range: a value above 0.5 is dragged down and
            // falls, any other is dragged up and rises. So the change is not cut off at 0 or 1.
            const int direction = before > 0.5f ? 1 : -1;
            dragThrough ({ c.at, c.at.translated (0, 2 * direction), c.at.translated (0, 4 * direction) });
            waitOutClickWindow();

            // Two moves make two values, framed by one begin and one end, and with 4 entries in
            // all no other parameter is touched.
            EXPECT_EQ (host.about (c.parameterId), (std::vector<std::string> { "begin", "value", "value", "end" }));
            EXPECT_EQ (host.entries.size(), 4u);
            // The drag covers 4 px in two steps, and each pixel turns the knob by 0.04 of the
            // angle that Knob::range measures. A downward drag therefore lowers the value by 0.16
            // / Knob::range.
            EXPECT_NEAR (valueOf (c.parameterId), before - (float) direction * 4.0f * 0.04f / Knob::range, 1.0e-5f);
        }
    }

    TEST_F (SourceStripMouseTest, DraggingTheFirstCellBelowTheThirdMovesItLast)
    {
        openInWindow();
        auto& knob = cutoffWithThreeSources();

        // Let go in the lower half of the third cell, the first source lands behind the third:
        // Lfo1, Env1, Osc1 becomes Env1, Osc1, Lfo1.
        dragThrough ({ inCell (knob, 0), inCell (knob, 1), inCell (knob, 2, 5) });

        EXPECT_EQ (synth->getModderOrder (knob.parameterIndex),
                   (std::vector<int> { ModSource::env1, ModSource::osc1, ModSource::lfo1 }));
        // One drop queues one notice, although the drag passed over the second cell on its way.
        // Count it before drain, which empties the queue.
        EXPECT_EQ (queuedNotices (ChangeNotice::modulatorOrder), 1);

        drain();
        EXPECT_EQ (std::vector<int> (knob.sourceOrder.begin(), knob.sourceOrder.begin() + 4),
                   (std::vector<int> { ModSource::env1, ModSource::osc1, ModSource::lfo1, -1 }));
    }

    TEST_F (SourceStripMouseTest, DropsThatLeaveTheOrderAsItIsChangeNothing)
    {
        struct Case { const char* name; int toCell, within; };

        // The upper half of the next cell means the place just before it, where the dragged source
        // already is. The three sources fill cells 0 to 2, so cell 4 is past the end.
        const Case cases[]
        {
            { "own cell's lower half", 0, 5 },
            { "the next cell's upper half", 1, 1 },
            { "beyond the last source", 4, 3 },
        };

        // One editor serves all the cases, since none of them may change the order.
        openInWindow();
        auto& knob = cutoffWithThreeSources();
        const auto orderBefore = synth->getModderOrder (knob.parameterIndex);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto from = inCell (knob, 0, 2);
            dragThrough ({ from, from.translated (0, 2), inCell (knob, c.toCell, c.within) });

            EXPECT_EQ (queuedNotices (ChangeNotice::modulatorOrder), 0);
            EXPECT_EQ (synth->getModderOrder (knob.parameterIndex), orderBefore);
        }

        // A single source cannot be dragged at all.
        auto& single = knobFor ("HPF Fc");
        assignRoute ("Lfo2 Target1", "HPF Fc");
        // The lower half of cell 1 would be a move if there were a second source to change places
        // with.
        dragThrough ({ inCell (single, 0), inCell (single, 0, 6), inCell (single, 1, 5) });
        EXPECT_EQ (queuedNotices (ChangeNotice::modulatorOrder), 0);
    }

    TEST_F (SourceStripMouseTest, RemoveModulatorMenuOnlyOverASourceAndItUnassignsTheRoute)
    {
        openInWindow();
        assignRoute ("Lfo1 Target1", "LPF Fc");
        auto& knob = knobFor ("LPF Fc");
        const int route = idOf ("Lfo1 Target1");

        // An empty cell: no menu, and the press goes on as a left press would.
        rightClick (inCell (knob, 1));
        // The menu opens on the message loop, so the queue must run before its absence means
        // anything.
        pumpMessages (50);
        EXPECT_EQ (topModal(), nullptr);
        // Keeps the next right click from counting as the second half of a double click.
        waitOutClickWindow();

        rightClick (inCell (knob, 0));
        pumpMessages (50);
        ASSERT_NE (topModal(), nullptr);
        // Drops the entries from assigning the route, so the last entry below belongs to the
        // menu's action.
        host.entries.clear();
        pickFirstMenuItem();

        EXPECT_EQ (valueOf (route), 0.0f);
        ASSERT_FALSE (host.entries.empty());
        EXPECT_EQ (host.entries.back().id, route);
        EXPECT_EQ (host.entries.back().value, 0.0f);
    }

    TEST_F (SourceStripMouseTest, AMenuLeftOpenWhenTheEditorClosesDoesNothing)
    {
        openInWindow();
        assignRoute ("Lfo1 Target1", "LPF Fc");
        const int route = idOf ("Lfo1 Target1");
        const float assigned = valueOf (route);

        rightClick (inCell (knobFor ("LPF Fc"), 0));
        pumpMessages (50);
        ASSERT_NE (topModal(), nullptr);

        // The editor goes while its menu is still open. Pumping then lets a late result arrive,
        // and it must find nothing to act on.
        editor.reset();
        pumpMessages (200);

        EXPECT_EQ (topModal(), nullptr);
        EXPECT_EQ (valueOf (route), assigned);
    }

    TEST_F (SourceStripMouseTest, ADrawerMenuWhoseRowWentWhileItWasOpenRemovesNothing)
    {
        synth->setDrawerOpen (true);
        auto& view = openInWindow();
        assignRoute ("Lfo1 Target1", "LPF Fc");
        assignRoute ("Lfo2 Target1", "HPF Fc");
        // These two routes land on the Amount maps of the rows above and add no rows themselves,
        // so four routes give two rows. Each row's Amount knob then has Env 1 in its first strip
        // cell.
        assignRoute ("Env1 Target1", "Lfo1 Target1 Amount");
        assignRoute ("Env1 Target2", "Lfo2 Target1 Amount");
        ASSERT_EQ (view.getDrawerRows().size(), 2u);

        const auto cellOnAmount = [&view] (int row)
        {
            // Looks the row up on each call, because the rows change between the two uses below.
            const auto& amount = *view.getDrawerRows()[(size_t) row].knobs[Knob::amountSatellite];
            EXPECT_EQ (amount.sourceOrder[0], ModSource::env1);
            return juce::Point<int> (amount.stripX + Editor::closedWidth + 1 + 4, amount.stripY + Editor::drawerMargin + 3);
        };

        // The menu taken on row 0, while the host removes that row: row 1 moves up into its place.
        rightClick (cellOnAmount (0));
        pumpMessages (50);
        ASSERT_NE (topModal(), nullptr);
        synth->setParameterNotifyingHost (idOf ("Lfo1 Target1"), 0.0f);
        drain();
        ASSERT_EQ (view.getDrawerRows().size(), 1u);
        // The menu was opened for the row that has gone. Had it kept just the row's position, it
        // would now hit the route on the row that took its place.
        pickFirstMenuItem();
        EXPECT_GT (valueOf (idOf ("Env1 Target2")), 0.0f) << "the route on the row that moved up stays";

        // Taken on the row as it stands, the menu removes the route on it.
        rightClick (cellOnAmount (0));
        pumpMessages (50);
        pickFirstMenuItem();
        // The same gesture at the same place does remove the route once the menu belongs to the
        // row now shown.
        EXPECT_EQ (valueOf (idOf ("Env1 Target2")), 0.0f);
    }

    TEST_F (SourceStripMouseTest, RowArrowsSwapExistingNeighboursOnly)
    {
        synth->setDrawerOpen (true);
        auto& view = openInWindow();
        assignDrawerRows (3);

        const auto routesShown = [&view]
        {
            std::vector<int> routes;

            for (const auto& row : view.getDrawerRows())
                routes.push_back (row.assignmentId);

            return routes;
        };

        const auto before = routesShown();
        const auto arrow = [] (int row, bool lower)
        {
            // Rows are 67 px high, with the arrows 61 px below a row's top, so those of row 2 lie
            // 2 * 67 + 61 = 195 px below the drawer's margin. The lower arrow swaps with the row
            // below, the other with the row above.
            return juce::Point<int> (Editor::closedWidth + (lower ? 14 : 24), Editor::drawerMargin + 67 * row + 61);
        };

        // The first row has nothing above it and the last nothing below, so these two arrows must
        // leave the order alone.
        for (auto at : { arrow (0, false), arrow (2, true) })
        {
            click (at);
            waitOutClickWindow();
            drain();
            EXPECT_EQ (routesShown(), before);
        }

        // Swaps the second row with the third; the upper arrow of the third row then undoes it,
        // which shows that both directions reach the same pair.
        click (arrow (1, true));
        waitOutClickWindow();
        drain();
        EXPECT_EQ (routesShown(), (std::vector<int> { before[0], before[2], before[1] }));

        click (arrow (2, false));
        waitOutClickWindow();
        drain();
        EXPECT_EQ (routesShown(), before);
    }

    TEST_F (SourceStripMouseTest, TheWheelScrollsAnOverflowingDrawerOnlyOverItAndWithNoButtonHeld)
    {
        synth->setDrawerOpen (true);
        auto& view = openInWindow();
        // Eleven rows of 67 px make 737 px, enough to overflow the drawer, as the slider check
        // confirms.
        assignDrawerRows (11);
        pumpMessages (50);
        ASSERT_TRUE (view.isDrawerSliderShown());
        ASSERT_EQ (view.getDrawerScrollOffset(), 0);

        // The closed editor's width divides the two areas: x = 300 is on the main panel, while 700
        // and 800 lie beyond it in the drawer.
        wheel ({ 300, 300 }, -0.5f);
        pumpMessages (50);
        EXPECT_EQ (view.getDrawerScrollOffset(), 0) << "over the main area";

        const juce::Point<int> margin (700, 5);
        // Holds a button down on the drawer during the wheel move; the very same move scrolls
        // below, once the button is up.
        mouseDown (margin);
        wheel ({ 800, 300 }, -0.5f);
        pumpMessages (50);
        mouseUp (margin);
        EXPECT_EQ (view.getDrawerScrollOffset(), 0) << "with a button held";

        wheel ({ 800, 300 }, -0.5f);
        pumpMessages (50);
        EXPECT_GT (view.getDrawerScrollOffset(), 0);
        // The offset and the viewport's position must agree, or the slider and the rows would
        // drift apart.
        EXPECT_EQ (view.getDrawerViewport().getViewPosition().y, view.getDrawerScrollOffset());
    }
}
