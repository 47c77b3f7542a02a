/*
 * Checks the program step buttons with real mouse events on a window that holds both of them, a
 * fake widget host and a fake processor. A short press goes through the button's listener to
 * stepProgram, and the processor's log shows which program was selected. A longer press opens a
 * popup of all programs, whose rows select directly and whose closing must not count as a click.
 * The tests pump messages between press, popup and release, because the hold timer and the closing
 * of the popup run on the message loop.
 */
#include "editor/widgets/PopButton.h"
#include "gui/editor/ProgramsProcessor.h"
#include "gui/support/FakeWidgetHost.h"
#include "gui/support/GuiTest.h"

namespace
{
    using guitest::FakeWidgetHost;

    const juce::Rectangle<int> previousBounds (426, 572, 17, 12), nextBounds (456, 572, 17, 12);

    /** Steps the program on a click, as the editor's button listener does. */
    struct StepOnClick : public juce::Button::Listener
    {
        void buttonClicked (juce::Button* button) override
        {
            ++clicks;
            // The cast relies on this listener being added to PopButtons alone, as the fixture
            // does.
            static_cast<PopButton*> (button)->stepProgram();
        }

        int clicks = 0;
    };

    class PopButtonTest : public guitest::GuiTest
    {
    protected:
        PopButtonTest()
        {
            for (auto* button : { previous.get(), next.get() })
            {
                button->addListener (&listener);
                window.addAndMakeVisible (button);
            }

            previous->setBounds (previousBounds);
            next->setBounds (nextBounds);
        }

        // A popup a test leaves open would take the next test's clicks.
        ~PopButtonTest() override
        {
            if (auto* box = popup())
                box->exitModalState (0);

            // The call-out goes away on the message loop, so the fixture waits for it before its
            // members are destroyed.
            pumpMessagesUntil ([this] { return popup() == nullptr; });
        }

        PopButton& buttonOf (int id)    { return id == PopButton::nextButtonId ? *next : *previous; }

        // Gives a point in the parent's coordinates, which suits the two buttons, direct children
        // of the window. A popup row sits deeper and needs inWindow, which converts through the
        // parents between.
        static juce::Point<int> centreOf (juce::Component& c)    { return c.getBoundsInParent().getCentre(); }

        juce::Point<int> inWindow (juce::Component& c)
        {
            return window.getLocalPoint (&c, c.getLocalBounds().getCentre());
        }

        juce::CallOutBox* popup()    { return host.programPopup.getComponent(); }

        /** How long after opening a call-out ignores a click outside it (JUCE's rule). */
        static constexpr int callOutDeafMilliseconds = 200;

        /** Presses the next button and holds it until the popup is open and a click
            outside could close it, then releases it. */
        void openPopupOnNext()
        {
            // The press is held for 350 ms beyond the opening, 200 for JUCE's deaf time and 150 to
            // spare. Without that wait a test's click outside would be ignored and the popup would
            // stay open.
            mouseDown (centreOf (*next));
            ASSERT_TRUE (pumpMessagesUntil ([this] { return popup() != nullptr; }));
            pumpMessages (callOutDeafMilliseconds + 150);
            mouseUp (centreOf (*next));
        }

        /** The colour the button shows in its normal state. */
        static juce::Colour shownFace (PopButton& button)
        {
            return button.getNormalImage().getPixelAt (0, 0);
        }

        static juce::Colour face (ImageSet::FaceState state)
        {
            return FakeWidgetHost::faceColour (ImageSet::findFaceIndex ("+"), state);
        }

        // The order of these members matters: the host is built from the processor and the window,
        // and the buttons from the host. Destruction runs backwards, so the buttons go while
        // everything they refer to still exists.
        guitest::ProgramsProcessor programs;
        juce::Component& window = showWindow (ImageSet::editorWidth, ImageSet::editorHeight);
        FakeWidgetHost host { programs, window };
        StepOnClick listener;   // outlives the buttons, which tell it of their last state changes
        std::unique_ptr<PopButton> previous = std::make_unique<PopButton> (host, PopButton::previousButtonId);
        std::unique_ptr<PopButton> next = std::make_unique<PopButton> (host, PopButton::nextButtonId);
    };
}

TEST_F (PopButtonTest, ClicksStepThroughAllProgramsAndWrapAtEitherEnd)
{
    struct Case { int from, buttonId, to; };
    // The 225 programs form one ring from 0 to 224, in banks of 75. Stepping ignores the bank
    // borders, so 74 leads to 75, and wraps at the ends, so 224 leads to 0 and 0 back to 224.
    const Case cases[] = {
        { 0,   PopButton::nextButtonId,     1 },
        { 74,  PopButton::nextButtonId,     75 },    // into the next bank
        { 223, PopButton::nextButtonId,     224 },
        { 224, PopButton::nextButtonId,     0 },
        { 0,   PopButton::previousButtonId, 224 },
        { 1,   PopButton::previousButtonId, 0 },
        { 150, PopButton::previousButtonId, 149 },
    };

    for (const auto& c : cases)
    {
        programs.currentProgram = c.from;
        programs.selected.clear();
        // Any value but -1 serves here; it shows that the click resets the field.
        host.pressProgram = 7;
        auto& button = buttonOf (c.buttonId);

        mouseDown (centreOf (button));
        EXPECT_TRUE (programs.selected.empty()) << "the button triggers on release";
        mouseUp (centreOf (button));

        EXPECT_EQ (programs.selected, std::vector<int> { c.to }) << c.from << " " << c.buttonId;
        EXPECT_EQ (host.pressProgram, -1);
        EXPECT_EQ (popup(), nullptr);
    }
}

TEST_F (PopButtonTest, ProgramNumbersUseTheLetterOForZeroDigits)
{
    // The text is the index plus one, in at least two digits with O for each zero: index 0 gives
    // "O1", index 9 gives "1O" and index 19 gives "2O".
    const std::pair<int, const char*> cases[] = {
        { 0, "O1" }, { 8, "O9" }, { 9, "1O" }, { 10, "11" }, { 19, "2O" }, { 20, "21" },
        { 69, "7O" }, { 70, "71" }, { 74, "75" },
    };

    for (const auto& [index, text] : cases)
        EXPECT_EQ (PopTimer::programNumberText (index), text) << index;
}

TEST_F (PopButtonTest, AHoldOpensThePopupFilledFromTheProcessorAndItsReleaseClicksNothing)
{
    programs.bankNames = { "Factory", "Mine" };   // the third bank has no name
    programs.currentProgram = 80;                 // bank 2
    programs.names.set (75 + 9, "Glass Bell");
    // Opening the popup must refill the labels, so this text has to give way to "O4 Program 3"
    // below.
    next->setProgramLabelText (3, "stale text");

    openPopupOnNext();

    EXPECT_TRUE (popup()->isCurrentlyModal());
    // The helper has released the button by now, and that release must not step the program.
    EXPECT_EQ (listener.clicks, 0);
    EXPECT_TRUE (programs.selected.empty());
    // While the popup is open the button looks pressed in its normal and its hover state alike.
    EXPECT_EQ (shownFace (*next), face (ImageSet::pressedFace));
    EXPECT_EQ (next->getOverImage().getPixelAt (0, 0), face (ImageSet::pressedFace));

    auto& timer = next->getHoldTimer();
    // Tabs count from 0: program 80 lies in the bank 80 / 75 = 1, the second tab.
    EXPECT_EQ (timer.getTabs().getCurrentTabIndex(), 1);
    EXPECT_EQ (timer.getTabs().getTabNames(), juce::StringArray ({ "Bank 1", "Bank 2", "Bank 3" }));
    EXPECT_EQ (timer.getTabs().getHeight(), timer.getTabs().getTabBarDepth() + PopTimer::pageHeight);

    // The number restarts in each bank while the name follows the absolute index: bank 2, row 74
    // is program 2 * 75 + 74 = 224 and reads "75 Program 224".
    const struct { int bank, program; const char* text; } rows[] = {
        { 0, 0,  "O1 Program 0" },
        { 0, 3,  "O4 Program 3" },
        { 0, 9,  "1O Program 9" },
        { 0, 10, "11 Program 10" },
        { 0, 19, "2O Program 19" },
        { 1, 9,  "1O Glass Bell" },
        { 2, 74, "75 Program 224" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (timer.getRow (row.bank, row.program).getText(), row.text) << row.bank << " " << row.program;

    EXPECT_EQ (timer.getBankNameLabel (0).getText(), "Factory");
    EXPECT_EQ (timer.getBankNameLabel (1).getText(), "Mine");
    EXPECT_EQ (timer.getBankNameLabel (2).getText(), "");

    keepImage (snapshot (window), "popup");
}

TEST_F (PopButtonTest, PickingARowSelectsItsProgramAndClosesThePopup)
{
    programs.currentProgram = 80;
    host.pressProgram = 12;
    openPopupOnNext();

    // Columns hold 25 rows of 15 px. Row 24 ends the first column at y = 22 + 24 * 15 = 382, and
    // row 25 starts the second at y = 22 again. In bank 1 it stands for program 75 + 25 = 100.
    auto& row = next->getHoldTimer().getRow (1, 25);
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (199, 22, 190, 15)) << "the second column's top";
    EXPECT_EQ (next->getHoldTimer().getRow (1, 24).getBounds(), juce::Rectangle<int> (2, 382, 190, 15));

    mouseDown (inWindow (row));
    mouseUp (inWindow (row));
    pumpMessagesUntil ([this] { return popup() == nullptr; });

    EXPECT_EQ (programs.selected, std::vector<int> { 100 });
    EXPECT_EQ (programs.lockOwners, std::vector<int> { 102 });
    // A choice clears the pressed program; closing the popup without one leaves it as it was, as
    // the next test shows.
    EXPECT_EQ (host.pressProgram, -1);
    EXPECT_EQ (popup(), nullptr);
    EXPECT_EQ (listener.clicks, 0);
    EXPECT_EQ (shownFace (*next), face (ImageSet::normalFace));
    EXPECT_EQ (next->getDownImage().getPixelAt (0, 0), face (ImageSet::pressedFace));
}

TEST_F (PopButtonTest, AClickOutsideThePopupClosesItWithoutAChoiceAndGoesNoFurther)
{
    host.pressProgram = 12;
    openPopupOnNext();

    // The click that closes the popup lands on the other program button, which must not step.
    const auto outside = centreOf (*previous);
    // Guards the test itself: if the popup covered this point, the click would land in it and
    // prove nothing.
    ASSERT_FALSE (popup()->getBounds().contains (outside));
    mouseDown (outside);
    mouseUp (outside);
    pumpMessages (100);

    EXPECT_EQ (popup(), nullptr);
    EXPECT_EQ (listener.clicks, 0);
    EXPECT_TRUE (programs.selected.empty());
    EXPECT_EQ (host.pressProgram, 12);
    EXPECT_EQ (shownFace (*next), face (ImageSet::normalFace));
}

TEST_F (PopButtonTest, AReleaseBeforeTheHoldClicksAndADragOffOpensNothing)
{
    mouseDown (centreOf (*next));
    // A third of the hold time is too short to open the popup. Pumping a whole hold time after the
    // release shows that the timer does not fire late.
    pumpMessages (PopTimer::holdMilliseconds / 3);
    mouseUp (centreOf (*next));
    pumpMessages (PopTimer::holdMilliseconds);

    EXPECT_EQ (listener.clicks, 1);
    EXPECT_EQ (programs.selected, std::vector<int> { 1 });
    EXPECT_EQ (popup(), nullptr);

    const juce::Point<int> away (300, 300);
    mouseDown (centreOf (*next));
    mouseDrag (away);
    // The hold time passes with the pointer off the button, so no popup may open, and the release
    // out there leaves the count at the one click from before.
    pumpMessages (PopTimer::holdMilliseconds + 200);
    EXPECT_EQ (popup(), nullptr);
    mouseUp (away);
    EXPECT_EQ (listener.clicks, 1);
}

TEST_F (PopButtonTest, ChoicesArrivingAfterTheEditorClosedChangeNothing)
{
    openPopupOnNext();
    // With the host closing, a picked row still closes the popup but must not reach the processor.
    host.closing = true;
    auto& row = next->getHoldTimer().getRow (0, 5);
    mouseDown (inWindow (row));
    mouseUp (inWindow (row));
    pumpMessagesUntil ([this] { return popup() == nullptr; });
    EXPECT_TRUE (programs.selected.empty());

    // The button, and with it the popup's content, is gone before the choice arrives.
    host.closing = false;
    openPopupOnNext();
    // The box deletes itself once dismissed, so it is held by a pointer that turns null instead of
    // dangling.
    juce::Component::SafePointer<juce::CallOutBox> box (popup());
    next.reset();
    // Ends the modal state by hand with a non-zero result, as a choice would, now that no button
    // is left to act on it.
    box->exitModalState (6);
    pumpMessages (100);

    EXPECT_TRUE (programs.selected.empty());
    EXPECT_EQ (box.getComponent(), nullptr);
}
