/*
 * Shows and closes a panel by adding it to the editor and removing it again, while savedOnTop
 * remembers which child to give the on-top flag back to. bringUp() does no layout, so centreBox()
 * has to run first, and again after the editor changes size.
 */
#include "CentredPanel.h"

#include "OnTopPlace.h"

CentredPanel::CentredPanel (juce::Component& editorToCover, int boxWidth, int boxHeight, juce::Colour boxColour)
    : editor (editorToCover), width (boxWidth), height (boxHeight), colour (boxColour)
{
    setWantsKeyboardFocus (true);
}

void CentredPanel::centreBox()
{
    setBounds (editor.getLocalBounds());
    // A box of 200 × 100 in an editor of 600 × 400 is placed at (200, 150).
    box = { (getWidth() - width) / 2, (getHeight() - height) / 2, width, height };
}

void CentredPanel::bringUp()
{
    // Showing again while shown must not take the place from the panel itself.
    if (getParentComponent() != &editor)
        savedOnTop = takeOnTopPlace (editor, *this);

    setAlwaysOnTop (true);
    setVisible (true);
    editor.addAndMakeVisible (this);
    grabKeyboardFocus();
}

void CentredPanel::hidePanel()
{
    editor.removeChildComponent (this);
    editor.grabKeyboardFocus();

    // Null when no child was saved or when the saved child has been deleted.
    if (savedOnTop != nullptr)
        savedOnTop->setAlwaysOnTop (true);

    // Forgetting the child keeps a second hidePanel() from raising it again.
    savedOnTop = nullptr;
}

void CentredPanel::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillRect (box);
}

void CentredPanel::mouseDown (const juce::MouseEvent& e)
{
    // The event position and the box are both relative to the panel, so they compare directly.
    if (! box.contains (e.getPosition()))
        hidePanel();
}
