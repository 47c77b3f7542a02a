#pragma once

#include "editor/widgets/IOFractVals.h"
#include "editor/widgets/WidgetHost.h"

#include <vector>

class Toggle;

/** Shows a toggle's cached image and its caption image; the editor handles the mouse. */
class TComp : public juce::Component
{
public:
    explicit TComp (Toggle& owner);

    /** Puts the caption image's top-left at (dx, dy) from the toggle's centre. */
    void setLabelOffset (int dx, int dy);

    void paint (juce::Graphics& g) override;

    const juce::Image* captionImage = nullptr;   ///< from the editor's image set; not owned
    int captionX = 0, captionY = 0;

private:
    Toggle& toggle;
};

/** The editor's multi-state switch: a track of N equal cells with a round marker in the
    cell of the state shown. A plain object that draws itself into an image its TComp
    shows; presses and drags send values, which come back to it through the notices. */
class Toggle : public IOFractVals
{
public:
    Toggle (juce::Point<float> centre, float cell, float initialValue, int numStates, int parameterId,
            WidgetHost& editor, float scaleX, float scaleY);
    ~Toggle() override;

    int getParameterIndex() override    { return parameterIndex; }
    float getNormalisedValue() override;
    void setNormalisedValue (float x) override;

    /** A mouse press at editor coordinates: whether it hit the track. */
    bool pressAt (int x, int y);

    /** A drag over the track at that x: whether it sent a new state. */
    bool dragTo (int x);

    void renderImage();

    /** Draws the track in track coordinates. */
    void paint (juce::Graphics& g) const;

    const int count;
    juce::Image image;
    int imageWidth = 0, imageHeight = 0;
    int imageX = 0, imageY = 0;
    const float cell, halfCell;
    bool dirty = true;
    bool shown = true;
    std::unique_ptr<TComp> component;
    const float centreX, centreY;
    bool onGrouping = false;
    float trackLeft = 0.0f, trackTop = 0.0f;
    const int parameterIndex;
    const float trackWidth, trackHeight;
    int state = 0;
    std::vector<float> cellX;
    WidgetHost& editor;

private:
    int stateFor (float x) const noexcept;
    int cellAt (int x) const;
    bool onTrackHorizontally (int x) const;
    float valueOf (int cellIndex) const noexcept;

    JUCE_DECLARE_NON_COPYABLE (Toggle)
};
