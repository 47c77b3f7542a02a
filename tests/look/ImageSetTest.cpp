/*
 * Checks the pictures that ImageSet draws with the look-and-feel's fonts and the colours of a
 * ColourTable: icons, value labels, button faces, toggle images, the bypass mark and the version
 * label. They are ready once the set is constructed. To change them, a test alters current colours
 * in the table and calls rebuildImagesAfterColourChange, which redraws the icons into their
 * existing pixel data and calls a listener between its steps. As edges are blended, drawings are
 * mostly judged by size, mask and a few telling pixels instead of whole reference images. The last
 * tests take the caption font's height search and the icon mask on their own.
 */
#include "look/LookTestSupport.h"

#include "look/CaptionFont.h"
#include "look/ImageSet.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    // Passed to the set and used again to work out where the version label must be.
    const juce::String versionText ("1.0.0");

    /** The pixel data of an image, for comparing renderings. */
    juce::MemoryBlock pixelsOf (const juce::Image& image)
    {
        // Read-only access, so that looking at an image cannot alter it between two snapshots.
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        juce::MemoryBlock pixels;

        // Goes row by row because the lines of a bitmap may be padded; padding bytes are not part
        // of the picture and could make equal images differ.
        for (int y = 0; y < data.height; ++y)
            pixels.append (data.getLinePointer (y), (size_t) (data.width * data.pixelStride));

        return pixels;
    }

    /** The colour of the image's most opaque pixel. */
    juce::Colour strongestPixel (const juce::Image& image)
    {
        // Starts from full transparency and takes only a higher alpha, so the first of several
        // equal pixels stays, and an image without any ink returns alpha 0.
        juce::Colour strongest (0x00000000);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                    strongest = image.getPixelAt (x, y);

        return strongest;
    }

    /** Equal but for the rounding of a partly covered pixel. */
    bool nearlyEqual (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        // The channels are promoted to int before subtracting, so a negative difference does not
        // wrap. Alpha is left out, as the pixel compared may be only partly covered.
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
                 && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // Sum of the three channel differences, from 0 for equal colours to 765 between black and
    // white; alpha does not count.
    int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }

    // The set is built from the look-and-feel and the table, and its icons keep pointers to the
    // table's colours. The members must stay declared in this order, so that both exist before the
    // set and outlive it.
    class ImageSetTest : public ::testing::Test
    {
    protected:
        /** Every colour of the table changed to one that no default has, each far from
            the ones drawn next to it. */
        void changeAllColours()
        {
            // Hue moves slowly from entry to entry, so brightness has to jump: the factor for
            // entry 0 is 0, for entry 1 it is 7 and for entry 5 it is 35 % 32 = 3, giving a
            // brightness of 0.2, about 0.36 and about 0.27. Only the current colours change; the
            // images stay as they are until the set is told to rebuild.
            for (int i = 0; i < ColourTable::size(); ++i)
                colours[i].current = juce::Colour::fromHSV ((float) i / (float) ColourTable::size(), 0.7f,
                                                            0.2f + 0.7f * (float) ((i * 7) % 32) / 31.0f, 1.0f);
        }

        QZLookAndFeel lookAndFeel;
        ColourTable colours;
        ImageSet images { lookAndFeel, colours, versionText };
    };
}

TEST_F (ImageSetTest, LabelSetsHaveTheirSizesAndEveryIconOnce)
{
    // Looked up by name, so the order here is free; at() throws on a set name that is not listed.
    const std::map<juce::String, size_t> expectedSizes
    {
        { "symmetrySawLabels", 3 }, { "symmetryTrapezoidLabels", 3 }, { "symmetryPulseLabels", 3 }, { "phaseLabels", 2 },
        { "unitLabels", 3 }, { "spmOscLabels", 3 }, { "gainLabels", 2 }, { "panLabels", 3 }, { "plainLabels", 2 },
        { "secondsLabels", 2 }, { "curveLabels", 3 }, { "dcLabels", 3 }, { "semitoneLabels", 25 }, { "centLabels", 3 },
        { "noiseLabels", 3 }, { "octaveLabels", 5 }, { "swingLabels", 3 }, { "hertzLabels", 5 }, { "lfoWaveLabels", 9 },
        { "lfoWaveReverseLabels", 9 }, { "upBendLabels", 13 }, { "downBendLabels", 25 },
        { "beatLabels x1", 9 }, { "beatLabels x2", 9 }, { "beatLabels x4", 9 }, { "beatLabels x8", 9 },
        { "envBeatLabels x1", 10 }, { "envBeatLabels x2", 10 }, { "envBeatLabels x4", 10 }, { "envBeatLabels x8", 10 },
        { "lockLabels", 8 },
    };

    // Names and sets are two parallel lists matched by index, which is why both lengths are
    // asserted before the loop uses them.
    const auto names = ImageSet::getLabelSetNames();
    const auto sets = images.getLabelSets();
    ASSERT_EQ (names.size(), 31);
    ASSERT_EQ (sets.size(), 31u);

    // A multiset keeps repeated pointers, so an icon used in two places is counted twice instead
    // of vanishing.
    std::multiset<const ShapeIcon*> elements;

    for (size_t i = 0; i < sets.size(); ++i)
    {
        EXPECT_EQ (sets[i]->size(), expectedSizes.at (names[(int) i])) << names[(int) i];
        elements.insert (sets[i]->begin(), sets[i]->end());
    }

    // With the single count checked below, equal totals mean that every icon the set owns sits in
    // exactly one place of one label set.
    EXPECT_EQ (elements.size(), (size_t) (images.shapeIcons.size() + images.labelIcons.size()));

    for (const auto* icon : elements)
    {
        EXPECT_EQ (elements.count (icon), 1u);
        // Unequal answers mean that the icon is in one of the two lists and not in both or
        // neither.
        EXPECT_NE (images.shapeIcons.contains (icon), images.labelIcons.contains (icon));
    }
}

TEST_F (ImageSetTest, ElementsAndLayoutHintsOfSomeSets)
{
    ASSERT_EQ (images.semitoneLabels.size(), 25u);
    EXPECT_EQ (images.semitoneLabels.front()->text, "-12");
    EXPECT_EQ (images.semitoneLabels.back()->text, "+12");

    // Only the two ends of the 25 steps carry a text. The 23 between them are still real icons
    // without size or picture, so that a step can be used directly as an index.
    for (size_t i = 1; i + 1 < images.semitoneLabels.size(); ++i)
    {
        const auto* icon = images.semitoneLabels[i];
        EXPECT_TRUE (icon->width == 0 && icon->height == 0 && icon->image.isNull() && icon->name.isEmpty());
    }

    // The literal is split because a hexadecimal escape takes in every hex digit that follows, so
    // the digits after it would become part of the escape.
    EXPECT_EQ (images.hertzLabels[0]->text, juce::String::fromUTF8 ("\xe2\x80\xa2" "01"));
    EXPECT_EQ (images.beatLabels[0][0]->text, juce::String::fromUTF8 ("1\xe2\x81\x84" "4"));
    EXPECT_EQ (images.curveLabels[1]->name, "LIN");
    EXPECT_EQ (images.lfoWaveReverseLabels[4]->name, "rexp");

    // The hints belong to the single icon and not to its set: the first two entries of hertzLabels
    // and of lockLabels have different ones.
    struct Hint { const ShapeIcon* icon; float endShift, endSpread; };

    const Hint hints[] =
    {
        { images.symmetrySawLabels[0], 0, 3 }, { images.symmetryPulseLabels[0], 0, 3 }, { images.spmOscLabels[2], 3, -1 },
        { images.centLabels[0], 0, 1 }, { images.hertzLabels[0], 0, 2 }, { images.lfoWaveLabels[0], 0, 5 },
        { images.lockLabels[0], -2, -1 }, { images.lockLabels[1], 0, -1 }, { images.hertzLabels[1], 0, -1 },
    };

    for (const auto& hint : hints)
    {
        EXPECT_FLOAT_EQ (hint.icon->endShift, hint.endShift) << hint.icon->name << hint.icon->text;
        EXPECT_FLOAT_EQ (hint.icon->endSpread, hint.endSpread) << hint.icon->name << hint.icon->text;
    }

    // The envelopes' x2 row sets its fractions smaller than elsewhere.
    EXPECT_LT (images.envBeatLabels[1][4]->font->getHeightInPoints(), images.beatLabels[1][3]->font->getHeightInPoints());
}

TEST_F (ImageSetTest, PicturesHaveTheirSizes)
{
    struct Case { const char* name; int width, height; };

    // A size of 0, 0 marks a name that must give the empty icon; the checks below branch on it.
    const Case cases[] =
    {
        { "EXP", 7, 7 }, { "EXP2", 7, 7 }, { "LIN", 7, 7 }, { "-", 5, 7 }, { "minusinf", 14, 6 }, { "fsin", 13, 7 },
        { "rsin", 13, 7 }, { "s/h", 14, 7 }, { "smooths/h", 13, 7 }, { "framp", 13, 7 }, { "cramp", 13, 7 },
        { "f50pulse", 13, 7 }, { "f50trap", 13, 7 }, { "f80trap", 13, 7 }, { "f20pulse", 13, 7 }, { "f80pulse", 13, 7 },
        { "r50pulse", 13, 7 }, { "rramp", 13, 7 }, { "ftriangle", 13, 7 }, { "rtriangle", 13, 7 }, { "fexp", 13, 7 },
        { "rexp", 13, 7 },
        // Names are matched exactly; anything else gives the empty icon.
        { "null", 0, 0 }, { "lin", 0, 0 }, { "LIN ", 0, 0 }, { "sine", 0, 0 }, { "", 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto iconsBefore = images.shapeIcons.size();
        // Each call adds an icon to the list the set owns, even for an unknown name, and returns a
        // pointer to it that the caller must not delete.
        auto* icon = images.makeShapeIcon (c.name);

        EXPECT_EQ (images.shapeIcons.size(), iconsBefore + 1);
        EXPECT_EQ (images.shapeIcons.getLast(), icon);
        EXPECT_EQ (icon->width, c.width) << c.name;
        EXPECT_EQ (icon->height, c.height) << c.name;
        EXPECT_EQ (icon->inset, 0);
        EXPECT_FALSE (icon->font.has_value());
        // An unmatched name is not kept, so an empty name on an icon goes with having no picture.
        EXPECT_EQ (icon->name, c.width > 0 ? juce::String (c.name) : juce::String()) << c.name;
        EXPECT_EQ (icon->image.isNull(), c.width == 0) << c.name;

        if (icon->image.isValid())
        {
            EXPECT_EQ (icon->image.getBounds(), juce::Rectangle<int> (c.width, c.height));
            EXPECT_TRUE (icon->mask.any()) << c.name;
        }
        else
        {
            EXPECT_TRUE (icon->mask.none());
            // Redrawing an icon without a picture must do nothing, and above all not give it an
            // image.
            images.redrawShapeIcon (*icon);
            EXPECT_TRUE (icon->image.isNull());
        }
    }
}

TEST_F (ImageSetTest, MasksTakeThePixelsThatAreSolidInWhite)
{
    // A pixel counts once its coverage is above 0.15: with red at 255, alpha 39 and up.
    EXPECT_TRUE (ShapeIcon::isSolid (juce::Colour ((juce::uint8) 255, 255, 255, (juce::uint8) 39)));
    // 38 / 255 is about 0.149 and just misses the limit, while 39 / 255 is about 0.153 and passes.
    EXPECT_FALSE (ShapeIcon::isSolid (juce::Colour ((juce::uint8) 255, 255, 255, (juce::uint8) 38)));
    // Opaque and full in green and blue, yet refused, since red is the channel that is looked at:
    // 30 / 255 is about 0.118.
    EXPECT_FALSE (ShapeIcon::isSolid (juce::Colour ((juce::uint8) 30, 255, 255, (juce::uint8) 255)));

    // "LIN" fills the triangle below the line x + y = 6.5: a pixel whose square lies
    // mostly under it is in the mask, one that it only grazes is not.
    const auto* lin = images.curveLabels[1];

    // On the diagonal x + y = 6 the shape covers 0.875 of a pixel. On x + y = 5 it reaches only
    // the corner, 0.125, which is below the limit of 0.15.
    for (int y = 0; y < lin->height; ++y)
        for (int x = 0; x < lin->width; ++x)
            EXPECT_EQ (lin->isMasked (x, y), x + y >= 6) << x << ", " << y;

    // All seven pixels of the bottom row are in the mask, so a true result just beyond either end
    // would mean that the coordinates were not checked.
    EXPECT_FALSE (lin->isMasked (-1, 6));
    EXPECT_FALSE (lin->isMasked (7, 6));
}

TEST_F (ImageSetTest, ValueLabelsStartTheirInkInColumnOne)
{
    for (const auto* icon : images.labelIcons)
    {
        EXPECT_EQ (icon->height, 7);
        EXPECT_EQ (icon->inset, 1);
        // The inset of 1 applies on each side: two columns more than the width, and 7 + 2 = 9
        // rows.
        EXPECT_EQ (icon->image.getBounds(), juce::Rectangle<int> (icon->width + 2, 9)) << icon->text;
        EXPECT_EQ (icon->textY, 8);
        // The icon holds the address of the table's current colour, so a later redraw picks up a
        // change without being handed the colour.
        EXPECT_EQ (icon->colour, colours.currentColour (ColourTable::knobValueLabel));
        EXPECT_TRUE (icon->name.isEmpty());
        EXPECT_TRUE (icon->mask.any()) << icon->text;

        // Scans column by column from the left and stops after the first one with ink. The limit
        // of 0.075 is half of what the mask asks for, so faint edge pixels count as ink here;
        // alpha 20 is the lowest that does.
        int firstInkColumn = -1;

        for (int x = 0; x < icon->image.getWidth() && firstInkColumn < 0; ++x)
            for (int y = 0; y < icon->image.getHeight(); ++y)
                if (icon->image.getPixelAt (x, y).getFloatAlpha() > 0.075f)
                    firstInkColumn = x;

        // Column 0 is the inset and must stay clear, whatever side bearing the first character of
        // the text has.
        EXPECT_EQ (firstInkColumn, 1) << icon->text;
    }
}

TEST_F (ImageSetTest, ValueLabelWithoutInkIsOnePixelWide)
{
    // A blank advances the pen but draws nothing, so there is no ink to measure a width from. The
    // width then falls back to 1, which keeps the image valid at 1 + 2 by 7 + 2 pixels.
    auto* icon = images.makeValueLabelImage (" ", 10.0f, 10.95f, lookAndFeel.sofiaBold10_8, {}, 10.3f);

    EXPECT_EQ (images.labelIcons.getLast(), icon);
    EXPECT_EQ (icon->width, 1);
    EXPECT_TRUE (icon->mask.none());
    EXPECT_EQ (icon->image.getBounds(), juce::Rectangle<int> (3, 9));
}

TEST_F (ImageSetTest, ColourChangeRedrawsPixelsInPlace)
{
    // The pixel data is remembered by address only, to be compared later, while the pixels are a
    // copy that the redraw cannot reach.
    struct Snapshot { juce::ImagePixelData* data; juce::Rectangle<int> bounds; std::bitset<ShapeIcon::maskBits> mask; juce::MemoryBlock pixels; };

    std::vector<Snapshot> before;

    // Takes the shape icons first, then the labels, and leaves out those without a picture. The
    // loop after the rebuild must walk and skip in the same way, or the snapshots would be
    // compared with the wrong icons.
    for (auto* list : { &images.shapeIcons, &images.labelIcons })
        for (const auto* icon : *list)
            if (icon->image.isValid())
                before.push_back ({ icon->image.getPixelData(), icon->image.getBounds(), icon->mask, pixelsOf (icon->image) });

    const auto versionBefore = pixelsOf (images.versionImage);
    const auto* faceData = images.getButtonFace (0, ImageSet::pressedFace).getPixelData();

    changeAllColours();
    images.rebuildImagesAfterColourChange();

    size_t index = 0;

    for (auto* list : { &images.shapeIcons, &images.labelIcons })
    {
        for (const auto* icon : *list)
        {
            if (icon->image.isNull())
                continue;

            const auto& old = before[index++];
            // Copies of a juce::Image share their pixel data, so drawing into the same data
            // updates every copy handed out earlier. A new image would leave those copies in the
            // old colours.
            EXPECT_EQ (icon->image.getPixelData(), old.data);
            EXPECT_EQ (icon->image.getBounds(), old.bounds);
            // The mask comes from the shape drawn in white. Taken from the coloured picture, it
            // would shrink for a colour with little red, as isSolid looks at red.
            EXPECT_EQ (icon->mask, old.mask);
            EXPECT_NE (pixelsOf (icon->image), old.pixels) << icon->name << icon->text;
            EXPECT_TRUE (nearlyEqual (strongestPixel (icon->image), colours[ColourTable::knobValueLabel].current))
                << icon->name << icon->text;
        }
    }

    // All snapshots were used, so no icon lost its picture in the rebuild.
    EXPECT_EQ (index, before.size());
    EXPECT_EQ (pixelsOf (images.versionImage), versionBefore) << "the version label keeps its own colour";
    EXPECT_TRUE (nearlyEqual (strongestPixel (images.versionImage), juce::Colour (138, 120, 104)));
    EXPECT_EQ (images.getButtonFace (0, ImageSet::pressedFace).getPixelData(), faceData);
}

TEST_F (ImageSetTest, ButtonFacesInTheirStateColours)
{
    struct Case { const char* text; int width, height; };

    const Case cases[] =
    {
        { "+", 17, 12 }, { "-", 17, 12 }, { "Load", 28, 11 }, { "Save", 28, 11 }, { "Copy", 35, 12 }, { "Init", 25, 12 },
        { "Paste", 35, 12 }, { "Revert", 35, 12 }, { "H/light", 38, 12 }, { "Map", 38, 12 }, { "GUI", 23, 12 },
    };

    struct StateColours { ImageSet::FaceState state; ColourTable::Id background, text; };

    // Hovering changes only the text colour and pressing then changes only the background, so
    // neighbouring states differ in a single colour.
    const StateColours states[] =
    {
        { ImageSet::normalFace,    ColourTable::buttonUp,   ColourTable::buttonTextInactive },
        { ImageSet::mouseOverFace, ColourTable::buttonUp,   ColourTable::buttonTextActive },
        { ImageSet::pressedFace,   ColourTable::buttonDown, ColourTable::buttonTextActive },
    };

    // An unknown text gives -1, which must not be passed on to getButtonFace.
    EXPECT_EQ (ImageSet::findFaceIndex ("Ok"), -1);

    // The first pass sees the faces as constructed, the second the same faces redrawn from changed
    // colours.
    for (const auto changed : { false, true })
    {
        if (changed)
        {
            changeAllColours();
            images.rebuildImagesAfterColourChange();
        }

        for (const auto& c : cases)
        {
            const auto faceIndex = ImageSet::findFaceIndex (c.text);
            ASSERT_GE (faceIndex, 0) << c.text;

            for (const auto& s : states)
            {
                const auto& face = images.getButtonFace (faceIndex, s.state);
                EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (c.width, c.height)) << c.text;
                // The top right corner lies outside the text, so it must hold the background
                // exactly, with no allowance for blending.
                EXPECT_EQ (face.getPixelAt (c.width - 1, 0), colours[s.background].current) << c.text;

                // The pixel farthest from the background is the text's colour.
                const auto background = colours[s.background].current;
                // Starts at the background itself, so a face without any text ends with the
                // background colour and fails the comparison below.
                auto farthest = background;

                for (int y = 0; y < face.getHeight(); ++y)
                    for (int x = 0; x < face.getWidth(); ++x)
                        if (distance (face.getPixelAt (x, y), background) > distance (farthest, background))
                            farthest = face.getPixelAt (x, y);

                // Allows 8 instead of the usual 3 per channel, because the strokes of small text
                // may not cover any pixel completely.
                EXPECT_TRUE (nearlyEqual (farthest, colours[s.text].current, 8)) << c.text << " " << (int) s.state;
            }
        }
    }
}

TEST_F (ImageSetTest, ToggleImagesHaveTheirNamesSizesAndFonts)
{
    struct Case { const char* name; int width, height; bool hasFont; };

    // Listed in the order of toggleImages, since the loop pairs the two by index. The last field
    // tells whether the image keeps a font.
    const Case cases[] =
    {
        { "ctrl_clamp_image", 60, 14, true }, { "exp_lin_image", 45, 10, false }, { "rpt_1x_image", 45, 14, true },
        { "on_image", 25, 13, true }, { "sync_image", 45, 14, true }, { "rand_image", 45, 12, false },
        { "trig_free_image", 75, 13, true }, { "for_rev_image", 75, 13, false }, { "inv_norm_image", 75, 13, true },
        { "rand_sm_image", 95, 13, true }, { "saw_trap_pulse_image", 95, 32, false }, { "one248_image", 55, 13, true },
        { "one248X_image", 55, 13, true }, { "syncone248X_image", 75, 14, true }, { "oneb2_image", 55, 12, true },
        { "pml_image", 55, 13, true }, { "dest_current_image", 75, 13, true }, { "full_wstep_image", 75, 14, true },
    };

    ASSERT_EQ (images.toggleImages.size(), ImageSet::numToggleImages);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto* image = images.toggleImages[(int) i];

        EXPECT_EQ (image->name, c.name);
        // The lookup must return the very object in the list and not an equal copy, so that a
        // redraw reaches whoever holds the pointer.
        EXPECT_EQ (images.findToggleImage (c.name), image);
        EXPECT_EQ (image->image.getBounds(), juce::Rectangle<int> (c.width, c.height)) << c.name;
        EXPECT_EQ (image->font.has_value(), c.hasFont) << c.name;
        EXPECT_TRUE (nearlyEqual (strongestPixel (image->image), colours[ColourTable::switchValueLabel].current)) << c.name;
    }

    // An unknown name gives a null pointer, so a caller has to check before using the result.
    EXPECT_EQ (images.findToggleImage ("missing_image"), nullptr);
    EXPECT_NEAR (images.findToggleImage ("sync_image")->font->getHeightInPoints(), 10.94f, 1.0e-4f);
}

TEST_F (ImageSetTest, DiePipsInTheBackgroundColourAndTextAfterTheDie)
{
    // The pips use the main background colour and the rest the switch label colour, so the image
    // depends on two table entries; the second pass checks that a rebuild follows both.
    for (const auto changed : { false, true })
    {
        if (changed)
        {
            changeAllColours();
            images.rebuildImagesAfterColourChange();
        }

        const auto& image = images.findToggleImage ("rand_sm_image")->image;
        const auto background = colours[ColourTable::mainBackground].current;
        const auto label = colours[ColourTable::switchValueLabel].current;

        // These pixels lie on one diagonal of the die, where x - y is 23. The pixel between the
        // two pairs, 31, 8, is on it too but belongs to the die's face and has the label colour.
        for (const auto pip : { juce::Point<int> (29, 6), { 30, 7 }, { 32, 9 }, { 33, 10 } })
            EXPECT_EQ (image.getPixelAt (pip.x, pip.y), background);

        EXPECT_EQ (image.getPixelAt (31, 8), label);

        // The "0x" before the die is drawn in the label colour again.
        EXPECT_TRUE (nearlyEqual (strongestPixel (image.getClippedImage ({ 0, 0, 27, 13 })), label));
    }
}

TEST_F (ImageSetTest, UnknownToggleImageIsOnlyCleared)
{
    NamedImage unknown (20, 10, "no_such_image", lookAndFeel.sofiaBold10_8);
    // Filled with red first, so that a transparent result proves the clearing and not merely that
    // nothing was drawn.
    unknown.image.clear (unknown.image.getBounds(), juce::Colours::red);

    images.makeToggleImage (unknown);

    // The strongest pixel having alpha 0 means that every pixel of the image is transparent.
    EXPECT_EQ (strongestPixel (unknown.image).getAlpha(), 0);
}

TEST_F (ImageSetTest, BypassMarkFillsTheLowerLeftTriangle)
{
    const auto& mark = images.bypassMark;
    ASSERT_EQ (mark.getBounds(), juce::Rectangle<int> (10, 7));

    const auto bypass = colours[ColourTable::bypass].current;
    // Both pixels lie well inside the triangle and must have the exact colour; the one at 6, 1 is
    // on the other side of its slope.
    EXPECT_EQ (mark.getPixelAt (0, 6), bypass);
    EXPECT_EQ (mark.getPixelAt (2, 5), bypass);
    EXPECT_EQ (mark.getPixelAt (6, 1).getAlpha(), 0);

    // The shape is narrower than its image, so the last column stays empty from top to bottom.
    for (int y = 0; y < mark.getHeight(); ++y)
        EXPECT_EQ (mark.getPixelAt (9, y).getAlpha(), 0);
}

TEST_F (ImageSetTest, VersionLabelPlacement)
{
    const auto text = "v " + versionText;
    const auto width = lookAndFeel.sofiaBold10_8.getStringWidthFloat (text);
    const auto ascent = lookAndFeel.sofiaBold10_8.getAscent();

    EXPECT_EQ (images.versionImage.getBounds(), juce::Rectangle<int> (75, 14));
    // The label is aligned to the right: its text ends 7 pixels before 655, so a longer version
    // text moves the start to the left.
    EXPECT_FLOAT_EQ (images.versionLabelX + width + 7.0f, 655.0f);
    EXPECT_FLOAT_EQ (images.versionLabelY, 574.0f);

    // The text's box made larger by one pixel on each side, hence 1 less at the left and top and 2
    // more in width and height. Its bottom is 594 - (ascent + 7) - 1 + ascent + 2 = 588, the same
    // as the image's lower edge at 574 + 14, whatever the ascent.
    const auto hitArea = images.versionHitArea.getBounds();
    EXPECT_FLOAT_EQ (hitArea.getX(), images.versionLabelX - 1.0f);
    EXPECT_FLOAT_EQ (hitArea.getY(), 594.0f - (ascent + 7.0f) - 1.0f);
    EXPECT_NEAR (hitArea.getWidth(), width + 2.0f, 1.0e-4f);
    EXPECT_NEAR (hitArea.getHeight(), ascent + 2.0f, 1.0e-4f);
}

TEST_F (ImageSetTest, ListenerRedrawsItsPartsBetweenTheSetsSteps)
{
    // Writes down each callback and, right after it, which images are already redrawn at that
    // moment. The resulting list shows the order of the rebuild as well as the order of the calls.
    struct Recorder : ImageSet::Listener
    {
        Recorder (ImageSet& s, ColourTable& c)  : set (s), table (c) {}

        void redrawTagImages() override            { steps.add ("tags"); note(); }
        void redrawControlImages() override        { steps.add ("controls"); note(); }
        void repaintAfterColourChange() override   { steps.add ("repaint"); note(); }

        /** Which of the set's images are already in the new colours. */
        void note()
        {
            // The table already holds the new colours when a callback runs, so an image that
            // matches them has been redrawn.
            const auto label = table[ColourTable::knobValueLabel].current;
            const auto toggle = table[ColourTable::switchValueLabel].current;
            const auto button = table[ColourTable::buttonUp].current;

            // One image stands for its whole group here, the first in the list.
            if (nearlyEqual (strongestPixel (set.labelIcons[0]->image), label))     steps.add ("icons done");
            if (nearlyEqual (strongestPixel (set.toggleImages[0]->image), toggle))  steps.add ("toggles done");
            if (set.getButtonFace (0, ImageSet::normalFace).getPixelAt (0, 0) == button)     steps.add ("faces done");
        }

        ImageSet& set;
        ColourTable& table;
        juce::StringArray steps;
    };

    Recorder recorder (images, colours);
    images.setListener (&recorder);
    changeAllColours();
    images.rebuildImagesAfterColourChange();

    // Read in groups: the tags are drawn once the icons are done, the controls once the toggles
    // are done too, and the repaint comes after the button faces. A listener may therefore use
    // finished icons in the first call and finished toggles in the second, but not the faces
    // before the last.
    EXPECT_EQ (recorder.steps.joinIntoString (", "),
               "tags, icons done, controls, icons done, toggles done, repaint, icons done, toggles done, faces done");
}

TEST (CaptionFont, TunedHeightIsTakenAsItIs)
{
    const QZLookAndFeel lookAndFeel;
    // A positive last argument is the height itself and the range is not searched; the tests below
    // pass -1 to get the search.
    const auto font = makeCaptionFont ("Low", 9.0f, 9.9f, lookAndFeel.sofiaBold10_8, 9.84f);

    EXPECT_NEAR (font.getHeightInPoints(), 9.84f, 1.0e-4f);
    // Only the height is changed; the typeface is still the one of the base font.
    EXPECT_EQ (font.getTypefacePtr(), lookAndFeel.sofiaBold10_8.getTypefacePtr());
}

TEST (CaptionFont, SearchStaysOnItsStepsAndEndsOnEveryRange)
{
    const QZLookAndFeel lookAndFeel;
    const auto& base = lookAndFeel.sofiaBold10_8;

    struct Case { const char* text; float from, to; };

    const Case cases[] = { { "On", 10.0f, 10.95f }, { "Offset", 9.0f, 9.9f }, { "Low High", 10.25f, 10.5f } };

    for (const auto& c : cases)
    {
        const auto found = makeCaptionFont (c.text, c.from, c.to, base, -1.0f).getHeightInPoints();
        // The nearest whole number of steps from the start. Multiplying it back must give the
        // height again, which fails if the search returns anything between two steps.
        const auto step = juce::roundToInt ((found - c.from) / CaptionFont::searchStep);

        EXPECT_GE (found, c.from - 1.0e-4f) << c.text;
        // The end of the range is not part of it, so the last candidate lies below it.
        EXPECT_LT (found, c.to) << c.text;
        EXPECT_NEAR (found, c.from + (float) step * CaptionFont::searchStep, 1.0e-4f) << c.text;
    }

    // An empty range, or a text that draws nothing, gives the start of the range.
    const CaptionFont::PlacedText on { "On", 3 };
    EXPECT_FLOAT_EQ (CaptionFont::searchPointHeight ({ on }, 120, 10.0f, 10.0f, base), 10.0f);
    // A range whose end lies before its start counts as empty; the search has to end at once
    // instead of stepping away from the limit.
    EXPECT_FLOAT_EQ (CaptionFont::searchPointHeight ({ on }, 120, 10.5f, 10.0f, base), 10.5f);
    EXPECT_FLOAT_EQ (CaptionFont::searchPointHeight ({ { " ", 3 } }, 120, 9.3f, 9.9f, base), 9.3f);
    // The same reversed range by way of makeCaptionFont, with a small tolerance because the height
    // is read back from a font.
    EXPECT_NEAR (makeCaptionFont ("On", 9.5f, 9.0f, base, -1.0f).getHeightInPoints(), 9.5f, 1.0e-4f);
}

TEST (ShapeIconMask, APictureLargerThanTheMaskKeepsOnlyThePixelsItHasRoomFor)
{
    ShapeIcon icon;
    // At 300 by 7 the picture has 2100 pixels, more than the mask can hold.
    icon.width = 300;
    icon.height = 7;

    icon.markSolid (10, 0);
    // Inside the picture but past the end of the mask. A std::bitset throws when a bit beyond its
    // size is set, so markSolid has to leave such a pixel out itself.
    icon.markSolid (299, 6);
    // Columns run from 0 to 299, so this one is outside the picture, although a mask position
    // computed from it could still lie within the mask.
    icon.markSolid (300, 0);

    EXPECT_TRUE (icon.isMasked (10, 0));
    EXPECT_FALSE (icon.isMasked (299, 6));
    EXPECT_FALSE (icon.isMasked (300, 0));
    // A single bit shows that the two refused pixels were not stored under some other position,
    // which the questions above would not reveal.
    EXPECT_EQ (icon.mask.count(), 1u);
}
