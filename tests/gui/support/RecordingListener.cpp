/*
 * Turns the processor's listener callbacks and its onSetParameter hook into one ordered list of
 * text entries. Each arrival goes through note, so sets, values and gestures can be compared in
 * the order they happened.
 */
#include "RecordingListener.h"

namespace guitest
{
    std::string entry (const char* kind, int parameterId, float value)
    {
        // Always seven decimals: entry ("set", 12, 0.5f) gives "set 12 0.5000000". Build expected
        // entries with this function, not by hand.
        return entry (kind, parameterId) + " " + juce::String (value, 7).toStdString();
    }

    std::string entry (const char* kind, int parameterId)
    {
        return std::string (kind) + " " + std::to_string (parameterId);
    }

    RecordingListener::RecordingListener (FakeProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        processor.addListener (this);
        // The hook holds one function, so a second recorder on the same processor would take the
        // sets away from the first.
        processor.onSetParameter = [this] (int id, float value) { note (entry ("set", id, value), value); };
    }

    RecordingListener::~RecordingListener()
    {
        // The hook captured this object, so it must be emptied before the object goes.
        processor.onSetParameter = nullptr;
        processor.removeListener (this);
    }

    void RecordingListener::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
    {
        note (entry ("value", parameterIndex, newValue), newValue);
    }

    void RecordingListener::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&)
    {
        note ("display", 0.0f);
    }

    void RecordingListener::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
    {
        note (entry ("begin", parameterIndex), 0.0f);
    }

    void RecordingListener::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
    {
        note (entry ("end", parameterIndex), 0.0f);
    }

    std::vector<float> RecordingListener::sentValues() const
    {
        std::vector<float> result;

        for (const auto& [text, value] : values)
            if (text.rfind ("value ", 0) == 0)
                result.push_back (value);

        return result;
    }

    void RecordingListener::note (const std::string& text, float value)
    {
        // The log is public for tests to compare; the private list keeps the unrounded float that
        // sentValues returns.
        log.push_back (text);
        values.emplace_back (text, value);
    }
}
