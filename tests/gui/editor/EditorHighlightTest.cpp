// The sheet over the editor while H/light is held: a box with the controller's number
// over every mapped control of the main panel, nothing over route maps while the
// drawer is closed, and no press ever stopped by the sheet or the drawer's content.
#include "WindowedEditorFixture.h"

#include "panels/DrawerGlass.h"
#include "panels/HighlightGlass.h"
#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

#include <array>
#include <cmath>

namespace guitest
{
    namespace
    {
        const juce::Colour boxColour (0xffededed);
        const juce::Colour numberColour (0xff5a5a5a);

        /** The pixel a box edge starts on, 15 or 10 pixels before the centre: the
            value less half a pixel when positive, rounded with halves to even. */
        int edgeBefore (float centre, float distance)
        {
            const float v = centre - distance;
            // With a centre of 153.5 and a distance of 15, v is 138.5 and the result 138. A centre
            // of 153 gives 137.5, which also goes to 138, while 152 gives 136.5 and so 136: ties
            // go to the even pixel under the default rounding mode.
            return (int) std::nearbyint (v > 0.0f ? v - 0.5f : v);
        }

        // Both images must have the same size, since the loops take their limits from the first.
        // Pixels inside the ignored rectangle are not counted; callers use it for the area of the
        // held button, whose own look may change with the press.
        int countDifferences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> ignored)
        {
            int differences = 0;

            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (! ignored.contains (x, y) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        ++differences;

            return differences;
        }
    }

    class EditorHighlightTest : public WindowedEditorFixture
    {
    protected:
        /** The editor's picture with H/light held down, and the button released again. */
        juce::Image snapshotWithHighlightHeld()
        {
            const auto at = centreOf (editor->getButton (Editor::highlightButton), *editor);
            mouseDown (at);
            EXPECT_TRUE (editor->getButton (Editor::highlightButton).isDown());
            // The picture has to be taken between press and release, since the boxes are there
            // only while the button is down. The release comes before returning, so a later
            // snapshot shows the editor without them.
            auto image = snapshot (*editor);
            mouseUp (at);
            return image;
        }
    };

    TEST_F (EditorHighlightTest, HeldHighlightBoxesTheMappedKnobAndReleaseClearsIt)
    {
        const int gain = idOf ("Master Gain");
        synth->assignParameterToController (7, gain);
        auto& view = showEditor();
        ASSERT_TRUE (view.isButtonEnabled (Editor::highlightButton));

        const auto* knob = dynamic_cast<Knob*> (view.getControlTable()[(size_t) gain].main);
        ASSERT_NE (knob, nullptr);
        // This is the top left corner of a box of 30 by 20 centred on the knob, so 15 is half its
        // width and 10 half its height.
        const int x0 = edgeBefore (knob->centreX, 15.0f), y0 = edgeBefore (knob->centreY, 10.0f);

        const auto before = snapshot (view);
        const auto held = snapshotWithHighlightHeld();
        const auto after = snapshot (view);

        // Inside the rounded corners, and beyond the corner's curve and the box's edges.
        EXPECT_TRUE (pixelIs (held, { x0 + 2, y0 + 2 }, boxColour, 1));
        EXPECT_TRUE (pixelIs (held, { x0 + 27, y0 + 17 }, boxColour, 1));
        EXPECT_TRUE (pixelIs (held, { x0, y0 }, before.getPixelAt (x0, y0), 4));
        EXPECT_TRUE (pixelIs (held, { x0 - 1, y0 + 10 }, before.getPixelAt (x0 - 1, y0 + 10), 1));
        EXPECT_TRUE (pixelIs (held, { x0 + 30, y0 + 10 }, before.getPixelAt (x0 + 30, y0 + 10), 1));
        EXPECT_TRUE (pixelIs (held, { x0 + 15, y0 - 1 }, before.getPixelAt (x0 + 15, y0 - 1), 1));

        // One pixel in exactly the number's colour is enough, and both loops stop there. This
        // shows that text was drawn, not which number it was.
        bool numberDrawn = false;
        for (int y = y0; y < y0 + 20 && ! numberDrawn; ++y)
            for (int x = x0; x < x0 + 30 && ! numberDrawn; ++x)
                numberDrawn = held.getPixelAt (x, y) == numberColour;

        EXPECT_TRUE (numberDrawn);
        EXPECT_TRUE (pixelIs (after, { x0 + 2, y0 + 2 }, before.getPixelAt (x0 + 2, y0 + 2), 1));
        keepImage (held, "held-highlight");
    }

    TEST_F (EditorHighlightTest, ARouteMapIsBoxedOnItsDrawerKnobOnlyWhileTheDrawerIsOpen)
    {
        const int program = findProgramWithRoutes();
        ASSERT_GE (program, 0);
        selectProgram (program);

        // The first route map with a knob in the drawer's first row, which is in view.
        const auto& parameters = synth->getParameterModel().parameterTable;
        auto& first = showEditor();
        int map = -1;

        for (int id = 0; id < ::numParameters && map < 0; ++id)
        {
            const auto& entry = first.getControlTable()[(size_t) id];

            // Both controls are needed: the main one for the closed half of the test and the
            // drawer one for the open half. The null checks come first because the casts by
            // reference need an object. Rows are 67 pixels apart, so a centre of less than 67 lies
            // in the first one.
            if (parameters[(size_t) id]->kind == ParamKind::routeMap && entry.main != nullptr && entry.drawer != nullptr
                && dynamic_cast<Knob&> (*entry.drawer).centreY < 67.0f)
                map = id;
        }

        ASSERT_GE (map, 0);
        synth->assignParameterToController (21, map);
        ASSERT_EQ (synth->getControllerForParameter (program / EditorFacingProcessor::programsPerBank,
                                                     program % EditorFacingProcessor::programsPerBank, map), 21);

        // Closed: the satellite on the main panel gets no box, and nothing else does.
        auto& closed = showEditor();
        ASSERT_TRUE (closed.isButtonEnabled (Editor::highlightButton));
        // This picture is taken in a statement of its own, because C++ does not fix the order in
        // which a call's arguments are evaluated and it must precede the press.
        const auto closedBefore = snapshot (closed);
        EXPECT_EQ (countDifferences (closedBefore, snapshotWithHighlightHeld(),
                                     closed.getButton (Editor::highlightButton).getBounds()), 0);

        synth->setDrawerOpen (true);
        auto& open = showEditor();
        ASSERT_EQ (open.getWidth(), Editor::openWidth);
        const auto& knob = dynamic_cast<Knob&> (*open.getControlTable()[(size_t) map].drawer);
        // A drawer knob's centre counts from the content's top left corner, and the viewport
        // stands at 656, 14 in the editor. No scroll offset is taken off, which holds while the
        // first row is at the top.
        const int x0 = edgeBefore (656.0f + knob.centreX, 15.0f), y0 = edgeBefore (knob.centreY + 14.0f, 10.0f);

        const auto before = snapshot (open);
        const auto held = snapshotWithHighlightHeld();
        EXPECT_TRUE (pixelIs (held, { x0 + 2, y0 + 2 }, boxColour, 1));
        EXPECT_TRUE (pixelIs (held, { x0 + 27, y0 + 17 }, boxColour, 1));
        EXPECT_TRUE (pixelIs (held, { x0 - 1, y0 + 10 }, before.getPixelAt (x0 - 1, y0 + 10), 1));

        const juce::Rectangle<int> box (x0, y0, 30, 20);
        EXPECT_EQ (countDifferences (before, held, box.getUnion (open.getButton (Editor::highlightButton).getBounds())), 0)
            << "only the drawer knob's box is drawn";
    }

    TEST_F (EditorHighlightTest, NoBoxCoversTheDrawerMargins)
    {
        synth->initProgram();
        synth->setDrawerOpen (true);
        showEditor();
        // Nine rows make the content 616 pixels tall in a view of 566, so the last row, which
        // starts at 536, is cut by the view's lower edge.
        ASSERT_EQ (addDrawerRows (9).size(), 9u);
        drain();

        // The lowest route-map knob of the last row and of the row above it.
        const auto& parameters = synth->getParameterModel().parameterTable;
        std::array<int, 2> maps { -1, -1 };
        const float lastRowTop = 8 * 67.0f;

        for (int id = 0; id < ::numParameters; ++id)
        {
            auto* knob = dynamic_cast<Knob*> (editor->getControlTable()[(size_t) id].drawer);

            if (parameters[(size_t) id]->kind != ParamKind::routeMap || knob == nullptr)
                continue;

            // With the last row starting at 536, a centre at 570 goes to maps[1] and one at 500 to
            // maps[0]. One at 430 also picks maps[0], but fails the comparison with 469 and is
            // dropped. A slot keeps the first id it is given.
            auto& slot = maps[knob->centreY > lastRowTop ? 1 : 0];
            if (knob->centreY > lastRowTop - 67.0f && slot < 0)
                slot = id;
        }

        ASSERT_GE (maps[0], 0);
        ASSERT_GE (maps[1], 0);
        synth->assignParameterToController (30, maps[0]);
        synth->assignParameterToController (31, maps[1]);

        auto& view = showEditor();
        ASSERT_TRUE (view.isButtonEnabled (Editor::highlightButton));
        const float scroll = (float) view.getDrawerViewport().getViewPositionY();
        // Gives the place a box would take if nothing clipped it, in the editor's coordinates. The
        // scroll offset is taken off because the content moves up by that much.
        auto boxOf = [&] (int id)
        {
            const auto& knob = dynamic_cast<Knob&> (*view.getControlTable()[(size_t) id].drawer);
            return juce::Rectangle<int> (edgeBefore (656.0f + knob.centreX, 15.0f),
                                         edgeBefore (knob.centreY + 14.0f - scroll, 10.0f), 30, 20);
        };

        // The strip runs from the viewport's lower edge, 14 + 566 = 580, to the editor's at 594,
        // and its right end is the open editor's width, 655 + 340 = 995.
        const juce::Rectangle<int> bottomMargin (655, 580, 340, 14);
        // These two keep the test meaningful: the last row's box must reach into the margin unless
        // it is clipped, and the other must lie clear of it, to show that boxes are drawn at all.
        ASSERT_TRUE (boxOf (maps[1]).intersects (bottomMargin));
        ASSERT_FALSE (boxOf (maps[0]).intersects (bottomMargin));

        const auto before = snapshot (view);
        const auto held = snapshotWithHighlightHeld();
        const auto inView = boxOf (maps[0]);
        EXPECT_TRUE (pixelIs (held, inView.getTopLeft() + juce::Point<int> (2, 2), boxColour, 1));

        int marginChanges = 0;
        for (int y = bottomMargin.getY(); y < bottomMargin.getBottom(); ++y)
            for (int x = bottomMargin.getX(); x < bottomMargin.getRight(); ++x)
                marginChanges += before.getPixelAt (x, y) != held.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (marginChanges, 0);
    }

    TEST_F (EditorHighlightTest, NeitherOverlayTakesAPress)
    {
        synth->setDrawerOpen (true);
        auto& view = showEditor();
        auto& glass = view.getHighlightGlass();
        ASSERT_EQ (glass.getBounds(), view.getLocalBounds());
        auto* drawer = dynamic_cast<DrawerGlass*> (view.getDrawerViewport().getViewedComponent());
        ASSERT_NE (drawer, nullptr);

        for (auto* overlay : { static_cast<juce::Component*> (&glass), static_cast<juce::Component*> (drawer) })
        {
            // Both start as true, so a false afterwards was written by the call.
            bool self = true, children = true;
            overlay->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self);
            EXPECT_FALSE (children);
        }

        // The sheet covers the whole editor, so a hit test at a button's centre finds the button
        // only if the sheet lets clicks through.
        for (int id = 0; id < Editor::numButtons; ++id)
        {
            auto& button = view.getButton ((Editor::ButtonId) id);
            EXPECT_EQ (view.getComponentAt (centreOf (button, view)), &button) << "button " << id;
        }

        // A press in the drawer is the editor's own to handle.
        EXPECT_EQ (view.getComponentAt (800, 300), &view);

        // A real press on Init through the sheet reaches the button.
        synth->setParameterNotifyingHost (idOf ("Master Gain"), 0.123f);
        // The value 0.123 serves as a marker: it is gone afterwards only if the click got through
        // and Init set the parameter anew.
        click (Editor::initButton);
        EXPECT_NE (valueOf (idOf ("Master Gain")), 0.123f);
    }
}
