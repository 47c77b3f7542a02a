/*
 * Lets the user rename the current program in a label and keeps label and processor in step.
 * createEditorComponent sets up the text field, and textWasEdited handles the committed text: it
 * restores the old name, does nothing, or stores the new one. lastName holds the name last shown
 * or stored, and is what an edit is compared with and falls back to.
 */
#include "editor/widgets/ProgNameLabel.h"

namespace
{
    constexpr int renameLockOwner = 105;

    struct EditorColour
    {
        int id;
        juce::uint32 argb;
    };

    const EditorColour editorColours[] = {
        { juce::TextEditor::backgroundColourId,      0xffffffff },
        { juce::TextEditor::textColourId,            0xffb4b4b4 },
        { juce::TextEditor::highlightColourId,       0xffbf5975 },
        { juce::TextEditor::highlightedTextColourId, 0xffb4b4b4 },
        { juce::CaretComponent::caretColourId,       0xff5a5ab4 },
        { juce::TextEditor::outlineColourId,         0x00000000 },
        { juce::TextEditor::focusedOutlineColourId,  0x00000000 },
        { juce::TextEditor::shadowColourId,          0x00000000 },
    };
}

ProgNameLabel::ProgNameLabel (WidgetHost& editorToUse)
    : editor (editorToUse)
{
}

void ProgNameLabel::setNameText (const juce::String& text, juce::NotificationType notification)
{
    // The open editor is closed first, so that its text cannot replace the name set below.
    hideEditor (true);
    lastName = text;
    setText (text, notification);
}

juce::TextEditor* ProgNameLabel::createEditorComponent()
{
    auto* textEditor = new juce::TextEditor ({}, 0);
    textEditor->setFont (getFont());

    for (const auto& colour : editorColours)
        textEditor->setColour (colour.id, juce::Colour (colour.argb));

    textEditor->setPopupMenuEnabled (false);
    textEditor->setInputRestrictions (maxNameLength, allowedCharacters);
    return textEditor;
}

void ProgNameLabel::textWasEdited()
{
    const auto text = getText();

    if (text.trim().isEmpty())
    {
        // No notification is sent, since the program's name has not changed.
        setNameText (lastName, juce::dontSendNotification);
        return;
    }

    if (text == lastName)
        return;

    auto& processor = editor.getProcessor();
    // One write lock spans reading the index, renaming and reading back, so the three steps
    // concern the same program. It is held until the method returns.
    const ProcessorLock::ScopedWrite scope (processor.getControlLock());
    processor.setLockOwner (renameLockOwner);

    const int index = processor.getCurrentProgram();
    processor.changeProgramName (index, text);

    // The processor may keep less than it was given; show what it stored.
    lastName = processor.getProgramName (index);
    setText (lastName, juce::dontSendNotification);
    processor.updateHostDisplay();
}

void ProgNameLabel::editorShown (juce::TextEditor*)
{
    editor.programNameEditorShown();
}

void ProgNameLabel::editorAboutToBeHidden (juce::TextEditor*)
{
    editor.programNameEditorHidden();
}
