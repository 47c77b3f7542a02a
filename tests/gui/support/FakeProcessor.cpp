/*
 * Registers the plain parameters and passes reports, gestures and display updates on to the
 * AudioProcessor listener calls. A set alone goes only to the onSetParameter hook and stores no
 * value.
 */
#include "FakeProcessor.h"

namespace guitest
{
    FakeProcessor::FakeProcessor()
    {
        // Adding the ids in ascending order makes each id equal to its parameter index, which is
        // what the listeners are given.
        for (int id = 0; id < numParameters; ++id)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID { juce::String (id), 1 },
                                                         juce::String (id), 0.0f, 1.0f, 0.0f));
    }

    void FakeProcessor::setParameter (int parameterId, float newValue)
    {
        if (onSetParameter)
            onSetParameter (parameterId, newValue);
    }

    void FakeProcessor::setParameterNotifyingHost (int parameterId, float newValue)
    {
        // The hook runs before the host report, so a recorder logs "set 5 ..." ahead of "value 5
        // ..." for one change.
        setParameter (parameterId, newValue);
        reportToHost (parameterId, newValue);
    }

    void FakeProcessor::reportToHost (int parameterId, float value)
    {
        // JUCE marks these index-based calls as deprecated; the warning is silenced around the one
        // call only.
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        sendParamChangeMessageToListeners (parameterId, value);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }

    void FakeProcessor::beginParameterChangeGesture (int parameterId)
    {
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        AudioProcessor::beginParameterChangeGesture (parameterId);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }

    void FakeProcessor::endParameterChangeGesture (int parameterId)
    {
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        AudioProcessor::endParameterChangeGesture (parameterId);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }

    void FakeProcessor::updateHostDisplay()
    {
        AudioProcessor::updateHostDisplay();
    }
}
