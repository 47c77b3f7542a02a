/*
 * Shows a message over the editor and puts the editor back as it was when OK is pressed. show()
 * lays everything out for the editor's current size, takes over the always-on-top flag and adds
 * the panel; buttonClicked() undoes this in turn. savedOnTop carries the previous holder of the
 * flag from one to the other.
 */
#include "panels/AlertPanel.h"
#include "panels/OnTopPlace.h"

const juce::Colour AlertPanel::confirmationColour (0xff86abd0);
const juce::Colour AlertPanel::warningColour (0xfffcb645);

namespace
{
    void setUpLabel (juce::Label& label, const juce::Font& font)
    {
        label.setFont (font);
        label.setJustificationType (juce::Justification::centred);
        label.setMinimumHorizontalScale (1.0f);
        // Clicks on the labels fall through to the panel behind them.
        label.setInterceptsMouseClicks (false, false);
    }
}

AlertPanel::AlertPanel (juce::Component& owner, const QZLookAndFeel& look)  : editor (owner)
{
    okButton.addListener (this);
    setUpLabel (messageLabel, look.notoRegular15_65);
    setUpLabel (detailLabel, look.notoRegular12_1);
    addAndMakeVisible (okButton);
    addAndMakeVisible (messageLabel);
    addAndMakeVisible (detailLabel);
    setWantsKeyboardFocus (true);
}

AlertPanel::~AlertPanel()
{
    okButton.removeListener (this);
}

void AlertPanel::show (const juce::String& message, bool okEnabled)
{
    setBounds (0, 0, editor.getWidth(), editor.getHeight());
    // In an editor of 800 × 600 the box lands at (300, 237), middle is 400 and the OK button sits
    // at (385, 337).
    boxX = (editor.getWidth() - boxWidth) / 2;
    boxY = (editor.getHeight() - boxHeight) / 2;
    const int middle = boxX + boxWidth / 2;

    okButton.setBounds (middle - 15, boxY + boxHeight - 25, 30, 20);
    okButton.setEnabled (okEnabled);
    messageLabel.setText (message, juce::dontSendNotification);
    messageLabel.setBounds (middle - 90, boxY + 25, 180, 42);
    detailLabel.setText (" ", juce::dontSendNotification);
    detailLabel.setBounds (middle - 80, boxY + 68, 160, 32);

    // The flag is taken from its holder before the panel raises its own, so that the two do not
    // compete for the front.
    savedOnTop = takeOnTopPlace (editor, *this);

    setAlwaysOnTop (true);
    setVisible (true);
    // addChildComponent() leaves visibility alone, hence setVisible() above. The panel is already
    // flagged on top, so it is inserted in front of the ordinary children.
    editor.addChildComponent (this);
    // JUCE expects a component to be showing when it asks for the focus, which fails while the
    // editor itself is off screen.
    if (isShowing())
        grabKeyboardFocus();
}

void AlertPanel::paint (juce::Graphics& g)
{
    // The colour follows from the text: a message must end in a capital "OK" to get the
    // confirmation colour.
    g.setColour (messageLabel.getText().endsWith ("OK") ? confirmationColour : warningColour);
    g.fillRect (getBox());
}

void AlertPanel::buttonClicked (juce::Button* button)
{
    if (button != &okButton)
        return;

    editor.removeChildComponent (this);

    // The SafePointer turns null if that child has been deleted in the meantime.
    if (savedOnTop != nullptr)
        savedOnTop->setAlwaysOnTop (true);

    if (editor.isShowing())
        editor.grabKeyboardFocus();
}

bool AlertPanel::keyStateChanged (bool)
{
    // Returning true marks the key change as used, so it does not travel on to the editor.
    return true;
}

bool AlertPanel::keyPressed (const juce::KeyPress&, juce::Component*)
{
    return true;
}
