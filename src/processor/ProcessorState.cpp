// The host's state chunk.
#include "processor/ZphsynthAAudioProcessor.h"

void ZphsynthAAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void ZphsynthAAudioProcessor::setStateInformation (const void*, int)
{
}
