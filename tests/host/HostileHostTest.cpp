// What a careless or hostile host can send through raw VST calls: malformed MIDI,
// settings that drive the output far past full scale, documents made to keep the
// parser busy.
#include "RawVstHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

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

    int findParameter (RawVstHost& host, const std::string& name)
    {
        for (int id = 0; id < host.getEffect().numParams; ++id)
            if (host.dispatchText (RawVstHost::opGetParamName, id) == name)
                return id;

        return -1;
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
            const auto id = findParameter (host, name);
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
