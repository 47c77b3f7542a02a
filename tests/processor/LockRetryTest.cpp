#include "processor/ProcessorTestAccess.h"
#include "synth/engine/SynthEngine.h"
#include "synth/engine/VoiceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;      // the audio thread may try for its locks for up to 200 us

    /** A processor with a note sounding, and another thread that holds its program lock
        for writing, as a host's parameter change does, while the audio thread renders. */
    class LockRetry : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor = std::make_unique<ZphsynthAAudioProcessor>();
            processor->prepareToPlay (sampleRate, blockSize);

            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            processor->processBlock (buffer, midi);
            ASSERT_FALSE (renderIsSilent()) << "the note must sound before the lock is held";
        }

        bool renderIsSilent()
        {
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            return buffer.getMagnitude (0, blockSize) == 0.0f;
        }

        struct BlockDuringHold
        {
            bool silent = false;
            bool returnedBeforeRelease = false;
        };

        /** Renders one block while another thread holds the program lock for hold. */
        BlockDuringHold renderDuringHold (Clock::duration hold)
        {
            std::atomic<bool> taken { false }, released { false };

            std::thread holder ([&]
            {
                auto& lock = processor->getProgramLock();
                lock.enterWrite();
                taken = true;
                const auto until = Clock::now() + hold;

                while (Clock::now() < until)
                    continue;

                released = true;
                lock.exitWrite();
            });

            while (! taken)
                std::this_thread::yield();

            BlockDuringHold result;
            result.silent = renderIsSilent();
            result.returnedBeforeRelease = ! released;
            holder.join();
            return result;
        }

        std::unique_ptr<ZphsynthAAudioProcessor> processor;
        juce::AudioBuffer<float> buffer { 2, blockSize };
    };

    // A hold as short as a host's value change is waited out; a machine that takes the
    // holder's processor away for longer may still cost a block, so most blocks must sound.
    TEST_F (LockRetry, ABlockMetByAShortHoldStillSounds)
    {
        constexpr int trials = 9;
        int sounding = 0;

        for (int i = 0; i < trials; ++i)
            if (! renderDuringHold (std::chrono::microseconds (10)).silent)
                ++sounding;

        EXPECT_GT (sounding, trials / 2);
    }

    // A host's value change met by another thread's read (a state save, say) does not
    // wait for it: the value stands at once, its notice is queued, the blocks rendered
    // meanwhile sound, and the engine has the value from the next block on.
    TEST_F (LockRetry, AValueChangeMetByAReaderNeitherWaitsNorSilencesBlocks)
    {
        const int parameterId = processor->findParameterIndex ("Osc1 Cents");
        ASSERT_GE (parameterId, 0);
        const float newValue = processor->getParameter (parameterId) < 0.5f ? 0.75f : 0.25f;
        std::array<ChangeNotice, 64> notices;

        while (processor->drainNotices (notices.data(), (int) notices.size()) > 0)
            continue;

        std::atomic<bool> readerHolds { false }, readerLetGo { false }, changed { false };

        std::thread reader ([&]
        {
            const ProcessorLock::ScopedRead scope (processor->getProgramLock());
            readerHolds = true;

            while (! readerLetGo)
                std::this_thread::yield();
        });

        while (! readerHolds)
            std::this_thread::yield();

        std::thread host ([&]
        {
            processor->setParameter (parameterId, newValue);
            changed = true;
        });

        const auto giveUp = Clock::now() + std::chrono::seconds (2);

        while (! changed && Clock::now() < giveUp)
            std::this_thread::yield();

        EXPECT_TRUE (changed) << "the change does not wait for the reader";
        EXPECT_EQ (processor->getParameter (parameterId), newValue);

        int silentBlocks = 0;

        for (int i = 0; i < 8; ++i)
            silentBlocks += renderIsSilent() ? 1 : 0;

        readerLetGo = true;
        reader.join();
        host.join();

        EXPECT_EQ (silentBlocks, 0);
        EXPECT_EQ (ProcessorTestAccess::engine (*processor).getVoiceEngine().values[(size_t) parameterId]->baseValue(), newValue);

        const int drained = processor->drainNotices (notices.data(), (int) notices.size());
        EXPECT_TRUE (std::any_of (notices.begin(), notices.begin() + drained, [&] (const ChangeNotice& notice)
        {
            return notice.kind == ChangeNotice::valueChange && notice.index == parameterId && notice.value == newValue;
        }));
    }

    // A long hold is not waited for: the block comes out silent while the lock is still
    // held, and the next block sounds again.
    TEST_F (LockRetry, ABlockMetByALongHoldGivesUpAndIsSilent)
    {
        const auto block = renderDuringHold (std::chrono::milliseconds (200));

        EXPECT_TRUE (block.silent);
        EXPECT_TRUE (block.returnedBeforeRelease);
        EXPECT_FALSE (renderIsSilent());
    }
}
