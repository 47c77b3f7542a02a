/*
 * Drives the block scheduler with hand-built MIDI and checks the order in which it renders audio
 * and hands out events. A recording subclass replaces rendering and note playing with log entries,
 * so a whole block reads as a list of short strings. Tests that touch the latency, the controller
 * map or the program lock use the real processor instead, partly with a second thread holding the
 * lock. Events that a block cannot play are held in CarriedEvents and delivered later, which is
 * tested both through the processor and on its own.
 */
#include "processor/BlockScheduler.h"
#include "processor/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{
    /** Records what the scheduler renders and dispatches, in order, as short words. */
    class RecordingScheduler : public BlockScheduler
    {
    public:
        using BlockScheduler::BlockScheduler;

        // The buffer is left untouched: only where a run starts and how long it is matter here, so
        // "render 256+44" covers frames 256 to 299.
        void renderChunk (juce::AudioBuffer<float>&, int position, int frames) override
        {
            log.push_back ("render " + std::to_string (position) + "+" + std::to_string (frames));
        }

        // With the flag off, the log shows when an event arrives, whatever its kind. With it on,
        // the base class decodes the message and calls the overrides below, so the log shows what
        // the message turned into.
        void handleMidiMessage (const juce::MidiMessage& message) override
        {
            if (dispatchThroughTable)
                BlockScheduler::handleMidiMessage (message);
            else
                log.push_back ("event " + std::to_string (message.getNoteNumber()));
        }

        // std::to_string prints a float with six decimals, which the expected strings rely on:
        // velocity 127 gives 1.000000, and 0.5f is stored as the MIDI byte 64 and comes back as
        // 64/127, or 0.503937.
        void noteOn (int channel, int note, float velocity) override
        {
            log.push_back ("on " + std::to_string (channel) + " " + std::to_string (note) + " " + std::to_string (velocity));
        }

        void noteOff (int note) override          { log.push_back ("off " + std::to_string (note)); }
        void allNotesOff() override               { log.push_back ("all off"); }
        void setPitchWheel (int value) override   { log.push_back ("bend " + std::to_string (value)); }

        std::vector<std::string> log;
        bool dispatchThroughTable = false;
    };

    class BlockSchedulerTest : public ::testing::Test
    {
    protected:
        // Members are built in this order and destroyed in reverse: JUCE must be up before the
        // processor exists and outlive it, and the scheduler is constructed from the processor.
        juce::ScopedJuceInitialiser_GUI juce;
        std::unique_ptr<ZphsynthAAudioProcessor> processor = std::make_unique<ZphsynthAAudioProcessor>();
        RecordingScheduler scheduler { *processor };
        juce::AudioBuffer<float> buffer { 2, 2048 };

        // Clears the log first, so each result holds one block only. The frame count must stay
        // within the 2048 frames of the buffer.
        std::vector<std::string> run (const juce::MidiBuffer& midi, int frames)
        {
            scheduler.log.clear();
            scheduler.processBlock (buffer, midi, 0, frames);
            return scheduler.log;
        }
    };

    using Log = std::vector<std::string>;
}

TEST_F (BlockSchedulerTest, SplitsBlocksIntoRunsAtEventOffsets)
{
    juce::MidiBuffer none;
    // A run is at most 256 frames long, so 1000 frames give three full runs and a rest of 232.
    EXPECT_EQ ((Log { "render 0+256", "render 256+256", "render 512+256", "render 768+232" }), run (none, 1000));
    EXPECT_EQ ((Log { "render 0+100" }), run (none, 100));

    juce::MidiBuffer oneEvent;
    oneEvent.addEvent (juce::MidiMessage::noteOn (1, 61, 0.5f), 300);
    // The event at 300 cuts the second run to 44 frames, and the count of 256 starts afresh behind
    // it: the remaining 212 frames fit in one run.
    EXPECT_EQ ((Log { "render 0+256", "render 256+44", "event 61", "render 300+212" }), run (oneEvent, 512));

    // Events at one offset go in buffer order, before that offset's audio; events before
    // the block play at its first frame, events at or beyond its end at its last.
    juce::MidiBuffer several;
    several.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    // Added after the event at 0 but played before it, because juce::MidiBuffer keeps its events
    // sorted by position.
    several.addEvent (juce::MidiMessage::noteOn (1, 59, 0.5f), -5);
    several.addEvent (juce::MidiMessage::noteOn (1, 62, 0.5f), 600);
    several.addEvent (juce::MidiMessage::noteOn (1, 63, 0.5f), 600);
    several.addEvent (juce::MidiMessage::noteOn (1, 64, 0.5f), 700);
    several.addEvent (juce::MidiMessage::noteOn (1, 65, 0.5f), 5000);
    // The last frame of a 700-frame block is 699, so the events at 700 and 5000 both move there.
    // This splits the audio from 600 on into 99 frames, the two events, and one final frame.
    EXPECT_EQ ((Log { "event 59", "event 60", "render 0+256", "render 256+256", "render 512+88", "event 62", "event 63",
                      "render 600+99", "event 64", "event 65", "render 699+1" }),
               run (several, 700));
}

TEST_F (BlockSchedulerTest, DispatchTable)
{
    scheduler.dispatchThroughTable = true;

    struct Case { juce::MidiMessage message; std::string expected; };

    // A note-on with velocity 0 counts as a note-off, as MIDI defines it. Controllers 120 and 123
    // both end all notes, and a bend is passed on as its raw 14-bit value. The channel reaches
    // noteOn but not noteOff.
    const Case cases[] =
    {
        { juce::MidiMessage::noteOn (3, 64, (juce::uint8) 127), "on 3 64 1.000000" },
        { juce::MidiMessage (0x90, 64, 0), "off 64" },
        { juce::MidiMessage::noteOff (5, 70), "off 70" },
        { juce::MidiMessage::controllerEvent (1, 123, 0), "all off" },
        { juce::MidiMessage::controllerEvent (1, 120, 0), "all off" },
        { juce::MidiMessage::pitchWheel (1, 10000), "bend 10000" },
    };

    for (const auto& c : cases)
    {
        scheduler.log.clear();
        scheduler.handleMidiMessage (c.message);
        // Asserted rather than expected, because front() on an empty log would be undefined. It
        // also requires that one message leads to exactly one call.
        ASSERT_EQ (1u, scheduler.log.size()) << c.expected;
        EXPECT_EQ (c.expected, scheduler.log.front());
    }

    // Besides the kinds nothing plays, every event with a data byte of 128 or more: the
    // same numbers with their top bit set would play a note, end one, bend or reach the
    // controller map.
    for (const auto& ignored : { juce::MidiMessage::programChange (1, 5), juce::MidiMessage::aftertouchChange (1, 60, 10),
                                 juce::MidiMessage::channelPressureChange (1, 20), juce::MidiMessage::midiClock(),
                                 juce::MidiMessage (0x90, 64 | 0x80, 100), juce::MidiMessage (0x90, 64, 100 | 0x80),
                                 juce::MidiMessage (0x90, 64 | 0x80, 0), juce::MidiMessage (0x80, 70 | 0x80, 0),
                                 juce::MidiMessage (0x80, 70, 0x80), juce::MidiMessage (0xb0, 123 | 0x80, 0),
                                 juce::MidiMessage (0xb0, 120, 0xff), juce::MidiMessage (0xe0, 0x80, 64),
                                 juce::MidiMessage (0xe0, 0, 0xff) })
    {
        scheduler.log.clear();
        scheduler.handleMidiMessage (ignored);
        EXPECT_TRUE (scheduler.log.empty());
    }
}

TEST_F (BlockSchedulerTest, ControllersReachTheControllerMap)
{
    const int masterGain = processor->findParameterIndex ("Master Gain");
    processor->assignParameterToController (7, masterGain);

    scheduler.dispatchThroughTable = true;
    // Controller value 127 maps to 127/127 = 1.0. The parameter starts at 0.5, as the test of two
    // instances shows, so the check cannot pass without the controller.
    scheduler.handleMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 127));

    EXPECT_FLOAT_EQ (1.0f, processor->getParameter (masterGain));
}

TEST_F (BlockSchedulerTest, PrepareSetsTheLatencyOnlyWhenTheRateChanges)
{
    // A new processor reports 400 samples until a rate is prepared. After that the latency is two
    // thousandths of the rate in whole samples: 44100 gives 88 and 48000 gives 96.
    EXPECT_EQ (400, processor->getLatencySamples());

    processor->prepareToPlay (44100.0, 512);
    EXPECT_EQ (88, processor->getLatencySamples());

    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (96, processor->getLatencySamples());

    // A rate of zero or less is ignored: both the latency and the stored rate stay as the last
    // valid call left them.
    processor->prepareToPlay (0.0, 512);
    processor->prepareToPlay (-1.0, 512);
    EXPECT_EQ (96, processor->getLatencySamples());
    EXPECT_EQ (48000.0, ProcessorTestAccess::sampleRate (*processor));
}

TEST_F (BlockSchedulerTest, ABlockWithoutItsWriteLocksKeepsAllItsEventsAndRendersWhenItCanRead)
{
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);

    struct Case { bool holderWrites; bool rendered; };

    // While another thread writes, the block can neither read nor write and stays silent. While
    // another thread only reads, the block can read too and renders, but still cannot apply its
    // events.
    for (const auto& c : { Case { true, false }, Case { false, true } })
    {
        // Starts a note while the lock is free. The events of the next block are all held back, so
        // this note is the only thing that can make that block audible.
        juce::MidiBuffer sounding;
        sounding.addEvent (juce::MidiMessage::noteOn (1, 48, 0.8f), 0);
        processor->processBlock (block, sounding);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 61), 10);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 20);

        std::atomic<bool> locked { false }, release { false };
        // The lock is held from another thread because a juce::ReadWriteLock lets its own holder
        // enter again, so holding it on this thread would block nothing.
        std::thread holder ([&]
        {
            auto& lock = processor->getProgramLock();
            c.holderWrites ? lock.enterWrite() : lock.enterRead();
            locked = true;

            while (! release)
                std::this_thread::yield();

            c.holderWrites ? lock.exitWrite() : lock.exitRead();
        });

        while (! locked)
            std::this_thread::yield();

        processor->processBlock (block, midi);
        // Set only after processBlock has returned: a processBlock that waited for the lock would
        // never get here, and the test would hang.
        release = true;
        holder.join();

        // The events leave the host's buffer even though none was played. All three are now
        // pending in the processor.
        EXPECT_TRUE (midi.isEmpty());
        EXPECT_EQ (c.rendered, block.getMagnitude (0, 256) > 0.0f) << c.holderWrites;
        EXPECT_EQ (3, ProcessorTestAccess::carriedEvents (*processor).numPending());

        // With the lock free again, the next block delivers the pending events, even though it
        // brings none of its own.
        juce::MidiBuffer empty;
        processor->processBlock (block, empty);
        EXPECT_EQ (0, ProcessorTestAccess::carriedEvents (*processor).numPending());

        // Ends the notes this case started, so that the next one begins with its own.
        juce::MidiBuffer allOff;
        allOff.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        processor->processBlock (block, allOff);
    }
}

TEST_F (BlockSchedulerTest, KeptEventsLeaveEachNoteAsTheirOrderDid)
{
    scheduler.dispatchThroughTable = true;
    const auto on = [] (int note, float velocity = 1.0f) { return juce::MidiMessage::noteOn (1, note, velocity); };
    const auto off = [] (int note) { return juce::MidiMessage::noteOff (1, note); };
    const auto bend = [] (int value) { return juce::MidiMessage::pitchWheel (1, value); };
    const auto mod = [] (int value) { return juce::MidiMessage::controllerEvent (1, 1, value); };

    struct Case
    {
        std::vector<juce::MidiMessage> events;
        bool keepAll;
        // Counted before delivery. It can exceed the number of log entries: the fifth case keeps a
        // controller and a bend but logs only the bend.
        int pending;
        Log delivered;    // controllers go to the controller map, not into the log
    };

    // A later event replaces the earlier ones it makes pointless. On, off, on for one note shrinks
    // to off, on; all-notes-off removes the note-on before it; and of several bends or values of
    // one controller the last remains. With keepAll false, note-ons and controllers are not kept
    // at all, while note-offs and bends are. A repeated note-off takes its later place, so "off
    // 61" follows the bend.
    const Case cases[] =
    {
        { { on (60), off (60) },                      true,  2, { "on 1 60 1.000000", "off 60" } },
        { { off (60), on (60) },                      true,  2, { "off 60", "on 1 60 1.000000" } },
        { { on (60), off (60), on (60, 0.5f) },       true,  2, { "off 60", "on 1 60 0.503937" } },
        { { on (60), juce::MidiMessage::allNotesOff (3), on (62) },  true,  2, { "all off", "on 1 62 1.000000" } },
        { { mod (10), mod (20), bend (100), bend (200) },            true,  2, { "bend 200" } },
        { { on (60), off (61), mod (5), bend (300), off (61) },      false, 2, { "bend 300", "off 61" } },
    };

    for (const auto& c : cases)
    {
        CarriedEvents carried;

        for (const auto& event : c.events)
            carried.add (event, c.keepAll, 0);

        EXPECT_EQ (c.pending, carried.numPending());
        scheduler.log.clear();
        // Delivered with the same number the events were added with, so no note-on has aged and
        // none is dropped.
        carried.deliver (scheduler, 0);
        EXPECT_EQ (c.delivered, scheduler.log);
        EXPECT_TRUE (carried.isEmpty());
    }

    // However many events a bypassed stretch brings, a note's release is kept; a note-on
    // kept for longer than a few blocks is dropped, its later release is not.
    CarriedEvents carried;

    for (int i = 0; i < 10000; ++i)
        carried.add (bend (i), false, 0);

    carried.add (off (60), false, 0);
    carried.add (on (64), true, 0);
    carried.add (off (64), true, 0);
    // The 10000 bends take one place. The others are off 60, on 64 and off 64.
    EXPECT_EQ (4, carried.numPending());

    scheduler.log.clear();
    // One past the allowed age, so the note-on for 64 is left out, while both releases and the
    // last bend still arrive.
    carried.deliver (scheduler, CarriedEvents::maxNoteOnAge + 1);
    EXPECT_EQ ((Log { "bend 9999", "off 60", "off 64" }), scheduler.log);
}

TEST_F (BlockSchedulerTest, TwoInstancesStayIndependent)
{
    auto other = std::make_unique<ZphsynthAAudioProcessor>();
    const int gain = processor->findParameterIndex ("Master Gain");

    processor->setParameter (gain, 0.9f);
    processor->prepareToPlay (96000.0, 256);

    EXPECT_FLOAT_EQ (0.9f, processor->getParameter (gain));
    EXPECT_FLOAT_EQ (0.5f, other->getParameter (gain));
    // 96000 gives 192 samples, while the other instance keeps its initial latency and gain.
    EXPECT_EQ (192, processor->getLatencySamples());
    EXPECT_EQ (400, other->getLatencySamples());
}
