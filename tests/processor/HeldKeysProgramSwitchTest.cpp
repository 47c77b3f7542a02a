#include "platform/SystemInfo.h"
#include "processor/ProcessorTestAccess.h"
#include "synth/engine/SynthEngine.h"
#include "synth/engine/ThumbMaster.h"

#include <gtest/gtest.h>

#include <bitset>
#include <memory>

namespace
{
    constexpr int chordNotes[] = { 60, 64, 67, 71, 48, 52, 55, 59, 72, 76, 79, 83, 36, 40, 43, 47 };
    constexpr int blocksBetweenSteps = 3;

    /** The factory programs on a processor built for a given number of processors. */
    class Player
    {
    public:
        explicit Player (int processorCount)
        {
            platform::overrideLogicalProcessorCount (processorCount);
            processor = std::make_unique<ZphsynthAAudioProcessor>();
            platform::overrideLogicalProcessorCount (0);
            processor->prepareToPlay (48000.0, buffer.getNumSamples());
        }

        void select (const char* name)
        {
            for (int i = 0; i < processor->getNumPrograms(); ++i)
            {
                if (processor->getProgramName (i) == juce::String (name))
                {
                    processor->setCurrentProgram (i);
                    play (0);
                    return;
                }
            }

            ADD_FAILURE() << "no program " << name;
        }

        /** Presses the first notes keys of the chord (none: just renders). */
        void play (int notes)
        {
            for (int b = 0; b < blocksBetweenSteps; ++b)
            {
                midi.clear();

                for (int i = 0; i < notes && b == 0; ++i)
                    midi.addEvent (juce::MidiMessage::noteOn (1, chordNotes[i], (juce::uint8) 100), 0);

                processor->processBlock (buffer, midi);
            }
        }

        int soundingVoices() const
        {
            int voices = 0;

            for (const auto mask : engine().getThumbMaster().activeMasks)
                voices += (int) std::bitset<32> ((unsigned int) mask).count();

            return voices;
        }

        size_t heldKeys() const   { return engine().getHeldNotes().size(); }

    private:
        SynthEngine& engine() const   { return ProcessorTestAccess::engine (*processor); }

        std::unique_ptr<ZphsynthAAudioProcessor> processor;
        juce::AudioBuffer<float> buffer { 2, 256 };
        juce::MidiBuffer midi;
    };

    // Keys held through switches to a unison-4 program (Max Polyphony 8) and back. With
    // 8 groups of 2 slots and every slot taken, members of one note can land on the
    // same slot, so a chord of two or more notes sounds 6 voices there instead of 8.
    TEST (HeldKeysProgramSwitch, HeldKeysSoundAgainAfterEverySwitchToAndFromAUnisonProgram)
    {
        const struct { int processors, held, unisonVoices, singleVoices; } cases[] =
        {
            { 1, 4, 8, 4 }, { 1, 8, 8, 8 }, { 1, 12, 8, 8 }, { 1, 16, 8, 8 },
            { 8, 4, 8, 4 }, { 8, 8, 6, 8 }, { 8, 12, 6, 8 }, { 8, 16, 6, 8 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.processors << " processors, " << c.held << " keys");
            Player player (c.processors);
            player.select ("Classic Saw Lead");
            player.play (c.held);
            ASSERT_EQ (player.soundingVoices(), c.singleVoices);

            for (int round = 0; round < 2; ++round)
            {
                player.select ("Supersaw Pad");
                EXPECT_EQ (player.heldKeys(), (size_t) c.held);
                EXPECT_EQ (player.soundingVoices(), c.unisonVoices);

                player.select ("Classic Saw Lead");
                EXPECT_EQ (player.heldKeys(), (size_t) c.held);
                EXPECT_EQ (player.soundingVoices(), c.singleVoices);
            }
        }
    }
}
