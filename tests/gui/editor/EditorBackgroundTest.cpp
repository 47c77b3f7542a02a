// The background image, checked pixel by pixel where its geometry puts each part, and
// the drawer handle that the editor paints over it.
#include "EditorFixture.h"

namespace guitest
{
    namespace
    {
        /** The first column from the left with a pixel of the colour in the rows, or -1. */
        int firstColumnWith (const juce::Image& image, juce::Colour colour, int top, int bottom, int from, int to)
        {
            // Columns are the outer loop, so the result is the leftmost match whatever its row.
            // The ends "to" and "bottom" are exclusive, and the colour must match exactly, so
            // blended glyph edges don't count.
            for (int x = from; x < to; ++x)
                for (int y = top; y < bottom; ++y)
                    if (image.getPixelAt (x, y) == colour)
                        return x;

            return -1;
        }
    }

    class EditorBackgroundTest : public EditorFixture
    {
    protected:
        // Reads through the editor, so openEditor has to be called first.
        juce::Colour colour (ColourTable::Id id) const    { return editor->getColours()[id].current; }
    };

    TEST_F (EditorBackgroundTest, PanelsBoxesAndDrawerMarginsAreWhereTheirGeometryPutsThem)
    {
        auto& view = openEditor();
        const auto& image = view.getBackgroundImage();
        // The image is wider than the main area, which ends at column 654: the drawer's part is
        // drawn into it too.
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 995, 594));

        struct Pixel { int x, y; juce::Colour expected; const char* what; };
        // Several probes stand on two sides of an edge. (270, 256) and (272, 258) are two pixels
        // apart each way, and the outer one shows the main background because the corner is
        // rounded; columns 654, 655 and 656 step from the main area over the black edge to its
        // shade.
        const Pixel pixels[]
        {
            { 100, 100, colour (ColourTable::mainBackground),     "main area" },
            { 654, 300, colour (ColourTable::mainBackground),     "main area's last column" },
            { 100, 200, colour (ColourTable::groupingBackground), "mixer box, running off the left edge" },
            { 0, 178,   colour (ColourTable::groupingBackground), "mixer box at the left edge" },
            { 272, 258, colour (ColourTable::mainBackground),     "mixer box's rounded corner" },
            { 270, 256, colour (ColourTable::groupingBackground), "inside the corner" },
            { 335, 400, colour (ColourTable::groupingBackground), "curve column" },
            { 312, 400, colour (ColourTable::mainBackground),     "left of the curve column" },
            { 20, 590,  colour (ColourTable::groupingBackground), "portamento box" },
            { 235, 590, colour (ColourTable::mainBackground),     "right of the portamento box" },
            { 419, 200, colour (ColourTable::groupingBackground), "filter box" },
            { 654, 178, colour (ColourTable::groupingBackground), "filter box squared off at the edge" },
            { 654, 258, colour (ColourTable::groupingBackground), "filter box's lower right" },
            { 800, 300, colour (ColourTable::drawerBackground),   "drawer" },
            { 700, 5,   juce::Colour (0xff232323),                "drawer's top margin" },
            { 700, 585, juce::Colour (0xff232323),                "drawer's bottom margin" },
            { 655, 300, juce::Colour (0xff000000),                "drawer's edge" },
            { 656, 300, juce::Colour (0xff1e1e1e),                "drawer's edge shade" }
        };

        for (const auto& pixel : pixels)
        {
            SCOPED_TRACE (pixel.what);
            EXPECT_TRUE (pixelIs (image, { pixel.x, pixel.y }, pixel.expected, 0));
        }
    }

    TEST_F (EditorBackgroundTest, TitleHeadingAndVersionStartWhereTheirWidthsPutThem)
    {
        auto& view = openEditor();
        const auto& image = view.getBackgroundImage();
        const auto& look = view.getLook();

        // The title: the Impact face, centred on x 374 by its integer width, baseline 28.
        const int titleWidth = look.impact77.getStringWidth ("Quorvane");
        // Whole-number division: a width of 201 would give 374 - 100 = 274.
        const int titleX = 374 - titleWidth / 2;
        const int firstTitleColumn = firstColumnWith (image, colour (ColourTable::productLabel), 0, 29, 250, 500);
        // A glyph's ink may begin a little right of its start, and its blended edge doesn't match
        // the colour, so four columns of slack are allowed. The lower bound also catches a search
        // that found nothing and returned -1.
        EXPECT_GE (firstTitleColumn, titleX);
        EXPECT_LE (firstTitleColumn, titleX + 4);
        EXPECT_EQ (firstColumnWith (image, colour (ColourTable::productLabel), 45, 60, 250, 500), -1) << "well below the baseline";

        // The drawer heading is centred on the drawer by its width in the smaller face.
        const int headingX = 825 - look.sofiaBold10_8.getStringWidth ("Active Modulation") / 2;
        // Negative means not found yet; once a column is stored, both loop conditions fail, so the
        // leftmost one is kept.
        int firstHeadingColumn = -1;

        for (int x = 660; x < 990 && firstHeadingColumn < 0; ++x)
            for (int y = 0; y < 14 && firstHeadingColumn < 0; ++y)
                if (image.getPixelAt (x, y) != juce::Colour (0xff232323))
                    firstHeadingColumn = x;

        // In headingX, 825 is the middle of the drawer's columns, (655 + 995) / 2. A heading that
        // was not found leaves -1 and fails here.
        EXPECT_GE (firstHeadingColumn, headingX);
        EXPECT_LE (firstHeadingColumn, headingX + 3);

        // The version label at 655 - (w + 7), 574, copied from its image.
        const auto& images = view.getImageSet();
        const float w = look.sofiaBold10_8.getStringWidthFloat ("v " + synth->getVersionText());
        EXPECT_FLOAT_EQ (images.versionLabelX, 655.0f - (w + 7.0f));
        EXPECT_FLOAT_EQ (images.versionLabelY, 574.0f);

        // The label's x can be fractional, but its pixels are compared at whole positions: a text
        // width of 40.5 gives 655 - 47.5 = 607.5, cut to 607.
        const int vx = (int) images.versionLabelX, vy = (int) images.versionLabelY;
        int opaque = 0;

        for (int y = 0; y < images.versionImage.getHeight(); ++y)
            for (int x = 0; x < images.versionImage.getWidth(); ++x)
                if (const auto pixel = images.versionImage.getPixelAt (x, y); pixel.getAlpha() == 255)
                {
                    // Partly transparent pixels blend with what lies under them, so equality is
                    // asked of opaque ones alone.
                    ++opaque;
                    EXPECT_EQ (image.getPixelAt (vx + x, vy + y), pixel) << x << ", " << y;
                }

        // Without one opaque pixel the loop would have compared nothing and passed.
        EXPECT_GT (opaque, 0);
    }

    TEST_F (EditorBackgroundTest, LogoIsFilledEvenOddAndCaptionsAndTagsAreDrawnIn)
    {
        auto& view = openEditor();
        const auto& image = view.getBackgroundImage();

        // The logo's ring in the animal colour, its hole the main background.
        EXPECT_TRUE (pixelIs (image, { 279, 210 }, colour (ColourTable::animal), 0));
        // An even-odd fill leaves out an area that lies inside two outlines, so the background
        // shows through the ring.
        EXPECT_TRUE (pixelIs (image, { 345, 210 }, colour (ColourTable::mainBackground), 0));

        // A caption's text ends left of its right anchor ("P" at 172, 169) and a tag
        // stands on its centre ("Key" at 336, 394).
        const auto oscValue = colour (ColourTable::oscSetValueLabel);
        // The search starts at 160, so this bound says that the colour was found at all, as a miss
        // returns -1; the next check says that no text stands right of the anchor at 172.
        EXPECT_GE (firstColumnWith (image, oscValue, 160, 170, 160, 175), 160);
        EXPECT_EQ (firstColumnWith (image, oscValue, 160, 170, 173, 195), -1);
        // A Key tag is 24 wide, so centred on 336 it starts at 336 - 12 = 324. The search starts
        // at 320 to catch text that stands too far left.
        EXPECT_GE (firstColumnWith (image, colour (ColourTable::modulatorText), 388, 400, 320, 352), 324);
    }

    TEST_F (EditorBackgroundTest, EveryCaptionHasAGlyphForEachOfItsCharactersAndItsColour)
    {
        auto& view = openEditor();
        const auto captions = view.getCaptions();
        // The captions come in three groups in a set order. The colour checks at the end rely on
        // it: index 9 is the first caption after the group of nine.
        ASSERT_EQ (captions.size(), (size_t) (9 + 8 + 16));

        // A character the fonts surely lack (private use) shows what a missing glyph looks like.
        const juce::String missing (juce::CharPointer_UTF8 ("\xee\x80\x80"));
        // Each text gets the same image size and start point, so two pictures of one font differ
        // just when the glyphs do.
        auto render = [] (const juce::Font& font, const juce::String& text)
        {
            juce::Image image (juce::Image::ARGB, 40, 30, true, juce::SoftwareImageType());
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawSingleLineText (text, 5, 22);
            return image;
        };
        // Expects two images of one size, as render makes them.
        auto same = [] (const juce::Image& a, const juce::Image& b)
        {
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return false;

            return true;
        };

        for (const auto* caption : captions)
        {
            SCOPED_TRACE (caption->text);
            // Drawn anew for each caption, since the look of a missing glyph belongs to the font.
            const auto missingImage = render (caption->font, missing);

            for (int i = 0; i < caption->text.length(); ++i)
            {
                // White space draws no ink, so it could match a font whose missing glyph is blank.
                if (! juce::CharacterFunctions::isWhitespace (caption->text[i]))
                {
                    EXPECT_FALSE (same (render (caption->font, caption->text.substring (i, i + 1)), missingImage))
                        << "character " << i << " is drawn as a missing glyph";
                }
            }

            EXPECT_NE (caption->colour, nullptr);
        }

        // Pointers are compared, not colour values: a caption has to refer to the table entry of
        // its group, and another entry that happens to hold an equal colour would not pass.
        EXPECT_EQ (captions[0]->colour, view.getColours().currentColour (ColourTable::sectionLabel));
        EXPECT_EQ (captions[9]->colour, view.getColours().currentColour (ColourTable::oscSetLabel));
        EXPECT_EQ (captions.back()->colour, view.getColours().currentColour (ColourTable::oscSetValueLabel));
    }

    TEST_F (EditorBackgroundTest, AColourChangeShowsInTheBackgroundOnlyAfterTheRebuild)
    {
        auto& view = openEditor();
        const juce::Colour grouping (10, 200, 30);
        // A reference, so the write below goes into the editor's own table; the old colour is
        // copied first for the comparison.
        auto& entry = view.getColourTable()[ColourTable::groupingBackground];
        const auto previous = entry.current;

        entry.current = grouping;
        // The background is a stored image, so a new colour in the table doesn't touch it before
        // the rebuild.
        EXPECT_TRUE (pixelIs (view.getBackgroundImage(), { 100, 200 }, previous, 0));

        view.rebuildImagesAfterColourChange();
        EXPECT_TRUE (pixelIs (view.getBackgroundImage(), { 100, 200 }, grouping, 0));
        // The painted editor is checked as well as the stored image, to show that the rebuilt one
        // is what gets drawn.
        EXPECT_TRUE (pixelIs (snapshot (view), { 100, 200 }, grouping, 0));
    }

    TEST_F (EditorBackgroundTest, DrawerHandlePointsTheWayTheDrawerWouldMove)
    {
        auto& view = openEditor();
        const auto handle = colour (ColourTable::drawerHandle), background = colour (ColourTable::mainBackground);

        // Two pixels tell the directions apart: when closed, the handle covers (644, 10) and
        // leaves (651, 9) free, and when open it is the other way round.
        auto closed = snapshot (view);
        EXPECT_TRUE (pixelIs (closed, { 644, 10 }, handle, 0));
        EXPECT_TRUE (pixelIs (closed, { 651, 9 }, background, 0));

        view.openDrawer();
        auto open = snapshot (view);
        EXPECT_TRUE (pixelIs (open, { 651, 9 }, handle, 0));
        EXPECT_TRUE (pixelIs (open, { 644, 10 }, background, 0));
        // Opening the drawer through the editor also has to reach the state that the processor
        // holds.
        EXPECT_TRUE (synth->getDrawerOpen());
    }
}
