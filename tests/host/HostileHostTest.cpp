// What a careless or hostile host can send through raw VST calls: malformed MIDI,
// settings that drive the output far past full scale, documents made to keep the
// parser busy, events around bypass, frameless calls and saves during playback.
#include "RawVstHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace
{
    using Channels = std::vector<std::vector<float>>;
    using Events = std::vector<RawVstHost::Event>;

    constexpr int wheelVibratoLead = 75;   // bank 2, program 1: the mod wheel brings in its vibrato
    constexpr int defaultProgram = 169;    // bank 3, program 20: every parameter at its default

    /** Renders blocks, the first with the events, and returns every frame of both channels. */
    Channels render (RawVstHost& host, int blocks, int blockSize, const Events& events)
    {
        Channels block (2, std::vector<float> ((size_t) blockSize));
        Channels all (2);

        for (int i = 0; i < blocks; ++i)
        {
            host.process (block, blockSize, i == 0 ? events : Events {});

            for (size_t channel = 0; channel < 2; ++channel)
                all[channel].insert (all[channel].end(), block[channel].begin(), block[channel].end());
        }

        return all;
    }

    float peakOf (const Channels& channels)
    {
        float peak = 0.0f;

        for (const auto& channel : channels)
            for (auto sample : channel)
                peak = std::max (peak, std::abs (sample));

        return peak;
    }

    std::vector<float> parameters (RawVstHost& host)
    {
        auto& effect = host.getEffect();
        std::vector<float> values;

        for (int id = 0; id < effect.numParams; ++id)
            values.push_back (effect.getParameter (&effect, id));

        return values;
    }

    std::vector<char> savedChunk (RawVstHost& host)
    {
        void* data = nullptr;
        const auto size = host.dispatch (RawVstHost::opGetChunk, 0, 0, &data);
        return size > 0 ? std::vector<char> (static_cast<char*> (data), static_cast<char*> (data) + size) : std::vector<char> {};
    }

    /** The document framed as a state chunk: magic number, byte count, text, zero byte. */
    std::vector<char> frameChunk (const std::string& text)
    {
        std::vector<char> chunk;
        const auto count = (std::uint32_t) text.size();

        for (std::uint32_t word : { 0x21324356u, count })
            for (int i = 0; i < 4; ++i)
                chunk.push_back ((char) ((word >> (8 * i)) & 0xffu));

        chunk.insert (chunk.end(), text.begin(), text.end());
        chunk.push_back (0);
        return chunk;
    }

    /** Milliseconds the host's chunk call takes to hand the chunk to the plug-in. */
    double loadChunk (RawVstHost& host, std::vector<char> chunk)
    {
        const auto start = std::chrono::steady_clock::now();
        host.dispatch (RawVstHost::opSetChunk, 0, (VstIntPtr) chunk.size(), chunk.data());
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    RawVstHost& playing (RawVstHost& host, int program, int blockSize)
    {
        host.dispatch (RawVstHost::opSetProgram, 0, program);
        host.resume (44100.0, blockSize);
        return host;
    }

    /** The peak of each channel frame range of blockSize frames. */
    std::vector<float> blockPeaks (const Channels& channels, int blockSize)
    {
        std::vector<float> peaks (channels[0].size() / (size_t) blockSize);

        for (const auto& channel : channels)
            for (size_t frame = 0; frame < peaks.size() * (size_t) blockSize; ++frame)
                peaks[frame / (size_t) blockSize] = std::max (peaks[frame / (size_t) blockSize], std::abs (channel[frame]));

        return peaks;
    }

    /** A state root followed by count copies of what part makes of the copy number. */
    std::string repeated (const std::string& head, int count, const std::function<std::string (int)>& part,
                          const std::string& tail)
    {
        std::string text = head;

        for (int i = 0; i < count; ++i)
            text += part (i);

        return text + tail;
    }
}

TEST (HostileHost, ControllerNumbersAndValuesPast127ChangeNoParameterAndNothingSaved)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    host.dispatch (RawVstHost::opSetProgram, 0, wheelVibratoLead);
    host.resume (44100.0, 256);

    const auto valuesBefore = parameters (host);
    const auto chunkBefore = savedChunk (host);
    ASSERT_FALSE (chunkBefore.empty());

    // Every controller number from 128 to 255, then the mod wheel, which the program
    // maps, with every value from 128 to 255; also on other channels.
    Events events;

    for (int number = 128; number < 256; ++number)
        events.push_back ({ number - 128, (unsigned char) (0xb0 | (number % 16)), (unsigned char) number, 100 });

    for (int value = 128; value < 256; ++value)
        events.push_back ({ value, (unsigned char) (0xb0 | (value % 16)), 1, (unsigned char) value });

    render (host, 2, 256, events);

    EXPECT_EQ (valuesBefore, parameters (host));
    EXPECT_TRUE (chunkBefore == savedChunk (host));

    // The same wheel with a legal value moves the mapped parameter.
    render (host, 1, 256, { { 0, 0xb0, 1, 127 } });
    EXPECT_NE (valuesBefore, parameters (host));
}

TEST (HostileHost, MalformedNotesBendsAndModeMessagesAreIgnored)
{
    // Each would change the held note if its top bit were ignored: a note-on of 188 or
    // at velocity 200/127, a note-off of the held note, a bend, an all-notes-off.
    const Events malformed = { { 0, 0x90, 60 | 0x80, 100 }, { 0, 0x90, 64, 200 }, { 100, 0x80, 60, 0x80 },
                               { 150, 0x90, 60, 0x80 }, { 200, 0xe0, 0x80, 0x7f }, { 250, 0xe0, 0, 0xff },
                               { 300, 0xb0, 123, 0x80 }, { 350, 0xb0, 123 | 0x80, 0 } };

    Channels renders[2];

    for (int withMalformed = 0; withMalformed < 2; ++withMalformed)
    {
        RawVstHost host (QUORVANE_PLUGIN_PATH);
        ASSERT_TRUE (host.isOpen());
        host.dispatch (RawVstHost::opSetProgram, 0, defaultProgram);
        host.resume (44100.0, 512);

        Events events = { { 0, 0x90, 60, 100 } };

        if (withMalformed != 0)
            events.insert (events.end(), malformed.begin(), malformed.end());

        renders[withMalformed] = render (host, 40, 512, events);
        host.suspend();
    }

    EXPECT_GT (peakOf (renders[0]), 0.01f);
    EXPECT_TRUE (renders[0] == renders[1]);
}

TEST (HostileHost, ResonantFiltersInSeriesStayWithinSixDecibelsAboveFullScale)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        RawVstHost host (QUORVANE_PLUGIN_PATH);
        ASSERT_TRUE (host.isOpen());
        auto& effect = host.getEffect();
        host.dispatch (RawVstHost::opSetProgram, 0, 0);

        for (const auto* name : { "LPF Q", "HPF Fc", "HPF Q" })
        {
            const auto id = host.findParameter (name);
            ASSERT_GE (id, 0) << name;
            effect.setParameter (&effect, id, 1.0f);
        }

        host.resume (rate, 512);
        const auto blocks = (int) (3.0 * rate / 512);
        const auto output = render (host, blocks, 512, { { 0, 0x90, 36, 127 }, { 0, 0x90, 48, 127 },
                                                         { 0, 0x90, 60, 100 }, { 0, 0x90, 72, 100 } });
        const auto peak = peakOf (output);
        std::printf ("[ figures  ] program 0 with both filters at full resonance, %.0f Hz: peak %.2f dBFS\n",
                     rate, 20.0 * std::log10 (peak));

        // The case does reach past full scale, and the output stage holds it below 2.
        EXPECT_GT (peak, 1.0f) << rate;
        EXPECT_LT (peak, 2.0f) << rate;
        host.suspend();
    }
}

TEST (HostileHost, DocumentsMadeToKeepTheParserBusyAreRefusedQuickly)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    host.dispatch (RawVstHost::opSetProgram, 0, 3);

    const auto valid = savedChunk (host);
    ASSERT_FALSE (valid.empty());
    const auto validMs = loadChunk (host, valid);
    ASSERT_EQ (3, host.dispatch (RawVstHost::opGetProgram));
    const auto valuesBefore = parameters (host);

    const auto perMegabyte = [] (double ms, size_t bytes) { return ms / ((double) bytes / (1 << 20)); };
    std::printf ("[ figures  ] a valid state of %.1f MB loads in %.0f ms (%.1f ms per MB)\n",
                 (double) valid.size() / (1 << 20), validMs, perMegabyte (validMs, valid.size()));

    const std::string root = "<QuorvaneState Version=\"1.0.0\"";
    const struct { const char* what; std::string text; } documents[] =
    {
        { "2,000,000 distinct attribute names",
          repeated (root, 2000000, [] (int i) { return " n" + std::to_string (i) + "=\"\""; }, "/>") },
        { "600,000 distinct attribute names",
          repeated (root, 600000, [] (int i) { return " n" + std::to_string (i) + "=\"x\""; }, "/>") },
        { "600,000 distinct element names",
          repeated (root + ">", 600000, [] (int i) { return "<e" + std::to_string (i) + "/>"; }, "</QuorvaneState>") },
        { "2,000,000 copies of a known attribute",
          repeated (root, 2000000, [] (int) { return std::string (" Version=\"1\""); }, "/>") }
    };

    for (const auto& document : documents)
    {
        const auto chunk = frameChunk (document.text);
        const auto ms = loadChunk (host, chunk);
        std::printf ("[ figures  ] %s, %.1f MB: refused in %.1f ms (%.2f ms per MB)\n", document.what,
                     (double) chunk.size() / (1 << 20), ms, perMegabyte (ms, chunk.size()));

        // A document the reader refuses leaves everything as it was; one it passed on and
        // the state then refused would select the first program.
        EXPECT_EQ (3, host.dispatch (RawVstHost::opGetProgram)) << document.what;
        EXPECT_EQ (valuesBefore, parameters (host)) << document.what;
    }
}

TEST (HostileHost, ANoteOffWhileBypassedAfterTenThousandBendsStillEndsItsNote)
{
    constexpr int blockSize = 512;

    for (bool released : { false, true })
    {
        RawVstHost host (QUORVANE_PLUGIN_PATH);
        ASSERT_TRUE (host.isOpen());
        render (playing (host, defaultProgram, blockSize), 10, blockSize, { { 0, 0x90, 60, 100 } });

        host.dispatch (RawVstHost::opSetBypass, 0, 1);

        for (int block = 0; block < 100; ++block)
        {
            Events bends;

            for (int i = 0; i < 100; ++i)
                bends.push_back ({ i * 5, 0xe0, (unsigned char) (i % 128), (unsigned char) (block % 128) });

            render (host, 1, blockSize, bends);
        }

        render (host, 1, blockSize, released ? Events { { 7, 0x80, 60, 0 } } : Events {});
        host.dispatch (RawVstHost::opSetBypass, 0, 0);

        const auto after = blockPeaks (render (host, 200, blockSize, {}), blockSize);
        EXPECT_GT (after.front(), 0.01f) << released;
        EXPECT_EQ (! released, after.back() > 0.0f) << released;
    }
}

TEST (HostileHost, EventsOutsideTheBlockOrBeforeAFramelessCallArePlayed)
{
    constexpr int blockSize = 512;
    struct Case { const char* what; int deltaFrames; bool framelessCallFirst; };

    for (const auto& c : { Case { "before the block", -100, false }, Case { "at the block's end", blockSize, false },
                           Case { "far past the block", 1 << 20, false }, Case { "before a frameless call", 0, true } })
    {
        RawVstHost host (QUORVANE_PLUGIN_PATH);
        ASSERT_TRUE (host.isOpen());
        playing (host, defaultProgram, blockSize);
        const Events note = { { c.deltaFrames, 0x90, 60, 100 } };

        if (c.framelessCallFirst)
        {
            Channels none (2, std::vector<float> (1));
            host.process (none, 0, note);
        }

        const auto played = render (host, 10, blockSize, c.framelessCallFirst ? Events {} : note);
        EXPECT_GT (peakOf (played), 0.01f) << c.what;
    }
}

TEST (HostileHost, ChunksSavedDuringPlaybackSilenceNoBlockAndLoseNoNoteOn)
{
    // A held low note sounds throughout and every block brings a centred bend, as a
    // host's automation would; a short note starts every 16 blocks. Each stretch of a
    // short note must carry more than the held note's level alone.
    constexpr int blockSize = 256;
    constexpr int notePeriod = 16;
    constexpr int numNotes = 60;
    constexpr int numBlocks = notePeriod * numNotes;

    const auto play = [&] (bool withNotes, bool saving)
    {
        RawVstHost host (QUORVANE_PLUGIN_PATH);
        playing (host, defaultProgram, blockSize);
        std::atomic<bool> done { false };
        std::atomic<int> saves { 0 };

        std::thread saver ([&]
        {
            while (saving && ! done)
            {
                savedChunk (host);
                ++saves;
                std::this_thread::sleep_for (std::chrono::milliseconds (500));
            }
        });

        Channels output (2);
        const auto start = std::chrono::steady_clock::now();

        for (int block = 0; block < numBlocks; ++block)
        {
            Events events = { { 0, 0xe0, 0, 64 } };

            if (block == 0)
                events.push_back ({ 0, 0x90, 36, 100 });

            const auto note = (unsigned char) (60 + (block / notePeriod) % 24);

            if (withNotes && block % notePeriod == 0)
            {
                events.push_back ({ 3, 0x90, note, 110 });
            }
            else if (withNotes && block % notePeriod == notePeriod / 2)
            {
                events.push_back ({ 3, 0x80, note, 0 });
            }

            const auto rendered = render (host, 1, blockSize, events);

            for (size_t channel = 0; channel < 2; ++channel)
                output[channel].insert (output[channel].end(), rendered[channel].begin(), rendered[channel].end());

            // Playback in real time, so that the saves fall across the whole run.
            const auto playedUs = (long long) (block + 1) * blockSize * 1000000 / 44100;

            if (saving)
                std::this_thread::sleep_until (start + std::chrono::microseconds (playedUs));
        }

        done = true;
        saver.join();

        if (saving)
        {
            EXPECT_GE (saves.load(), 4);
        }

        return blockPeaks (output, blockSize);
    };

    const auto heldOnly = play (false, false);
    const auto reference = play (true, false);
    const auto saved = play (true, true);

    for (int block = 0; block < numBlocks; ++block)
        EXPECT_GT (saved[(size_t) block], 0.0f) << "block " << block;

    for (int note = 1; note < numNotes; ++note)
    {
        float held = 0.0f, withNote = 0.0f, withSaves = 0.0f;

        for (int block = note * notePeriod + 1; block < note * notePeriod + notePeriod / 2; ++block)
        {
            held = std::max (held, heldOnly[(size_t) block]);
            withNote = std::max (withNote, reference[(size_t) block]);
            withSaves = std::max (withSaves, saved[(size_t) block]);
        }

        ASSERT_GT (withNote, held * 1.5f) << "note " << note;
        EXPECT_GT (withSaves, (held + withNote) / 2.0f) << "note " << note;
    }
}

TEST (HostileHost, ProgramNamesTheHostSetsAreReadAsUtf8OrElseAsLatin1)
{
    struct Case { const char* set; const char* readBack; };

    for (const auto& c : { Case { "emoji\xf0\x9f\x8e\xb9", "emoji\xf0\x9f\x8e\xb9" },
                           Case { "Caf\xc3\xa9 Pad", "Caf\xc3\xa9 Pad" },
                           Case { "Caf\xe9 Pad", "Caf\xc3\xa9 Pad" },
                           Case { "Half \xc3", "Half \xc3\x83" } })
    {
        RawVstHost host (QUORVANE_PLUGIN_PATH);
        ASSERT_TRUE (host.isOpen());
        host.dispatch (RawVstHost::opSetProgram, 0, 7);

        std::string name = c.set;
        host.dispatch (RawVstHost::opSetProgramName, 0, 0, name.data());
        EXPECT_EQ (c.readBack, host.dispatchText (RawVstHost::opGetProgramName)) << c.set;

        // The name survives the host's save and reload into another instance.
        auto chunk = savedChunk (host);
        RawVstHost reloaded (QUORVANE_PLUGIN_PATH);
        loadChunk (reloaded, chunk);
        EXPECT_EQ (c.readBack, reloaded.dispatchText (RawVstHost::opGetProgramName)) << c.set;
    }
}

TEST (HostileHost, CallsLongerThanTheDeclaredBlockWithSharedOrMissingOutputsPlayInPieces)
{
    // A host declares 64 frames and then passes 1000 at once; the wrapper's own buffers
    // for shared or missing outputs hold only the declared size.
    constexpr int declared = 64;
    constexpr int frames = 1000;
    const Events note = { { 0, 0x90, 60, 100 } };

    const auto fresh = [&] (RawVstHost& host)
    {
        host.dispatch (RawVstHost::opSetProgram, 0, defaultProgram);
        host.resume (44100.0, declared);
        return note;
    };

    RawVstHost reference (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (reference.isOpen());
    Channels expected (2, std::vector<float> (frames));
    reference.process (expected, frames, fresh (reference));
    ASSERT_GT (peakOf (expected), 0.0f);

    struct Case { const char* what; bool shared; bool missingRight; };

    for (const auto& c : { Case { "shared", true, false }, Case { "right missing", false, true } })
    {
        RawVstHost host (QUORVANE_PLUGIN_PATH);
        ASSERT_TRUE (host.isOpen());
        std::vector<float> left (frames, 9.0f);
        float* outputs[] = { left.data(), c.shared ? left.data() : nullptr };

        // The note goes in through a call without frames, which keeps it for the next.
        const auto events = fresh (host);
        Channels unused;
        host.process (unused, 0, events);
        auto& effect = host.getEffect();
        effect.processReplacing (&effect, nullptr, outputs, frames);

        // A shared pointer ends with the right channel, written last; the left otherwise.
        EXPECT_TRUE (left == expected[c.shared ? 1 : 0]) << c.what;
    }

    // No pointer list at all: nothing to write, nothing overrun.
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    fresh (host);
    auto& effect = host.getEffect();
    effect.processReplacing (&effect, nullptr, nullptr, frames);
    Channels after (2, std::vector<float> (declared));
    host.process (after, declared);
}
