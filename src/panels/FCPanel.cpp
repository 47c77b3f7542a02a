/*
 * Runs a modal file chooser inside the editor: browser and buttons in one component, questions and
 * results in a second one laid over it. "OK" leads to okClicked, which loads at once or, when
 * saving, checks the target and then writes, asks or refuses. Whoever puts up a question or result
 * first records it in overlay; the answer comes back through onOverlayButton, which acts on that
 * recorded state. A finished load, an acknowledged save and "Cancel" all end in closePanel, which
 * takes the panel off the editor and calls the owner back.
 */
#include "panels/FCPanel.h"
#include "panels/OnTopPlace.h"

#include "look/QZLookAndFeel.h"
#include "processor/DocumentReader.h"
#include "processor/DocumentWriter.h"

namespace
{
    constexpr const char* programExtension = "pxl";
    constexpr const char* bankExtension = "bxl";

    const juce::String cannotWriteText ("Cannot write to directory");
    const juce::String folderFailedText ("Failed to create new folder");
    const juce::String overwriteText ("OK to overwrite file?");
    const juce::String folderNameText ("Name for new folder:");

    /** What a label shows for "no text": a blank, so that the label keeps its place. */
    const juce::String blankDetail (" ");
}

const juce::Colour FCPanel::boxColour (0xffe6e6e6);

FCPanel::FCPanel (const juce::String& title, juce::FileBrowserComponent& browserToUse, juce::Component& editorToCover,
                  WidgetHost& hostToUse, int panelMode, std::function<void (int)> onCloseToCall)
    : editor (editorToCover),
      host (hostToUse),
      browser (browserToUse),
      mode (panelMode),
      onClose (std::move (onCloseToCall)),
      content (std::make_unique<ContentComponent> (title, browserToUse)),
      interact (std::make_unique<InteractComponent> (*this, hostToUse.getLook()))
{
    addAndMakeVisible (*content);
    setInterceptsMouseClicks (true, true);

    // The box is centred once, from the editor's size at this moment: in an editor of 1000 by 700
    // its corner is at (275, 175).
    box = { (editor.getWidth() - boxWidth) / 2, (editor.getHeight() - boxHeight) / 2, boxWidth, boxHeight };
    content->setBounds (box);

    for (auto* button : { &content->okButton, &content->cancelButton, &content->newFolderButton })
        button->addListener (this);

    browser.addListener (this);
    setBounds (editor.getLocalBounds());

    // Kept so that closePanel can make the returned component always-on-top again. The SafePointer
    // turns null if that component is deleted in the meantime.
    previousTopChild = takeOnTopPlace (editor, *this);

    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    editor.addAndMakeVisible (this);

    // No selection event has arrived yet, so the buttons are matched to the browser's present
    // state by hand. The focus comes last because JUCE gives it only to a component that is
    // showing.
    selectionChanged();
    grabKeyboardFocus();
}

// The browser belongs to the caller and can outlive the panel, so it must not keep a pointer to
// this listener. Destroying content merely detaches the browser, as JUCE components do not delete
// their children.
FCPanel::~FCPanel()
{
    browser.removeListener (this);
    interact.reset();
    content.reset();
}

//==============================================================================
juce::File FCPanel::withForcedExtension (const juce::File& file, int panelMode)
{
    const auto* extension = panelMode == saveBankMode ? bankExtension : programExtension;
    return file.hasFileExtension (extension) ? file : file.withFileExtension (extension);
}

// createLegalFileName drops path separators, among other characters, so the result names a single
// folder: " Pads/Soft " gives "PadsSoft".
juce::String FCPanel::folderNameFrom (const juce::String& typed)
{
    const auto name = juce::File::createLegalFileName (typed.trim());
    return name == "." || name == ".." ? juce::String() : name;
}

//==============================================================================
void FCPanel::paint (juce::Graphics& g)
{
    if (boxHidden)
        return;

    g.setColour (boxColour);
    g.fillRect (box);
}

void FCPanel::buttonClicked (juce::Button* button)
{
    if (button == &content->okButton)
        okClicked();
    else if (button == &content->cancelButton)
        closePanel();
    else if (button == &content->newFolderButton)
        newFolderClicked();
}

bool FCPanel::browserFolderExists() const
{
    return browser.getRoot().isDirectory();
}

void FCPanel::selectionChanged()
{
    content->okButton.setEnabled (browser.currentFileIsValid());
    content->newFolderButton.setVisible (browser.isSaveMode() && browserFolderExists());
}

void FCPanel::fileDoubleClicked (const juce::File&)
{
    // Enables or disables "OK" for the file just clicked first, since a disabled button ignores
    // triggerClick. The click itself is delivered later, as a message, and then takes the usual
    // way through buttonClicked.
    selectionChanged();
    content->okButton.triggerClick();
}

//==============================================================================
void FCPanel::okClicked()
{
    chosenFile = browser.getSelectedFile (0);
    // The folder is remembered before anything is loaded or saved, so it is kept even when that
    // fails.
    host.getProcessor().setBrowseFolder (browser.getRoot().getFullPathName());

    if (! isSaveMode())
    {
        loadChosenFile();
        return;
    }

    // The extension comes before the checks, so that they test the file that will really be
    // written: typing "lead" must ask about an existing "lead.pxl".
    chosenFile = withForcedExtension (chosenFile, mode);

    // The order of the tests matters: exists is also true of a folder, so the folder test has to
    // come before the overwrite question.
    if (! chosenFile.getParentDirectory().hasWriteAccess())
    {
        overlay = Overlay::saveFolderNotice;
        interact->showNotice (cannotWriteText, InteractComponent::Tone::failure);
    }
    else if (chosenFile.isDirectory())
    {
        // A folder of the forced name cannot be overwritten: fail without asking.
        overlay = Overlay::saveFailedNotice;
        interact->showNotice (saveResultText (false), InteractComponent::Tone::failure);
    }
    else if (chosenFile.exists())
    {
        overlay = Overlay::confirmingOverwrite;
        interact->askOverwrite();
    }
    else
    {
        saveToFile();
    }
}

juce::String FCPanel::saveResultText (bool saved) const
{
    const juce::String kind (mode == saveBankMode ? "Bank" : "Program");
    return saved ? kind + " saved OK" : "Failed to save " + kind;
}

// Reached straight from okClicked for a new file, or from onOverlayButton once overwriting is
// confirmed. The current program number counts through all banks, so it is split by division: with
// 128 programs per bank, number 130 would be program 2 of bank 1.
void FCPanel::saveToFile()
{
    auto& processor = host.getProcessor();
    const auto current = processor.getCurrentProgram();
    const auto bank = current / EditorFacingProcessor::programsPerBank;

    // The writers take the processor's locks only while they copy what the document
    // needs; the document is built and written with no lock held.
    const auto document = mode == saveBankMode
                            ? processor.createBankXml (bank)
                            : processor.createProgramXml (bank, current % EditorFacingProcessor::programsPerBank, false);

    // A null document counts as a failed save, and the file is then not touched.
    const auto saved = document != nullptr
                        && DocumentWriter::replaceFileWith (chosenFile, DocumentWriter::documentText (*document));

    overlay = saved ? Overlay::savedNotice : Overlay::saveFailedNotice;

    // After a success only the notice stays on screen. After a failure the browser remains, so
    // that another name or folder can be chosen.
    if (saved)
    {
        removeChildComponent (content.get());
        boxHidden = true;
    }

    interact->showNotice (saveResultText (saved), saved ? InteractComponent::Tone::success
                                                        : InteractComponent::Tone::failure);
    repaint();
}

// A bank is loaded into the bank that holds the current program. On failure the panel stays open
// under the notice; only a successful load closes it and tells the host.
void FCPanel::loadChosenFile()
{
    auto& processor = host.getProcessor();

    // A file far longer than any bank document is refused before it is read whole.
    const auto document = DocumentReader::parseFile (chosenFile);
    const auto bank = processor.getCurrentProgram() / EditorFacingProcessor::programsPerBank;

    const auto loaded = isProgramMode()
                          ? processor.loadProgramXml (document.get())
                          : processor.loadBankXml (document.get(), bank, chosenFile.getFileName(), false, true);

    if (! loaded)
    {
        const auto error = isProgramMode() ? processor.getProgramLoadError() : processor.getBankLoadError();
        overlay = Overlay::loadFailedNotice;
        interact->showLoadFailure (isProgramMode() ? "Failed to load Program" : "Failed to load Bank",
                                   error.isEmpty() ? blankDetail : error);
        repaint();
        return;
    }

    closePanel();
    processor.updateHostDisplay();
}

// Removal does not delete the panel, so members can still be used afterwards. The callback
// receives only the mode, the same value for a cancelled panel as for a completed one.
void FCPanel::closePanel()
{
    editor.removeChildComponent (this);

    if (previousTopChild != nullptr)
        previousTopChild->setAlwaysOnTop (true);

    if (onClose)
        onClose (mode);
}

void FCPanel::newFolderClicked()
{
    // The folder can vanish after selectionChanged last decided whether to show the button, so it
    // is tested again here.
    if (! browserFolderExists())
        return;

    if (! browser.getRoot().hasWriteAccess())
    {
        overlay = Overlay::folderNotice;
        interact->showNotice (cannotWriteText, InteractComponent::Tone::failure);
        return;
    }

    overlay = Overlay::askingFolderName;
    interact->askFolderName();
}

// createDirectory also succeeds when the folder already exists, so a duplicate name brings no
// notice. The list is refreshed in either case.
void FCPanel::createFolder (const juce::String& name)
{
    if (browser.getRoot().getChildFile (name).createDirectory().failed())
    {
        overlay = Overlay::folderNotice;
        interact->showNotice (folderFailedText, InteractComponent::Tone::failure);
    }

    browser.refresh();
}

//==============================================================================
void FCPanel::closeOverlay()
{
    overlay = Overlay::none;
    removeChildComponent (interact.get());
    interact->setAlwaysOnTop (false);
    repaint();
}

void FCPanel::onOverlayButton (bool first)
{
    // The state is copied because closeOverlay resets it to none. Closing comes before acting
    // because saveToFile and createFolder may put up a new overlay, which a later close would take
    // down again.
    const auto answered = overlay;
    closeOverlay();

    switch (answered)
    {
        case Overlay::confirmingOverwrite:
            if (first)
                saveToFile();
            else
                grabKeyboardFocus();

            break;

        case Overlay::askingFolderName:
            if (first)
            {
                const auto name = folderNameFrom (interact->nameField.getText());

                // An unusable name, such as "..", creates nothing and the question simply goes
                // away.
                if (name.isNotEmpty())
                    createFolder (name);
            }
            else
            {
                grabKeyboardFocus();
            }

            break;

        // The browser was already removed by saveToFile, so there is nothing to return to and the
        // panel closes.
        case Overlay::savedNotice:
            grabKeyboardFocus();
            closePanel();
            break;

        case Overlay::folderNotice:
        case Overlay::saveFolderNotice:
        case Overlay::saveFailedNotice:
        case Overlay::loadFailedNotice:
            grabKeyboardFocus();
            break;

        case Overlay::none:
            break;
    }
}

//==============================================================================
FCPanel::ContentComponent::ContentComponent (const juce::String& title, juce::FileBrowserComponent& browserToShow)
    : juce::Component (title),
      browser (browserToShow)
{
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (browser);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    // Added hidden; selectionChanged decides whether it is shown.
    addChildComponent (newFolderButton);

    okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
}

// The button row takes 40 pixels at the bottom; its inset of 10 above and below leaves exactly the
// button height of 20. The browser gets what remains under the header: with a header of 30 in a
// box 350 high, 350 - 40 - 40 = 270.
void FCPanel::ContentComponent::resized()
{
    constexpr int headerInset = 12, headerGap = 10, buttonRowHeight = buttonHeight + 20;
    constexpr int rowInsetX = 16, rowInsetY = 10, buttonGap = 16;

    header.createLayout (getLookAndFeel().createFileChooserHeaderText (getName(), instructions),
                         (float) (getWidth() - headerInset));

    auto area = getLocalBounds();
    area.removeFromTop (juce::roundToInt (header.getHeight()) + headerGap);
    browser.setBounds (area.removeFromTop (area.getHeight() - buttonRowHeight));

    auto row = area.reduced (rowInsetX, rowInsetY);

    // Widths are fitted first because the placing below reads them back with getWidth.
    for (auto* button : { &okButton, &cancelButton, &newFolderButton })
        button->changeWidthToFitText (buttonHeight);

    okButton.setBounds (row.removeFromRight (okButton.getWidth() + buttonGap));
    row.removeFromRight (buttonGap);
    cancelButton.setBounds (row.removeFromRight (cancelButton.getWidth()));
    newFolderButton.setBounds (row.removeFromLeft (newFolderButton.getWidth()));
}

void FCPanel::ContentComponent::paint (juce::Graphics& g)
{
    // A margin of 6 on each side equals the headerInset of 12 in resized, so the text is drawn at
    // the width it was laid out for.
    constexpr int headerMargin = 6;
    header.draw (g, getLocalBounds().reduced (headerMargin).removeFromTop ((int) header.getHeight()).toFloat());
}

//==============================================================================
const juce::Colour FCPanel::InteractComponent::successColour (0xff86abd0);
const juce::Colour FCPanel::InteractComponent::failureColour (0xfffcb645);

FCPanel::InteractComponent::InteractComponent (FCPanel& owner, const QZLookAndFeel& look)
    : panel (owner)
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);

    firstButton.setWantsKeyboardFocus (true);
    firstButton.addListener (this);
    secondButton.addListener (this);

    nameField.setFont (look.notoRegular15_65);
    nameField.setInputRestrictions (maxFolderNameLength);

    for (auto* label : { &messageLabel, &detailLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setMinimumHorizontalScale (1.0f);
        label->setInterceptsMouseClicks (false, false);
    }

    messageLabel.setFont (look.notoRegular15_65);
    detailLabel.setFont (look.notoRegular12_1);
}

// Must run before place, which relies on box. The same component serves every question and result,
// so the old children are removed first; otherwise the name field, for example, would linger in
// the next notice.
void FCPanel::InteractComponent::begin (const juce::String& message, const juce::String& detail, Tone newTone)
{
    removeAllChildren();
    setBounds (panel.getLocalBounds());
    messageLabel.setText (message, juce::dontSendNotification);
    detailLabel.setText (detail, juce::dontSendNotification);
    tone = newTone;
    box = { (panel.editor.getWidth() - boxWidth) / 2, (panel.editor.getHeight() - boxHeight) / 2, boxWidth, boxHeight };
}

// Positions are given from the box's corner: with the box at (400, 300), a button at (85, 75)
// lands at (485, 375).
void FCPanel::InteractComponent::place (juce::Component& child, juce::Rectangle<int> boundsInBox)
{
    child.setBounds (boundsInBox + box.getPosition());
    addAndMakeVisible (child);
}

// Comes last in each overlay, since the focus can only be taken once the component is on screen.
void FCPanel::InteractComponent::finish (juce::Component& focus)
{
    setAlwaysOnTop (true);
    panel.addAndMakeVisible (this);
    repaint();
    focus.grabKeyboardFocus();
}

void FCPanel::InteractComponent::showNotice (const juce::String& message, Tone noticeTone)
{
    begin (message, blankDetail, noticeTone);
    firstButton.setButtonText ("OK");
    place (messageLabel, { 10, 25, 180, 40 });
    place (firstButton, { 85, 75, 30, 20 });
    finish (firstButton);
}

void FCPanel::InteractComponent::showLoadFailure (const juce::String& message, const juce::String& detail)
{
    begin (message, detail, Tone::failure);
    firstButton.setButtonText ("OK");
    place (messageLabel, { 10, 15, 180, 20 });
    place (detailLabel, { 10, 36, 180, 32 });
    place (firstButton, { 85, 75, 30, 20 });
    finish (firstButton);
}

void FCPanel::InteractComponent::askOverwrite()
{
    begin (overwriteText, blankDetail, Tone::neutral);
    firstButton.setButtonText ("Yes");
    secondButton.setButtonText ("No");
    place (messageLabel, { 10, 25, 180, 40 });
    place (firstButton, { 10, 75, 30, 20 });
    place (secondButton, { 160, 75, 30, 20 });
    // The focus goes to the overlay, not to "Yes", because Return clicks a focused button and
    // would confirm the overwrite.
    finish (*this);
}

void FCPanel::InteractComponent::askFolderName()
{
    begin (folderNameText, blankDetail, Tone::neutral);
    firstButton.setButtonText ("Create Folder");
    secondButton.setButtonText ("Cancel");
    // The field is reused, so an earlier name is cleared before it is shown.
    nameField.clear();
    place (messageLabel, { 10, 15, 180, 20 });
    place (nameField, { 10, 40, 180, 20 });
    place (firstButton, { 10, 75, 72, 20 });
    place (secondButton, { 144, 75, 46, 20 });
    finish (nameField);
}

void FCPanel::InteractComponent::paint (juce::Graphics& g)
{
    g.setColour (tone == Tone::neutral ? FCPanel::boxColour : tone == Tone::success ? successColour : failureColour);
    g.fillRect (box);
}

void FCPanel::InteractComponent::buttonClicked (juce::Button* button)
{
    // Notices place only the first button, so the flag matters just for the two questions, where
    // false means "No" or "Cancel".
    panel.onOverlayButton (button == &firstButton);
}

// Reporting each key change as used stops JUCE from passing it on to the parents. Without this,
// Return and Escape would trigger the shortcuts of okButton and cancelButton behind the overlay.
bool FCPanel::InteractComponent::keyStateChanged (bool)
{
    return true;
}
