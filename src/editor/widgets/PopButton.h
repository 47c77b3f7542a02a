#pragma once

#include "editor/widgets/WidgetHost.h"

#include <array>

class PopButton;

/** One row of the program popup: a click picks the program it shows. */
class ProgLabel : public juce::Label
{
public:
    ProgLabel (const juce::String& text, PopButton& owner, int programIndex, int bankIndex);

    /** Ends the popup's modal state with bankIndex × 75 + programIndex + 1. */
    void mouseDown (const juce::MouseEvent&) override;

private:
    PopButton& owner;
    const int programIndex, bankIndex;
};

/** The hold timer of a program button; it owns the program popup's components (three
    bank tabs of 75 rows each), fills them and opens the popup when it fires. */
class PopTimer : public juce::Timer
{
public:
    static constexpr int holdMilliseconds = 400;
    static constexpr int pageWidth = 588, pageHeight = 399;

    explicit PopTimer (PopButton& owner);
    ~PopTimer() override;

    /** Opens the popup when the button is still held down. */
    void timerCallback() override;

    /** Sets a row's text without notification; an index beyond the rows is ignored. */
    void setRowText (int rowIndex, const juce::String& text);

    /** The row of a bank's program, for reading and clicking. */
    ProgLabel& getRow (int bank, int program);

    juce::TabbedComponent& getTabs() noexcept    { return tabs; }
    juce::Label& getBankNameLabel (int bank);

    /** The row's text before its name: two characters with the letter "O" where a zero
        digit would stand ("O1" … "O9", "1O" … "7O", "11" … "75"). */
    static juce::String programNumberText (int programIndex);

private:
    void fillRows (EditorFacingProcessor& processor);
    void openPopup();

    PopButton& owner;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    std::array<juce::Component, EditorFacingProcessor::numBanks> pages;
    std::array<juce::Label, EditorFacingProcessor::numBanks> bankNameLabels;
    juce::OwnedArray<ProgLabel> rows;

    JUCE_DECLARE_NON_COPYABLE (PopTimer)
};

/** The editor's previous-program (id 1) and next-program (id 2) button. A click steps
    the program (the editor calls stepProgram); holding it for 400 ms opens the program
    popup instead, and then the release does nothing. It triggers on mouse-up. */
class PopButton : public juce::ImageButton
{
public:
    static constexpr int previousButtonId = 1, nextButtonId = 2;

    PopButton (WidgetHost& editor, int buttonId);
    ~PopButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Selects the previous or next of all programs, wrapping at either end, and makes
        the editor forget the program of its last press. */
    void stepProgram();

    /** The program a step from that one selects, for this button's id. */
    static int programAfterStep (int program, int buttonId);

    void setProgramLabelText (int rowIndex, const juce::String& text);

    /** The popup's modal callback: result 0 is a dismissal, else the chosen program + 1. */
    static void programChosen (int result, PopButton* button);

    int getButtonId() const noexcept       { return buttonId; }
    WidgetHost& getEditor() noexcept        { return editor; }
    PopTimer& getHoldTimer() noexcept       { return holdTimer; }

    /** The button's three faces: normal, over and down. */
    void showUsualFaces();

    /** The pressed face in all three states, while the popup is open. */
    void showPressedFaces();

private:
    void setFaces (ImageSet::FaceState normal, ImageSet::FaceState over, ImageSet::FaceState down);

    WidgetHost& editor;
    PopTimer holdTimer;
    const int buttonId;

    JUCE_DECLARE_NON_COPYABLE (PopButton)
};
