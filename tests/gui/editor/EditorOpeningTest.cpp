// What an editor shows as it opens: its size, the drawer, a refused host state's
// message, the buttons with their faces and flags, and the program labels.
#include "EditorFixture.h"

#include "panels/AlertPanel.h"
#include "panels/HighlightGlass.h"
#include "processor/ProcessorTestAccess.h"

namespace guitest
{
    // The subclass adds nothing, so it only gives these tests a suite name of their own;
    // openEditor, synth, snapshot, pixelIs and pumpMessages are used as inherited.
    class EditorOpeningTest : public EditorFixture {};

    using Editor = ZphsynthAAudioProcessorEditor;

    TEST_F (EditorOpeningTest, DrawerClosedOpensTheMainAreaOnly)
    {
        auto& view = openEditor();

        EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 655, 594));
        EXPECT_EQ (view.getDrawerViewport().getParentComponent(), nullptr);
        // The viewport is laid out even though it has no parent yet: its left edge at 656 lies
        // just past the 655 pixels of the main area, so none of it belongs to the closed editor.
        EXPECT_EQ (view.getDrawerViewport().getBounds(), juce::Rectangle<int> (656, 14, 329, 566));
        EXPECT_EQ (view.getHighlightGlass().getBounds(), juce::Rectangle<int> (0, 0, 655, 594));
        EXPECT_TRUE (view.getHighlightGlass().isAlwaysOnTop());
        EXPECT_EQ (view.getAlertPanel().getParentComponent(), nullptr);
        EXPECT_TRUE (view.getWantsKeyboardFocus());
        // JUCE gives the timer interval in milliseconds, so 25 means about 40 ticks a second. A
        // value of 0 would mean that the timer is not running.
        EXPECT_EQ (view.getTimerInterval(), 25);
    }

    TEST_F (EditorOpeningTest, DrawerOpenWidensTheEditorAndShowsTheViewport)
    {
        // The drawer state is held by the processor, and it has to be set before openEditor
        // because the test looks at what the editor makes of it while opening.
        synth->setDrawerOpen (true);
        auto& view = openEditor();

        // The viewport spans 656 to 985, which leaves a 10 pixel margin at the right of the 995.
        // Vertically it spans 14 to 580, so 14 pixels stay free both above and below it in the
        // 594.
        EXPECT_EQ (view.getWidth(), 995);
        EXPECT_EQ (view.getHeight(), 594);
        EXPECT_EQ (view.getDrawerViewport().getParentComponent(), &view);
        EXPECT_TRUE (view.getDrawerViewport().isVisible());
        EXPECT_EQ (view.getDrawerViewport().getBounds(), juce::Rectangle<int> (656, 14, 329, 566));
        EXPECT_EQ (view.getDrawerViewport().getViewPosition(), juce::Point<int> (0, 0));
        EXPECT_FALSE (view.getDrawerViewport().getVerticalScrollBar().isVisible());
        EXPECT_EQ (view.getHighlightGlass().getWidth(), 995);
        EXPECT_TRUE (view.getHighlightGlass().isAlwaysOnTop());
    }

    TEST_F (EditorOpeningTest, PendingMessageShowsTheMessageBoxWithOkDisabledEvenWithTheDrawerOpen)
    {
        const juce::String message ("Saved session appears invalid/corrupted.");
        // The message is put straight into the processor's state, and before the editor exists, so
        // that the editor finds it waiting when it opens.
        ProcessorTestAccess::pendingMessage (*synth) = message;
        synth->setDrawerOpen (true);
        auto& view = openEditor();
        auto& panel = view.getAlertPanel();

        // The message takes precedence over the drawer: the width stays at 655 and the viewport
        // gets no parent, although setDrawerOpen (true) was called.
        EXPECT_EQ (view.getWidth(), 655);
        EXPECT_EQ (view.getDrawerViewport().getParentComponent(), nullptr);
        ASSERT_EQ (panel.getParentComponent(), &view);
        EXPECT_TRUE (panel.isVisible());
        EXPECT_TRUE (panel.isAlwaysOnTop());
        EXPECT_FALSE (panel.getOkButton().isEnabled());
        EXPECT_EQ (panel.getMessageLabel().getText(), message);
        EXPECT_EQ (panel.getBounds(), view.getLocalBounds());
        // The 200 by 125 box is centred in 655 by 594 with halves rounded down: (655 - 200) / 2 =
        // 227.5 gives 227, and (594 - 125) / 2 = 234.5 gives 234.
        EXPECT_EQ (panel.getBox(), juce::Rectangle<int> (227, 234, 200, 125));
        // The glass has to give up its always-on-top flag while the panel is up, since JUCE keeps
        // such components in front of ordinary siblings and the two would otherwise compete for
        // the front.
        EXPECT_FALSE (view.getHighlightGlass().isAlwaysOnTop());

        // In front of everything: a press on a knob under it reaches the panel.
        view.setVisible (true);
        // getComponentAt finds nothing in a component that is not visible, which is why the view
        // is made visible first. The point (300, 300) lies inside the message box.
        EXPECT_EQ (view.getComponentAt (300, 300), &panel);

        const auto image = snapshot (view);
        // The point (240, 250) is 13 pixels right of and 16 below the box's top left corner, so it
        // samples the box's fill near its edge.
        EXPECT_TRUE (pixelIs (image, { 240, 250 }, AlertPanel::warningColour, 2));

        // Every editor opened while the processor keeps the message shows it again.
        openEditor();
        // The check goes through the fixture's editor pointer because view was bound to the editor
        // opened earlier.
        EXPECT_EQ (editor->getAlertPanel().getParentComponent(), editor.get());
    }

    TEST_F (EditorOpeningTest, MessageBoxColourFollowsTheMessageAndOkGivesTheTopFlagBack)
    {
        auto& view = openEditor();
        auto& panel = view.getAlertPanel();
        ASSERT_TRUE (view.getHighlightGlass().isAlwaysOnTop());

        struct Case { const char* message; juce::Colour box; };
        // The three messages pin down the rule for the confirmation colour: "ok" shows that case
        // matters, and "OK?" shows that containing OK is not enough when something follows it.
        const Case cases[] { { "Program saved OK", AlertPanel::confirmationColour },
                             { "Program saved ok", AlertPanel::warningColour },
                             { "OK?", AlertPanel::warningColour } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.message);
            panel.show (c.message, true);
            EXPECT_FALSE (view.getHighlightGlass().isAlwaysOnTop());
            // The sample is taken 40 pixels above the centre. For a 125 pixel high box the centre
            // is 62 below the top, so the point is 22 below the top edge.
            EXPECT_TRUE (pixelIs (snapshot (view), panel.getBox().getCentre().translated (0, -40), c.box, 2));

            panel.getOkButton().triggerClick();
            // triggerClick only posts the click, so the message loop must run before the panel can
            // close. Each case relies on this, as the next one expects show to take the top flag
            // from the glass again.
            pumpMessages (50);
            EXPECT_EQ (panel.getParentComponent(), nullptr);
            EXPECT_TRUE (view.getHighlightGlass().isAlwaysOnTop());
        }
    }

    TEST_F (EditorOpeningTest, ButtonsStandAtTheirPlacesWithTheirFlags)
    {
        auto& view = openEditor();

        struct Expected
        {
            Editor::ButtonId id;
            juce::Rectangle<int> bounds;
            bool enabled;
        };

        // A false flag marks a button that has nothing to act on as the editor opens. Paste is one
        // of them because nothing has been copied here; the clipboard test below covers the
        // opposite case.
        const Expected buttons[]
        {
            { Editor::initButton,        { 323, 572, 25, 12 }, true },
            { Editor::revertButton,      { 366, 572, 35, 12 }, false },
            { Editor::nextButton,        { 456, 572, 17, 12 }, true },
            { Editor::previousButton,    { 426, 572, 17, 12 }, true },
            { Editor::copyButton,        { 496, 572, 35, 12 }, true },
            { Editor::pasteButton,       { 546, 572, 35, 12 }, false },
            { Editor::loadProgramButton, { 588, 536, 28, 11 }, true },
            { Editor::loadBankButton,    { 621, 536, 28, 11 }, true },
            { Editor::saveProgramButton, { 588, 551, 28, 11 }, true },
            { Editor::saveBankButton,    { 621, 551, 28, 11 }, true },
            { Editor::mapButton,         { 244, 544, 38, 12 }, true },
            { Editor::guiButton,         { 291, 524, 23, 12 }, true },
            { Editor::highlightButton,   { 244, 567, 38, 12 }, false }
        };

        for (const auto& expected : buttons)
        {
            SCOPED_TRACE ((int) expected.id);
            auto& button = view.getButton (expected.id);
            // Comparing the text forms makes a failure print readable coordinates.
            EXPECT_EQ (button.getBounds().toString(), expected.bounds.toString());
            EXPECT_EQ (button.getParentComponent(), &view);
            EXPECT_EQ (view.isButtonEnabled (expected.id), expected.enabled);
        }

        // These are the same three buttons that the table lists as not enabled; the editor must
        // report them as unavailable too.
        for (auto id : { Editor::revertButton, Editor::pasteButton, Editor::highlightButton })
            EXPECT_FALSE (view.isButtonAvailable (id));

        // This button acts on the press itself and does not wait for the release.
        EXPECT_TRUE (view.getButton (Editor::highlightButton).getTriggeredOnMouseDown());
        // KeyPress comparison includes the modifiers, so the shift flag must be part of the
        // registered shortcut as well as the character.
        EXPECT_TRUE (view.getButton (Editor::nextButton).isRegisteredForShortcut (juce::KeyPress ('>', juce::ModifierKeys::shiftModifier, '>')));
        EXPECT_TRUE (view.getButton (Editor::previousButton).isRegisteredForShortcut (juce::KeyPress ('<', juce::ModifierKeys::shiftModifier, '<')));
        EXPECT_NE (dynamic_cast<PopButton*> (&view.getButton (Editor::nextButton)), nullptr);

        // Unlit buttons show their dim face in every state; the others their usual three.
        const auto& images = view.getImageSet();
        // Revert stands for the unlit buttons and Init for the lit ones; faces are looked up by
        // name, so the test does not depend on their order in the image set.
        const int revert = ImageSet::findFaceIndex ("Revert"), init = ImageSet::findFaceIndex ("Init");
        auto& revertButton = view.getButton (Editor::revertButton);
        EXPECT_TRUE (revertButton.getOverImage() == images.getButtonFace (revert, ImageSet::normalFace));
        EXPECT_TRUE (revertButton.getDownImage() == images.getButtonFace (revert, ImageSet::normalFace));
        auto& initButton = view.getButton (Editor::initButton);
        EXPECT_TRUE (initButton.getOverImage() == images.getButtonFace (init, ImageSet::mouseOverFace));
        EXPECT_TRUE (initButton.getDownImage() == images.getButtonFace (init, ImageSet::pressedFace));
    }

    TEST_F (EditorOpeningTest, PasteIsLitWhenTheProcessorHoldsAClipboardProgram)
    {
        // The copy has to come before openEditor, because the test is about the state Paste opens
        // with, not about a later update.
        synth->copyCurrentProgramToClipboard();
        auto& view = openEditor();
        const int paste = ImageSet::findFaceIndex ("Paste");
        auto& button = view.getButton (Editor::pasteButton);

        EXPECT_TRUE (view.isButtonEnabled (Editor::pasteButton));
        EXPECT_TRUE (view.isButtonAvailable (Editor::pasteButton));
        // A lit Paste rests on the mouse-over face, since the normal face is the dim one that an
        // unlit button shows. Comparing with normalFace here would therefore describe the unlit
        // state.
        EXPECT_TRUE (button.getNormalImage() == view.getImageSet().getButtonFace (paste, ImageSet::mouseOverFace));
        EXPECT_TRUE (button.getDownImage() == view.getImageSet().getButtonFace (paste, ImageSet::pressedFace));
    }

    TEST_F (EditorOpeningTest, ProgramLabelsAreEmptyUntilTheFirstNoticesArrive)
    {
        auto& view = openEditor();

        EXPECT_EQ (view.getBankNameLabel().getText(), juce::String());
        EXPECT_EQ (view.getProgramNumberLabel().getText(), juce::String());
        EXPECT_EQ (view.getProgramNameLabel().getText(), juce::String());
        // The labels tile one block: the number's 20 pixels and the bank name's 238 add up to the
        // program name's 258, and the upper row ends at 524 + 15 = 539, where the program name
        // starts.
        EXPECT_EQ (view.getBankNameLabel().getBounds(), juce::Rectangle<int> (343, 524, 238, 15));
        EXPECT_EQ (view.getProgramNumberLabel().getBounds(), juce::Rectangle<int> (323, 524, 20, 15));
        EXPECT_EQ (view.getProgramNameLabel().getBounds(), juce::Rectangle<int> (323, 539, 258, 24));
        // A bank name may be squeezed to 70 percent of its width before it is cut short, while 1.0
        // lets the program name keep its full letter width.
        EXPECT_FLOAT_EQ (view.getBankNameLabel().getMinimumHorizontalScale(), 0.7f);
        EXPECT_FLOAT_EQ (view.getProgramNameLabel().getMinimumHorizontalScale(), 1.0f);
        EXPECT_TRUE (view.getProgramNameLabel().isEditableOnDoubleClick());
        EXPECT_FALSE (view.getProgramNameLabel().isEditableOnSingleClick());

        // The braced list needs a single element type, so the program name label, which has a type
        // derived from juce::Label, is cast to the base pointer.
        for (auto* label : { &view.getBankNameLabel(), &view.getProgramNumberLabel(),
                             static_cast<juce::Label*> (&view.getProgramNameLabel()) })
        {
            // The three-argument Colour constructor gives full opacity, so a transparent white
            // would fail this check.
            EXPECT_EQ (label->findColour (juce::Label::backgroundColourId), juce::Colour (255, 255, 255));
            EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (170, 170, 170));
        }
    }
}
