#include "FuzzProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

ZphsynthAAudioProcessor& fuzzProcessor()
{
    // Kept for the whole run and never torn down: the process ends after its last input.
    static auto* const juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    static auto* const processor = new ZphsynthAAudioProcessor();
    juce::ignoreUnused (juceInitialiser);
    return *processor;
}
