// Drawer rows on the real processor: built where routes are assigned, taken down with
// their routes, kept in the processor's order and safe to lose in the middle of a drag.
#include "RoutedEditorFixture.h"

#include "panels/DrawerGlass.h"
#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

#include <functional>

namespace guitest
{
    namespace
    {
        // Horizontal centres of a row's knobs, in the same order as the captions below. A row with
        // three knobs uses the first three entries of both arrays.
        constexpr float knobX[] { 92.5f, 171.5f, 236.5f, 298.5f };
        constexpr const char* captions[] { "Low", "High", "Amnt", "Offset" };
        // The tests that switch to this program run initProgram() on it first, because they count
        // on finding no routes there.
        constexpr int emptyProgram = 1;

        // The helpers rely on one numbering rule: the maps of a route lie 12, 24, 36 and 48
        // parameters after its own id, for Low, High, Amnt and Offset.
        class EditorDrawerRowsTest : public RoutedEditorFixture
        {
        protected:
            /** Checks that row r shows the route, its knobs at their places and bound to the
                route's maps as the twins of the target knob's satellites. */
            void expectRow (size_t r, int assignmentId)
            {
                SCOPED_TRACE ("row " + std::to_string (r));
                const auto& rows = editor->getDrawerRows();
                // A failed ASSERT leaves this helper but not the test that called it. It is needed
                // here because the next line indexes the list unchecked.
                ASSERT_LT (r, rows.size());
                const auto& row = rows[r];
                const auto& selector = *synth->getParameterModel().parameterTable[(size_t) assignmentId];
                // The target is read back from the route's own parameter, so the route must be
                // assigned and must point at a knob in the main table.
                const auto* host = mainKnob (selector.getTargetIndex());
                ASSERT_NE (host, nullptr);
                const auto& ring = *host->rings[(size_t) selector.sourceSlot];

                EXPECT_EQ (row.assignmentId, assignmentId);
                // Equal sizes are asserted because the loop below uses one index for both lists.
                ASSERT_EQ (row.knobs.size(), ring.satellites.size());
                // An LFO route has all four knobs; any other source stops after Amnt and has no
                // Offset.
                EXPECT_EQ (row.knobs.size(), ModSource::isLfoSlot (selector.sourceSlot) ? 4u : 3u);
                // Rows are 67 pixels apart, so row 2 starts at 134. The tile's own y and its
                // component position are checked separately because both have to move when a row
                // above goes.
                EXPECT_EQ (row.tile->y, 67 * (int) r);
                EXPECT_EQ (row.tile->getY(), 67 * (int) r);
                EXPECT_EQ (row.tile->getParentComponent(), &editor->getDrawerGlass());
                // The tile list runs parallel to the rows and must keep the same order.
                EXPECT_EQ (editor->getDrawerTiles()[r], row.tile.get());

                for (size_t g = 0; g < row.knobs.size(); ++g)
                {
                    const auto& knob = *row.knobs[g];
                    EXPECT_FLOAT_EQ (knob.centreX, knobX[g]);
                    // The knob centres follow the same spacing: row 2 gives 43.5 + 134 = 177.5.
                    EXPECT_FLOAT_EQ (knob.centreY, 43.5f + 67.0f * (float) r);
                    EXPECT_EQ (knob.caption, captions[g]);
                    // For a route with id 100 the knobs are bound to 112, 124, 136 and 148.
                    EXPECT_EQ (knob.parameterIndex, assignmentId + 12 * ((int) g + 1));
                    // The drawer knob and the satellite on the ring point at each other. Both
                    // directions are checked, since a link left on one side would outlive its
                    // partner when the row is taken down.
                    EXPECT_EQ (knob.twin, ring.satellites[g].get());
                    EXPECT_EQ (ring.satellites[g]->twin, &knob);
                    EXPECT_EQ (drawerKnob (knob.parameterIndex), &knob);
                    EXPECT_EQ (knob.component->getParentComponent(), &editor->getDrawerGlass());
                    // Component bounds are whole pixels while the centres have fractions, so the
                    // centre may be slightly off; 1.5 pixels allows for that.
                    EXPECT_EQ (knob.component->getBounds().getCentre().toFloat().getDistanceFrom ({ knob.centreX, knob.centreY }) < 1.5f, true);
                }
            }

            // The former target is passed in, because a route that has been unassigned can no
            // longer name it.
            void expectRouteGone (int assignmentId, int target)
            {
                const auto& table = editor->getControlTable();
                EXPECT_EQ (table[(size_t) assignmentId].main, nullptr);

                // All four maps are checked, which suits the LFO routes this is called with. Both
                // the main and the drawer entry must be null, or the table would keep pointers to
                // knobs that are gone.
                for (int g = 0; g < 4; ++g)
                {
                    EXPECT_EQ (table[(size_t) (assignmentId + 12 * (g + 1))].main, nullptr);
                    EXPECT_EQ (table[(size_t) (assignmentId + 12 * (g + 1))].drawer, nullptr);
                }

                const auto& selector = *synth->getParameterModel().parameterTable[(size_t) assignmentId];
                // The ring itself stays with the knob, and -1 marks it as having no route.
                EXPECT_EQ (mainKnob (target)->rings[(size_t) selector.sourceSlot]->assignmentId, -1);
            }
        };
    }

    TEST_F (EditorDrawerRowsTest, AssignedRoutesBuildRowsInPlaceAndRemovalMovesTheRowsBelowUp)
    {
        openEditorOnEmptyProgram (true);
        const auto targets = knobTargets();
        // Three different targets are needed, so the count is checked before the list is indexed.
        ASSERT_GE (targets.size(), 3u);

        // The mix of sources gives one row with four knobs followed by two with three, which the
        // child count further down depends on.
        const int lfoRoute = routesOf (ModSource::lfo1).front();
        const int envRoute = routesOf (ModSource::env1 + 1).front();
        const int velRoute = routesOf (ModSource::vel).front();
        ASSERT_TRUE (assignRoute (lfoRoute, targets[0]));
        ASSERT_TRUE (assignRoute (envRoute, targets[1]));
        ASSERT_TRUE (assignRoute (velRoute, targets[2]));
        drain();

        expectRow (0, lfoRoute);
        expectRow (1, envRoute);
        expectRow (2, velRoute);

        showEditorInWindow();
        keepImage (snapshot (*editor), "three-rows");

        // This reference points into the row list, so it must not be used after the drain that
        // removes the row.
        const auto& first = editor->getDrawerRows().front();
        const auto& target = *synth->getParameterModel().parameterTable[(size_t) targets[0]];
        EXPECT_EQ (first.tile->line1, "Lfo1");
        EXPECT_EQ (first.tile->line2, juce::String (target.groupLabel));
        EXPECT_EQ (first.tile->line3, juce::String (target.itemLabel));

        const auto* host = mainKnob (targets[0]);
        // Low and High are positions on the target's own scale, so they carry its step labels.
        EXPECT_EQ (first.knobs[0]->stepLabels, host->stepLabels);
        EXPECT_EQ (first.knobs[1]->stepLabels, host->stepLabels);
        EXPECT_EQ (host->sourceOrder[0], ModSource::lfo1);
        // The number is copied, not the row, because row 2 will have become row 1 when it is
        // compared.
        const int stripY = editor->getDrawerRows()[2].knobs[0]->stripY;

        // Removing the top row forces both remaining rows to move.
        unassignRoute (lfoRoute);
        drain();

        ASSERT_EQ (editor->getDrawerRows().size(), 2u);
        expectRow (0, envRoute);
        expectRow (1, velRoute);
        EXPECT_EQ (editor->getDrawerRows()[1].knobs[0]->stripY, stripY - 67);
        EXPECT_EQ (editor->getDrawerTiles().size(), 2u);
        // Two tiles and three knobs for each remaining row make 8 children. With the LFO row there
        // were 13, so its tile and four knobs must have left the glass.
        EXPECT_EQ (editor->getDrawerGlass().getNumChildComponents(), 2 + 3 + 3);
        expectRouteGone (lfoRoute, targets[0]);
        EXPECT_EQ (host->sourceOrder[0], -1);
    }

    TEST_F (EditorDrawerRowsTest, RouteOntoAnotherRoutesMapShowsOnItsDrawerKnobAndGoesWithIt)
    {
        openEditorOnEmptyProgram (true);
        const int lfoRoute = routesOf (ModSource::lfo1).front();
        const int target = knobTargets().front();
        ASSERT_TRUE (assignRoute (lfoRoute, target));
        drain();

        // 36 is 3 * 12, the third map, which is the route's Amnt knob.
        const int amount = lfoRoute + 36;
        const int velRoute = routesOf (ModSource::vel).front();
        ASSERT_TRUE (assignRoute (velRoute, amount));
        drain();

        // A route onto another route's map gets no row of its own; it appears as a ring on the
        // drawer knob.
        ASSERT_EQ (editor->getDrawerRows().size(), 1u);
        auto* amountKnob = drawerKnob (amount);
        ASSERT_NE (amountKnob, nullptr);
        EXPECT_EQ (amountKnob->rings[ModSource::vel]->assignmentId, velRoute);
        // The table entry of a route leads to the knob that carries its ring, here a drawer knob
        // that lives only as long as its row.
        EXPECT_EQ (editor->getControlTable()[(size_t) velRoute].main, amountKnob);
        EXPECT_EQ (amountKnob->sourceOrder[0], ModSource::vel);

        // Only the LFO route is unassigned. The velocity route loses its host knob with the row,
        // so its entries must be cleared too, and amountKnob must not be followed after the drain.
        unassignRoute (lfoRoute);
        drain();

        EXPECT_TRUE (editor->getDrawerRows().empty());
        EXPECT_EQ (editor->getControlTable()[(size_t) velRoute].main, nullptr);
        EXPECT_EQ (editor->getControlTable()[(size_t) (velRoute + 12)].main, nullptr);
        expectRouteGone (lfoRoute, target);
    }

    TEST_F (EditorDrawerRowsTest, RouteOntoAMapComesBackWithItsProgram)
    {
        // Program 1 is emptied in advance so that switching to it later brings no rows of its own.
        selectProgram (emptyProgram);
        synth->initProgram();
        selectProgram (0);
        openEditorOnEmptyProgram (true);
        const int lfoRoute = routesOf (ModSource::lfo1).front();
        const int velRoute = routesOf (ModSource::vel).front();
        ASSERT_TRUE (assignRoute (lfoRoute, knobTargets().front()));
        ASSERT_TRUE (assignRoute (velRoute, lfoRoute + 36));
        drain();

        selectProgram (emptyProgram);
        drain();
        EXPECT_TRUE (editor->getDrawerRows().empty());
        EXPECT_EQ (editor->getControlTable()[(size_t) velRoute].main, nullptr);

        // On the way back the LFO row has to be built before the velocity route can be shown,
        // because the knob that carries its ring is part of that row.
        selectProgram (0);
        drain();
        expectRow (0, lfoRoute);
        ASSERT_NE (drawerKnob (lfoRoute + 36), nullptr);
        EXPECT_EQ (drawerKnob (lfoRoute + 36)->rings[ModSource::vel]->assignmentId, velRoute);
        EXPECT_EQ (editor->getControlTable()[(size_t) velRoute].main, drawerKnob (lfoRoute + 36));
    }

    TEST_F (EditorDrawerRowsTest, RowsFollowTheDrawerElementsPastARouteOntoAValueWithoutAControl)
    {
        openEditorOnEmptyProgram (true);
        // A negative result means that there is no such value, and the test could not set up its
        // case.
        const int hidden = targetWithoutControl();
        ASSERT_GE (hidden, 0) << "every modulatable value has a control";
        const auto targets = knobTargets();

        const int unseen = routesOf (ModSource::rand).front();
        const int first = routesOf (ModSource::vel).front();
        const int second = routesOf (ModSource::key).front();
        ASSERT_TRUE (assignRoute (unseen, hidden));
        ASSERT_TRUE (assignRoute (first, targets[0]));
        ASSERT_TRUE (assignRoute (second, targets[1]));
        drain();

        // The processor lists all three routes in the order of assignment, but the first has no
        // row. Element and row numbers therefore differ: element 1 is row 0.
        ASSERT_EQ (synth->getDrawerElements(), (std::vector<int> { unseen, first, second }));
        ASSERT_EQ (editor->getDrawerRows().size(), 2u);

        // a and b are places in the processor's element list, not row numbers.
        struct Swap { int a, b; int expectedFirstRow; };
        // The swaps build on one another. From unseen, first, second, the first one gives unseen,
        // second, first and the next gives second, unseen, first.
        const Swap swaps[]
        {
            { 1, 2, second },     // the two routes with rows change places
            { 0, 1, second },     // the route without a row moves: the rows stay
            { 2, 0, first }       // elements now: first, second, unseen -> rows first, second
        };

        for (const auto& swap : swaps)
        {
            SCOPED_TRACE ("swap " + std::to_string (swap.a) + " and " + std::to_string (swap.b));
            synth->swapDrawerElements (swap.a, swap.b);
            drain();
            expectRow (0, swap.expectedFirstRow);
            // With two rows, the second must hold whichever route is not in the first; expectRow
            // also checks that its knobs moved along and kept their bindings.
            expectRow (1, swap.expectedFirstRow == first ? second : first);
        }
    }

    TEST_F (EditorDrawerRowsTest, LosingADrawerKnobDuringItsDragEndsTheGestureAndLeavesNothingBehind)
    {
        struct Case
        {
            const char* what;
            std::function<void (ZphsynthAAudioProcessor&, int route)> hostAction;
        };

        const Case cases[]
        {
            { "host unassigns the route", [] (ZphsynthAAudioProcessor& p, int route) { p.setParameter (route, 0.0f); } },
            { "host changes the program", [] (ZphsynthAAudioProcessor& p, int) { p.setCurrentProgram (emptyProgram); } }
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // Each case starts afresh, since the one before it has removed the route or left
            // another program selected.
            selectProgram (emptyProgram);
            synth->initProgram();
            selectProgram (0);
            openEditorOnEmptyProgram (true);
            const int route = routesOf (ModSource::lfo1).front();
            ASSERT_TRUE (assignRoute (route, knobTargets().front()));
            drain();

            auto* amount = drawerKnob (route + 36);
            ASSERT_NE (amount, nullptr);
            // The gesture is still open after the drag, as the assertion below confirms, so the
            // host acts while the knob is held.
            amount->dragBy (0, -10, false);
            ASSERT_EQ (editor->getGestureParameter(), route + 36);

            c.hostAction (*synth, route);
            drain();

            // The gesture must be closed and the pressed knob forgotten, or later mouse handling
            // would reach a knob that no longer exists. For the same reason amount is not used
            // after the drain.
            EXPECT_EQ (editor->getGestureParameter(), -1);
            EXPECT_EQ (editor->getPressedKnob(), nullptr);
            EXPECT_EQ (drawerKnob (route + 36), nullptr);
        }
    }

    TEST_F (EditorDrawerRowsTest, MutedRouteShowsOnItsRingAndItsTile)
    {
        openEditorOnEmptyProgram (true);
        const int target = knobTargets().front();
        const int route = routesOf (ModSource::env1).front();
        ASSERT_TRUE (assignRoute (route, target));
        drain();

        // Both references are kept across several drains, which works only as long as a mute
        // change updates the ring and tile in place and does not rebuild the row.
        const auto& ring = *mainKnob (target)->rings[ModSource::env1];
        const auto& tile = *editor->getDrawerRows().front().tile;

        // The last true shows that a mute can be set again after it was cleared.
        for (bool muted : { true, false, true })
        {
            synth->setModderMute (target, ModSource::env1, muted);
            drain();
            EXPECT_EQ (ring.muted, muted);
            // The addresses are compared: the tile points at one of its own two images.
            EXPECT_EQ (tile.shownImage, muted ? &tile.bypassedImage : &tile.normalImage);
        }

        // A route onto a drawer knob shows its mute only while the drawer is open.
        const int amount = route + 36;
        const int velRoute = routesOf (ModSource::vel).front();
        ASSERT_TRUE (assignRoute (velRoute, amount));
        drain();
        const auto& mapRing = *drawerKnob (amount)->rings[ModSource::vel];

        editor->closeDrawer();
        // The processor takes the mute while the drawer is closed, but the ring on the drawer knob
        // must not show it.
        synth->setModderMute (amount, ModSource::vel, true);
        drain();
        EXPECT_FALSE (mapRing.muted);

        editor->openDrawer();
        // The mute is already set in the processor, so it is cleared first to make setting it a
        // real change for the drain to pass on.
        synth->setModderMute (amount, ModSource::vel, false);
        synth->setModderMute (amount, ModSource::vel, true);
        drain();
        EXPECT_TRUE (mapRing.muted);
    }
}
