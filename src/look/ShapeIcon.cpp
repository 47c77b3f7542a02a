#include "look/ShapeIcon.h"

namespace
{
    /** (alpha / 255) × (red / 255) above this, unpremultiplied, is a solid pixel. */
    constexpr float solidCoverage = 0.15f;
}

bool ShapeIcon::isSolid (juce::Colour pixel) noexcept
{
    return pixel.getFloatAlpha() * pixel.getFloatRed() > solidCoverage;
}

bool ShapeIcon::isMasked (int x, int y) const noexcept
{
    return x >= 0 && x < width && y >= 0 && y < height && mask[(size_t) (y * width + x)];
}

void ShapeIcon::redraw()
{
    if (! font.has_value() || image.isNull())
        return;

    image.clear ({ 0, 0, textWidth, textHeight });

    juce::Graphics g (image);
    g.setColour (*colour);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setFont (*font);
    g.drawSingleLineText (text, textX, textY);
}
