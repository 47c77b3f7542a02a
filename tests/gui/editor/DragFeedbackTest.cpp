// What the sheet over the editor shows during a modulator drag: the tag's text at the
// pointer, and the ring around a knob that would take the drop; both go at the release.
#include "EditorMouseFixture.h"

#include "look/ColourTable.h"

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
    }

    class DragFeedbackTest : public EditorMouseFixture {};

    TEST_F (DragFeedbackTest, TheDraggedTagFollowsThePointerAndTheTargetKnobIsRinged)
    {
        auto& view = openInWindow();
        const auto colour = view.getColours()[ColourTable::dragDrop].current;
        const auto& tag = tagFor ("Lfo 1");
        const auto& knob = knobFor ("LPF Fc");
        const auto from = centreOf (tag), target = centreOf (knob);

        // A point in the empty band above the filters, far from any knob.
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
}
