#pragma once

#include "FakeProcessor.h"

#include <string>
#include <vector>

namespace guitest
{
    /** Logs, in order, what a host would be told by the fake processor and what the
        processor was asked to apply:
        "set <id> <value>", "value <id> <value>", "begin <id>", "end <id>", "display". */
    class RecordingListener : public juce::AudioProcessorListener
    {
    public:
        explicit RecordingListener (FakeProcessor& processorToWatch);
        ~RecordingListener() override;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

        /** The "value" entries' values, in order. */
        std::vector<float> sentValues() const;

        void clear()    { log.clear(); values.clear(); }

        std::vector<std::string> log;

    private:
        void note (const std::string& entry, float value);

        FakeProcessor& processor;
        std::vector<std::pair<std::string, float>> values;
    };

    /** A log entry with the value as the log writes it. */
    std::string entry (const char* kind, int parameterId, float value);
    std::string entry (const char* kind, int parameterId);
}
