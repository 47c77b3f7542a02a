#pragma once

#include "editor/widgets/WidgetHost.h"

/** The current program's name, renamed in place: the editor makes it editable on
    double-click. Typing is limited to 24 characters of a plain set; committing blanks
    keeps the previous name, committing a new one renames the program and tells the
    host. While its text editor is open the editor's buttons are switched off. */
class ProgNameLabel : public juce::Label
{
public:
    static constexpr int maxNameLength = 24;
    static constexpr const char* allowedCharacters
        = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-.+";

    explicit ProgNameLabel (WidgetHost& editor);

    /** Closes an open text editor, discarding what was typed, and shows the name. */
    void setNameText (const juce::String& text, juce::NotificationType notification);

    const juce::String& getLastName() const noexcept    { return lastName; }

protected:
    juce::TextEditor* createEditorComponent() override;
    void textWasEdited() override;
    void textWasChanged() override    {}
    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;

private:
    juce::String lastName;
    WidgetHost& editor;

    JUCE_DECLARE_NON_COPYABLE (ProgNameLabel)
};
