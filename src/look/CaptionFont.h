#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Fonts for the editor's small texts, which are set at fractional point heights so
    that they render crisply a few pixels high. */
namespace CaptionFont
{
    /** A text drawn in a search's trial rendering, left-justified at x on the baseline. */
    struct PlacedText
    {
        juce::String text;
        int x = 0;
    };

    constexpr float searchStep = 0.02f;
    constexpr int searchImageHeight = 22;
    constexpr int searchBaseline = 15;

    /** The point height in [from, to), on the steps from + k × searchStep, at which the
        texts render crispest in white on an imageWidth × 22 image: the one with the
        largest share of solid pixels among the touched ones, where "solid" starts at a
        coverage of 0.9 and is lowered by 0.1 after each rendering without any solid
        pixel. A size that draws nothing is taken at once; from when the range is empty
        or no size has solid pixels. */
    float searchPointHeight (const std::vector<PlacedText>& texts, int imageWidth,
                             float from, float to, const juce::Font& baseFont);
}

/** The base font at pointHeight or, when pointHeight is -0.5 or less, at the point
    height a search in [from, to) finds for the text: its words side by side on a
    120-pixel-wide rendering, 10 pixels per character apart. */
juce::Font makeCaptionFont (const juce::String& text, float from, float to, const juce::Font& baseFont, float pointHeight);
