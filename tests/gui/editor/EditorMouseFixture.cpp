/*
 * Drives an editor with mouse events as a user would and records, in order, what its processor
 * reports to listeners. A test calls openInWindow first, because the lookups and the wheel use the
 * open editor; that call also empties the log, so later entries come from the test's own actions.
 * From there a test finds a control by name, turns it into a point with centreOf, sends presses
 * and drags to that point, and reads the log. Clicks are judged only when a time window ends, so
 * results are read after waitOutClickWindow.
 */
#include "EditorMouseFixture.h"

#include "params/ParameterModel.h"
#include "params/PluginParameter.h"
#include "processor/ProcessorTestAccess.h"

namespace guitest
{
    HostLog::HostLog (juce::AudioProcessor& processorToWatch)  : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    // The processor is held by reference and has to outlive the log. In the fixture the log is a
    // member of the derived class, so it is destroyed before the base's synth.
    HostLog::~HostLog()
    {
        processor.removeListener (this);
    }

    void HostLog::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
    {
        entries.push_back ({ "value", parameterIndex, newValue });
    }

    void HostLog::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
    {
        entries.push_back ({ "begin", parameterIndex, 0.0f });
    }

    void HostLog::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
    {
        entries.push_back ({ "end", parameterIndex, 0.0f });
    }

    // Ids and values are dropped and the order is kept, so a double-click reads as "begin",
    // "value", "end".
    std::vector<std::string> HostLog::about (int parameterId) const
    {
        std::vector<std::string> kinds;

        for (const auto& entry : entries)
            if (entry.id == parameterId)
                kinds.push_back (entry.kind);

        return kinds;
    }

    //==============================================================================
    EditorMouseFixture::EditorMouseFixture()
    {
        synth->initProgram();
    }

    EditorMouseFixture::~EditorMouseFixture()
    {
        // Menus are windows of their own, so any left open are dismissed while the editor still
        // exists.
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
    }

    ZphsynthAAudioProcessorEditor& EditorMouseFixture::openInWindow()
    {
        auto& window = showWindow (ZphsynthAAudioProcessorEditor::openWidth, ZphsynthAAudioProcessorEditor::editorHeight);
        openEditor();
        window.addAndMakeVisible (*editor);
        drain();
        host.entries.clear();
        return *editor;
    }

    Knob& EditorMouseFixture::knobFor (const juce::String& parameterName) const
    {
        auto* knob = dynamic_cast<Knob*> (editor->getControlTable()[(size_t) idOf (parameterName)].main);
        EXPECT_NE (knob, nullptr) << parameterName;
        return *knob;
    }

    ModulatorTag& EditorMouseFixture::tagFor (const juce::String& text) const
    {
        for (const auto& tag : editor->getModulatorTags())
            if (tag->text == text)
                return *tag;

        ADD_FAILURE() << "no tag " << text;
        return *editor->getModulatorTags().front();
    }

    juce::Point<int> EditorMouseFixture::centreOf (const Knob& knob)
    {
        return juce::Point<float> (knob.centreX, knob.centreY).roundToInt();
    }

    juce::Point<int> EditorMouseFixture::centreOf (const ModulatorTag& tag)
    {
        // Halves are rounded down: a tag at x 10 with width 15 gives 17.
        return { tag.boundsX + tag.boundsWidth / 2, tag.boundsY + tag.boundsHeight / 2 };
    }

    void EditorMouseFixture::click (juce::Point<int> at)
    {
        mouseDown (at);
        mouseUp (at);
    }

    // The list must not be empty. The first drag repeats the press point and so moves nothing; the
    // release is at the last point.
    void EditorMouseFixture::dragThrough (std::initializer_list<juce::Point<int>> points)
    {
        mouseDown (*points.begin());

        for (auto point : points)
            mouseDrag (point);

        mouseUp (*(points.end() - 1));
    }

    void EditorMouseFixture::rightClick (juce::Point<int> at)
    {
        mouseDown (at, juce::ModifierKeys::rightButtonModifier);
        mouseUp (at);
    }

    void EditorMouseFixture::wheel (juce::Point<int> at, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        // The offset is shared by all calls and grows by 1000 ms each time, so every wheel event
        // is stamped at least a second after the one before.
        static juce::int64 wheelTime = 0;
        wheelTime += 1000;
        editor->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                             juce::Time::getMillisecondCounter() + wheelTime, details);
    }

    void EditorMouseFixture::waitOutClickWindow()
    {
        // The extra 150 ms leaves room for the timer's callback to be delivered late.
        pumpMessages (MouseClickTimer1::periodMs + 150);
    }

    void EditorMouseFixture::assignRoute (const juce::String& assignmentName, const juce::String& targetName)
    {
        // A route is an ordinary parameter whose value encodes the target. The host log hears this
        // write too, so tests clear it afterwards.
        synth->setParameterNotifyingHost (idOf (assignmentName), (float) targetIndexToValue (idOf (targetName)));
        drain();
    }

    int EditorMouseFixture::queuedNotices (ChangeNotice::Kind kind) const
    {
        const auto& queue = ProcessorTestAccess::notices (*synth);
        int count = 0;

        // Nothing is taken out of the queue, so the next drain still finds every notice.
        for (int i = 0; i < queue.size(); ++i)
            count += queue[i].kind == kind ? 1 : 0;

        return count;
    }
}
