#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The panels' notice box: a message and an "OK" button in a 200 × 100 box in the
    middle of the panel that owns it. While it is up it covers the whole panel, so it
    takes every click and key until OK is pressed; OK takes it down again. */
class PanelNotice : public juce::Component,
                    private juce::Button::Listener
{
public:
    /** With tintSuccess, a message ending in "OK" is shown on successColour, any other
        on warningColour; without it, every message is a warning. */
    PanelNotice (juce::Component& ownerPanel, const juce::Font& messageFont, bool tintSuccess);
    ~PanelNotice() override;

    /** Puts the box up over the owner with the text. */
    void showNotice (const juce::String& text);

    juce::String getMessage() const                     { return message.getText(); }
    juce::Button& getOkButton() noexcept                { return ok; }
    juce::Rectangle<int> getBox() const noexcept        { return box; }

    void paint (juce::Graphics&) override;
    bool keyStateChanged (bool) override                { return true; }

    static constexpr int boxWidth = 200, boxHeight = 100;
    static const juce::Colour warningColour, successColour;

private:
    void buttonClicked (juce::Button*) override;

    juce::Component& owner;
    juce::TextButton ok;
    juce::Label message;
    juce::Rectangle<int> box;
    const bool tintsSuccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelNotice)
};
