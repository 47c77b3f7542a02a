#pragma once

#include "look/QZLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's message box: a small coloured box in the middle of the editor with a
    message, a detail line and an OK button. While shown it covers the whole editor, so
    the controls under it take no clicks; with OK disabled it stays until the editor
    closes. It is not a child of the editor while hidden. */
class AlertPanel : public juce::Component,
                   public juce::Button::Listener,
                   public juce::KeyListener
{
public:
    static constexpr int boxWidth = 200, boxHeight = 125;
    static const juce::Colour confirmationColour, warningColour;

    AlertPanel (juce::Component& editor, const QZLookAndFeel& look);
    ~AlertPanel() override;

    /** Shows the message over the editor, taking the always-on-top flag from the
        editor's first always-on-top child until OK is pressed. */
    void show (const juce::String& message, bool okEnabled);

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}
    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyStateChanged;

    juce::TextButton& getOkButton() noexcept           { return okButton; }
    const juce::Label& getMessageLabel() const noexcept { return messageLabel; }
    juce::Rectangle<int> getBox() const noexcept        { return { boxX, boxY, boxWidth, boxHeight }; }

private:
    juce::TextButton okButton { "OK" };
    juce::Label messageLabel, detailLabel;
    int boxX = 0, boxY = 0;
    juce::Component::SafePointer<juce::Component> savedOnTop;
    juce::Component& editor;

    JUCE_DECLARE_NON_COPYABLE (AlertPanel)
};
