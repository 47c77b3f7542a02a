// Modulation routing with the mouse, through real mouse events on the editor's window:
// a modulator tag dropped on a knob assigns a route, and the drops the processor would
// refuse assign nothing.
#include "EditorMouseFixture.h"

#include "params/ParameterCatalogue.h"
#include "params/PluginParameter.h"

namespace guitest
{
    namespace
    {
        // Route numbers count from 1, so slot ModSource::env1 with route 1 gives "Env1 Target1".
        // The result has to be a parameter's full name, since assignRoute and idOf are given it.
        juce::String routeName (int slot, int route)
        {
            return juce::String (modSourceIdentity (slot).prefix) + " Target" + juce::String (route);
        }
    }

    class ModulatorDragTest : public EditorMouseFixture
    {
    protected:
        /** Drags the tag onto the knob's centre and lets go there. */
        void dropTagOn (const juce::String& tagText, const juce::String& knobName)
        {
            const auto from = centreOf (tagFor (tagText));
            dragThrough ({ from, from.translated (2, 0), centreOf (knobFor (knobName)) });
        }
    };

    TEST_F (ModulatorDragTest, LfoTagOnTheCutoffAssignsTheFirstFreeRouteAndResetsItsMaps)
    {
        synth->setDrawerOpen (true);
        auto& view = openInWindow();
        const int assignment = idOf ("Lfo1 Target1");
        ASSERT_EQ (idOf ("LPF Fc"), 28);

        dropTagOn ("Lfo 1", "LPF Fc");

        // An assignment's value is the target's id plus one, over 781: the cutoff's id 28 gives 29
        // / 781. The shift by one leaves 0 free to mean a route without a target.
        EXPECT_EQ (valueOf (assignment), 29.0f / 781.0f);
        // The processor resets the new route's four maps, then the host hears of the route.
        ASSERT_EQ (host.entries.size(), 5u);
        EXPECT_EQ (host.entries.back().kind, "value");
        EXPECT_EQ (host.entries.back().id, assignment);
        EXPECT_EQ (host.entries.back().value, 29.0f / 781.0f);

        // Walks entries 0 to 3 and leaves out the last, the assignment checked above. The trailing
        // space in the name prefix below keeps "Lfo1 Target1" itself from passing as one of its
        // own maps.
        for (size_t i = 0; i + 1 < host.entries.size(); ++i)
        {
            const auto& reset = host.entries[i];
            SCOPED_TRACE (nameOf (reset.id).toStdString());
            EXPECT_EQ (reset.kind, "value");
            EXPECT_TRUE (nameOf (reset.id).startsWith ("Lfo1 Target1 "));
            EXPECT_EQ (reset.value, (float) synth->getParameterModel().parameterTable[(size_t) reset.id]->defaultValue);
        }

        // The processor holds the route at once, but the drawer gains its row when the queued
        // notices are drained, so both states are checked.
        EXPECT_TRUE (view.getDrawerRows().empty());
        drain();
        ASSERT_EQ (view.getDrawerRows().size(), 1u);
        EXPECT_EQ (view.getDrawerRows()[0].assignmentId, assignment);
    }

    TEST_F (ModulatorDragTest, ATagDroppedOnADrawerKnobRoutesOntoThatRouteMap)
    {
        synth->setDrawerOpen (true);
        auto& view = openInWindow();
        assignRoute ("Lfo1 Target1", "LPF Fc");
        ASSERT_EQ (view.getDrawerRows().size(), 1u);

        const auto& amount = *view.getDrawerRows()[0].knobs[Knob::amountSatellite];
        // The knob's centre is relative to the drawer's content, so the content's origin in the
        // window is added. No scroll offset enters, which holds while the drawer is at its top.
        const auto onAmount = centreOf (amount) + juce::Point<int> (ZphsynthAAudioProcessorEditor::closedWidth + 1,
                                                                    ZphsynthAAudioProcessorEditor::drawerMargin);
        const auto from = centreOf (tagFor ("Env 1"));
        dragThrough ({ from, from.translated (2, 0), onAmount });

        // A route's map is a target with an id of its own, so the drop stores the id of the Amount
        // map and not that of the cutoff the row belongs to.
        EXPECT_EQ (valueOf (idOf ("Env1 Target1")), (float) targetIndexToValue (idOf ("Lfo1 Target1 Amount")));
    }

    TEST_F (ModulatorDragTest, RefusedTargetsTakeNoDrop)
    {
        struct Case
        {
            const char* name;
            std::vector<std::pair<juce::String, juce::String>> routesBefore;
            // The route an accepted drop would have taken; it must still be 0 afterwards.
            juce::String freeRoute;
        };

        std::vector<std::pair<juce::String, juce::String>> sixRoutes;

        // Six different sources, one route each, because a second route from one source to the
        // same knob would not add a sixth. Lfo 1 must not be among them, or "Lfo1 Target1" would
        // not be free.
        for (int slot = ModSource::env1; sixRoutes.size() < 6; ++slot)
            sixRoutes.emplace_back (routeName (slot, 1), "LPF Fc");

        const Case cases[]
        {
            { "a knob with six routes", sixRoutes, "Lfo1 Target1" },
            { "the source already on the knob", { { "Lfo1 Target1", "LPF Fc" } }, "Lfo1 Target2" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            openInWindow();

            for (const auto& [route, target] : c.routesBefore)
                assignRoute (route, target);

            host.entries.clear();
            dropTagOn ("Lfo 1", "LPF Fc");
            waitOutClickWindow();

            EXPECT_EQ (valueOf (idOf (c.freeRoute)), 0.0f);
            EXPECT_TRUE (host.entries.empty());

            // Clears this case's routes; left on the cutoff, the six would make the next case
            // refuse for the wrong reason.
            synth->initProgram();
        }
    }

    TEST_F (ModulatorDragTest, ARouteTheHostTakesDuringTheDragIsNotOverwrittenAtTheDrop)
    {
        openInWindow();
        const int first = idOf ("Lfo1 Target1"), second = idOf ("Lfo1 Target2");
        const auto tag = centreOf (tagFor ("Lfo 1")), knob = centreOf (knobFor ("LPF Fc"));

        mouseDown (tag);
        mouseDrag (tag.translated (2, 0));
        mouseDrag (knob);

        // A target other than the cutoff, so that an overwrite at the drop would show in the
        // value.
        const float hostsTarget = (float) targetIndexToValue (idOf ("SPM Osc1"));
        synth->setParameterNotifyingHost (first, hostsTarget);
        host.entries.clear();

        mouseUp (knob);
        waitOutClickWindow();

        EXPECT_EQ (valueOf (first), hostsTarget);
        // The drop must not fall back on the next free route either.
        EXPECT_EQ (valueOf (second), 0.0f);
        EXPECT_TRUE (host.entries.empty());
    }

    TEST_F (ModulatorDragTest, ATagWithoutAFreeRouteCannotBeDragged)
    {
        openInWindow();
        // Needs at least routesPerSource different names, one for each route. "SPM Radius" is left
        // out, so the drop on it below cannot fail merely because Env 1 is already there.
        const juce::StringArray targets { "Osc1 Gain", "Osc2 Gain", "Osc1 Pan", "Osc2 Pan", "Osc1 Cents", "Osc2 Cents",
                                          "SPM Osc1", "LPF Fc", "LPF Q", "HPF Fc", "HPF Q", "SPM Center" };

        for (int route = 1; route <= routesPerSource; ++route)
            assignRoute (routeName (ModSource::env1, route), targets[route - 1]);

        // Proves that the last route really was taken; with one still free the drag would be
        // allowed.
        ASSERT_GT (valueOf (idOf (routeName (ModSource::env1, routesPerSource))), 0.0f);
        host.entries.clear();

        const auto tag = centreOf (tagFor ("Env 1"));
        dragThrough ({ tag, tag.translated (2, 0), centreOf (knobFor ("SPM Radius")) });
        waitOutClickWindow();
        EXPECT_TRUE (host.entries.empty());
    }
}
