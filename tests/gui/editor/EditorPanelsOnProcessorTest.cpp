// The Map and GUI panels in the editor on the real processor: controllers learned from a
// MIDI block, and a colour picked, shown on the knobs, saved and read by the next editor.
#include "WindowedEditorFixture.h"

#include "panels/ccGUIComponent.h"
#include "panels/guiGUIComponent.h"
#include "processor/ProcessorTestAccess.h"

namespace guitest
{
    // These tests join the audio side to the window: a block is processed first, and the editor is
    // then brought up to date by a drain or by pumped messages.
    class EditorPanelsOnProcessorTest : public WindowedEditorFixture
    {
    protected:
        /** Runs one audio block carrying a controller message, as a host delivers it. */
        void playController (int controller, int value)
        {
            // The event sits at sample 10, which must stay below the block size to fall inside the
            // block. The same size is given to prepareToPlay and to the buffer.
            constexpr int blockSize = 256;
            synth->prepareToPlay (44100.0, blockSize);
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 10);
            synth->processBlock (buffer, midi);
        }

        /** A point on the knob's body, well away from its notch. */
        static juce::Point<int> bodyPoint (const Knob& knob)
        {
            // The sample point is taken at the far end of the knob's travel: a value of 0.49 gives
            // 0.9 and a value of 0.5 gives 0.1, so it stays at least 0.4 of the travel from the
            // notch.
            return notchPoint (knob, knob.value < 0.5f ? 0.9f : 0.1f);
        }
    };

    TEST_F (EditorPanelsOnProcessorTest, ControllerLearnedFromAMidiBlockShowsOnBothArmedRowsAfterTheDrain)
    {
        constexpr int controller = 21, value = 100;
        auto& view = showEditor();
        const int ids[] { idOf ("Osc1 Gain"), idOf ("Osc1 Pan") };
        ASSERT_FALSE (view.isButtonEnabled (Editor::highlightButton));

        click (Editor::mapButton);
        auto* panel = view.getControllerPanel();
        ASSERT_NE (panel, nullptr);
        ASSERT_TRUE (panel->isCallOutOpen());

        for (const int id : ids)
        {
            auto& row = *panel->getRow (id);
            ASSERT_TRUE (row.learnButton.isShowing()) << nameOf (id);
            click (row.learnButton);
            EXPECT_TRUE (row.isLearning()) << nameOf (id);
            // The value must differ from 100 / 127 beforehand, or the equality check after the
            // drain would pass without the controller having moved anything.
            EXPECT_NE (valueOf (id), (float) value / 127.0f) << nameOf (id);
        }

        // Arming the second row leaves the first one armed, so a single controller message can be
        // learned by both.
        EXPECT_EQ (ProcessorTestAccess::controllers (*synth).getLearnArmed().count(), 2u);

        // Processing the block does the learning on the processor; the rows and the highlight
        // button are checked after drain has passed the result on to the editor.
        playController (controller, value);
        drain();

        for (const int id : ids)
        {
            SCOPED_TRACE (nameOf (id).toStdString());
            const auto& row = *panel->getRow (id);
            EXPECT_EQ (row.ccLabel.getText(), juce::String (controller));
            EXPECT_FALSE (row.isLearning());
            EXPECT_TRUE (row.removeButton.isEnabled());
            // The mapping is looked up by bank and by program within the bank, so the running
            // program number is split by division and remainder. With 128 programs per bank,
            // program 130 would be bank 1, program 2.
            EXPECT_EQ (synth->getControllerForParameter (synth->getCurrentProgram() / EditorFacingProcessor::programsPerBank,
                                                         synth->getCurrentProgram() % EditorFacingProcessor::programsPerBank, id),
                       controller);
            // The message that teaches the controller also sets the parameter: 100 / 127 is about
            // 0.787 on both knobs.
            EXPECT_FLOAT_EQ (valueOf (id), (float) value / 127.0f);
        }

        EXPECT_TRUE (ProcessorTestAccess::controllers (*synth).getLearnArmed().none());
        EXPECT_TRUE (panel->isCallOutOpen());
        EXPECT_TRUE (view.isButtonEnabled (Editor::highlightButton));
        EXPECT_TRUE (showsLitFaces (Editor::highlightButton));
    }

    TEST_F (EditorPanelsOnProcessorTest, APickedKnobBodyColourShowsOnTheKnobsAndTheNextEditorReadsItBack)
    {
        const juce::Colour picked (0xff112233);
        constexpr int knobBody = ColourTable::knobBody;
        // The test presses Save further down, so it stops here unless the settings file lies in
        // the test's own folder; otherwise it could overwrite real settings.
        ASSERT_TRUE (synth->getSettingsFile().isAChildOf (settingsFolder));

        auto& view = showEditor();
        const auto knobs = plainBackgroundKnobs();
        ASSERT_GE (knobs.size(), 2u);
        const auto before = snapshot (view);

        click (Editor::guiButton);
        auto* panel = view.getColourPanel();
        ASSERT_NE (panel, nullptr);

        auto& row = panel->getPage().getRow (knobBody);
        // Row n starts at n times the row height, so this scrolls the wanted row into view before
        // its label is clicked.
        panel->getPage().getViewport().setViewPosition (0, knobBody * guiGUIComponent::rowHeight);
        click (row.getNameLabel());
        ASSERT_EQ (panel->getSelectedRow(), knobBody);
        panel->getSelector().setCurrentColour (picked);
        // The selector's change reaches the editor through the message loop, so messages are
        // pumped before the colour table is read.
        pumpMessages (50);
        EXPECT_EQ (view.getColours()[knobBody].current, picked);

        click (panel->getSaveButton());
        EXPECT_EQ (panel->getNotice().getMessage(), guiGUIComponent::savedText);
        // The notice is dismissed first, so that the press that follows is meant for the panel and
        // not for the notice.
        click (panel->getNotice().getOkButton());

        // A press outside the box closes the panel, uncovering every knob.
        mouseDown ({ 3, 3 });
        mouseUp ({ 3, 3 });
        ASSERT_EQ (panel->getParentComponent(), nullptr);
        const auto after = snapshot (view);

        for (const auto* knob : { knobs.front(), knobs.back() })
        {
            SCOPED_TRACE (nameOf (knob->parameterIndex).toStdString());
            EXPECT_TRUE (pixelIs (before, bodyPoint (*knob), view.getColours()[knobBody].defaultColour, 24));
            EXPECT_TRUE (pixelIs (after, bodyPoint (*knob), picked, 24));
        }

        // The first editor is destroyed before the next one opens, so the colour read back cannot
        // come from the old editor's own table.
        editor.reset();
        auto& next = showEditor();
        EXPECT_EQ (next.getColours()[knobBody].current, picked);
        EXPECT_EQ (next.getColours()[knobBody].saved, picked);
        // The knobs are fetched again because the pointers gathered earlier belonged to the editor
        // that was destroyed.
        EXPECT_TRUE (pixelIs (snapshot (next), bodyPoint (*plainBackgroundKnobs().front()), picked, 24));
    }
}
