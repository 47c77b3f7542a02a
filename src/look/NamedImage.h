#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** A pre-rendered label image of a toggle: its size, its ARGB image (transparent when
    made), the font its text is drawn in (none for images of shapes only) and the name
    ImageSet::makeToggleImage draws it by. */
struct NamedImage
{
    NamedImage (int imageWidth, int imageHeight, const juce::String& imageName, std::optional<juce::Font> imageFont);

    const int width, height;
    juce::Image image;
    const std::optional<juce::Font> font;
    const juce::String name;

    JUCE_DECLARE_NON_COPYABLE (NamedImage)
};
