/*
 * Checks what a host is told by a processor that has just been built and not prepared for
 * playback: which bus layouts it takes, its constant properties, and the text of a parameter. The
 * tests share no state. The last one sets the parameter from a second thread while the first reads
 * its text, and compares the readings with texts taken beforehand on one thread.
 */
#include "processor/ZphsynthAAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    juce::AudioProcessor::BusesLayout layoutOf (juce::Array<juce::AudioChannelSet> inputs,
                                                juce::Array<juce::AudioChannelSet> outputs)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = inputs;
        layout.outputBuses = outputs;
        return layout;
    }
}

TEST (HostAnswers, OnlyAStereoOutputIsAccepted)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZphsynthAAudioProcessor processor;

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutOf ({}, { juce::AudioChannelSet::stereo() })));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf ({}, { juce::AudioChannelSet::mono() })));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf ({}, { juce::AudioChannelSet::disabled() })));
    // The output alone would pass; adding a stereo input bus is what makes the layout
    // unacceptable.
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf ({ juce::AudioChannelSet::stereo() },
                                                                 { juce::AudioChannelSet::stereo() })));
}

TEST (HostAnswers, FixedAnswers)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZphsynthAAudioProcessor processor;

    EXPECT_EQ (juce::String ("Quorvane"), processor.getName());
    EXPECT_EQ (0.0, processor.getTailLengthSeconds());
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (400, processor.getLatencySamples());

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (juce::String ("1"), processor.getOutputChannelName (0));
    // Channel names count from one and indexes from zero, so index 1 is named "2".
    EXPECT_EQ (juce::String ("2"), processor.getOutputChannelName (1));
    EXPECT_TRUE (processor.isOutputChannelStereoPair (0));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST (HostAnswers, AParameterTextReadWhileTheHostSetsTheValueIsTheTextOfAValueSet)
{
    // Meant for a ThreadSanitizer build too, which sees a text read without the lock.
    juce::ScopedJuceInitialiser_GUI juce;
    ZphsynthAAudioProcessor processor;
    const int gain = processor.findParameterIndex ("Master Gain");
    const float values[] = { 0.25f, 0.75f };
    juce::String texts[2];

    for (int i = 0; i < 2; ++i)
    {
        processor.setParameter (gain, values[i]);
        texts[i] = processor.getParameterText (gain);
    }

    // With equal texts the reads below could not tell one value from the other.
    ASSERT_NE (texts[0], texts[1]);
    std::atomic<bool> done { false };

    // Sets 0.25 on even turns and 0.75 on odd ones until done is true.
    std::thread host ([&]
    {
        for (int i = 0; ! done; ++i)
            processor.setParameter (gain, values[i % 2]);
    });

    for (int read = 0; read < 20000; ++read)
    {
        const auto text = processor.getParameterText (gain);
        ASSERT_TRUE (text == texts[0] || text == texts[1]) << text;
    }

    // The flag has to be set before the join, because the host thread's loop ends on nothing else.
    done = true;
    host.join();
}
