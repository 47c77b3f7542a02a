#pragma once

#include <juce_graphics/juce_graphics.h>

#include <bitset>
#include <optional>

/** One step label of a knob: a small ARGB image drawn by code, the mask of its
    picture's solid pixels, and a few layout hints.

    A shape icon holds a named picture (ImageSet::makeShapeIcon); a text icon holds a
    value label (ImageSet::makeValueLabelImage) and redraws itself. The empty icon has
    no image, no name and a size of 0 × 0. Size, mask and layout never change after
    the icon is made; only the image's pixels are redrawn.
*/
struct ShapeIcon
{
    static constexpr int maskBits = 1500;

    /** Whether a pixel of a white rendering counts as solid in a mask. */
    static bool isSolid (juce::Colour pixel) noexcept;

    /** Whether the mask holds pixel (x, y) of the picture. */
    bool isMasked (int x, int y) const noexcept;

    /** Sets pixel (x, y) of the picture in the mask; a picture larger than the mask keeps
        only the pixels the mask has room for. */
    void markSolid (int x, int y) noexcept;

    /** Draws a text icon again in its colour's current value; does nothing without a font. */
    void redraw();

    int textWidth = 0, textHeight = 0;  ///< the area redraw() clears (text icons)
    float endShift = 0.0f;              ///< added to the x of a knob's first or last label
    float endSpread = -1.0f;            ///< when above 0: the end-label spread of a drawer knob
    std::bitset<maskBits> mask;         ///< bit y × width + x for each solid pixel (x, y)
    int inset = 0;                      ///< margin of the image around the picture
    int width = 0, height = 0;          ///< of the picture and its mask
    juce::Image image;                  ///< (width + 2 × inset) × (height + 2 × inset); null when empty
    int textX = 0, textY = 0;           ///< start x and baseline of the text (text icons)
    juce::String text;
    std::optional<juce::Font> font;     ///< text icons only
    const juce::Colour* colour = nullptr;  ///< the colour a text icon is drawn in
    juce::String name;                  ///< the picture's name; empty for the empty icon and text icons
};
