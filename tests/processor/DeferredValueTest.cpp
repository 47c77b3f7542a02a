#include "processor/ProcessorTestAccess.h"
#include "synth/engine/SynthEngine.h"
#include "synth/engine/VoiceEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;

    /** A prepared processor and what tells whether its engine holds a host's value: a
        value the host changed while another thread held programLock reaches the engine
        only at the next block or the next writer of programLock. */
    class DeferredValue : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor = std::make_unique<ZphsynthAAudioProcessor>();
            processor->prepareToPlay (sampleRate, blockSize);
            parameterId = processor->findParameterIndex ("Osc1 Cents");
            ASSERT_GE (parameterId, 0);
        }

        float engineValue (int id) const
        {
            return ProcessorTestAccess::engine (*processor).getVoiceEngine().values[(size_t) id]->baseValue();
        }

        void renderBlock (bool withNote = false)
        {
            juce::MidiBuffer midi;

            if (withNote)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            processor->processBlock (buffer, midi);
        }

        /** Runs whileHeld on another thread that holds programLock (for writing or for
            reading) while this thread changes the parameter to deferredValue first. */
        void deferWhileHeld (bool holderWrites, float deferredValue, const std::function<void()>& whileHeld)
        {
            std::atomic<bool> held { false }, deferred { false };

            std::thread holder ([&]
            {
                auto& lock = processor->getProgramLock();
                holderWrites ? lock.enterWrite() : lock.enterRead();
                held = true;

                while (! deferred)
                    std::this_thread::yield();

                whileHeld();
                holderWrites ? lock.exitWrite() : lock.exitRead();
            });

            while (! held)
                std::this_thread::yield();

            processor->setParameter (parameterId, deferredValue);
            deferred = true;
            holder.join();
        }

        std::unique_ptr<ZphsynthAAudioProcessor> processor;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        int parameterId = -1;
    };

    // A deferred value is older than whatever a thread that holds programLock writes
    // next: that write wins in the engine, whether it is the same parameter's value or a
    // program change, and whether it comes from the thread that held programLock all
    // along or from one that takes it later.
    TEST_F (DeferredValue, AWriteAfterADeferredValueWinsInTheEngine)
    {
        constexpr int nextProgram = 1;
        const auto programValue = (float) ProcessorTestAccess::storage (*processor).get (0, nextProgram).programValues[(size_t) parameterId];
        const float deferredValue = programValue < 0.5f ? 0.9f : 0.1f;
        const float directValue = programValue < 0.5f ? 0.7f : 0.3f;

        struct Case
        {
            const char* name;
            bool holderWrites;
            bool programChange;
        };

        const Case cases[] = {
            { "value by the holder",           true,  false },
            { "program change by the holder",  true,  true },
            { "value after a read",            false, false },
            { "program change after a read",   false, true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            processor->setCurrentProgram (0);
            renderBlock();

            const auto write = [&]
            {
                if (c.programChange)
                    processor->setCurrentProgram (nextProgram);
                else
                    processor->setParameter (parameterId, directValue);
            };

            deferWhileHeld (c.holderWrites, deferredValue, c.holderWrites ? std::function<void()> (write) : [] {});

            if (! c.holderWrites)
                write();

            renderBlock();

            const float expected = c.programChange ? programValue : directValue;
            EXPECT_EQ (processor->getParameter (parameterId), expected);
            EXPECT_EQ (engineValue (parameterId), expected);
        }
    }

    // Two host threads change values as fast as they can while blocks render, some with
    // notes (both locks written), most without (programLock read): once they stop, one
    // block brings every value the engine follows to the one the host reads back.
    TEST_F (DeferredValue, ValuesChangedFromTwoThreadsDuringRenderingAllReachTheEngine)
    {
        const auto& model = ProcessorTestAccess::model (*processor);
        const auto& engine = ProcessorTestAccess::engine (*processor).getVoiceEngine();
        std::vector<int> plainIds;

        for (int id = 0; id < numParameters; ++id)
        {
            const auto& parameter = *model.parameterTable[(size_t) id];

            if (parameter.kind != ParamKind::assignment && ! parameter.restartsNotes && ! parameter.notApplicable
                && engine.values[(size_t) id] != nullptr)
                plainIds.push_back (id);
        }

        ASSERT_GT (plainIds.size(), 50u);

        constexpr int changesPerThread = 20000;
        std::atomic<int> running { 2 };

        const auto host = [&] (unsigned seed)
        {
            std::mt19937 random (seed);
            std::uniform_int_distribution<size_t> pick (0, plainIds.size() - 1);
            std::uniform_real_distribution<float> value (0.0f, 1.0f);

            for (int i = 0; i < changesPerThread; ++i)
                processor->setParameter (plainIds[pick (random)], value (random));

            --running;
        };

        std::thread first (host, 1u), second (host, 2u);

        for (int block = 0; running > 0; ++block)
            renderBlock (block % 16 == 0);

        first.join();
        second.join();
        renderBlock();

        int mismatches = 0;

        for (const auto id : plainIds)
            if (engineValue (id) != processor->getParameter (id))
                ++mismatches;

        EXPECT_EQ (mismatches, 0);
    }
}
