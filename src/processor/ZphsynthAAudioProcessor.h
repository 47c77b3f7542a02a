#pragma once

#include "params/ParameterModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's processor: the host's entry into the instrument. It owns the
    parameter model and answers the host's parameter calls by parameter id. */
class ZphsynthAAudioProcessor : public juce::AudioProcessor,
                                public ParameterModel
{
public:
    ZphsynthAAudioProcessor();
    ~ZphsynthAAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The host addresses parameters by id through JUCE's legacy parameter calls.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override;
    const juce::String getParameterName (int parameterId) override;
    float getParameter (int parameterId) override;
    const juce::String getParameterText (int parameterId) override;
    bool isParameterAutomatable (int parameterId) const override;
    bool isMetaParameter (int parameterId) const override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    /** The latency reported before the host first prepares the plug-in. */
    static constexpr int initialLatencySamples = 400;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZphsynthAAudioProcessor)
};
