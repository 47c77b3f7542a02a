/*
 * Checks the editable program name: what can be typed, when a commit renames the program, and what
 * the label falls back to otherwise. Keys go straight to the label's text editor, and the results
 * are read from the label, the fake processor's logs, the fake host's counters and a listener on
 * the processor. The fixture gives the label and the processor the same name to start with, so
 * that a recorded rename comes from an edit. Committing and cancelling finish on the message loop,
 * so press pumps messages after each key.
 */
#include "editor/widgets/ProgNameLabel.h"
#include "gui/editor/ProgramsProcessor.h"
#include "gui/support/FakeWidgetHost.h"
#include "gui/support/GuiTest.h"

namespace
{
    constexpr int currentProgram = 78;
    const juce::String storedName ("Warm Pad");

    /** Counts the takes of the processor's locks while it lives. */
    struct LockCounter : public ProcessorLock::Observer
    {
        // The processor's locks have one observer at a time, and the destructor clears it, so two
        // counters must not overlap.
        LockCounter()             { ProcessorLock::setObserver (this); }
        ~LockCounter() override   { ProcessorLock::setObserver (nullptr); }

        void lockTaken() override           { ++takes; }
        void lockReleased() override        {}
        void workOutsideLocks() override    {}

        int takes = 0;
    };

    class ProgNameLabelTest : public guitest::GuiTest
    {
    protected:
        ProgNameLabelTest()
        {
            label.setBounds (323, 539, 258, 24);
            // No editing on a single click, editing on a double click, and a loss of focus
            // discards the text.
            label.setEditable (false, true, true);
            label.setFont (host.look.codeLight21_3);
            window.addAndMakeVisible (label);

            programs.currentProgram = currentProgram;
            programs.names.set (currentProgram, storedName);
            label.setNameText (storedName, juce::dontSendNotification);
        }

        /** Opens the text editor with all of its text selected, as a double-click does. */
        juce::TextEditor& startEditing()
        {
            // Selecting all makes the first typed character replace the old name instead of adding
            // to it.
            label.showEditor();
            auto* textEditor = label.getCurrentTextEditor();
            EXPECT_NE (textEditor, nullptr);
            textEditor->selectAll();
            return *textEditor;
        }

        static void type (juce::TextEditor& textEditor, const juce::String& text)
        {
            // One key press per character, so each passes the editor's checks as typing does, not
            // as one inserted text.
            for (auto character : text)
                textEditor.keyPressed (juce::KeyPress (0, {}, character));
        }

        static void press (juce::TextEditor& textEditor, int keyCode)
        {
            textEditor.keyPressed (juce::KeyPress (keyCode));
            pumpMessages (50);   // the text editor tells its label asynchronously
        }

        bool hostToldOfNames() const
        {
            return std::find (names.log.begin(), names.log.end(), "display") != names.log.end();
        }

        guitest::ProgramsProcessor programs;
        guitest::RecordingListener names { programs };
        juce::Component& window = showWindow (ImageSet::editorWidth, ImageSet::editorHeight);
        guitest::FakeWidgetHost host { programs, window };
        ProgNameLabel label { host };
    };
}

TEST_F (ProgNameLabelTest, TypingKeepsTwentyFourAllowedCharacters)
{
    // The 25th letter is dropped, not the whole text. A slash and an accented letter vanish while
    // their neighbours stay, so the second case leaves "abc".
    const std::pair<juce::String, juce::String> cases[] = {
        { "abcdefghijklmnopqrstuvwxy",   "abcdefghijklmnopqrstuvwx" },   // 25 typed
        { "a/b" + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")) + "c", "abc" },
        { "Lead 2_B-3.1+x",              "Lead 2_B-3.1+x" },
    };

    for (const auto& [typed, kept] : cases)
    {
        auto& textEditor = startEditing();
        type (textEditor, typed);
        EXPECT_EQ (textEditor.getText(), kept) << typed;
        // Escape drops the text, so no case renames the program and the check after the loop holds
        // for all of them.
        press (textEditor, juce::KeyPress::escapeKey);
    }

    EXPECT_TRUE (programs.renames.empty());
}

TEST_F (ProgNameLabelTest, CommittingRenamesTheProgramUnlessTheNameIsBlankOrUnchanged)
{
    struct Case { const char* typed; const char* shown; bool renamed; };
    const Case cases[] = {
        { "Glass Bell",   "Glass Bell",   true },
        { " Spaced Out ", " Spaced Out ", true },    // kept as typed, blanks and all
        { "   ",          "Warm Pad",     false },   // the old name back
        { "Warm Pad",     "Warm Pad",     false },
    };

    for (const auto& c : cases)
    {
        // A renaming case changes both the processor's name and the label's, so each case starts
        // again from the stored name with empty logs.
        programs.names.set (currentProgram, storedName);
        label.setNameText (storedName, juce::dontSendNotification);
        programs.renames.clear();
        programs.lockOwners.clear();
        names.clear();

        auto& textEditor = startEditing();
        type (textEditor, c.typed);
        // Created after the typing, so that it counts the locks taken by the commit alone.
        LockCounter locks;
        press (textEditor, juce::KeyPress::returnKey);

        EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
        EXPECT_EQ (label.getText(), c.shown) << c.typed;
        EXPECT_EQ (label.getLastName(), c.shown) << c.typed;
        EXPECT_EQ (hostToldOfNames(), c.renamed) << c.typed;

        if (c.renamed)
        {
            ASSERT_EQ (programs.renames.size(), 1u) << c.typed;
            EXPECT_EQ (programs.renames[0], std::make_pair (currentProgram, juce::String (c.typed)));
            // One rename sets the lock owner exactly once, with code 105.
            EXPECT_EQ (programs.lockOwners, std::vector<int> { 105 });
        }
        else
        {
            EXPECT_TRUE (programs.renames.empty()) << c.typed;
            // A blank or unchanged name must be turned down before any processor lock is taken.
            EXPECT_EQ (locks.takes, 0) << c.typed;
        }
    }
}

TEST_F (ProgNameLabelTest, TheEditorHearsWhenEditingStartsAndEnds)
{
    auto& textEditor = startEditing();
    EXPECT_EQ (host.nameEditorShownCount, 1);
    EXPECT_EQ (host.nameEditorHiddenCount, 0);

    type (textEditor, "Never Kept");
    press (textEditor, juce::KeyPress::escapeKey);

    EXPECT_EQ (host.nameEditorHiddenCount, 1);
    EXPECT_EQ (label.getText(), storedName);
    EXPECT_TRUE (programs.renames.empty());
}

TEST_F (ProgNameLabelTest, ANewNameFromTheProcessorDiscardsWhatWasTyped)
{
    auto& textEditor = startEditing();
    type (textEditor, "Half Typed");

    // Replacing the name while the text editor is open closes it and drops "Half Typed", without a
    // rename.
    label.setNameText ("Program Changed", juce::dontSendNotification);
    pumpMessages (50);

    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (host.nameEditorHiddenCount, 1);
    EXPECT_EQ (label.getText(), "Program Changed");
    EXPECT_TRUE (programs.renames.empty());

    // An edit committed blank now falls back to the newer name.
    auto& again = startEditing();
    type (again, " ");
    press (again, juce::KeyPress::returnKey);
    // The processor's own list still says "Warm Pad" here, so the fallback must come from the last
    // name the label was given.
    EXPECT_EQ (label.getText(), "Program Changed");
}
