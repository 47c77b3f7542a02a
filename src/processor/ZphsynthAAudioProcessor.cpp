#include "ZphsynthAAudioProcessor.h"

ZphsynthAAudioProcessor::ZphsynthAAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    setLatencySamples (initialLatencySamples);
}

ZphsynthAAudioProcessor::~ZphsynthAAudioProcessor() = default;

const juce::String ZphsynthAAudioProcessor::getName() const
{
    return "Quorvane";
}

void ZphsynthAAudioProcessor::prepareToPlay (double, int)
{
}

void ZphsynthAAudioProcessor::releaseResources()
{
}

void ZphsynthAAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

bool ZphsynthAAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Output only, and only as a stereo pair.
    if (! layouts.inputBuses.isEmpty())
        return false;

    for (const auto& bus : layouts.outputBuses)
        if (bus.size() != 2)
            return false;

    return true;
}

double ZphsynthAAudioProcessor::getTailLengthSeconds() const  { return 0.0; }
bool ZphsynthAAudioProcessor::acceptsMidi() const              { return true; }
bool ZphsynthAAudioProcessor::producesMidi() const             { return false; }

juce::AudioProcessorEditor* ZphsynthAAudioProcessor::createEditor()
{
    return nullptr;
}

bool ZphsynthAAudioProcessor::hasEditor() const
{
    return false;
}

int ZphsynthAAudioProcessor::getNumPrograms()
{
    return 1;
}

int ZphsynthAAudioProcessor::getCurrentProgram()
{
    return 0;
}

void ZphsynthAAudioProcessor::setCurrentProgram (int)
{
}

const juce::String ZphsynthAAudioProcessor::getProgramName (int)
{
    return {};
}

void ZphsynthAAudioProcessor::changeProgramName (int, const juce::String&)
{
}

void ZphsynthAAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void ZphsynthAAudioProcessor::setStateInformation (const void*, int)
{
}

namespace
{
    bool isValidParameterId (int parameterId)
    {
        return parameterId >= 0 && parameterId < numParameters;
    }
}

int ZphsynthAAudioProcessor::getNumParameters()
{
    return numParameters;
}

const juce::String ZphsynthAAudioProcessor::getParameterName (int parameterId)
{
    if (! isValidParameterId (parameterId))
        return {};

    return juce::String::fromUTF8 (parameterTable[(size_t) parameterId]->name.c_str());
}

float ZphsynthAAudioProcessor::getParameter (int parameterId)
{
    if (! isValidParameterId (parameterId))
        return 0.0f;

    return (float) parameterTable[(size_t) parameterId]->getValue();
}

const juce::String ZphsynthAAudioProcessor::getParameterText (int parameterId)
{
    return juce::String::fromUTF8 (ParameterModel::getParameterText (parameterId).c_str());
}

bool ZphsynthAAudioProcessor::isParameterAutomatable (int parameterId) const
{
    if (! isValidParameterId (parameterId))
        return false;

    const auto kind = parameterTable[(size_t) parameterId]->kind;
    return kind == ParamKind::modulatable || kind == ParamKind::routeMap;
}

bool ZphsynthAAudioProcessor::isMetaParameter (int parameterId) const
{
    return ParameterModel::isMetaParameter (parameterId);
}

const juce::String ZphsynthAAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String ZphsynthAAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

bool ZphsynthAAudioProcessor::isInputChannelStereoPair (int) const   { return true; }
bool ZphsynthAAudioProcessor::isOutputChannelStereoPair (int) const  { return true; }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZphsynthAAudioProcessor();
}
