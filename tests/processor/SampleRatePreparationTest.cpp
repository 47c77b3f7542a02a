/*
 * Prepares one processor at five sample rates in turn and checks that the engine, the parameter
 * model and the reported latency all agree with the settings computed for that rate. Reusing the
 * processor shows that each call replaces the values of the one before.
 */
#include "processor/ProcessorTestAccess.h"
#include "synth/engine/SynthEngine.h"

#include <gtest/gtest.h>

// What prepareToPlay hands on: one settings record to the engine, the parameter model's
// cutoff texts and the latency the host sees.
TEST (SampleRatePreparation, TheEngineTheCutoffTextsAndTheLatencyFollowOneRecord)
{
    ZphsynthAAudioProcessor processor;
    const auto lpfCutoff = processor.findParameterIndex ("LPF Fc");
    const auto& model = processor.getParameterModel();

    // Half of 22050 Hz is 11025 Hz, so a top of 20000 Hz would not fit there.
    const struct { double rate; const char* top; } cases[] =
    {
        { 22050.0, "10000 Hz" }, { 44100.0, "20000 Hz" }, { 48000.0, "20000 Hz" }, { 96000.0, "20000 Hz" }, { 192000.0, "20000 Hz" }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        processor.prepareToPlay (c.rate, 512);
        const auto settings = SampleRateSettings::forRate (c.rate);

        EXPECT_EQ (settings.lookahead, processor.getLatencySamples());
        EXPECT_EQ (settings.sampleRate, ProcessorTestAccess::engine (processor).getSampleRate());
        EXPECT_EQ (settings.cutoffLogBase, model.cutoffLogBase);
        EXPECT_EQ (settings.cutoffLogRange, model.cutoffLogRange);

        // The two ends of the normalised range; the bottom text is the same at every rate.
        processor.setParameter (lpfCutoff, 1.0f);
        EXPECT_EQ (juce::String (c.top), processor.getParameterText (lpfCutoff));
        processor.setParameter (lpfCutoff, 0.0f);
        EXPECT_EQ (juce::String ("7 Hz"), processor.getParameterText (lpfCutoff));
    }
}
