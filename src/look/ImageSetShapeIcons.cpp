// The named pictures of the shape icons: curves, waveforms, a minus sign and minus infinity.
#include "look/ImageSet.h"

namespace
{
    // Each step becomes one juce::Path call in pathOf, which reads only as many values as that
    // step needs.
    enum class Step { move, line, cubic, joinedArc, newArc, close };

    /** One path step: move and line take a point; cubic two control points and the end
        point; an arc its centre, radii and start and end angles (clockwise from 12
        o'clock), joined to the current point by a line or starting a new subpath. */
    struct PathStep
    {
        Step step;
        // A move or line fills the first two and leaves the others zero; a cubic or an arc uses
        // all six.
        float v[6];
    };

    // The first two draw the picture's path. The text kinds ignore the path and draw characters at
    // fixed places.
    enum class Drawing { fill, stroke, minusText, minusInfinityText };

    struct Picture
    {
        const char* name;
        // The size of the image in pixels, not the bounds of the path. Paths may run past the
        // edges and are clipped there: "framp" starts at (-11.5, 12.5) and enters its 13 by 7
        // image near the bottom left corner.
        int width, height;
        Drawing drawing;
        std::vector<PathStep> path;
    };

    PathStep move (float x, float y)                  { return { Step::move, { x, y } }; }
    PathStep line (float x, float y)                  { return { Step::line, { x, y } }; }
    PathStep close()                                  { return { Step::close, {} }; }

    PathStep cubic (float x1, float y1, float x2, float y2, float x3, float y3)
    {
        return { Step::cubic, { x1, y1, x2, y2, x3, y3 } };
    }

    // An angle a gives the point (cx + rx sin a, cy - ry cos a). In "EXP", with centre (0, 0) and
    // radii 6, the arc runs from (6, 0) at 1.5708 to (0, 6) at 3.1416.
    PathStep joinedArc (float cx, float cy, float rx, float ry, float from, float to)
    {
        return { Step::joinedArc, { cx, cy, rx, ry, from, to } };
    }

    // Needs no move before it. In "EXP2" the arc itself starts the outline at (0, 6) and climbs to
    // (6, 0), and the lines after it go on from there.
    PathStep newArc (float cx, float cy, float rx, float ry, float from, float to)
    {
        return { Step::newArc, { cx, cy, rx, ry, from, to } };
    }

    /** In the order names are matched; the angles are the decimals as written, not exact
        multiples of pi. */
    const std::vector<Picture>& pictureTable()
    {
        // Stroked shapes sit on half pixels, because a line one pixel wide centred on 0.5 covers
        // exactly the pixels from 0 to 1; on whole numbers it would blur over two. Built once and
        // never changed, so pointers to its rows stay valid.
        static const std::vector<Picture> table
        {
            { "EXP", 7, 7, Drawing::fill, { move (7, 0), joinedArc (0, 0, 6, 6, 1.5708f, 3.1416f), line (0, 6), line (0, 7),
                                            line (7, 7), close() } },
            { "EXP2", 7, 7, Drawing::fill, { newArc (6, 6, 6, 6, 4.7124f, 6.2832f), line (7, 0), line (7, 7), line (0, 7), close() } },
            { "LIN", 7, 7, Drawing::fill, { move (-0.5f, 7), line (7, -0.5f), line (7, 7), close() } },
            { "-", 5, 7, Drawing::minusText, {} },
            { "minusinf", 14, 6, Drawing::minusInfinityText, {} },
            { "fsin", 13, 7, Drawing::stroke, { move (-3.5f, 6.5f),
                                                cubic (-2.41f, 6.5f, -0.474f, 5.03f, 0.5f, 3.5f),
                                                cubic (1.474f, 1.97f, 2.41f, 0.5f, 3.5f, 0.5f),
                                                cubic (4.59f, 0.5f, 5.526f, 1.97f, 6.5f, 3.5f),
                                                cubic (7.474f, 5.03f, 8.41f, 6.5f, 9.5f, 6.5f),
                                                cubic (10.59f, 6.5f, 11.526f, 5.03f, 12.5f, 3.5f),
                                                cubic (13.474f, 1.97f, 14.41f, 0.5f, 15.5f, 0.5f) } },
            // The first curve's second control point is at y 2.03, not the 1.97 a mirror image would give.
            { "rsin", 13, 7, Drawing::stroke, { move (-3.5f, 0.5f),
                                                cubic (-2.41f, 0.5f, -0.474f, 2.03f, 0.5f, 3.5f),
                                                cubic (1.474f, 5.03f, 2.41f, 6.5f, 3.5f, 6.5f),
                                                cubic (4.59f, 6.5f, 5.526f, 5.03f, 6.5f, 3.5f),
                                                cubic (7.474f, 1.97f, 8.41f, 0.5f, 9.5f, 0.5f),
                                                cubic (10.59f, 0.5f, 11.526f, 1.97f, 12.5f, 3.5f),
                                                cubic (13.474f, 5.03f, 14.41f, 6.5f, 15.5f, 6.5f) } },
            { "s/h", 14, 7, Drawing::stroke, { move (0, 4.5f), line (2.5f, 4.5f), line (2.5f, 2.5f), line (5.5f, 2.5f),
                                               line (5.5f, 6.5f), line (8.5f, 6.5f), line (8.5f, 0.5f), line (11.5f, 0.5f),
                                               line (11.5f, 3.5f), line (14, 3.5f) } },
            { "smooths/h", 13, 7, Drawing::stroke, { move (-2.5f, 6.5f), line (3.5f, 2.5f), line (6.5f, 6.5f), line (9.5f, 0.5f),
                                                     line (15.5f, 6.5f) } },
            { "framp", 13, 7, Drawing::stroke, { move (-11.5f, 12.5f), line (12.5f, 0.5f), line (12.5f, 8.5f) } },
            { "cramp", 13, 7, Drawing::stroke, { move (-5.5f, 12.5f), line (6.5f, 0.5f), line (18.5f, 12.5f) } },
            { "f50pulse", 13, 7, Drawing::stroke, { move (0.5f, 5), line (0.5f, 0.5f), line (6.5f, 0.5f), line (6.5f, 6.5f),
                                                    line (12.5f, 6.5f), line (12.5f, 2) } },
            { "f50trap", 13, 7, Drawing::stroke, { move (0.5f, 6.5f), line (0.5f, 0.5f), line (6.5f, 0.5f), line (18.5f, 12.5f) } },
            { "f80trap", 13, 7, Drawing::stroke, { move (0.5f, 6.5f), line (0.5f, 0.5f), line (10.5f, 0.5f), line (14.5f, 12.5f) } },
            { "f20pulse", 13, 7, Drawing::stroke, { move (0.5f, 5), line (0.5f, 0.5f), line (2.5f, 0.5f), line (2.5f, 6.5f),
                                                    line (12.5f, 6.5f), line (12.5f, 2) } },
            { "f80pulse", 13, 7, Drawing::stroke, { move (0.5f, 5), line (0.5f, 0.5f), line (10.5f, 0.5f), line (10.5f, 6.5f),
                                                    line (12.5f, 6.5f), line (12.5f, 2) } },
            { "r50pulse", 13, 7, Drawing::stroke, { move (0.5f, 2), line (0.5f, 6.5f), line (6.5f, 6.5f), line (6.5f, 0.5f),
                                                    line (12.5f, 0.5f), line (12.5f, 5) } },
            { "rramp", 13, 7, Drawing::stroke, { move (24.5f, 12.5f), line (0.5f, 0.5f), line (0.5f, 8.5f) } },
            { "ftriangle", 13, 7, Drawing::stroke, { move (-2.5f, 6.5f), line (3.5f, 0.5f), line (9.5f, 6.5f), line (15.5f, 0.5f) } },
            { "rtriangle", 13, 7, Drawing::stroke, { move (-2.5f, 0.5f), line (3.5f, 6.5f), line (9.5f, 0.5f), line (15.5f, 6.5f) } },
            { "fexp", 13, 7, Drawing::stroke, { move (12.5f, 7), line (12.5f, 0.5f), joinedArc (0, 0, 12.5f, 6.5f, 1.5708f, 3.1416f) } },
            { "rexp", 13, 7, Drawing::stroke, { newArc (13, 0, 12.5f, 6.5f, 3.1416f, 4.7124f), line (0.5f, 0.5f), line (0.5f, 7) } },
        };

        return table;
    }

    // Compares whole names, with case, and returns a pointer into the static table. A null result
    // is normal and is how blank icons come about.
    const Picture* findPicture (const juce::String& name)
    {
        for (const auto& picture : pictureTable())
            if (name == picture.name)
                return &picture;

        return nullptr;
    }

    // Builds the outline afresh on each call, in the pixel coordinates of the picture's image.
    // Pictures drawn as text have no steps and would give an empty path.
    juce::Path pathOf (const Picture& picture)
    {
        juce::Path path;

        for (const auto& [step, v] : picture.path)
        {
            switch (step)
            {
                case Step::move:       path.startNewSubPath (v[0], v[1]); break;
                case Step::line:       path.lineTo (v[0], v[1]); break;
                case Step::cubic:      path.cubicTo (v[0], v[1], v[2], v[3], v[4], v[5]); break;
                // The false flag draws a line from the current point to the start of the arc. In
                // "fexp" that joins (12.5, 0.5) to (12.5, 0), from where the curve falls to (0,
                // 6.5).
                case Step::joinedArc:  path.addCentredArc (v[0], v[1], v[2], v[3], 0.0f, v[4], v[5], false); break;
                // The true flag lifts the pen first, so nothing connects the arc to an earlier
                // point. In "rexp" it runs from (13, 6.5) to (0.5, 0).
                case Step::newArc:     path.addCentredArc (v[0], v[1], v[2], v[3], 0.0f, v[4], v[5], true); break;
                // Draws the last edge back to where the subpath began, so the outline to be filled
                // is complete.
                case Step::close:      path.closeSubPath(); break;
            }
        }

        return path;
    }

    constexpr juce::juce_wchar infinitySign = 0x221e;

    // Draws in whatever colour the caller has set. That lets makeShapeIcon use it for the white
    // rendering behind the mask and redrawShapeIcon for the visible one, with identical shapes.
    void drawPicture (juce::Graphics& g, const Picture& picture, const QZLookAndFeel& lookAndFeel)
    {
        switch (picture.drawing)
        {
            case Drawing::fill:
                g.fillPath (pathOf (picture));
                break;

            case Drawing::stroke:
                // Mitred joints keep the corners of pulses and ramps sharp, and butt ends stop the
                // line exactly at its last point instead of extending it.
                g.strokePath (pathOf (picture), juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
                break;

            case Drawing::minusText:
                g.setFont (lookAndFeel.sofiaRegular10_8);
                // The baseline at 7 is the bottom edge of the seven-row image.
                g.drawSingleLineText ("-", 0, 7);
                break;

            case Drawing::minusInfinityText:
                // The sign's baseline lies below the image; only its upper part shows.
                g.setFont (lookAndFeel.sofiaRegular10_8);
                // Each setFont applies only to the text drawn after it, so the minus must be drawn
                // before the font changes for the infinity sign, which starts at x 5.
                g.drawSingleLineText ("-", 0, 5);
                g.setFont (lookAndFeel.notoRegular18_6);
                g.drawSingleLineText (juce::String::charToString (infinitySign), 5, 8);
                break;
        }
    }
}

// Draws the named picture in white, takes the solid mask from that, then draws it again in the
// label colour. The result is never null: an unknown name gives an icon without mask or name.
ShapeIcon* ImageSet::makeShapeIcon (const juce::String& shapeName)
{
    // Added before the lookup, so that blank icons are kept in shapeIcons as well.
    auto* icon = shapeIcons.add (new ShapeIcon());
    const auto* picture = findPicture (shapeName);

    // "null", and any name that is no picture, give the empty icon.
    if (picture == nullptr)
        return icon;

    icon->width = picture->width;
    icon->height = picture->height;
    // Created cleared, so pixels the picture does not touch start out transparent.
    icon->image = juce::Image (juce::Image::ARGB, icon->width, icon->height, true, juce::SoftwareImageType());

    {
        // The block finishes the drawing before the pixels are read for the mask.
        juce::Graphics g (icon->image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // White keeps the mask independent of the current colour scheme; a dark or translucent
        // label colour cannot change which pixels are tested as solid.
        g.setColour (juce::Colours::white);
        drawPicture (g, *picture, lookAndFeel);
    }

    // The mask is taken once, from the white rendering.
    {
        const juce::Image::BitmapData pixels (icon->image, juce::Image::BitmapData::readOnly);

        for (int x = 0; x < icon->width; ++x)
            for (int y = 0; y < icon->height; ++y)
                if (ShapeIcon::isSolid (pixels.getPixelColour (x, y)))
                    icon->markSolid (x, y);
    }

    // Set only for real pictures, and before the redraw, which finds the picture by this name.
    // Without it the icon would stay white.
    icon->name = shapeName;
    redrawShapeIcon (*icon);
    return icon;
}

// Repaints the existing image in the current label colour, so it can be called again after a
// colour change. The size and the mask stay as they were made.
void ImageSet::redrawShapeIcon (ShapeIcon& icon)
{
    const auto* picture = findPicture (icon.name);

    // Blank icons have no name and end here, so a caller can pass any shape icon without checking
    // it first.
    if (icon.name.isEmpty() || picture == nullptr)
        return;

    // Drawing blends with what is already there, so without this the antialiased edges would keep
    // traces of the white or earlier colour and grow heavier with each redraw.
    icon.image.clear ({ 0, 0, icon.width, icon.height });

    juce::Graphics g (icon.image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setColour (colourOf (ColourTable::knobValueLabel));
    drawPicture (g, *picture, lookAndFeel);
}
