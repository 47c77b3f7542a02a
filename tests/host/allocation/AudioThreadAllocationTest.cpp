// What the real plug-in asks of the heap: on the audio thread nothing, whatever MIDI
// controllers, host automation and program changes do, and nowhere a notice queue that
// grows while no editor drains it. The test's own allocator counts the calls of the
// thread that plays the audio.
#include "RawVstHost.h"
#include "support/HeapCallHooks.h"

#include "params/ParameterCatalogue.h"
#include "params/PluginParameter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <thread>

namespace
{
    thread_local bool countingThisThread = false;
    std::atomic<int> heapCalls { 0 };

    void* counted (void* result) noexcept
    {
        if (countingThisThread)
            heapCalls.fetch_add (1, std::memory_order_relaxed);

        return result;
    }

    /** Counts the heap calls of the thread that holds it. */
    struct CountingScope
    {
        CountingScope()   { countingThisThread = true; }
        ~CountingScope()  { countingThisThread = false; }
    };
}

// Every heap call of the process, the plug-in's included, is shown to counted.
void* onHeapAllocation (void* block) noexcept
{
    return counted (block);
}

void onHeapFree (void* block) noexcept
{
    if (block != nullptr)
        counted (block);
}

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int secondBankFirstProgram = 75;      // its program maps controller 1 to LPF Fc

    int idOf (const char* name)
    {
        const auto id = findParameterId (name);
        EXPECT_GE (id, 0) << name;
        return id;
    }

    float valueSelecting (const char* target)
    {
        return (float) targetIndexToValue (idOf (target));
    }

    /** Plays blocks with a controller message, a note-on or note-off, a bend and a system
        exclusive message in each,
        straight through the effect record, now and then after a call without frames:
        nothing of this host allocates once it is built. */
    class Player
    {
    public:
        explicit Player (RawVstHost& hostToPlay) : host (hostToPlay)
        {
            for (size_t c = 0; c < channels.size(); ++c)
                channelPointers[c] = channels[c].data();

            events.numEvents = (VstInt32) (midi.size() + 1);

            for (size_t i = 0; i < midi.size(); ++i)
            {
                midi[i].type = kVstMidiType;
                midi[i].byteSize = sizeof (VstMidiEvent);
                events.events[i] = reinterpret_cast<VstEvent*> (&midi[i]);
            }

            sysex.type = kVstSysExType;
            sysex.byteSize = sizeof (VstMidiSysexEvent);
            sysex.dumpBytes = (VstInt32) sysexBytes.size();
            sysex.sysexDump = sysexBytes.data();
            events.events[midi.size()] = reinterpret_cast<VstEvent*> (&sysex);
        }

        void playBlock (int controller, int value)
        {
            setEvent (0, 0xb0, controller, value);
            setEvent (1, value % 2 == 0 ? 0x90 : 0x80, 48 + value / 2 % 24, 100);
            setEvent (2, 0xe0, 0, value);

            auto& effect = host.getEffect();
            effect.dispatcher (&effect, RawVstHost::opProcessEvents, 0, 0, reinterpret_cast<VstEvents*> (&events), 0.0f);

            if (value % 16 == 0)
                effect.processReplacing (&effect, nullptr, channelPointers.data(), 0);

            effect.processReplacing (&effect, nullptr, channelPointers.data(), blockSize);
        }

    private:
        void setEvent (size_t index, int status, int data1, int data2)
        {
            midi[index].midiData[0] = (char) status;
            midi[index].midiData[1] = (char) data1;
            midi[index].midiData[2] = (char) data2;
        }

        RawVstHost& host;
        std::array<std::array<float, blockSize>, 2> channels {};
        std::array<float*, 2> channelPointers {};
        std::array<VstMidiEvent, 3> midi {};
        std::array<char, 12> sysexBytes { (char) 0xf0, 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9, (char) 0xf7 };
        VstMidiSysexEvent sysex {};

        // The event list with room for the pointers past its first.
        struct EventList
        {
            VstInt32 numEvents = 0;
            VstIntPtr reserved = 0;
            std::array<VstEvent*, 4> events {};
        } events;
    };
}

TEST (AudioThreadAllocation, NoHeapCallWhileNotesControllersAutomationProgramChangesAndSavesRun)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    host.setRecording (false);
    host.dispatch (RawVstHost::opSetProgram, 0, secondBankFirstProgram);
    host.resume (sampleRate, blockSize);

    const int automated = idOf ("HPF Fc");
    const int plainSetting = idOf ("Master Gain");
    constexpr int numBlocks = (int) (10 * sampleRate) / blockSize;
    constexpr int blocksPerProgram = 100;
    std::atomic<int> blocksPlayed { 0 };
    int callsOnTheAudioThread = 0;

    std::thread audio ([&]
    {
        Player player (host);
        auto& effect = host.getEffect();

        auto playAndAutomate = [&] (int block)
        {
            player.playBlock (1, block % 128);
            effect.setParameter (&effect, automated, (float) (block % 100) / 100.0f);
            effect.setParameter (&effect, plainSetting, (float) (block % 7) / 7.0f);
        };

        // JUCE's wrapper makes its per-thread flag on a thread's first parameter call.
        for (int block = 0; block < 8; ++block)
            playAndAutomate (block);

        const CountingScope counting;

        for (int block = 0; block < numBlocks; ++block)
        {
            playAndAutomate (block);
            blocksPlayed.store (block + 1);
        }

        callsOnTheAudioThread = heapCalls.load();
    });

    // Program changes and saves come from the host's other thread while the audio plays:
    // blocks that miss their locks keep their events for later.
    for (int change = 1; blocksPlayed.load() < numBlocks; ++change)
    {
        while (blocksPlayed.load() < change * blocksPerProgram && blocksPlayed.load() < numBlocks)
            std::this_thread::yield();

        host.dispatch (RawVstHost::opSetProgram, 0, secondBankFirstProgram + change % 3);
        void* chunk = nullptr;
        host.dispatch (RawVstHost::opGetChunk, 0, 0, &chunk);
    }

    audio.join();
    EXPECT_EQ (0, callsOnTheAudioThread);
}

TEST (AudioThreadAllocation, NoticesOfSelectorChangesWithoutAnEditorTakeNoMoreMemory)
{
    RawVstHost host (QUORVANE_PLUGIN_PATH);
    ASSERT_TRUE (host.isOpen());
    host.setRecording (false);

    auto& effect = host.getEffect();
    const int selector = idOf ("Lfo1 Target1");
    const float targets[] = { valueSelecting ("LPF Fc"), valueSelecting ("HPF Fc") };
    // Each change rebuilds the engine's routing, so the run is shorter than a session's:
    // long enough for a queue that grew by a record per change to show.
    constexpr int numChanges = 20000;
    constexpr size_t allowedGrowth = 256 * 1024;

    // The first changes fill the queue to its bound.
    for (int change = 0; change < 4000; ++change)
        effect.setParameter (&effect, selector, targets[change % 2]);

    const auto before = mallinfo2().uordblks;

    for (int change = 0; change < numChanges; ++change)
        effect.setParameter (&effect, selector, targets[change % 2]);

    const auto after = mallinfo2().uordblks;
    EXPECT_LT (after, before + allowedGrowth) << "grew by " << (after - before) << " bytes";
}
