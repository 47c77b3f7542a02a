// What the program area's buttons do: the whole-program operations, H/light, and the
// file, controller, colour and about panels they open, with the faces that show which
// button a panel belongs to.
#include "editor/ZphsynthAAudioProcessorEditor.h"

#include "panels/DRVPanel.h"
#include "panels/FilePanelSet.h"
#include "panels/HighlightGlass.h"
#include "panels/ccGUIComponent.h"
#include "panels/guiGUIComponent.h"

namespace
{
    using Editor = ZphsynthAAudioProcessorEditor;

    // Pairs a file button with its panel mode. The table is read both ways: buttonClicked goes
    // from button to mode, setFileButtonFaces from mode back to button.
    struct FileButton
    {
        Editor::ButtonId button;
        int mode;
    };

    constexpr FileButton fileButtons[]
    {
        { Editor::saveProgramButton, FCPanel::saveProgramMode },
        { Editor::saveBankButton,    FCPanel::saveBankMode },
        { Editor::loadProgramButton, FCPanel::loadProgramMode },
        { Editor::loadBankButton,    FCPanel::loadBankMode }
    };
}

void ZphsynthAAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // True when the click came from this button and the button is enabled. The flag is the
    // editor's own, not JUCE's: a dimmed Revert or Paste still reports its clicks here, and this
    // test drops them.
    auto clicked = [this, button] (ButtonId id)
    {
        return button == buttons[(size_t) id].get() && buttonEnabled[(size_t) id];
    };

    // At most one branch runs. H/light has no branch, because it works through its down state in
    // buttonStateChanged; the file buttons are matched last, through the table.
    if (clicked (guiButton))
        openColourPanel();
    else if (clicked (mapButton))
        openControllerPanel();
    else if (clicked (revertButton))
        facing.revertProgram();
    else if (clicked (initButton))
        facing.initProgram();
    else if (clicked (nextButton) || clicked (previousButton))
        static_cast<PopButton*> (button)->stepProgram();
    else if (clicked (copyButton))
        copyProgram();
    else if (clicked (pasteButton))
        pasteProgram();
    else
        for (const auto& file : fileButtons)
            if (clicked (file.button))
                return openFilePanel (file.mode, file.button);
}

// The overlay draws the controller boxes while H/light is down, so a change of that button's state
// has to repaint the glass for the boxes to come and go.
void ZphsynthAAudioProcessorEditor::buttonStateChanged (juce::Button* button)
{
    if (button == buttons[highlightButton].get())
        highlightGlass->repaint();
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::setUsualFaces (ButtonId id)
{
    setButtonFaces (id, ImageSet::normalFace, ImageSet::mouseOverFace, ImageSet::pressedFace);
}

// Gives all three states the pressed face, so the button looks held down whatever the pointer
// does, until setUsualFaces undoes it.
void ZphsynthAAudioProcessorEditor::setHeldFaces (ButtonId id)
{
    setButtonFaces (id, ImageSet::pressedFace, ImageSet::pressedFace, ImageSet::pressedFace);
}

void ZphsynthAAudioProcessorEditor::copyProgram()
{
    facing.copyCurrentProgramToClipboard();
    // Brightens Paste and sets its enabled flag together; without the flag buttonClicked would
    // ignore the button.
    setButtonLit (pasteButton, true);
}

void ZphsynthAAudioProcessorEditor::pasteProgram()
{
    // A refused clipboard program changes nothing and shows nothing.
    facing.pasteClipboardProgram();
    facing.updateHostDisplay();
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::openFilePanel (int mode, ButtonId button)
{
    // The set goes before its successor is made; its members go panel first, then the
    // browser whose thread reads the filter, then the filter.
    filePanelSet.reset();
    filePanelSet = std::make_unique<FilePanelSet> (mode, *this, *this, [this] (int closedMode)
    {
        // The panel set reports its mode rather than a button, so the table has to supply the
        // button whose faces are restored.
        setFileButtonFaces (closedMode);
    });
    setHeldFaces (button);
}

void ZphsynthAAudioProcessorEditor::setFileButtonFaces (int mode)
{
    for (const auto& file : fileButtons)
        if (file.mode == mode)
            setUsualFaces (file.button);
}

//==============================================================================
void ZphsynthAAudioProcessorEditor::openControllerPanel()
{
    // Built when there is none yet and reused on later openings, so the two callbacks are set once
    // per panel.
    if (controllerPanel == nullptr)
    {
        controllerPanel = std::make_unique<ccGUIComponent> (*this);
        controllerPanel->onMappingsChanged = [this] { updateHighlightButton(); };
        controllerPanel->onCallOutDismissed = [this] { controllerPanelDismissed(); };
    }

    setHeldFaces (mapButton);
    controllerPanel->openCallOut (*this, buttons[mapButton]->getBounds());
}

void ZphsynthAAudioProcessorEditor::controllerPanelDismissed()
{
    // While the editor is closing, a dismissal leaves the button faces alone.
    if (! closing)
        setUsualFaces (mapButton);
}

void ZphsynthAAudioProcessorEditor::openColourPanel()
{
    // Built when first needed; later clicks show the same panel again.
    if (colourPanel == nullptr)
        colourPanel = std::make_unique<guiGUIComponent> (*this, *this);

    colourPanel->show();
}

void ZphsynthAAudioProcessorEditor::openAboutPanel()
{
    if (aboutPanel == nullptr)
        aboutPanel = std::make_unique<DRVPanel> (*this, *this);

    aboutPanel->show();
}

void ZphsynthAAudioProcessorEditor::coloursChanged()
{
    images->rebuildImagesAfterColourChange();
}
