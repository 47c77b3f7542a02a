/*
 * Shows a message box inside a panel by adding itself as a child that covers the owner, and takes
 * itself out again when the button is clicked. The same object serves repeated notices: each
 * showing recomputes the layout from the owner's current size.
 */
#include "PanelNotice.h"

namespace
{
    constexpr const char* okText = "OK";
    constexpr int okWidth = 30, okHeight = 20;
    // This area and the button position are relative to the box's top left corner.
    const juce::Rectangle<int> messageArea { 10, 25, 180, 42 };
    const juce::Point<int> okPosition { 85, 75 };
}

const juce::Colour PanelNotice::warningColour (0xfffcb645);
const juce::Colour PanelNotice::successColour (0xff86abd0);

PanelNotice::PanelNotice (juce::Component& ownerPanel, const juce::Font& messageFont, bool tintSuccess)
    : owner (ownerPanel), tintsSuccess (tintSuccess)
{
    ok.addListener (this);
    message.setFont (messageFont);
    message.setJustificationType (juce::Justification::centred);
    message.setMinimumHorizontalScale (1.0f);
    // Clicks on the text fall through the label to the notice, which accepts them itself.
    message.setInterceptsMouseClicks (false, false);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
}

PanelNotice::~PanelNotice()
{
    ok.removeListener (this);
}

void PanelNotice::showNotice (const juce::String& text)
{
    removeAllChildren();
    setBounds (owner.getLocalBounds());
    ok.setButtonText (okText);
    message.setText (text, juce::dontSendNotification);

    // In a 400 × 300 owner the box starts at (100, 100), which puts the message at (110, 125) and
    // the button at (185, 175).
    box = { (getWidth() - boxWidth) / 2, (getHeight() - boxHeight) / 2, boxWidth, boxHeight };
    message.setBounds (messageArea + box.getPosition());
    ok.setBounds (okPosition.x + box.getX(), okPosition.y + box.getY(), okWidth, okHeight);

    setAlwaysOnTop (true);
    addAndMakeVisible (ok);
    addAndMakeVisible (message);
    owner.addAndMakeVisible (this);
    // Focus can be taken only once the notice is showing, so this comes after it has been added to
    // the owner.
    grabKeyboardFocus();
}

void PanelNotice::paint (juce::Graphics& g)
{
    // The comparison is case-sensitive: "Saved OK" counts as success, "Saved ok" does not.
    const bool success = tintsSuccess && message.getText().endsWith (okText);
    g.setColour (success ? successColour : warningColour);
    g.fillRect (box);
}

void PanelNotice::buttonClicked (juce::Button*)
{
    // The notice is detached, not deleted, and can be shown again.
    owner.removeChildComponent (this);
    setAlwaysOnTop (false);
    owner.repaint();
    owner.grabKeyboardFocus();
}
