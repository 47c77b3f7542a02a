// The notice drain: a new editor shows defaults until its first tick, and after it
// every control shows the current program's stored value, the program labels are
// filled and Revert matches the program.
#include "EditorFixture.h"

#include "params/ParameterModel.h"
#include "params/PluginParameter.h"

#include <cmath>

namespace guitest
{
    namespace
    {
        /** Whether a control shows the value: a knob keeps it, a toggle shows its state. */
        bool shows (IOFractVals& control, float value)
        {
            // The comparison is exact, so a knob passes only if the stored float reached it
            // without any rounding on the way.
            if (auto* knob = dynamic_cast<Knob*> (&control))
                return knob->value == value;

            // The reference cast throws std::bad_cast for a control that is neither knob nor
            // toggle, so a new kind of control has to be handled here first.
            auto& toggle = dynamic_cast<Toggle&> (control);
            // The value is scaled to the last state, rounded and clamped. With 3 states, 0.5 gives
            // 2 * 0.5 = 1. Halves go to the even state in the default rounding mode, so 0.25 (0.5)
            // gives 0 and 0.75 (1.5) gives 2.
            return toggle.state == juce::jlimit (0, toggle.count - 1, (int) std::nearbyint ((float) (toggle.count - 1) * value));
        }
    }

    // Both helpers compare the editor's control table with the processor's stored values, so a
    // test must call openEditor() before using them.
    class EditorDrainTest : public EditorFixture
    {
    protected:
        /** How many controls do not show their parameter's current value. */
        int countControlsOff()
        {
            // Counting instead of expecting lets a test demand mismatches before the first drain,
            // which proves that the later full check is not met by the defaults alone.
            int off = 0;

            // The table is indexed by parameter id. A null main means that the parameter has no
            // control at the moment, so it is skipped and not counted as off.
            for (int id = 0; id < ::numParameters; ++id)
                if (auto* control = editor->getControlTable()[(size_t) id].main)
                    off += shows (*control, valueOf (id)) ? 0 : 1;

            return off;
        }

        void expectEveryControlShowsItsStoredValue()
        {
            for (int id = 0; id < ::numParameters; ++id)
            {
                if (auto* control = editor->getControlTable()[(size_t) id].main)
                {
                    // EXPECT keeps the loop running after a mismatch, so one run names all the
                    // controls that are wrong.
                    EXPECT_TRUE (shows (*control, valueOf (id))) << nameOf (id) << " should show " << valueOf (id);
                }
            }
        }
    };

    TEST_F (EditorDrainTest, AfterTheFirstDrainEveryControlShowsTheFactoryProgramWithRoutes)
    {
        // A negative result means that no program has routes; the assertion stops the test before
        // that number is used to select one.
        const int program = findProgramWithRoutes();
        ASSERT_GE (program, 0);
        // The program is selected before the editor exists, so the first drain has to deliver
        // state that the editor never saw change.
        selectProgram (program);
        openEditor();

        // Built at the defaults: this program differs from them somewhere.
        EXPECT_GT (countControlsOff(), 0);

        drain();
        expectEveryControlShowsItsStoredValue();

        // Division gives the bank and the remainder the place in it: with 75 programs to a bank,
        // program 78 is place 3 of bank 1 and is labelled "O4".
        const int bank = program / EditorFacingProcessor::programsPerBank;
        const int inBank = program % EditorFacingProcessor::programsPerBank;
        EXPECT_EQ (editor->getProgramNameLabel().getText(), synth->getProgramName (program));
        EXPECT_EQ (editor->getBankNameLabel().getText(), synth->getBankName (bank));
        EXPECT_EQ (editor->getProgramNumberLabel().getText(),
                   inBank < 9 ? "O" + juce::String (inBank + 1) : juce::String (inBank + 1));
    }

    TEST_F (EditorDrainTest, ValuesSetLaterByTheHostReachTheirControls)
    {
        openEditor();
        drain();

        const int cents = idOf ("Osc1 Cents"), mode = idOf ("Note Mode"), release = idOf ("Env3 Release");
        // The editor has already had its first drain, so these three changes have to arrive
        // through the second one.
        synth->setParameterNotifyingHost (cents, 0.25f);
        synth->setParameterNotifyingHost (mode, 1.0f);
        synth->setParameterNotifyingHost (release, 0.75f);
        drain();

        // getNormalisedValue() is read from the control itself, so the same check serves whatever
        // kind of control the parameter has.
        EXPECT_FLOAT_EQ (editor->getControlTable()[(size_t) cents].main->getNormalisedValue(), 0.25f);
        EXPECT_FLOAT_EQ (editor->getControlTable()[(size_t) mode].main->getNormalisedValue(), 1.0f);
        EXPECT_FLOAT_EQ (editor->getControlTable()[(size_t) release].main->getNormalisedValue(), 0.75f);
        expectEveryControlShowsItsStoredValue();
    }

    TEST_F (EditorDrainTest, ProgramNumbersAndRevertFollowTheProgram)
    {
        struct Case { int program; const char* number; };
        // The cases sit on the edges: 8 and 9 are where the leading letter O gives way to two
        // digits, 74 ends bank 0, 78 is the fourth of bank 1, and 224 = 2 * 75 + 74 ends bank 2.
        const Case cases[] { { 0, "O1" }, { 8, "O9" }, { 9, "10" }, { 74, "75" }, { 75 + 3, "O4" }, { 224, "75" } };

        openEditor();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.program);
            selectProgram (c.program);
            drain();
            EXPECT_EQ (editor->getProgramNumberLabel().getText(), juce::String (c.number));
            EXPECT_EQ (editor->getBankNameLabel().getText(), synth->getBankName (c.program / 75));
            // A program that was just selected still equals its revert copy, so the button must be
            // off after each change.
            EXPECT_FALSE (editor->isButtonEnabled (ZphsynthAAudioProcessorEditor::revertButton));
        }

        // An edit makes the program differ from its revert copy: Revert lights up.
        synth->setParameterNotifyingHost (idOf ("Master Gain"), 0.1f);
        // The edit went to program 224, which the loop left selected.
        drain();
        EXPECT_TRUE (editor->isButtonEnabled (ZphsynthAAudioProcessorEditor::revertButton));
        EXPECT_TRUE (editor->isButtonAvailable (ZphsynthAAudioProcessorEditor::revertButton));
        EXPECT_TRUE (synth->getRevertFaceShown());

        // A new editor starts dim and takes the faces from its first drain.
        openEditor();
        // The processor and its edited program outlive the old editor. The button is still off
        // here because the new editor learns of the difference in its drain, not while it is
        // built.
        EXPECT_FALSE (editor->isButtonEnabled (ZphsynthAAudioProcessorEditor::revertButton));
        drain();
        EXPECT_TRUE (editor->isButtonEnabled (ZphsynthAAudioProcessorEditor::revertButton));
    }

    TEST_F (EditorDrainTest, ARenameShowsTheNewNameWithoutAProgramChange)
    {
        openEditor();
        drain();
        // The program index stays the same, so a label refreshed only on a change of index would
        // keep the old name.
        synth->changeProgramName (synth->getCurrentProgram(), "Renamed");
        drain();
        EXPECT_EQ (editor->getProgramNameLabel().getText(), juce::String ("Renamed"));
    }

    TEST_F (EditorDrainTest, AnEmptyQueueChangesNothing)
    {
        openEditor();
        drain();
        // No program number reads "x", so the text survives only if a drain with nothing pending
        // leaves the label alone.
        editor->getProgramNumberLabel().setText ("x", juce::dontSendNotification);
        drain();
        EXPECT_EQ (editor->getProgramNumberLabel().getText(), juce::String ("x"));
    }

    TEST_F (EditorDrainTest, AProgramChangeReleasesHeldButtons)
    {
        using Editor = ZphsynthAAudioProcessorEditor;
        openEditor();
        drain();

        // The down state is set directly, standing in for a mouse button that is still held when
        // the program changes.
        for (auto id : { Editor::initButton, Editor::copyButton, Editor::nextButton, Editor::mapButton })
            editor->getButton (id).setState (juce::Button::buttonDown);

        selectProgram (5);
        drain();

        for (auto id : { Editor::initButton, Editor::copyButton, Editor::nextButton, Editor::mapButton })
            EXPECT_EQ (editor->getButton (id).getState(), juce::Button::buttonNormal) << (int) id;
    }

    TEST_F (EditorDrainTest, EditingTheNameSwitchesTheButtonsOffAndBackAsTheProgramAllows)
    {
        using Editor = ZphsynthAAudioProcessorEditor;
        // Paste is among the buttons expected to be enabled at the end, so the clipboard is filled
        // before the editor opens.
        synth->copyCurrentProgramToClipboard();
        openEditor();
        drain();
        // The edit enables Revert. Without it, the checks on that button's bright face and on its
        // return would have nothing to show.
        synth->setParameterNotifyingHost (idOf ("Master Gain"), 0.2f);
        drain();
        ASSERT_TRUE (editor->isButtonEnabled (Editor::revertButton));

        editor->programNameEditorShown();

        // The sweep takes in the highlight button too, which is off after editing as well and so
        // is missing from the list of those that come back.
        for (int id = 0; id < Editor::numButtons; ++id)
            EXPECT_FALSE (editor->isButtonEnabled ((Editor::ButtonId) id)) << id;

        // Lit ones keep their bright face in every state; the others are dim.
        const auto& images = editor->getImageSet();
        auto& revert = editor->getButton (Editor::revertButton);
        // JUCE compares images by their shared pixel data, not by content, so this requires the
        // very face held by the image set. Revert shows its bright face when pressed even though
        // it is disabled.
        EXPECT_TRUE (revert.getDownImage() == images.getButtonFace (ImageSet::findFaceIndex ("Revert"), ImageSet::mouseOverFace));
        auto& init = editor->getButton (Editor::initButton);
        // Init was not lit, so hovering over it must not brighten it while the name is being
        // edited.
        EXPECT_TRUE (init.getOverImage() == images.getButtonFace (ImageSet::findFaceIndex ("Init"), ImageSet::normalFace));

        editor->programNameEditorHidden();

        for (auto id : { Editor::initButton, Editor::revertButton, Editor::nextButton, Editor::previousButton,
                         Editor::copyButton, Editor::pasteButton, Editor::loadProgramButton, Editor::loadBankButton,
                         Editor::saveProgramButton, Editor::saveBankButton, Editor::mapButton, Editor::guiButton })
            EXPECT_TRUE (editor->isButtonEnabled (id)) << (int) id;

        EXPECT_FALSE (editor->isButtonEnabled (Editor::highlightButton));
        // Once editing ends, hovering brightens Init again, so the faces are restored along with
        // the enabled state.
        EXPECT_TRUE (init.getOverImage() == images.getButtonFace (ImageSet::findFaceIndex ("Init"), ImageSet::mouseOverFace));
    }
}
