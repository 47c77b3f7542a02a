/*
 * Implements the program step button and the popup that opens when it is held. A press starts the
 * hold timer; a release before it fires is an ordinary click. If it fires first, the timer copies
 * the program names, fills the rows and opens a modal call-out box. A click on a row ends the
 * modal state with a number that programChosen turns back into a program. Whether the timer is
 * still running is what tells mouseUp which of the two happened.
 */
#include "editor/widgets/PopButton.h"

namespace
{
    constexpr int programsPerBank = EditorFacingProcessor::programsPerBank;
    constexpr int numBanks = EditorFacingProcessor::numBanks;
    constexpr int numPrograms = EditorFacingProcessor::numPrograms;

    const juce::Colour popupTextColour (0xfffafafa);
    const juce::Colour tabColour (0xff2d2d2d);

    constexpr int bankNameHeight = 20;
    constexpr int rowsPerColumn = 25, columnPitch = 197, rowPitch = 15;
    constexpr int rowLeft = 2, rowTop = 22, rowWidth = 190, rowHeight = 15;

    constexpr int pickedProgramLockOwner = 102;

    /** What the popup shows, copied from the processor under its lock. */
    struct PopupTexts
    {
        juce::StringArray programNames, bankNames;
        int currentBank = 0;
    };

    // The read lock is held only while the names are copied and is released on return, so callers
    // work on their own copy.
    PopupTexts copyPopupTexts (EditorFacingProcessor& processor)
    {
        PopupTexts texts;
        const ProcessorLock::ScopedRead scope (processor.getControlLock());

        for (int index = 0; index < numPrograms; ++index)
            texts.programNames.add (processor.getProgramName (index));

        for (int bank = 0; bank < numBanks; ++bank)
            texts.bankNames.add (processor.getBankName (bank));

        // Integer division finds the bank, so with 75 programs to a bank program 80 is in bank 1.
        // The limit keeps the result usable as a tab index.
        texts.currentBank = juce::jlimit (0, numBanks - 1, processor.getCurrentProgram() / programsPerBank);
        return texts;
    }

    void setPopupLabelLook (juce::Label& label, const juce::Font& font)
    {
        label.setFont (font);
        label.setColour (juce::Label::textColourId, popupTextColour);
    }
}

//==============================================================================
ProgLabel::ProgLabel (const juce::String& text, PopButton& ownerButton, int program, int bank)
    : juce::Label ({}, text), owner (ownerButton), programIndex (program), bankIndex (bank)
{
}

void ProgLabel::mouseDown (const juce::MouseEvent&)
{
    // The slot is a safe pointer, so a click does nothing once the box is gone. The 1 added to the
    // result keeps the first program apart from a dismissal, which is 0.
    if (auto* popup = owner.getEditor().getProgramPopupSlot().getComponent())
        popup->exitModalState (bankIndex * programsPerBank + programIndex + 1);
}

//==============================================================================
PopTimer::PopTimer (PopButton& ownerButton)
    : owner (ownerButton)
{
    const auto& font = owner.getEditor().getLook().codeLight14_65;

    for (int bank = 0; bank < numBanks; ++bank)
    {
        auto& page = pages[(size_t) bank];
        page.setSize (pageWidth, pageHeight);

        auto& bankName = bankNameLabels[(size_t) bank];
        setPopupLabelLook (bankName, font);
        bankName.setJustificationType (juce::Justification::centred);
        bankName.setBounds (0, 0, pageWidth, bankNameHeight);
        page.addAndMakeVisible (bankName);

        for (int program = 0; program < programsPerBank; ++program)
        {
            // Rows are added bank by bank, so a row's index is bank × programsPerBank + program.
            // getRow and fillRows rely on this order.
            auto* row = rows.add (new ProgLabel ({}, owner, program, bank));
            setPopupLabelLook (*row, font);
            row->setBorderSize (juce::BorderSize<int> (0));
            row->setBounds (program / rowsPerColumn * columnPitch + rowLeft, program % rowsPerColumn * rowPitch + rowTop,
                            rowWidth, rowHeight);
            page.addAndMakeVisible (row);
        }

        // The false leaves the pages owned by this object; they are array members and must not be
        // deleted by the tabs.
        tabs.addTab ("Bank " + juce::String (bank + 1), tabColour, &page, false);
    }

    // The tab bar's depth is added so that each page keeps its full height below it.
    tabs.setSize (pageWidth, tabs.getTabBarDepth() + pageHeight);
}

PopTimer::~PopTimer()
{
    // Stops the callback before the components it uses are destroyed.
    stopTimer();
}

juce::String PopTimer::programNumberText (int programIndex)
{
    const int number = programIndex + 1;

    if (number < 10)
        return "O" + juce::String (number);

    if (number % 10 == 0)
        return juce::String (number / 10) + "O";

    return juce::String (number);
}

void PopTimer::setRowText (int rowIndex, const juce::String& text)
{
    if (juce::isPositiveAndBelow (rowIndex, rows.size()))
        rows.getUnchecked (rowIndex)->setText (text, juce::dontSendNotification);
}

ProgLabel& PopTimer::getRow (int bank, int program)
{
    // There is no range check here, unlike in setRowText, so both numbers must be valid.
    return *rows.getUnchecked (bank * programsPerBank + program);
}

juce::Label& PopTimer::getBankNameLabel (int bank)
{
    return bankNameLabels[(size_t) bank];
}

void PopTimer::timerCallback()
{
    // JUCE timers repeat, so this makes it fire once per press. It also makes mouseUp ignore the
    // release that follows.
    stopTimer();

    // No popup opens if the button has left its down state by now.
    if (owner.getState() != juce::Button::buttonDown)
        return;

    fillRows (owner.getEditor().getProcessor());
    owner.showPressedFaces();
    openPopup();
}

void PopTimer::fillRows (EditorFacingProcessor& processor)
{
    // The labels are filled after the lock is released: the audio thread's try-locks
    // would be refused all the while.
    const auto texts = copyPopupTexts (processor);

    // The number restarts in each bank while the name index runs on: row 80 shows "O6" and the
    // name of program 80.
    for (int row = 0; row < rows.size(); ++row)
        setRowText (row, programNumberText (row % programsPerBank) + " " + texts.programNames[row]);

    for (int bank = 0; bank < numBanks; ++bank)
        bankNameLabels[(size_t) bank].setText (texts.bankNames[bank], juce::dontSendNotification);

    tabs.setCurrentTabIndex (texts.currentBank);
}

void PopTimer::openPopup()
{
    auto& editor = owner.getEditor();
    auto& parent = editor.getControlParent();

    // The box only refers to the tabs, which stay here and are used again at the next opening. The
    // box itself is deleted when its modal state ends, as the last argument of enterModalState
    // asks.
    auto* popup = new juce::CallOutBox (tabs, parent.getLocalArea (&owner, owner.getLocalBounds()), &parent);
    // A click outside closes the popup without also acting on the control under it.
    popup->setDismissalMouseClicksAreAlwaysConsumed (true);
    // Stored before the modal state begins, because the rows find the box through this slot.
    editor.getProgramPopupSlot() = popup;

    // The callback holds the button by a safe pointer: after the editor is gone it does nothing.
    popup->enterModalState (true, juce::ModalCallbackFunction::forComponent (PopButton::programChosen, &owner), true);
}

//==============================================================================
PopButton::PopButton (WidgetHost& editorToUse, int id)
    : editor (editorToUse), holdTimer (*this), buttonId (id)
{
    // The class declares editor before holdTimer because the timer's constructor reaches the fonts
    // through getEditor(). buttonId is initialised after the timer, so that constructor must not
    // read it.
    showUsualFaces();
}

PopButton::~PopButton() = default;

void PopButton::mouseDown (const juce::MouseEvent& e)
{
    holdTimer.startTimer (PopTimer::holdMilliseconds);
    juce::ImageButton::mouseDown (e);
}

void PopButton::mouseUp (const juce::MouseEvent& e)
{
    // After the popup has opened, the release belongs to the hold and clicks nothing.
    if (! holdTimer.isTimerRunning())
        return;

    // Stopped before the base class handles the release, so a short press can no longer open the
    // popup.
    holdTimer.stopTimer();
    juce::ImageButton::mouseUp (e);
}

// Steps by one and wraps: next from the last program gives 0, previous from 0 gives numPrograms -
// 1. Any id other than nextButtonId steps back.
int PopButton::programAfterStep (int program, int id)
{
    if (id == nextButtonId)
        return program >= numPrograms - 1 ? 0 : program + 1;

    return program <= 0 ? numPrograms - 1 : program - 1;
}

void PopButton::stepProgram()
{
    auto& processor = editor.getProcessor();
    processor.setCurrentProgram (programAfterStep (processor.getCurrentProgram(), buttonId));
    editor.forgetPressedProgram();
}

void PopButton::setProgramLabelText (int rowIndex, const juce::String& text)
{
    holdTimer.setRowText (rowIndex, text);
}

void PopButton::programChosen (int result, PopButton* button)
{
    // The button is null if it was deleted while the popup was open.
    if (button == nullptr || button->editor.isEditorClosing())
        return;

    // mouseUp kept the release from the base class, so the state may still be down; that becomes
    // over, while normal stays normal.
    button->setState (button->getState() != buttonNormal ? buttonOver : buttonNormal);

    if (result > 0)
    {
        auto& processor = button->editor.getProcessor();
        // The program lock is taken before the control lock, and both are held to the end of this
        // block. Code that needs both must take them in this order or risk a deadlock.
        const ProcessorLock::ScopedWrite programScope (processor.getProgramLock());
        const ProcessorLock::ScopedWrite controlScope (processor.getControlLock());
        processor.setLockOwner (pickedProgramLockOwner);
        // Undoes the 1 added by the row: result 80 selects program 79.
        processor.setCurrentProgram (result - 1);
        button->editor.forgetPressedProgram();
    }

    // Reached after a dismissal too, so the pressed look ends and the keyboard focus taken by the
    // popup goes back to the editor's parent component.
    button->showUsualFaces();
    button->editor.getControlParent().grabKeyboardFocus();
}

void PopButton::showUsualFaces()
{
    setFaces (ImageSet::normalFace, ImageSet::mouseOverFace, ImageSet::pressedFace);
}

void PopButton::showPressedFaces()
{
    setFaces (ImageSet::pressedFace, ImageSet::pressedFace, ImageSet::pressedFace);
}

void PopButton::setFaces (ImageSet::FaceState normal, ImageSet::FaceState over, ImageSet::FaceState down)
{
    const int face = ImageSet::findFaceIndex (buttonId == nextButtonId ? "+" : "-");
    const juce::Colour noOverlay;

    // The three flags resize the button to the normal image, rescale the images with the button
    // and keep their proportions. The default colour is transparent, so no tint is laid over a
    // face.
    setImages (true, true, true,
               editor.getButtonFace (face, normal), 1.0f, noOverlay,
               editor.getButtonFace (face, over), 1.0f, noOverlay,
               editor.getButtonFace (face, down), 1.0f, noOverlay);
}
