// The plug-in driven by a bare VST 2.4 host that uses literal opcode numbers.
#include "RawVstHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace
{
    constexpr int flagsThatMustBeSet = 0x130;      // replacing, program chunks, synth
    constexpr int flagsThatMustBeClear = 0x1200;   // no sound in stop, double replacing
    constexpr int waitMs = 3000;

    std::vector<std::vector<float>> makeOutputs (int numChannels, int numFrames, float fill = 0.0f)
    {
        return std::vector<std::vector<float>> ((size_t) numChannels, std::vector<float> ((size_t) numFrames, fill));
    }

    // Fails on NaN and infinity, and also on subnormal numbers such as 1e-40f, which are finite
    // but slow to compute with on many processors. An exact zero passes, so silence is accepted.
    bool allFinite (const std::vector<std::vector<float>>& outputs)
    {
        for (const auto& channel : outputs)
            for (auto sample : channel)
                if (! std::isfinite (sample) || (sample != 0.0f && std::fpclassify (sample) == FP_SUBNORMAL))
                    return false;

        return true;
    }
}

TEST (RawHost, OpeningChangesNoFlagAndTheRecordOffersAnEditor)
{
    constexpr int hasEditorFlag = 1;
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());

    EXPECT_EQ (host.getFlagsBeforeOpen(), host.getEffect().flags);
    EXPECT_EQ (hasEditorFlag, host.getFlagsBeforeOpen() & hasEditorFlag);
}

TEST (RawHost, TheTwoOutputPinsAreNamedByNumberAndBothStereo)
{
    constexpr int pinIsActive = 1, pinIsStereo = 2;
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());

    for (int pin = 0; pin < 2; ++pin)
    {
        SCOPED_TRACE (pin);
        VstPinProperties properties {};
        ASSERT_EQ (1, host.dispatch (RawVstHost::opGetOutputProperties, pin, 0, &properties));
        EXPECT_STREQ (std::to_string (pin + 1).c_str(), properties.label);
        EXPECT_STREQ (std::to_string (pin + 1).c_str(), properties.shortLabel);
        EXPECT_EQ (pinIsActive | pinIsStereo, properties.flags & (pinIsActive | pinIsStereo));
    }

    VstPinProperties beyond {};
    // With two outputs and no inputs, output pin 2 and input pin 0 are the first indices out of
    // range, and the plug-in must answer 0 for both.
    EXPECT_EQ (0, host.dispatch (RawVstHost::opGetOutputProperties, 2, 0, &beyond));
    EXPECT_EQ (0, host.dispatch (RawVstHost::opGetInputProperties, 0, 0, &beyond));
}

TEST (RawHost, EffectRecordDescribesTheInstrument)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());

    const auto& effect = host.getEffect();
    EXPECT_EQ (0x56737450, effect.magic);
    EXPECT_EQ (225, effect.numPrograms);
    EXPECT_EQ (781, effect.numParams);
    EXPECT_EQ (0, effect.numInputs);
    EXPECT_EQ (2, effect.numOutputs);
    EXPECT_EQ (flagsThatMustBeSet, effect.flags & flagsThatMustBeSet);
    EXPECT_EQ (0, effect.flags & flagsThatMustBeClear);
    // The first letter goes in the highest byte: 0x51, 0x52, 0x56 and 0x4e give 0x5152564e.
    EXPECT_EQ (('Q' << 24) | ('R' << 16) | ('V' << 8) | 'N', effect.uniqueID);
    EXPECT_EQ (400, effect.initialDelay);
    EXPECT_EQ (100, effect.version);

    EXPECT_EQ (100, host.dispatch (RawVstHost::opGetVendorVersion));
    EXPECT_EQ (2400, host.dispatch (RawVstHost::opGetVstVersion));
    EXPECT_EQ (2, host.dispatch (RawVstHost::opGetPlugCategory));
    EXPECT_EQ ("Quorvane", host.dispatchText (RawVstHost::opGetEffectName));
    EXPECT_EQ ("Druvessa, LLC", host.dispatchText (RawVstHost::opGetVendorString));
    EXPECT_EQ ("Filter Smoothne", host.dispatchText (RawVstHost::opGetParamName, 780));

    char capability[] = "receiveVstMidiEvent";
    EXPECT_EQ (1, host.dispatch (RawVstHost::opCanDo, 0, 0, capability));

    int automatable = 0;

    // A non-zero answer counts as yes, so each one is folded to 1 or 0 before adding. Of 781
    // parameters, 213 must say no.
    for (int id = 0; id < effect.numParams; ++id)
        automatable += host.dispatch (RawVstHost::opCanBeAutomated, id) != 0 ? 1 : 0;

    EXPECT_EQ (568, automatable);
}

TEST (RawHost, LatencyFollowsTheSampleRateAndTheHostIsTold)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());

    struct Case { double rate; int latency; };

    // Each expected latency is two milliseconds in whole frames: 44100 × 0.002 is 88.2, so 88, and
    // 96000 × 0.002 is 192.
    for (const auto& c : { Case { 44100.0, 88 }, Case { 48000.0, 96 }, Case { 96000.0, 192 } })
    {
        // Without clearing, a call recorded during opening or in an earlier round would satisfy
        // the wait at once.
        host.clearHostCalls();
        host.resume (c.rate, 512);
        EXPECT_TRUE (host.waitForHostCall (RawVstHost::hostIOChanged, waitMs)) << c.rate;
        EXPECT_EQ (c.latency, host.getEffect().initialDelay) << c.rate;
        host.suspend();
    }
}

TEST (RawHost, BypassRendersNothing)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    host.resume (48000.0, 256);
    host.dispatch (RawVstHost::opSetBypass, 0, 1);

    // JUCE 7's wrapper clears the outputs of an instrument before the processor sees
    // them, bypassed or not; the processor itself writes nothing while bypassed.
    auto outputs = makeOutputs (2, 256, 0.25f);
    // The buffers start at 0.25, so the zeros checked below must have been written during this
    // call, even though a note-on came with it.
    host.process (outputs, 256, { { 0, 0x90, 60, 100 } });

    for (const auto& channel : outputs)
        for (auto sample : channel)
            ASSERT_EQ (0.0f, sample);

    host.dispatch (RawVstHost::opSetBypass, 0, 0);
    host.suspend();
}

TEST (RawHost, ProgramSelectionReachesTheHost)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    host.clearHostCalls();

    // Banks hold 75 programs and the index counts from 0, so 150 is 2 × 75 + 0, the first program
    // of the third bank.
    host.dispatch (RawVstHost::opSetProgram, 0, 150);
    EXPECT_EQ (150, host.dispatch (RawVstHost::opGetProgram));
    EXPECT_TRUE (host.waitForHostCall (RawVstHost::hostUpdateDisplay, waitMs));
    EXPECT_EQ ("Container 5", host.dispatchText (RawVstHost::opGetProgramName));   // bank 3, program 1
}

TEST (RawHost, ProcessesAtEveryCommonRateAndBlockSizeWithFiniteOutput)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    host.setTransport (128.0, 0.0);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int block : { 64, 100, 256, 512, 1024 })
        {
            host.resume (rate, block);
            auto outputs = makeOutputs (2, block);

            for (int i = 0; i < 8; ++i)
            {
                std::vector<RawVstHost::Event> events;

                // Even blocks start two notes; odd ones release the first of them and bend the
                // pitch. For i = 2 the notes are 50 and 57; block 3 then releases 48 + 3 - 1 = 50,
                // while 57 stays held. The note-off at the last frame is listed before the bend at
                // frame 0, so the plug-in also gets events out of time order.
                if (i % 2 == 0)
                    events = { { 0, 0x90, (unsigned char) (48 + i), 100 }, { block / 2, 0x90, (unsigned char) (55 + i), 80 } };
                else
                    events = { { block - 1, 0x80, (unsigned char) (48 + i - 1), 0 }, { 0, 0xe0, 0, 80 } };

                host.process (outputs, block, events);
                ASSERT_TRUE (allFinite (outputs)) << rate << " Hz, block " << block;
            }

            host.suspend();
        }
    }
}

TEST (RawHost, ParametersSetFromSeveralThreadsWhileAudioRuns)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    host.resume (44100.0, 128);

    auto& effect = host.getEffect();
    std::atomic<bool> running { true };

    std::thread audio ([&]
    {
        auto outputs = makeOutputs (2, 128);

        // A host's audio thread renders once per buffer period; one that renders back to
        // back retakes the processor's locks before a waiting writer can, and starves it.
        for (int i = 0; running; ++i)
        {
            // Key 60 goes on in even rounds and off in odd ones, while the offset walks through
            // frames 0 to 127 and starts over.
            host.process (outputs, 128, { { i % 128, (unsigned char) (i % 2 == 0 ? 0x90 : 0x80), 60, 90 } });
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    std::vector<std::thread> writers;

    for (int t = 0; t < 3; ++t)
    {
        writers.emplace_back ([&effect, t]
        {
            for (int i = 0; i < 300; ++i)
            {
                // 37 shares no factor with 781, so the 300 rounds of one thread reach 300
                // different parameters. For t = 1 and i = 2 the id is 74 + 101 = 175 and the value
                // 0.3; values run from 0.0 to 1.0 in tenths.
                const int id = (i * 37 + t * 101) % effect.numParams;
                effect.setParameter (&effect, id, (float) ((i + t) % 11) / 10.0f);
                effect.getParameter (&effect, id);
            }
        });
    }

    // The order matters: the writers finish while audio still renders, then the flag ends the
    // audio loop, and suspend runs only after both joins, when none of these threads can be inside
    // the plug-in.
    for (auto& writer : writers)
        writer.join();

    running = false;
    audio.join();
    host.suspend();
}

TEST (RawHost, OpensAndClosesTwiceInOneProcess)
{
    // The host is destroyed at the end of each round, which closes the effect and releases the
    // library, so the second round opens it anew in the same process.
    for (int i = 0; i < 2; ++i)
    {
        RawVstHost host (QUORVANE_PLUGIN_PATH);
        ASSERT_TRUE (host.isOpen());
        host.resume (44100.0, 256);
        auto outputs = makeOutputs (2, 256);
        host.process (outputs, 256, { { 0, 0x90, 60, 100 } });
        host.suspend();
    }
}

namespace
{
    constexpr int defaultProgram = 169;   // bank 3 position 20, "init20": every parameter at its default

    // Covers frames from up to but not including to, over all channels, cut to each channel's
    // length. An empty range gives 0.
    float peakOf (const std::vector<std::vector<float>>& outputs, size_t from, size_t to)
    {
        float peak = 0.0f;

        for (const auto& channel : outputs)
            for (size_t i = from; i < std::min (to, channel.size()); ++i)
                peak = std::max (peak, std::abs (channel[i]));

        return peak;
    }

    /** Plays blocks of silence-in and returns the peak of the last one. */
    float peakAfterBlocks (RawVstHost& host, int blocks, int blockSize)
    {
        auto outputs = makeOutputs (2, blockSize);

        for (int i = 0; i < blocks; ++i)
            host.process (outputs, blockSize);

        return peakOf (outputs, 0, (size_t) blockSize);
    }
}

TEST (RawHost, ANoteSoundsOneLookaheadAfterItsOffset)
{
    struct Case { double rate; int lookahead; };

    for (const auto& c : { Case { 44100.0, 88 }, Case { 48000.0, 96 } })
    {
        // A new host for each rate keeps the notes of one case out of the next, where the first
        // frames must be exactly zero.
        RawVstHost host (QUORVANE_PLUGIN_PATH);
        ASSERT_TRUE (host.isOpen());
        host.dispatch (RawVstHost::opSetProgram, 0, defaultProgram);
        host.resume (c.rate, 512);

        auto outputs = makeOutputs (2, 512);
        host.process (outputs, 512, { { 0, 0x90, 60, 100 } });

        // The band-limited start of the note reaches back a fraction of a cycle into the
        // frames before its onset, far below the note itself; earlier frames stay silent.
        EXPECT_EQ (0.0f, peakOf (outputs, 0, (size_t) c.lookahead / 2)) << c.rate;
        // At 44100 Hz the three checks split the block at 44 and 88: frames 0 to 43 are exactly
        // zero, 0 to 87 stay below 0.001, and the peak of 88 to 511 must pass 0.01.
        EXPECT_LT (peakOf (outputs, 0, (size_t) c.lookahead), 0.001f) << c.rate;
        EXPECT_GT (peakOf (outputs, (size_t) c.lookahead, 512), 0.01f) << c.rate;
        host.suspend();
    }
}

TEST (RawHost, NoteOffsThatArriveWhileBypassedStillEndTheNotes)
{
    constexpr int block = 512;

    // The run without a note-off is the control: it shows that the held note still sounds at the
    // end, so silence in the other run comes from the note-off.
    for (bool sendNoteOff : { false, true })
    {
        RawVstHost host (QUORVANE_PLUGIN_PATH);
        ASSERT_TRUE (host.isOpen());
        host.dispatch (RawVstHost::opSetProgram, 0, defaultProgram);
        host.resume (44100.0, block);

        auto outputs = makeOutputs (2, block);
        host.process (outputs, block, { { 0, 0x90, 60, 100 } });

        // A note-on with velocity 0 is a note-off; it arrives while the host bypasses.
        host.dispatch (RawVstHost::opSetBypass, 0, 1);
        host.process (outputs, block, sendNoteOff ? std::vector<RawVstHost::Event> { { 10, 0x90, 60, 0 } }
                                                  : std::vector<RawVstHost::Event> {});
        host.dispatch (RawVstHost::opSetBypass, 0, 0);

        // 200 blocks of 512 frames are about 2.3 seconds at 44100 Hz, and by the last one the
        // released note must have faded to an exact zero.
        const auto peak = peakAfterBlocks (host, 200, block);

        if (sendNoteOff)
            EXPECT_EQ (0.0f, peak);
        else
            EXPECT_GT (peak, 0.01f);

        host.suspend();
    }
}

TEST (RawHost, AStateSavedAndRestoredGivesEveryParameterBack)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    auto& effect = host.getEffect();
    host.dispatch (RawVstHost::opSetProgram, 0, 3);

    std::vector<float> saved;

    for (int id = 0; id < effect.numParams; ++id)
        saved.push_back (effect.getParameter (&effect, id));

    // Index 0 asks for the whole bank rather than one program. The plug-in keeps ownership of the
    // memory it points chunk at, so the bytes are copied out before any parameter changes.
    void* chunk = nullptr;
    const auto size = host.dispatch (RawVstHost::opGetChunk, 0, 0, &chunk);
    ASSERT_GT (size, 0);
    const std::vector<char> state (static_cast<char*> (chunk), static_cast<char*> (chunk) + size);

    // The fixed seed repeats the same values from run to run, so a failure can be reproduced.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);

    for (int id = 0; id < effect.numParams; ++id)
        effect.setParameter (&effect, id, value (random));

    auto copy = state;
    host.dispatch (RawVstHost::opSetChunk, 0, (VstIntPtr) copy.size(), copy.data());

    // The comparison is exact: a value that came back rounded would fail.
    for (int id = 0; id < effect.numParams; ++id)
        ASSERT_EQ (saved[(size_t) id], effect.getParameter (&effect, id)) << id;
}
