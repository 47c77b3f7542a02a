// Two instances side by side: closing one editor leaves the other's look-and-feel,
// panels and modal components alone, and nothing reaches a closed editor.
#include "EditorFixture.h"

#include "panels/AlertPanel.h"
#include "processor/ProcessorTestAccess.h"

namespace guitest
{
    namespace
    {
        /** Records the gestures the processor reports to its listeners. */
        struct GestureLog : juce::AudioProcessorListener
        {
            // These two are pure virtual in the listener interface, so they must be defined, but
            // the tests here look only at gestures.
            void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
            void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int id) override { begun.push_back (id); }
            void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int id) override   { ended.push_back (id); }

            // Ids are kept in order of arrival and never merged, so comparing with a one-element
            // vector checks both which parameter it was and that it came exactly once.
            std::vector<int> begun, ended;
        };
    }

    class EditorLifetimeTest : public EditorFixture
    {
    protected:
        std::unique_ptr<ZphsynthAAudioProcessor> otherSynth = std::make_unique<ZphsynthAAudioProcessor>();

        // This runs before the base fixture is torn down, so the editor goes while the processor
        // it was opened on still exists. Editors opened on otherSynth are locals of the test
        // bodies and are already gone by then.
        ~EditorLifetimeTest() override
        {
            editor.reset();
            otherSynth.reset();
        }
    };

    TEST_F (EditorLifetimeTest, EachEditorDrawsWithItsOwnLookAndFeelAndLeavesTheDefaultAlone)
    {
        // The reference is taken before any editor exists, so the later address comparisons would
        // notice an editor that installed itself as the default and one that failed to restore it.
        auto& processWide = juce::LookAndFeel::getDefaultLookAndFeel();
        auto& first = openEditor();
        auto second = std::make_unique<ZphsynthAAudioProcessorEditor> (*otherSynth);

        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &processWide);
        EXPECT_EQ (&first.getLookAndFeel(), &first.getLook());
        // A child without a look-and-feel of its own takes its parent's, so asking a button, and
        // later a label, shows that the lookup ends at its own editor.
        EXPECT_EQ (&second->getButton (ZphsynthAAudioProcessorEditor::initButton).getLookAndFeel(), &second->getLook());
        EXPECT_NE (&first.getLook(), &second->getLook());

        editor.reset();

        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &processWide);
        EXPECT_EQ (&second->getProgramNameLabel().getLookAndFeel(), &second->getLook());
        // Painting the survivor makes it actually use its look-and-feel after the other editor's
        // has been destroyed.
        EXPECT_TRUE (snapshot (*second).isValid());

        // Reopened after the other closed, in either order.
        openEditor();
        // This is the reverse order: now the older editor closes and the newer one has to stay
        // intact.
        second.reset();
        EXPECT_EQ (&editor->getKnobs().front()->component->getLookAndFeel(), &editor->getLook());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &processWide);
    }

    TEST_F (EditorLifetimeTest, ClosingOneEditorDismissesOnlyItsOwnModalComponents)
    {
        // The message has to be waiting before the second editor opens, so that its alert panel is
        // up and the parent check below can tell whether closing the first editor took it down.
        ProcessorTestAccess::pendingMessage (*otherSynth) = "Saved session appears invalid/corrupted.";
        auto& first = openEditor();
        auto second = std::make_unique<ZphsynthAAudioProcessorEditor> (*otherSynth);

        // Outside both editors: one the first editor opened and adopted, and one of
        // nobody's. (Kept off the desktop: two modal desktop windows keep bringing
        // each other to the front.)
        juce::Component firstsChild, secondsChild, firstsWindow, strangersWindow;

        first.addAndMakeVisible (firstsChild);
        second->addAndMakeVisible (secondsChild);
        // This component has no parent, so adoption is the only thing that ties it to the first
        // editor; firstsChild is tied by parentage instead.
        first.adoptModal (firstsWindow);

        // The last one entered is the foremost, so the first editor's two lie above the two that
        // must survive.
        for (auto* modal : { &strangersWindow, &secondsChild, &firstsWindow, &firstsChild })
            modal->enterModalState (false);

        editor.reset();

        // Passing false asks whether the component is anywhere in the modal stack. With true only
        // the foremost would count, and the survivors could not be checked together.
        EXPECT_FALSE (firstsChild.isCurrentlyModal (false));
        EXPECT_FALSE (firstsWindow.isCurrentlyModal (false));
        EXPECT_TRUE (secondsChild.isCurrentlyModal (false));
        EXPECT_TRUE (strangersWindow.isCurrentlyModal (false));
        EXPECT_EQ (second->getAlertPanel().getParentComponent(), second.get());

        // The survivors leave their modal state before these locals are destroyed, and the message
        // loop then runs so that the modal manager can finish its deferred clean-up.
        for (auto* modal : { &secondsChild, &strangersWindow })
            modal->exitModalState (0);

        pumpMessages (50);
    }

    TEST_F (EditorLifetimeTest, AProgramChangeDismissesOnlyTheEditorsOwnModalComponents)
    {
        auto& first = openEditor();
        auto second = std::make_unique<ZphsynthAAudioProcessorEditor> (*otherSynth);
        juce::Component firstsChild, secondsChild;
        first.addAndMakeVisible (firstsChild);
        second->addAndMakeVisible (secondsChild);
        secondsChild.enterModalState (false);
        firstsChild.enterModalState (false);

        // The switch is made on synth only. The second editor belongs to otherSynth, so its child
        // has to stay modal although the first editor clears its own.
        selectProgram (3);
        drain();

        EXPECT_FALSE (firstsChild.isCurrentlyModal (false));
        EXPECT_TRUE (secondsChild.isCurrentlyModal (false));
        secondsChild.exitModalState (0);
        pumpMessages (50);
    }

    TEST_F (EditorLifetimeTest, ModalCallbacksReachTheEditorOnlyWhileItIsOpen)
    {
        int calls = 0;
        // Adding the result makes each delivery count one, since the dialog exits with 1 both
        // times.
        auto callback = [&calls] (ZphsynthAAudioProcessorEditor&, int result) { calls += result; };

        juce::Component dialog;
        dialog.setBounds (700, 700, 20, 20);
        dialog.addToDesktop (0);

        auto& view = openEditor();
        dialog.enterModalState (false, view.makeModalCallback (callback));
        dialog.exitModalState (1);
        // Modal callbacks are delivered through the message loop, so the count means nothing until
        // it has run.
        pumpMessages (50);
        EXPECT_EQ (calls, 1);

        dialog.enterModalState (false, editor->makeModalCallback (callback));
        // The editor goes between the dialog's opening and its exit. The modal manager still holds
        // the callback and will finish it, yet the count must stay at 1.
        editor.reset();
        dialog.exitModalState (1);
        pumpMessages (50);
        EXPECT_EQ (calls, 1);
    }

    TEST_F (EditorLifetimeTest, ClosingEndsAnOpenGestureAndDisarmsLearning)
    {
        GestureLog log;
        // The log is a local that dies before synth, so it has to be removed again at the end of
        // the test.
        synth->addListener (&log);
        auto& view = openEditor();
        const int gain = idOf ("Master Gain");

        view.openGesture (gain);
        synth->setLearnArmed (gain, true);
        editor.reset();

        // Nothing in the test ends the gesture itself, so the single end can only come from
        // closing the editor.
        EXPECT_EQ (log.begun, std::vector<int> { gain });
        EXPECT_EQ (log.ended, std::vector<int> { gain });

        // Disarmed: a controller now maps nothing.
        {
            // The program lock is taken before the control lock, and the block releases both
            // before the mappings are queried.
            const ProcessorLock::ScopedWrite programScope (synth->getProgramLock());
            const ProcessorLock::ScopedWrite controlScope (synth->getControlLock());
            synth->handleMidiController (7, 64);
        }

        EXPECT_FALSE (synth->hasControllerMappings());
        synth->removeListener (&log);
    }

    TEST_F (EditorLifetimeTest, ClosingWhileTheNameIsBeingEditedKeepsTheOldName)
    {
        auto& view = openEditor();
        drain();
        showEditorInWindow();
        const int program = synth->getCurrentProgram();
        const auto name = synth->getProgramName (program);

        view.getProgramNameLabel().showEditor();
        // A label has a text editor only while it is being edited; null here would mean that
        // editing never started.
        auto* textEditor = view.getProgramNameLabel().getCurrentTextEditor();
        ASSERT_NE (textEditor, nullptr);
        textEditor->setText ("Typed but never committed");
        editor.reset();

        EXPECT_EQ (synth->getProgramName (program), name);
    }

    TEST_F (EditorLifetimeTest, ClosingWithTheProgramPopupOpenDismissesItAndNothingReachesTheEditor)
    {
        auto& view = openEditor();
        drain();
        showEditorInWindow();
        const int program = synth->getCurrentProgram();

        // Held down past the hold time, the next-program button opens the popup.
        const auto button = view.getButton (ZphsynthAAudioProcessorEditor::nextButton).getBounds().getCentre();
        mouseDown (button);
        pumpMessages (700);
        // A SafePointer becomes null when its component is deleted, so the check after closing
        // proves that the popup is destroyed and not merely hidden.
        juce::Component::SafePointer<juce::CallOutBox> popup = view.getProgramPopupSlot();
        ASSERT_NE (popup, nullptr);
        ASSERT_TRUE (popup->isCurrentlyModal (false));

        editor.reset();
        pumpMessages (100);
        // The button is released only after the editor has gone; the unchanged program shows that
        // this late release did not act as a press of the next-program button.
        mouseUp (button);

        EXPECT_EQ (popup, nullptr);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ (synth->getCurrentProgram(), program);
    }
}
