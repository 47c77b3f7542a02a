// What the sheet over the editor shows during a drag: a modulator tag's text at the
// pointer and the ring around a knob that would take the drop, or a source cell carried
// along with its bypass mark when its route is muted; all of it goes at the release.
#include "EditorMouseFixture.h"

#include "look/ColourTable.h"
#include "params/ParameterCatalogue.h"

namespace guitest
{
    namespace
    {
        /** The pixels of the area that are near the colour now and were not before. */
        int countNewPixelsOf (const juce::Image& before, const juce::Image& now, juce::Rectangle<int> area,
                              juce::Colour colour)
        {
            auto near = [colour] (juce::Colour c)
            {
                return std::abs (c.getRed() - colour.getRed()) < 24 && std::abs (c.getGreen() - colour.getGreen()) < 24
                    && std::abs (c.getBlue() - colour.getBlue()) < 24;
            };

            int count = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (near (now.getPixelAt (x, y)) && ! near (before.getPixelAt (x, y)))
                        ++count;

            return count;
        }

        /** How many opaque pixels of the picture the image does not show at the place. */
        int countMissingPixels (const juce::Image& image, juce::Point<int> at, const juce::Image& picture)
        {
            int missing = 0;

            for (int y = 0; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                    if (const auto pixel = picture.getPixelAt (x, y); pixel.getAlpha() == 255 && image.getPixelAt (at.x + x, at.y + y) != pixel)
                        ++missing;

            return missing;
        }
    }

    class DragFeedbackTest : public EditorMouseFixture {};

    TEST_F (DragFeedbackTest, TheDraggedTagFollowsThePointerAndTheTargetKnobIsRinged)
    {
        auto& view = openInWindow();
        const auto colour = view.getColours()[ColourTable::dragDrop].current;
        const auto& tag = tagFor ("Lfo 1");
        const auto& knob = knobFor ("LPF Fc");
        const auto from = centreOf (tag), target = centreOf (knob);

        // A point on the logo, far from any knob.
        const juce::Point<int> empty (330, 200);
        const juce::Rectangle<int> textArea (empty.x - tag.halfTextWidth - 4, empty.y - 20, 2 * tag.halfTextWidth + 8, 24);
        const auto ringArea = juce::Rectangle<int> (0, 0, (int) knob.radius * 2 + 6, (int) knob.radius * 2 + 6)
                                  .withCentre (target);

        const auto before = snapshot (view);
        mouseDown (from);
        mouseDrag (from.translated (2, 0));
        mouseDrag (empty);
        const auto overEmpty = snapshot (view);
        mouseDrag (target);
        const auto overKnob = snapshot (view);
        mouseUp (target);
        const auto released = snapshot (view);

        EXPECT_GT (countNewPixelsOf (before, overEmpty, textArea, colour), 10);
        EXPECT_EQ (countNewPixelsOf (before, overEmpty, ringArea, colour), 0);
        EXPECT_GT (countNewPixelsOf (before, overKnob, ringArea, colour), 20);
        EXPECT_EQ (countNewPixelsOf (before, overKnob, textArea, colour), 0);
        EXPECT_EQ (countNewPixelsOf (before, released, textArea, colour), 0);
        keepImage (overEmpty, "tag-over-empty");
        keepImage (overKnob, "tag-over-knob");
    }

    TEST_F (DragFeedbackTest, ADrawerKnobTakingTheDropIsRingedWhereTheDrawerShowsIt)
    {
        using Editor = ZphsynthAAudioProcessorEditor;
        synth->setDrawerOpen (true);
        auto& view = openInWindow();
        assignRoute ("Lfo1 Target1", "LPF Fc");
        ASSERT_EQ (view.getDrawerRows().size(), 1u);

        const auto& amount = *view.getDrawerRows()[0].knobs[Knob::amountSatellite];
        const juce::Point<int> drawerOrigin (Editor::closedWidth + 1, Editor::drawerMargin);
        const auto onAmount = centreOf (amount) + drawerOrigin;
        const auto ringArea = juce::Rectangle<int> (0, 0, (int) amount.radius * 2 + 6, (int) amount.radius * 2 + 6)
                                  .withCentre (onAmount);
        const auto colour = view.getColours()[ColourTable::dragDrop].current;

        const auto before = snapshot (view);
        const auto from = centreOf (tagFor ("Env 1"));
        mouseDown (from);
        mouseDrag (from.translated (2, 0));
        mouseDrag (onAmount);
        const auto over = snapshot (view);
        mouseUp (onAmount);

        // Drawn in drawer coordinates, the ring would stand at the knob's place in the main panel.
        EXPECT_GT (countNewPixelsOf (before, over, ringArea, colour), 20);
        EXPECT_EQ (countNewPixelsOf (before, over, ringArea.translated (-drawerOrigin.x, -drawerOrigin.y), colour), 0);
    }

    TEST_F (DragFeedbackTest, ADraggedSourceCellIsCarriedWithItsBypassMarkWhenMuted)
    {
        for (const bool muted : { false, true })
        {
            SCOPED_TRACE (muted ? "muted" : "playing");
            auto& view = openInWindow();
            assignRoute ("Lfo1 Target1", "LPF Fc");
            assignRoute ("Env1 Target1", "LPF Fc");
            auto& knob = knobFor ("LPF Fc");

            if (muted)
            {
                synth->setModderMute (knob.parameterIndex, ModSource::lfo1, true);
                drain();
            }

            // Pressed 4 px across and 3 down into the first cell, carried to an empty place.
            const auto grab = juce::Point<int> (4, 3);
            const auto press = juce::Point<int> (knob.stripX, knob.stripY) + knob.stripCellOffset (0) + grab;
            const juce::Point<int> carried (330, 270);
            mouseDown (press);
            mouseDrag (press.translated (0, 2));
            mouseDrag (carried);
            const auto during = snapshot (view);
            mouseUp (carried);
            const auto after = snapshot (view);

            const auto& cell = view.getSourceTagImage (ModSource::lfo1, false);
            const auto& mark = view.getBypassMark();
            const auto place = carried - grab;
            const juce::Image blank (juce::Image::ARGB, 1 + place.x + cell.getWidth(), 1 + place.y + cell.getHeight(), true);
            ASSERT_GT (countMissingPixels (blank, place, muted ? mark : cell), 0) << "the picture has opaque pixels";
            EXPECT_EQ (countMissingPixels (during, place, muted ? mark : cell), 0);
            EXPECT_GT (countMissingPixels (after, place, cell), 0);
        }
    }
}
