#pragma once

#include "editor/widgets/WidgetHost.h"

/** The draggable label of a modulation source on the main panel, dropped on a knob to
    assign a route. Its texts are "Osc 1", "Osc 2", "Env n", "Lfo n", "Key", "Uni",
    "Rand" and "Vel"; the oscillators' tags stand upright. */
class ModulatorTag
{
public:
    /** Placed by the anchor code: "L", "R" or centred across; "T", "B" or centred down. */
    ModulatorTag (const juce::Font& font, const juce::String& text, const juce::String& anchorCode,
                  int anchorX, int anchorY, WidgetHost& editor);

    /** Draws the image in the current colours. */
    void render();

    void paint (juce::Graphics& g) const;

    int x = 0, y = 0;
    int dragOffsetX = 0, dragOffsetY = 0, dragCentreOffsetX = 0, dragCentreOffsetY = 0;
    int centreX = 0, centreY = 0;
    int boundsX = 0, boundsY = 0, boundsWidth = 0, boundsHeight = 0;
    int firstAssignmentId = -1;
    int freeSlot = -1;
    int halfTextWidth = 0;
    const juce::Font& font;
    const juce::String text;
    juce::Image image;
    WidgetHost& editor;

private:
    void renderUpright (juce::Graphics& g);
};
