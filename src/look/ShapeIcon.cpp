/*
 * Keeps a picture's solid pixels in a row-by-row bit mask and redraws text icons into their
 * existing image.
 */
#include "look/ShapeIcon.h"

namespace
{
    /** (alpha / 255) × (red / 255) above this, unpremultiplied, is a solid pixel. */
    constexpr float solidCoverage = 0.15f;
}

bool ShapeIcon::isSolid (juce::Colour pixel) noexcept
{
    // For a white pixel red is 1, so alpha decides: 39 gives 0.153 and is solid, 38 gives 0.149
    // and is not.
    return pixel.getFloatAlpha() * pixel.getFloatRed() > solidCoverage;
}

namespace
{
    bool isInside (const ShapeIcon& icon, int x, int y) noexcept
    {
        // The last test guards the bitset: at a width of 40 it has room for rows 0 to 36 and the
        // first 20 pixels of row 37.
        return x >= 0 && x < icon.width && y >= 0 && y < icon.height && y * icon.width + x < ShapeIcon::maskBits;
    }
}

bool ShapeIcon::isMasked (int x, int y) const noexcept
{
    return isInside (*this, x, y) && mask[(size_t) (y * width + x)];
}

void ShapeIcon::markSolid (int x, int y) noexcept
{
    if (isInside (*this, x, y))
        mask[(size_t) (y * width + x)] = true;
}

void ShapeIcon::redraw()
{
    if (! font.has_value() || image.isNull())
        return;

    // Without clearing, the new text would blend over the old.
    image.clear ({ 0, 0, textWidth, textHeight });

    juce::Graphics g (image);
    // An icon with a font and an image must also have a colour pointer that is still valid,
    // because it is read afresh on each call.
    g.setColour (*colour);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setFont (*font);
    g.drawSingleLineText (text, textX, textY);
}
