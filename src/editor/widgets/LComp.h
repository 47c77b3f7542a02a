#pragma once

#include "editor/widgets/WidgetHost.h"

/** The tile at the left of a modulation-drawer row: the modulated parameter's name in
    up to three lines, with a second face for a muted route. */
class LComp : public juce::Component
{
public:
    LComp (const juce::String& line1, const juce::String& line2, const juce::String& line3,
           int height, int y, WidgetHost& editor);

    /** Draws both faces in the current colours. */
    void renderImages();

    void paint (juce::Graphics& g) override;

    static constexpr int width = 100;

    WidgetHost& editor;
    int y = 0;
    const int x = 0;
    int height = 0;
    const juce::String line1, line2, line3;
    juce::Image normalImage, bypassedImage;
    const juce::Image* shownImage = &normalImage;
};
