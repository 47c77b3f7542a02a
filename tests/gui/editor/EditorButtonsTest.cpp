// The program area's buttons pressed through the window: the program operations reach
// the processor, the enabled flags gate the clicks, and the buttons that open panels
// show held while their panel is up.
#include "WindowedEditorFixture.h"

#include "panels/DRVPanel.h"
#include "panels/FilePanelSet.h"
#include "panels/HighlightGlass.h"
#include "panels/ccGUIComponent.h"
#include "panels/guiGUIComponent.h"
#include "params/ParameterModel.h"
#include "params/PluginParameter.h"
#include "processor/DocumentNames.h"
#include "processor/ProcessorTestAccess.h"

namespace guitest
{
    class EditorButtonsTest : public WindowedEditorFixture
    {
    protected:
        int masterGain() const          { return idOf ("Master Gain"); }

        // The table is indexed by parameter id. The default is cast to float so that it can be
        // compared exactly with the float values of the parameters.
        float defaultOf (int id) const
        {
            return (float) synth->getParameterModel().parameterTable[(size_t) id]->defaultValue;
        }

        /** A value of Master Gain that the current program does not hold. */
        float changedGain() const       { return valueOf (masterGain()) > 0.5f ? 0.1f : 0.9f; }
    };

    TEST_F (EditorButtonsTest, RevertIsGatedByTheDrainAndRestoresTheProgram)
    {
        // Chosen before the editor opens, so the editor starts on an unchanged program with
        // nothing to revert.
        selectProgram (3);
        auto& view = showEditor();
        const float stored = valueOf (masterGain());
        EXPECT_FALSE (view.isButtonEnabled (Editor::revertButton));

        // The new value is at least 0.4 away from the old one, so the two can't be confused: 0.5
        // becomes 0.9, and 0.6 becomes 0.1.
        synth->setParameterNotifyingHost (masterGain(), changedGain());

        // Until the drain sees the difference the button is off: a click changes nothing.
        click (Editor::revertButton);
        EXPECT_NE (valueOf (masterGain()), stored);

        drain();
        EXPECT_TRUE (view.isButtonEnabled (Editor::revertButton));
        EXPECT_TRUE (view.isButtonAvailable (Editor::revertButton));
        EXPECT_TRUE (showsLitFaces (Editor::revertButton));

        click (Editor::revertButton);
        // Exact equality is asked for: the program's own value has to come back, not one close to
        // it.
        EXPECT_EQ (valueOf (masterGain()), stored);

        drain();
        EXPECT_FALSE (view.isButtonEnabled (Editor::revertButton));
        EXPECT_TRUE (showsUnlitFaces (Editor::revertButton));
    }

    TEST_F (EditorButtonsTest, InitSetsTheDefaultsAndLightsRevert)
    {
        // A program without routes could pass the loop below with nothing cleared, so one that has
        // some is looked up; a negative result means that none was found.
        const int program = findProgramWithRoutes();
        ASSERT_GE (program, 0);
        selectProgram (program);
        auto& view = showEditor();

        click (Editor::initButton);

        for (int id = 0; id < ::numParameters; ++id)
        {
            // Each assignment parameter must end at 0, which stands for unassigned; of the other
            // kinds, Master Gain is checked against its default as a sample.
            if (synth->getParameterModel().parameterTable[(size_t) id]->kind == ParamKind::assignment)
            {
                EXPECT_EQ (valueOf (id), 0.0f) << nameOf (id) << " should be unassigned";
            }
        }

        EXPECT_EQ (valueOf (masterGain()), defaultOf (masterGain()));

        drain();
        EXPECT_TRUE (view.isButtonEnabled (Editor::revertButton));
        // The knob is checked as well as the parameter, after the drain, so the editor has to show
        // the defaults and not just store them.
        EXPECT_EQ (view.getControlTable()[(size_t) masterGain()].main->getNormalisedValue(), defaultOf (masterGain()));
    }

    TEST_F (EditorButtonsTest, ProgramButtonsStepAndWrapAtBothEnds)
    {
        struct Case { int from; Editor::ButtonId button; int to; };
        // Programs run from 0 to 224, so next from 224 gives 0 and previous from 0 gives 224. The
        // other two rows are plain steps in the middle.
        const Case cases[] {
            { 224, Editor::nextButton, 0 }, { 0, Editor::previousButton, 224 },
            { 74, Editor::nextButton, 75 }, { 75, Editor::previousButton, 74 }
        };

        for (const auto& c : cases)
        {
            selectProgram (c.from);
            showEditor();
            click (c.button);
            EXPECT_EQ (synth->getCurrentProgram(), c.to) << "from " << c.from;
        }
    }

    TEST_F (EditorButtonsTest, PasteStaysOffUntilTheFirstCopyThenPastesTheCopiedProgram)
    {
        auto& view = showEditor();
        EXPECT_FALSE (synth->hasClipboardProgram());
        EXPECT_FALSE (view.isButtonEnabled (Editor::pasteButton));
        EXPECT_FALSE (view.isButtonAvailable (Editor::pasteButton));
        EXPECT_TRUE (showsUnlitFaces (Editor::pasteButton));

        const float copied = valueOf (masterGain());
        synth->setParameterNotifyingHost (masterGain(), changedGain());
        // Paste is still off, so this click must leave the changed gain as it is.
        click (Editor::pasteButton);
        EXPECT_NE (valueOf (masterGain()), copied);

        // Put back before copying, so that the clipboard holds the value that the last check
        // expects.
        synth->setParameterNotifyingHost (masterGain(), copied);
        click (Editor::copyButton);
        const auto clipboard = ProcessorTestAccess::clipboardProgram (*synth);
        ASSERT_NE (clipboard, nullptr);
        EXPECT_EQ (clipboard->getTagName(), "ClipboardQuorvaneProgram");
        // The test calls no drain after the copy, unlike the one for revert, so the button has to
        // follow from the click itself.
        EXPECT_TRUE (view.isButtonEnabled (Editor::pasteButton));
        EXPECT_TRUE (view.isButtonAvailable (Editor::pasteButton));
        EXPECT_TRUE (showsLitFaces (Editor::pasteButton));

        // Changed once more, or the gain would already equal the copied value and the last check
        // would pass without a paste.
        synth->setParameterNotifyingHost (masterGain(), changedGain());
        click (Editor::pasteButton);
        EXPECT_EQ (valueOf (masterGain()), copied);
    }

    TEST_F (EditorButtonsTest, AClipboardProgramInTheRestoredStateEnablesPasteAtOpening)
    {
        synth->copyCurrentProgramToClipboard();
        juce::MemoryBlock state;
        synth->getStateInformation (state);

        // The editor goes first, since it works on the processor that the next line destroys and
        // replaces.
        editor.reset();
        synth = std::make_unique<ZphsynthAAudioProcessor>();
        // The clipboard program travels inside the saved state, so the new processor has one
        // without a copy of its own.
        synth->setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_TRUE (synth->hasClipboardProgram());

        // Opened after the restore, so the button must take its first state from the processor, as
        // no copy click has happened in this editor.
        auto& view = showEditor();
        EXPECT_TRUE (view.isButtonEnabled (Editor::pasteButton));
        EXPECT_TRUE (showsLitFaces (Editor::pasteButton));
    }

    TEST_F (EditorButtonsTest, HighlightLightsWithTheFirstMappingAndGoesOutWithTheLast)
    {
        auto& view = showEditor();
        EXPECT_FALSE (view.isButtonEnabled (Editor::highlightButton));
        EXPECT_TRUE (showsUnlitFaces (Editor::highlightButton));

        // Learned from MIDI: the editor hears of it through its drain.
        synth->setLearnArmed (masterGain(), true);
        // The armed parameter takes the controller that arrives, so number 7 is now mapped to
        // Master Gain.
        synth->handleMidiController (7, 64);
        drain();
        EXPECT_TRUE (view.isButtonEnabled (Editor::highlightButton));
        EXPECT_TRUE (view.isButtonAvailable (Editor::highlightButton));
        EXPECT_TRUE (showsLitFaces (Editor::highlightButton));

        // Removed in the controller call-out: the panel tells the editor at once.
        click (Editor::mapButton);
        auto* panel = view.getControllerPanel();
        ASSERT_NE (panel, nullptr);
        ASSERT_TRUE (panel->isCallOutOpen());
        EXPECT_TRUE (showsHeldFaces (Editor::mapButton));

        click (panel->getClearAllButton());
        EXPECT_FALSE (synth->hasControllerMappings());
        // Read straight after the click with no drain in between, which is what tells this path
        // from the learning one above.
        EXPECT_FALSE (view.isButtonEnabled (Editor::highlightButton));
        EXPECT_FALSE (view.isButtonAvailable (Editor::highlightButton));
        EXPECT_TRUE (showsUnlitFaces (Editor::highlightButton));
    }

    TEST_F (EditorButtonsTest, DismissingTheControllerCallOutDisarmsLearningAndReleasesMap)
    {
        auto& view = showEditor();
        click (Editor::mapButton);
        auto* panel = view.getControllerPanel();
        ASSERT_NE (panel, nullptr);
        ASSERT_TRUE (panel->isCallOutOpen());
        // Armed while the call-out is open, so that its dismissal has something to disarm; the
        // controller message further down must then make no mapping.
        synth->setLearnArmed (masterGain(), true);

        // A press on the editor away from the call-out dismisses it (a call-out ignores
        // the presses of its first 200 ms).
        const juce::Point<int> away (20, 20);
        // A press inside the box would not dismiss it, so the point is checked before it is used.
        ASSERT_FALSE (panel->getCallOutBox()->getBounds().contains (away));
        pumpMessages (250);
        mouseDown (away);
        mouseUp (away);
        // Lets the message loop carry out the dismissal before its results are read.
        pumpMessages (50);

        EXPECT_FALSE (panel->isCallOutOpen());
        EXPECT_TRUE (showsUsualFaces (Editor::mapButton));
        synth->handleMidiController (9, 64);
        EXPECT_FALSE (synth->hasControllerMappings());

        // Opened again, the call-out is the same panel.
        click (Editor::mapButton);
        // The pointer is compared with the earlier one: dismissal closes the call-out, but the
        // editor keeps the panel for the next opening.
        EXPECT_EQ (view.getControllerPanel(), panel);
        EXPECT_TRUE (panel->isCallOutOpen());
    }

    TEST_F (EditorButtonsTest, ClosingTheEditorWithTheControllerCallOutOpenDisarmsAndLeavesNoCallback)
    {
        auto& view = showEditor();
        click (Editor::mapButton);
        ASSERT_NE (view.getControllerPanel(), nullptr);
        // A SafePointer turns null when its component is deleted, so it can still be asked about
        // the box after the editor is gone.
        juce::Component::SafePointer<juce::CallOutBox> box (view.getControllerPanel()->getCallOutBox());
        ASSERT_NE (box.getComponent(), nullptr);
        synth->setLearnArmed (masterGain(), true);

        editor.reset();
        // Runs the messages that are still queued, so a late callback into the deleted editor
        // would show itself here.
        pumpMessages (50);

        EXPECT_EQ (box.getComponent(), nullptr);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        // Master Gain was armed when the editor closed; had it stayed armed, this message would
        // map controller 9 to it.
        synth->handleMidiController (9, 64);
        EXPECT_FALSE (synth->hasControllerMappings());
    }

    TEST_F (EditorButtonsTest, FileButtonsOpenTheirModeAndASecondOpeningReplacesTheSet)
    {
        struct Case { Editor::ButtonId button; int mode; };
        // The first mode comes round again at the end, so each click after the first replaces a
        // set of another mode, and a button is also used a second time.
        const Case cases[] {
            { Editor::saveProgramButton, FCPanel::saveProgramMode },
            { Editor::loadProgramButton, FCPanel::loadProgramMode },
            { Editor::saveBankButton,    FCPanel::saveBankMode },
            { Editor::loadBankButton,    FCPanel::loadBankMode },
            { Editor::saveProgramButton, FCPanel::saveProgramMode }
        };

        auto& view = showEditor();
        // Null in the first round, so the check passes there by itself; from then on it follows
        // the last panel and turns null when that one is deleted.
        juce::Component::SafePointer<FCPanel> previous;

        for (const auto& c : cases)
        {
            click (c.button);
            auto* set = view.getFilePanelSet();
            ASSERT_NE (set, nullptr);
            EXPECT_EQ (previous.getComponent(), nullptr) << "the previous panel is deleted";

            auto& panel = set->getPanel();
            EXPECT_EQ (panel.getMode(), c.mode);
            EXPECT_EQ (panel.getParentComponent(), &view);
            EXPECT_TRUE (showsHeldFaces (c.button));

            click (panel.getContent().cancelButton);
            // Cancel takes the panel out of the editor without deleting it, so the reference is
            // still valid here; the set lives on until the next button replaces it.
            EXPECT_EQ (panel.getParentComponent(), nullptr);
            EXPECT_TRUE (showsUsualFaces (c.button));
            previous = &panel;
        }
    }

    TEST_F (EditorButtonsTest, ASetReplacedOrClosedWhileItsBrowserReadsABigFolderGoesCleanly)
    {
        // The browser's thread reads the folder through the filter for a while, so the
        // set must let the browser go before the filter.
        const auto folder = settingsFolder.getChildFile ("programs");
        ASSERT_TRUE (folder.createDirectory());

        // Even numbers get .pxl and odd ones .bxl, 1500 files of each.
        for (int i = 0; i < 3000; ++i)
            folder.getChildFile ("program " + juce::String (i) + (i % 2 == 0 ? ".pxl" : ".bxl")).create();

        // Set before the buttons are pressed, so that each browser starts in the big folder, as
        // the loop confirms.
        synth->setBrowseFolder (folder.getFullPathName());
        showEditor();

        // The first click builds a set; the next two each replace one that was cancelled a moment
        // before and whose thread may still be reading.
        for (auto button : { Editor::loadProgramButton, Editor::loadBankButton, Editor::saveProgramButton })
        {
            click (button);
            ASSERT_NE (editor->getFilePanelSet(), nullptr);
            EXPECT_EQ (editor->getFilePanelSet()->getBrowser().getRoot(), folder);
            click (editor->getFilePanelSet()->getPanel().getContent().cancelButton);
        }

        // This set is left open without a cancel, so closing the editor has to take it down while
        // its browser may be reading.
        click (Editor::loadBankButton);
        editor.reset();
        pumpMessages (20);
    }

    TEST_F (EditorButtonsTest, ClosingTheEditorWithAFilePanelOpenDeletesTheSet)
    {
        showEditor();
        click (Editor::loadBankButton);
        ASSERT_NE (editor->getFilePanelSet(), nullptr);
        juce::Component::SafePointer<FCPanel> panel (&editor->getFilePanelSet()->getPanel());

        // The browser's thread may still be reading the folder through the filter.
        editor.reset();
        // Checked before any message is pumped: the panel must be deleted together with the
        // editor, not some time later.
        EXPECT_EQ (panel.getComponent(), nullptr);
        pumpMessages (50);
    }

    TEST_F (EditorButtonsTest, GuiOpensTheColourPanelAndTheAboutBoxCentresOnTheEditor)
    {
        // Set before the editor is built, so that it opens at the full width on which the centring
        // below depends.
        synth->setDrawerOpen (true);
        auto& view = showEditor();
        ASSERT_EQ (view.getWidth(), Editor::openWidth);

        click (Editor::guiButton);
        auto* colours = view.getColourPanel();
        ASSERT_NE (colours, nullptr);
        EXPECT_EQ (colours->getParentComponent(), &view);
        EXPECT_TRUE (colours->isVisible());
        // The panel covers the whole editor, drawer included, so a press outside its box still
        // lands on it and can close it.
        EXPECT_EQ (colours->getBounds(), view.getLocalBounds());

        // A press outside the box closes it and gives the top place back to the sheet.
        mouseDown ({ 3, 3 });
        mouseUp ({ 3, 3 });
        EXPECT_EQ (colours->getParentComponent(), nullptr);
        EXPECT_TRUE (view.getHighlightGlass().isAlwaysOnTop());

        view.openAboutPanel();
        auto* about = view.getAboutPanel();
        ASSERT_NE (about, nullptr);
        EXPECT_EQ (about->getParentComponent(), &view);
        // Centred on the open width, drawer included, and not on the main area alone; the top edge
        // stays at 182.
        EXPECT_EQ (about->getBox(), juce::Rectangle<int> ((Editor::openWidth - DRVPanel::boxWidth) / 2, 182,
                                                           DRVPanel::boxWidth, DRVPanel::boxHeight));
    }
}
