/*
 * Drives a toggle by values set from code, by presses and by drags, and compares the state it
 * shows, the values that reach the recorder and the pixels it draws. Mouse events go to the test
 * window, where ToggleMouse listens and hands their positions to the toggle; what the toggle sends
 * lands in the recorder's log between a begin and an end entry. The last test covers a wave
 * display, which takes its path from the same fake host.
 */
#include "editor/widgets/Toggle.h"
#include "editor/widgets/WaveComp.h"
#include "support/FakeWidgetHost.h"
#include "support/GuiTest.h"

namespace
{
    using guitest::entry;

    constexpr int toggleId = 9;
    const juce::Point<float> toggleCentre { 100.5f, 100.5f };   // a 3-state track of cell 13 spans x 81..120

    /** Sends the window's mouse presses and drags to a toggle, as the editor does. */
    struct ToggleMouse : public juce::MouseListener
    {
        explicit ToggleMouse (Toggle& t) : toggle (t) {}
        void mouseDown (const juce::MouseEvent& e) override    { hits.push_back (toggle.pressAt (e.x, e.y)); }
        void mouseDrag (const juce::MouseEvent& e) override    { toggle.dragTo (e.x); }

        // Held by reference, so the toggle has to outlive the listener; the tests declare it
        // first.
        Toggle& toggle;
        std::vector<bool> hits;
    };

    class ToggleTest : public guitest::GuiTest
    {
    protected:
        std::unique_ptr<Toggle> makeToggle (int states, float value = 0.0f)
        {
            return std::make_unique<Toggle> (toggleCentre, 13.0f, value, states, toggleId, host, 1.0f, 1.0f);
        }

        juce::Colour colourOf (ColourTable::Id id) const   { return host.colours[id].current; }

        juce::Component& window = showWindow (240, 240);
        guitest::FakeWidgetHost host { processor, window };
    };
}

TEST_F (ToggleTest, ValuesShowTheNearestStateHalvesToEven)
{
    auto two = makeToggle (2);
    // A value is scaled by the number of states less one and rounded: 0.5 of two states is a tie
    // that goes to the even 0, and 0.51 goes to 1.
    const std::pair<float, int> twoStates[] = { { 0.5f, 0 }, { 0.51f, 1 }, { 1.0f, 1 }, { 0.0f, 0 } };

    for (const auto& [value, state] : twoStates)
    {
        two->setNormalisedValue (value);
        EXPECT_EQ (two->state, state) << value;
    }

    // 0.75 * 2 = 1.5 is a tie that goes to the even 2, so the toggle reports 2 / 2 = 1.0 and not
    // the 0.75 it was given.
    auto three = makeToggle (3, 0.75f);
    EXPECT_EQ (three->state, 2);
    EXPECT_FLOAT_EQ (three->getNormalisedValue(), 1.0f);
    // Values set from code must not be sent back to the host.
    EXPECT_TRUE (recorder.log.empty());
}

TEST_F (ToggleTest, PressesThroughTheWindowSelectCells)
{
    auto toggle = makeToggle (3);
    ToggleMouse mouse (*toggle);
    window.addMouseListener (&mouse, true);

    struct Case { int x; bool hit; std::vector<float> sent; };
    // The rows share one toggle and depend on their order: it starts in state 0, so the press at
    // 81 picks the state already shown and sends nothing.
    const Case cases[] = {
        { 80,  false, {} },             // 1 px left of the track
        { 81,  true,  {} },             // the state shown
        { 120, true,  { 1.0f } },       // the right end: state 2
        { 121, false, {} },
    };

    for (const auto& c : cases)
    {
        recorder.clear();
        mouse.hits.clear();
        mouseDown ({ c.x, 100 });
        mouseUp ({ c.x, 100 });
        // ToggleMouse passes on presses and drags but no release, so the gesture is closed by
        // hand.
        host.closeGesture();

        ASSERT_EQ (mouse.hits.size(), 1u) << c.x;
        EXPECT_EQ (mouse.hits[0], c.hit) << c.x;
        EXPECT_EQ (recorder.sentValues(), c.sent) << c.x;
    }

    // The window keeps a plain pointer to the listener, which is about to go out of scope.
    window.removeMouseListener (&mouse);
}

TEST_F (ToggleTest, DraggingSendsOverEveryOtherCellInOneGesture)
{
    auto toggle = makeToggle (3);
    ToggleMouse mouse (*toggle);
    window.addMouseListener (&mouse, true);

    mouseDown ({ 85, 100 });
    // Cells are 13 px wide from x 81: 90 is still in the first, 95 and 96 are in the second, 110
    // is in the third and 130 is past the end. The second cell's 0.5 is sent for both positions,
    // and 130 adds nothing.
    for (const int x : { 90, 95, 96, 110, 130 })
        mouseDrag ({ x, 100 });
    mouseUp ({ 130, 100 });
    host.closeGesture();
    window.removeMouseListener (&mouse);

    EXPECT_EQ (recorder.sentValues(), (std::vector<float> { 0.5f, 0.5f, 1.0f }));
    EXPECT_EQ (recorder.log.front(), entry ("begin", toggleId));
    EXPECT_EQ (recorder.log.back(), entry ("end", toggleId));
    EXPECT_EQ (std::count (recorder.log.begin(), recorder.log.end(), entry ("begin", toggleId)), 1);
}

TEST_F (ToggleTest, TheTrackEndBehindTheMarkerIsSquare)
{
    auto toggle = makeToggle (3);
    // Three cells of 13 px make 39 columns, so the last one is 38.
    const juce::Point<int> leftCorner { 0, 0 }, rightCorner { 38, 0 };
    const auto background = colourOf (ColourTable::mainBackground);

    struct Case { int state; bool leftSquare, rightSquare; };
    const Case cases[] = { { 0, true, false }, { 1, false, false }, { 2, false, true } };

    for (const auto& c : cases)
    {
        toggle->setNormalisedValue ((float) c.state / 2.0f);
        toggle->renderImage();
        const auto& image = toggle->image;

        for (const auto& [corner, square] : { std::pair { leftCorner, c.leftSquare }, std::pair { rightCorner, c.rightSquare } })
        {
            if (square)
            {
                // The marker fills the corner of its end cell, while a rounded corner leaves this
                // pixel mostly transparent.
                EXPECT_TRUE (pixelIs (image, corner, background)) << "state " << c.state;
            }
            else
            {
                EXPECT_LT (image.getPixelAt (corner.x, corner.y).getAlpha(), 100) << "state " << c.state;
            }
        }

        // The marker sits in the middle of its cell.
        EXPECT_TRUE (pixelIs (image, { 6 + 13 * c.state, 6 }, colourOf (ColourTable::mainBackground)));
        // The next cell, wrapping from state 2 to cell 0, still has the track's colour; for state
        // 0 it is probed at 6 + 13 = 19.
        EXPECT_TRUE (pixelIs (image, { 6 + 13 * ((c.state + 1) % 3), 6 }, colourOf (ColourTable::toggleTrack)));
    }
}

TEST_F (ToggleTest, AHiddenToggleDrawsNothingCaptionIncluded)
{
    auto toggle = makeToggle (2);
    juce::Image caption (juce::Image::ARGB, 8, 8, true);
    caption.clear (caption.getBounds(), juce::Colours::red);
    toggle->component->captionImage = &caption;
    toggle->component->setLabelOffset (-10, -7);
    // The offset counts from the toggle's centre, 100.5 cut to 100, and imageX is taken off to get
    // a position within the component.
    EXPECT_EQ (toggle->component->captionX, 100 - 10 - toggle->imageX);

    toggle->shown = false;
    const auto image = snapshot (*toggle->component);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST_F (ToggleTest, AWaveDisplayStrokesItsPathOnAGreyBox)
{
    host.wavePaths[1].startNewSubPath (2.0f, 12.0f);
    host.wavePaths[1].lineTo (33.0f, 12.0f);

    // The number counts from one: 2 shows the path at index 1.
    WaveComp wave (host, 2);
    wave.setBounds (0, 0, 40, 30);
    const auto image = snapshot (wave);
    const juce::Colour grey (0xff868686);

    EXPECT_TRUE (pixelIs (image, { 1, 1 }, grey));
    // The grey box is 35 by 25 inside the 40 by 30 component, so (34, 24) is its last pixel, and
    // column 35 and row 25 stay transparent.
    EXPECT_TRUE (pixelIs (image, { 34, 24 }, grey));
    EXPECT_TRUE (pixelIs (image, { 17, 12 }, juce::Colours::white));
    EXPECT_EQ (image.getPixelAt (35, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 25).getAlpha(), 0);
}
