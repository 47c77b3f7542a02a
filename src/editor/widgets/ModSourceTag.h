#pragma once

#include "editor/widgets/WidgetHost.h"

/** The 10 × 7 cell that stands for one modulation source in a knob's source strip. */
class ModSourceTag
{
public:
    ModSourceTag (const juce::String& shortName, const juce::String& longName, WidgetHost& editor);

    /** Draws both images in the current colours. */
    void renderImages();

    WidgetHost& editor;
    const juce::String shortName, text;
    static constexpr int cellWidth = 10, cellHeight = 7;
    const juce::String longName;
    juce::Image normalImage, selectedImage;
    juce::Font font;
};
