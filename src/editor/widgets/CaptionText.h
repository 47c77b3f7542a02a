#pragma once

#include <juce_graphics/juce_graphics.h>

/** A static caption of the editor's background, anchored at a point: "L", "R" or
    centred across; "T" (the anchor is the top), "B" (the baseline) or centred down. */
class CaptionText
{
public:
    CaptionText (const juce::Font& font, const juce::String& text, const juce::String& anchorCode,
                 float anchorX, float anchorY);

    /** Takes the text and places its baseline start. */
    void layout (const juce::String& newText);

    void paint (juce::Graphics& g) const;

    juce::Colour fixedColour { 0xffffffff };
    const juce::Colour* colour = nullptr;   ///< when set, wins over fixedColour
    juce::String text;
    const juce::Font& font;
    const juce::String anchorCode;
    int x = 0, y = 0;
    float anchorX = 0.0f, anchorY = 0.0f;
};
