#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of the editor's panels: a component over the whole editor with a box of
    fixed size in its middle. Only the box is painted, but the panel takes every click,
    and a click outside the box closes it. While shown, the panel is the editor's
    always-on-top child: it takes that place from the child that had it and gives it
    back when it closes. */
class CentredPanel : public juce::Component
{
public:
    CentredPanel (juce::Component& editorToCover, int boxWidth, int boxHeight, juce::Colour boxColour);

    /** Removes the panel from the editor and gives the editor the keyboard focus. */
    void hidePanel();

    juce::Rectangle<int> getBox() const noexcept        { return box; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

protected:
    /** Gives the panel the editor's size and centres the box in it. */
    void centreBox();

    /** Takes over the always-on-top place and shows the panel on the editor with the
        keyboard focus. */
    void bringUp();

    juce::Component& editor;

private:
    const int width, height;
    const juce::Colour colour;
    juce::Rectangle<int> box;
    juce::Component::SafePointer<juce::Component> savedOnTop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CentredPanel)
};
