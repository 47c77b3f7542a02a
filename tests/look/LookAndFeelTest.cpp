/*
 * Checks the skin by calling QZLookAndFeel's font and drawing methods directly, without showing a
 * window. Most drawing tests make a software image, wrap it in a RecordingContext and a
 * juce::Graphics, draw once and then compare the recorded operations with bounds, colours and
 * fonts worked out in a case table. The slider test reads pixels back instead, and the font tests
 * compare typeface names, glyph outlines and typeface pointers. A look is built anew for each test
 * or each case, so no test depends on what another one drew.
 */
#include "look/LookTestSupport.h"

#include "look/QZLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

using looktest::RecordingContext;

namespace
{
    using Kind = RecordingContext::Kind;

    /** Notes where the framework's tick box is drawn. */
    class TickBoxRecorder : public QZLookAndFeel
    {
    public:
        // The base class's drawToggleButton reaches this override by virtual dispatch. It keeps
        // the rectangle and then passes the call on, so the button is still drawn in full. A
        // second call would overwrite the first one's rectangle.
        void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                          bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override
        {
            tickBox = { x, y, w, h };
            QZLookAndFeel::drawTickBox (g, component, x, y, w, h, ticked, isEnabled, isMouseOver, isButtonDown);
        }

        juce::Rectangle<float> tickBox;
    };

    /** The glyph a typeface draws for a character. */
    juce::String outlineOf (const juce::Typeface::Ptr& typeface, juce::juce_wchar character)
    {
        // The typeface maps the one-character string to glyph numbers. The offsets are needed for
        // the call but not used. If no glyph comes back the path stays empty and so does the
        // returned string. As text, two outlines can be compared with ==.
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

        juce::Path outline;

        if (! glyphs.isEmpty())
            typeface->getOutlineForGlyph (glyphs.getFirst(), outline);

        return outline.toString();
    }

    // GoogleTest builds a new fixture for each TEST_F, so each one starts with freshly loaded
    // fonts.
    class LookAndFeelTest : public ::testing::Test
    {
    protected:
        QZLookAndFeel lookAndFeel;
    };
}

TEST_F (LookAndFeelTest, FontsComeFromTheEmbeddedFiles)
{
    // The font is held by reference, which works because the fonts are members of the fixture's
    // look and outlive the table.
    struct Case { const juce::Font& font; const char* family; };

    const Case cases[] =
    {
        { lookAndFeel.sofiaBold10_8,    "Jost" },
        { lookAndFeel.sofiaRegular10_8, "Jost" },
        { lookAndFeel.impact77,         "Anton" },
        { lookAndFeel.notoRegular15_65, "Noto Sans" },
        { lookAndFeel.notoBold19,       "Noto Sans" },
        { lookAndFeel.codeLight21_3,    "Source Code Pro" },
    };

    // Only the start of the name has to match, so a name with a style after the family passes too.
    // The name found is printed on failure.
    for (const auto& c : cases)
        EXPECT_TRUE (c.font.getTypefacePtr()->getName().startsWith (c.family)) << c.font.getTypefacePtr()->getName();

    // The number in a font's name is not the same measure for all of them: for the Noto and impact
    // fonts here it is JUCE's height, for the sofia fonts the size in points. The point size is
    // converted through a factor of the typeface, hence the small tolerance.
    EXPECT_FLOAT_EQ (lookAndFeel.notoRegular18_6.getHeight(), 18.6f);
    EXPECT_FLOAT_EQ (lookAndFeel.impact29.getHeight(), 29.0f);
    EXPECT_NEAR (lookAndFeel.sofiaBold13_95.getHeightInPoints(), 13.95f, 1.0e-4f);
    EXPECT_NEAR (lookAndFeel.sofiaBold10_8.getHeightInPoints(), 10.8f, 1.0e-4f);
}

TEST_F (LookAndFeelTest, FontsHaveTheGlyphsTheSkinDraws)
{
    // A character a font lacks gets the same glyph as any other missing one.
    constexpr juce::juce_wchar unmapped = 0xe000;

    struct Case { juce::Typeface::Ptr typeface; juce::juce_wchar character; };

    const Case cases[] =
    {
        { lookAndFeel.sofiaProBoldTypeface,    0x2022 },   // bullet
        { lookAndFeel.sofiaProBoldTypeface,    0x2044 },   // fraction slash
        { lookAndFeel.notoSansRegularTypeface, 0x221e },   // infinity
    };

    for (const auto& c : cases)
    {
        // Both checks are needed. A missing character may still draw something, such as an empty
        // box, so an outline that isn't empty proves little until it also differs from the one for
        // the unmapped character.
        const auto outline = outlineOf (c.typeface, c.character);
        EXPECT_FALSE (outline.isEmpty()) << std::hex << (int) c.character;
        EXPECT_NE (outline, outlineOf (c.typeface, unmapped)) << std::hex << (int) c.character;
    }
}

TEST_F (LookAndFeelTest, EveryFontTheFrameworkAsksForIsNotoSansRegular)
{
    // The requests vary in size, style and family, and one asks for a monospaced font. None of
    // this may change the typeface returned.
    const juce::Font requests[] =
    {
        juce::Font (14.0f),
        juce::Font (20.0f, juce::Font::bold | juce::Font::italic),
        juce::Font ("Some Other Family", 9.0f, juce::Font::plain),
        juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::bold),
    };

    // Typeface::Ptr compares by address, so the look must return its own typeface object and not
    // an equal one loaded again.
    for (const auto& font : requests)
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (font), lookAndFeel.notoSansRegularTypeface);

    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefacePtr(), lookAndFeel.notoSansRegularTypeface);
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 15.65f);
}

TEST (ToggleButtonLook, FontAndTickBoxFollowTheButtonHeight)
{
    struct Case { int height; float fontSize; };

    // The font is three quarters of the height, at most 15; the tick box 1.1 times the font.
    const Case cases[] = { { 40, 15.0f }, { 20, 15.0f }, { 16, 12.0f }, { 12, 9.0f } };

    for (const auto& c : cases)
    {
        for (const auto enabled : { true, false })
        {
            // A new recorder for each case starts with an empty rectangle, so a tick box left over
            // from the case before can't satisfy the check.
            TickBoxRecorder lookAndFeel;
            juce::ToggleButton button ("On");
            button.setSize (200, c.height);
            button.setEnabled (enabled);

            auto image = looktest::makeImage (200, c.height);
            RecordingContext context (image);
            juce::Graphics g (context);
            lookAndFeel.drawToggleButton (g, button, false, false);

            // At height 16 the font is 12, the box 13.2 wide and its top (16 - 13.2) / 2 = 1.4. At
            // height 40 three quarters would be 30, so the limit of 15 applies: the box is 16.5
            // wide with its top at 11.75. Rectangles compare exactly, so a change in the order of
            // this arithmetic can fail the test by a rounding error.
            const auto tickWidth = 1.1f * c.fontSize;
            EXPECT_EQ (lookAndFeel.tickBox, juce::Rectangle<float> (4.0f, ((float) c.height - tickWidth) / 2.0f, tickWidth, tickWidth))
                << c.height;

            // One glyph for each letter of "On". The count is asserted because the loop below
            // would pass without checking anything if no text had been drawn.
            const auto glyphs = context.operationsOf (Kind::glyph);
            ASSERT_EQ (glyphs.size(), 2u) << c.height;

            for (const auto& glyph : glyphs)
            {
                EXPECT_FLOAT_EQ (glyph.font.getHeight(), c.fontSize) << c.height;
                EXPECT_EQ (glyph.font.getTypefacePtr(), lookAndFeel.notoSansRegularTypeface);
                // Opacity is kept in the colour's 8-bit alpha.
                EXPECT_NEAR (glyph.fill.getOpacity(), enabled ? 1.0f : 0.5f, 1.0f / 255.0f) << c.height;
            }
        }
    }
}

TEST (ToggleButtonLook, WidthFitsTheTextInAFontOfSixTenthsTheHeight)
{
    QZLookAndFeel lookAndFeel;

    // The font height is 0.6 of the button's, at most 15: height 20 gives 12, while 30 and 40
    // would give 18 and 24 and are held at 15.
    struct Case { int height; const char* text; float fontHeight; int margin; };

    // The margin is the height, at most 24, plus 8.
    const Case cases[] = { { 20, "", 12.0f, 28 }, { 20, "Learn all", 12.0f, 28 }, { 40, "", 15.0f, 32 }, { 30, "Free", 15.0f, 32 } };

    for (const auto& c : cases)
    {
        juce::ToggleButton button (c.text);
        // The position 7, 9 and the height must come through unchanged. The width of 10 is less
        // than any margin in the table, so it has to be replaced in every case.
        button.setBounds (7, 9, 10, c.height);
        lookAndFeel.changeToggleButtonWidthToFitText (button);

        // The text is measured in the same typeface at the case's height and rounded up to whole
        // pixels before the margin is added. Empty text measures 0, so at height 20 the button
        // becomes just 28 wide.
        const auto textWidth = std::ceil (lookAndFeel.notoRegular13_2.withHeight (c.fontHeight).getStringWidthFloat (c.text));
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (7, 9, (int) textWidth + c.margin, c.height)) << c.text;
    }
}

TEST (ScrollbarLook, TrackAndThumbByOrientationAndThumbSize)
{
    const juce::Colour background (0xff102030);

    // The thumb's start and size are in pixels along the bar. An empty rectangle in the last two
    // fields means that nothing of that kind may be drawn, which is what a thumb size of 0 or less
    // leads to.
    struct Case
    {
        bool vertical;
        int width, height, thumbStart, thumbSize;
        juce::Rectangle<float> track;   // empty: no track
        juce::Rectangle<float> thumb;   // empty: no thumb
    };

    // A vertical bar's track is 0.3 of (width - 2) wide at 0.35 of it; every thumb lies
    // along the vertical axis, 2 pixels in from the bar's width (4 for a vertical bar).
    const Case cases[] =
    {
        { true,  12, 100, 20, 30, { 4, 0, 3, 100 }, { 1, 20, 8, 30 } },
        { true,  22, 300,  0, 50, { 7, 0, 6, 300 }, { 1, 0, 18, 50 } },
        { false, 80,  12, 10, 40, {},               { 1, 10, 78, 40 } },
        { true,  12, 100, 20,  0, {},               {} },
        { false, 80,  12, 10, -1, {},               {} },
    };

    for (const auto& c : cases)
    {
        QZLookAndFeel lookAndFeel;
        juce::ScrollBar scrollbar (c.vertical);
        scrollbar.setColour (juce::ScrollBar::backgroundColourId, background);

        auto image = looktest::makeImage (c.width, c.height);
        RecordingContext context (image);
        juce::Graphics g (context);
        // The two last arguments say that the mouse is over the bar and pressed, so the thumb
        // colours expected below are those of that state.
        lookAndFeel.drawScrollbar (g, scrollbar, 0, 0, c.width, c.height, c.vertical, c.thumbStart, c.thumbSize, true, true);

        // The bounds are those handed to the renderer, before clipping. That is why a horizontal
        // thumb can be recorded as 40 high on an image only 12 high.
        const auto rectangles = context.operationsOf (Kind::rectangle);
        const auto paths = context.operationsOf (Kind::path);

        // The background comes first and is drawn even when there is no thumb. It must cover the
        // whole bar.
        ASSERT_FALSE (rectangles.empty());
        EXPECT_EQ (rectangles[0].bounds, juce::Rectangle<float> (0, 0, (float) c.width, (float) c.height));
        EXPECT_EQ (rectangles[0].fill.colour, background);

        // The background plus, where one is expected, the track. The thumb is filled as a path and
        // so never counts here.
        ASSERT_EQ (rectangles.size(), c.track.isEmpty() ? 1u : 2u) << c.width;

        if (! c.track.isEmpty())
        {
            EXPECT_EQ (rectangles[1].bounds, c.track);
            EXPECT_EQ (rectangles[1].fill.colour, juce::Colour (0xff494949));
        }

        ASSERT_EQ (paths.size(), c.thumb.isEmpty() ? 0u : 1u) << c.width;

        if (! c.thumb.isEmpty())
        {
            EXPECT_EQ (paths[0].bounds, c.thumb);
            // The gradient pointer is null for a plain colour, so this has to stop the test before
            // the pointer is followed.
            ASSERT_TRUE (paths[0].fill.isGradient());
            const auto& gradient = *paths[0].fill.gradient;
            EXPECT_EQ (gradient.getColourAtPosition (0.0), juce::Colour (0xff5f5f5f));
            EXPECT_EQ (gradient.getColourAtPosition (1.0), juce::Colour (0xff505050));
            // The gradient runs from 1 pixel above the thumb's start to 5 below it, whatever the
            // thumb's length. For a start of 20 that is from y 19 to y 25, and the rest of the
            // thumb keeps the end colour.
            EXPECT_EQ (gradient.point1, juce::Point<float> (0.0f, (float) c.thumbStart - 1.0f));
            EXPECT_EQ (gradient.point2, juce::Point<float> (6.0f, (float) c.thumbStart + 5.0f));
        }
    }
}

TEST (LinearSliderLook, LineDownTheMiddleAndADotAtThePosition)
{
    QZLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::black);

    constexpr int width = 11, height = 60;
    constexpr float position = 30.0f;
    auto image = looktest::makeImage (width, height);

    {
        // The inner block destroys the Graphics object, so drawing is over before any pixel is
        // read.
        juce::Graphics g (image);
        lookAndFeel.drawLinearSlider (g, 0, 0, width, height, position, 0, 0, juce::Slider::LinearVertical, slider);
    }

    // With a width of 11 the middle column is 5, with five columns on either side.
    constexpr int line = (width - 1) / 2;
    EXPECT_EQ (image.getPixelAt (line, 0), juce::Colour (0xff464646));
    EXPECT_EQ (image.getPixelAt (line, height - 1), juce::Colour (0xff464646));
    // One column to the right, and well away from the dot, the background shows: the line is a
    // single pixel wide.
    EXPECT_EQ (image.getPixelAt (line + 1, 2), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (line, (int) position), juce::Colour (0xff4b91b4));
    // The dot reaches at least 2 pixels left of the line but not 4. The column between is left
    // unchecked, since a smooth edge may blend there.
    EXPECT_EQ (image.getPixelAt (line - 2, (int) position), juce::Colour (0xff4b91b4));
    EXPECT_EQ (image.getPixelAt (line - 4, (int) position), juce::Colours::black);
}

TEST (CallOutLook, ShadowIsCachedAndTheChooserIsMoreTransparent)
{
    struct Case { const char* name; float fillAlpha; };

    // The name decides the opacity and has to match exactly: with a capital P the box gets the
    // ordinary 0.9.
    const Case cases[] = { { "pick a cc", 0.35f }, { "", 0.9f }, { "Pick a cc", 0.9f } };

    for (const auto& c : cases)
    {
        QZLookAndFeel lookAndFeel;
        juce::Component parent, content;
        parent.setSize (400, 300);
        content.setSize (100, 60);

        // The box refers to the content and the parent without owning them. Both are declared
        // before it and so are destroyed after it. Its constructor also gives it the size that the
        // images below rely on.
        juce::CallOutBox box (content, { 150, 100, 20, 20 }, &parent);
        box.setName (c.name);

        juce::Path outline;
        // A plain rectangle 10 pixels inside the box has bounds that are easy to predict.
        outline.addRectangle (box.getLocalBounds().reduced (10).toFloat());

        // The caller owns the cached shadow. It starts as a null image, is filled by the first
        // paint and has to be handed in again for the second.
        juce::Image cached;
        juce::ImagePixelData* shadowPixels = nullptr;

        // The first pass remembers the cache's pixel data and the second expects the same address,
        // so rendering the shadow again into a new image would fail.
        for (int paint = 0; paint < 2; ++paint)
        {
            auto image = looktest::makeImage (box.getWidth(), box.getHeight());
            RecordingContext context (image);
            juce::Graphics g (context);
            lookAndFeel.drawCallOutBoxBackground (box, g, outline, cached);

            ASSERT_EQ (cached.getBounds(), box.getLocalBounds());
            EXPECT_TRUE (cached.getPixelData()->createType()->getTypeID() == juce::SoftwareImageType().getTypeID());

            if (paint == 0)
                shadowPixels = cached.getPixelData();
            else
                EXPECT_EQ (cached.getPixelData(), shadowPixels) << "the shadow is rendered once";

            const auto images = context.operationsOf (Kind::image);
            const auto paths = context.operationsOf (Kind::path);
            ASSERT_EQ (images.size(), 1u);
            ASSERT_EQ (paths.size(), 2u);

            // JUCE draws an image with the opacity of the current fill, so opaque black here means
            // that the shadow is not faded.
            EXPECT_EQ (images[0].fill.colour, juce::Colours::black);
            EXPECT_EQ (paths[0].fill.colour, juce::Colour::greyLevel (0.23f).withAlpha (c.fillAlpha)) << c.name;
            EXPECT_EQ (paths[1].fill.colour, juce::Colours::white.withAlpha (0.8f));
            // A stroke reaches the renderer as a filled path, which makes it the second path. Half
            // its width falls outside the outline, so the bounds grow by 1 on each side.
            EXPECT_EQ (paths[1].bounds, outline.getBounds().expanded (1.0f)) << "a stroke 2 wide";
        }
    }
}
