// The 18 label images of the toggles: state names, symbols and dice.
#include "look/ImageSet.h"

#include "look/CaptionFont.h"

namespace
{
    // The kind decides how a mark's points are read: text and die take one, the fill and outline
    // kinds a list of corners, and curveSymbol none, since its shape is fixed.
    enum class MarkKind { text, fill, closedOutline, openOutline, curveSymbol, die };

    /** One thing drawn on a toggle image. A text is left-justified at its baseline point
        (points[0]) in the image's own font or in that of the image named fontOf. */
    struct Mark
    {
        MarkKind kind;
        std::vector<juce::Point<float>> points;
        const char* text = "";
        // Null means the image's own font.
        const char* fontOf = nullptr;
    };

    Mark text (const char* t, float x, float y)                     { return { MarkKind::text, { { x, y } }, t }; }
    // The named image must be a row with a caption, because makeToggleImage uses its font without
    // checking for one.
    Mark textInFontOf (const char* t, float x, float y, const char* imageName)  { return { MarkKind::text, { { x, y } }, t, imageName }; }
    Mark fill (std::vector<juce::Point<float>> corners)             { return { MarkKind::fill, std::move (corners) }; }
    Mark closedOutline (std::vector<juce::Point<float>> corners)    { return { MarkKind::closedOutline, std::move (corners) }; }
    Mark openOutline (std::vector<juce::Point<float>> corners)      { return { MarkKind::openOutline, std::move (corners) }; }
    // The point is the top-left corner of the die.
    Mark die (float x, float y)                                     { return { MarkKind::die, { { x, y } } }; }

    /** A quarter circle rising into a bar, then a triangle: the exponential and the
        linear curve. */
    Mark curveSymbol()                                              { return { MarkKind::curveSymbol, {} }; }

    struct ToggleImageRow
    {
        const char* name;
        int width, height;
        const char* caption;    ///< the text the font is made for; null for images without text
        float pointHeight;      ///< -1: found by the caption search
        // The range for the caption search, passed on with the point height; rows without a
        // caption leave both at zero.
        float from, to;
        // Painted in this order, so a later mark covers an earlier one where they overlap.
        std::vector<Mark> marks;
    };

    // Of the rows that use these ranges only "on_image" leaves its height to the search; the
    // others give a height that already lies inside their range.
    constexpr float captionFrom = 10.0f, captionTo = 10.95f;
    constexpr float smallFrom = 8.0f, smallTo = 8.98f;
    constexpr float pmlFrom = 10.0f, pmlTo = 10.35f;

    /** In build and redraw order. */
    const std::vector<ToggleImageRow>& toggleImageTable()
    {
        // The caption serves only to make the font. What appears is set by the marks, which place
        // each word or digit separately: "Dst Cur" is one caption but two texts, at x 5 and x 28.
        static const std::vector<ToggleImageRow> table
        {
            { "ctrl_clamp_image", 60, 14, "Clamp", 10.6f, captionFrom, captionTo, { text ("Clamp", 15, 11) } },
            { "exp_lin_image", 45, 10, nullptr, 0, 0, 0, { curveSymbol(), fill ({ { 11.5f, 10 }, { 19, 2.5f }, { 19, 10 } }) } },
            { "rpt_1x_image", 45, 14, "Repeat", 10.54f, captionFrom, captionTo, { text ("Repeat", 1, 12) } },
            { "on_image", 25, 13, "On", -1.0f, captionFrom, captionTo, { text ("On", 2, 12) } },
            { "sync_image", 45, 14, "Sync", 10.94f, captionFrom, captionTo, { text ("Sync", 2, 12) } },
            { "rand_image", 45, 12, nullptr, 0, 0, 0, { die (1, 4) } },
            { "trig_free_image", 75, 13, "Free", 10.52f, captionFrom, captionTo, { text ("Free", 22, 12) } },
            { "for_rev_image", 75, 13, nullptr, 0, 0, 0, { closedOutline ({ { 19.5f, 7.5f }, { 22.5f, 4.5f }, { 22.5f, 10.5f } }) } },
            { "inv_norm_image", 75, 13, "Inv", 10.92f, captionFrom, captionTo, { text ("Inv", 1, 12) } },
            { "rand_sm_image", 95, 13, "0x", 10.26f, captionFrom, captionTo, { die (28, 5), text ("0x", 15, 12) } },
            { "saw_trap_pulse_image", 95, 32, nullptr, 0, 0, 0,
              { fill ({ { 1, 9 }, { 1, 1 }, { 16, 9 } }),
                openOutline ({ { 1.5f, 8.5f }, { 8.5f, 1.5f }, { 15.5f, 8.5f } }),
                fill ({ { 22, 9 }, { 22, 1 }, { 37, 9 } }),
                openOutline ({ { 22.5f, 1.5f }, { 29.5f, 1.5f }, { 36.5f, 8.5f } }),
                fill ({ { 11, 31 }, { 11, 23 }, { 14, 23 }, { 14, 31 } }),
                openOutline ({ { 11.5f, 23.5f }, { 19.5f, 23.5f }, { 19.5f, 30.5f } }),
                openOutline ({ { 11.5f, 30.5f }, { 25.5f, 30.5f }, { 25.5f, 26 } }) } },
            { "one248_image", 55, 13, "1 2 4 8", 10.0f, captionFrom, captionTo,
              { text ("1", 0, 12), text ("2", 8, 12), text ("4", 17, 12), text ("8", 26, 12) } },
            { "one248X_image", 55, 13, "1 2 4 8x", 8.26f, smallFrom, smallTo,
              { text ("1", 2, 12), text ("2", 11, 12), text ("4", 20, 12), text ("8x", 29, 12) } },
            { "syncone248X_image", 75, 14, "1 2 4 8x", 8.26f, smallFrom, smallTo,
              { textInFontOf ("Sync", 1, 12, "sync_image"), text ("-", 28, 12), text ("1", 37, 12), text ("2", 46, 12),
                text ("4", 55, 12), text ("8x", 64, 12) } },
            { "oneb2_image", 55, 12, "1 B 2", 10.34f, captionFrom, captionTo, { text ("1", 1, 11), text ("B", 9, 11), text ("2", 19, 11) } },
            { "pml_image", 55, 13, "P M L", 10.18f, pmlFrom, pmlTo, { text ("P", 0, 12), text ("M", 8, 12), text ("L", 19, 12) } },
            { "dest_current_image", 75, 13, "Dst Cur", 10.88f, captionFrom, captionTo, { text ("Dst", 5, 12), text ("Cur", 28, 12) } },
            { "full_wstep_image", 75, 14, "Full Step", 10.9f, captionFrom, captionTo, { text ("Full", 2, 12), text ("Step", 27, 12) } },
        };

        return table;
    }

    // Returns the first row with exactly this name, or null, in which case makeToggleImage leaves
    // the image blank.
    const ToggleImageRow* findRow (const juce::String& name)
    {
        for (const auto& row : toggleImageTable())
            if (name == row.name)
                return &row;

        return nullptr;
    }

    // Needs at least one corner, since the first one is read unconditionally.
    juce::Path polygon (const std::vector<juce::Point<float>>& corners, bool closed)
    {
        juce::Path path;
        path.startNewSubPath (corners.front());

        for (size_t i = 1; i < corners.size(); ++i)
            path.lineTo (corners[i]);

        // Matters most for outlines: closed, the triangle of "for_rev_image" gets its third side;
        // open, the line simply ends at the last corner.
        if (closed)
            path.closeSubPath();

        return path;
    }

    juce::Path curveSymbolPath()
    {
        juce::Path path;
        // With centre (6, 9) and radius 6, the angles from 1.5 pi to 2 pi run from (0, 9) up to
        // (6, 3). The lines then add the bar to x 7 and close the shape along y 10.
        path.addCentredArc (6.0f, 9.0f, 6.0f, 6.0f, 0.0f, 1.5f * juce::MathConstants<float>::pi,
                            juce::MathConstants<float>::twoPi, true);
        path.lineTo (7.0f, 3.0f);
        path.lineTo (7.0f, 10.0f);
        path.lineTo (0.0f, 10.0f);
        path.closeSubPath();
        return path;
    }

    /** The die's pips, as offsets from its top-left corner. */
    constexpr juce::Point<int> pipOffsets[] = { { 1, 1 }, { 2, 1 }, { 1, 2 }, { 2, 2 }, { 4, 4 }, { 5, 4 }, { 4, 5 }, { 5, 5 } };
    // The pips form two blocks of 2 by 2 pixels on the diagonal, at offsets 1 to 2 and 4 to 5. In
    // a die of 7 that leaves one pixel of border on each side and one between the blocks.
    constexpr float dieSize = 7.0f, dieCorner = 1.0f;
}

// Works in two passes, so that all images and their fonts exist before any is drawn.
// "syncone248X_image" borrows the font of "sync_image", and this way it does not depend on the
// order of the rows.
void ImageSet::buildToggleImages()
{
    const auto& baseFont = lookAndFeel.sofiaBold10_8;

    for (const auto& row : toggleImageTable())
    {
        // Stays empty for a row without a caption; such a row must not contain text marks in its
        // own font.
        std::optional<juce::Font> font;

        if (row.caption != nullptr)
            font = makeCaptionFont (row.caption, row.from, row.to, baseFont, row.pointHeight);

        toggleImages.add (new NamedImage (row.width, row.height, row.name, font));
    }

    for (auto* image : toggleImages)
        makeToggleImage (*image);
}

// Repaints one image from its table row in the current colours. The size and font are left alone,
// so it serves both for the first drawing and for later redraws.
void ImageSet::makeToggleImage (NamedImage& namedImage)
{
    // Removes the earlier drawing first, since the marks are blended over what is there and need
    // not cover it.
    namedImage.image.clear (namedImage.image.getBounds());

    const auto* row = findRow (namedImage.name);

    if (row == nullptr)
        return;

    // Kept in a variable because a die changes the drawing colour and has to put this one back.
    const auto labelColour = colourOf (ColourTable::switchValueLabel);

    juce::Graphics g (namedImage.image);
    g.setColour (labelColour);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    for (const auto& mark : row->marks)
    {
        switch (mark.kind)
        {
            case MarkKind::text:
            {
                // In "syncone248X_image" the word "Sync" is set in the 10.94 font of "sync_image",
                // while its digits use the image's own 8.26 font.
                const auto* fontSource = mark.fontOf != nullptr ? findToggleImage (mark.fontOf) : &namedImage;
                g.setFont (*fontSource->font);
                // The call takes whole pixels. The text points in the table are whole already, so
                // the rounding does not move them.
                g.drawSingleLineText (mark.text, juce::roundToInt (mark.points[0].x), juce::roundToInt (mark.points[0].y));
                break;
            }

            case MarkKind::fill:           g.fillPath (polygon (mark.points, true)); break;
            case MarkKind::closedOutline:  g.strokePath (polygon (mark.points, true), juce::PathStrokeType (1.0f)); break;
            case MarkKind::openOutline:    g.strokePath (polygon (mark.points, false), juce::PathStrokeType (1.0f)); break;
            case MarkKind::curveSymbol:    g.fillPath (curveSymbolPath()); break;

            case MarkKind::die:
            {
                const auto corner = mark.points[0];
                g.fillRoundedRectangle (corner.x, corner.y, dieSize, dieSize, dieCorner);
                // The pips are painted in the background colour over the filled square, so they
                // look like holes in it.
                g.setColour (colourOf (ColourTable::mainBackground));

                // Each pip is a single pixel: for the die at (28, 5) the offset (4, 4) fills pixel
                // (32, 9).
                for (const auto& offset : pipOffsets)
                    g.fillRect (juce::roundToInt (corner.x) + offset.x, juce::roundToInt (corner.y) + offset.y, 1, 1);

                // Needed for marks that follow a die: "rand_sm_image" draws "0x" after it, and the
                // text would otherwise come out in the background colour.
                g.setColour (labelColour);
                break;
            }
        }
    }
}
