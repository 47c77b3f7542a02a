#pragma once

#include "EditorFixture.h"

#include <string>
#include <vector>

namespace guitest
{
    /** Logs what the real processor tells the host, in order:
        "begin <id>", "value <id> <value>", "end <id>". */
    class HostLog : public juce::AudioProcessorListener
    {
    public:
        explicit HostLog (juce::AudioProcessor& processorToWatch);
        ~HostLog() override;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

        /** The entries about one parameter. */
        std::vector<std::string> about (int parameterId) const;

        struct Entry
        {
            std::string kind;
            int id;
            float value;
        };

        std::vector<Entry> entries;

    private:
        juce::AudioProcessor& processor;
    };

    /** An editor on the real processor, shown in a window wide enough for the open
        drawer, with its current program at the defaults and no route assigned; the
        mouse goes to it through the window's peer. */
    class EditorMouseFixture : public EditorFixture
    {
    protected:
        EditorMouseFixture();
        ~EditorMouseFixture() override;

        /** Opens the editor in the window and drains its first notices. */
        ZphsynthAAudioProcessorEditor& openInWindow();

        Knob& knobFor (const juce::String& parameterName) const;
        ModulatorTag& tagFor (const juce::String& text) const;
        static juce::Point<int> centreOf (const Knob& knob);
        static juce::Point<int> centreOf (const ModulatorTag& tag);

        /** A press and release at one point. */
        void click (juce::Point<int> at);

        /** Presses at one point, moves through the others and releases at the last. */
        void dragThrough (std::initializer_list<juce::Point<int>> points);

        void rightClick (juce::Point<int> at);
        void wheel (juce::Point<int> at, float deltaY);

        /** Runs the message loop past the click window's end. */
        static void waitOutClickWindow();

        /** Assigns a route as the host does and lets the editor show it. */
        void assignRoute (const juce::String& assignmentName, const juce::String& targetName);

        /** How many notices of the kind the processor holds for the next drain. */
        int queuedNotices (ChangeNotice::Kind kind) const;

        HostLog host { *synth };
    };
}
