// Times the synthesis engine's render: the CPU time per voice-sample of the default
// patch and of a heavy one (both oscillators, SPM, both filters, noise, unison 8) on one
// voice group, and the wall-time speed-up of the heavy patch on eight voice groups. It
// prints its figures and never fails on them.
#include "params/ParameterCatalogue.h"
#include "platform/DenormalGuard.h"
#include "synth/engine/SynthEngine.h"
#include "synth/engine/VoiceEngine.h"
#include "synth/voice/Voice.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int runFrames = 256;          // the scheduler's longest run
    // At 256 frames a run, 40 runs render 10240 frames, about 232 ms at 44.1 kHz, before anything
    // is timed.
    constexpr int warmUpRuns = 40;

    struct Setting
    {
        const char* name;
        float value;
    };

    const std::vector<Setting> heavyPatch
    {
        { "SPM OnOff", 1.0f }, { "SPM Center", 0.5f }, { "SPM Radius", 0.25f }, { "SPM Osc1", 0.3f },
        { "Osc2 Octave", 0.75f }, { "Osc1 Noise", 0.7f }, { "Osc2 Noise", 0.3f },
        { "LPF OnOff", 1.0f }, { "LPF Fc", 0.6f }, { "LPF Q", 0.6f },
        { "HPF OnOff", 1.0f }, { "HPF Fc", 0.2f }, { "HPF Q", 0.3f },
        { "Unison Voices", 1.0f }, { "Unison Asymmetry", 0.5f }
    };

    /** An engine at 44.1 kHz with synthesising voices, a patch and held notes. */
    struct Player
    {
        // The patch is set before the notes start, so they sound with it from their first frame.
        // No note-off is ever sent, which keeps the notes held, and the warm-up runs at the end
        // keep the cost of starting them out of the timed runs.
        Player (int processorCount, const std::vector<Setting>& patch, const std::vector<int>& notes)
            : engine (processorCount, &Voice::create)
        {
            engine.setParameterIds (engineTrackedIds());

            const auto s = SampleRateSettings::forRate (sampleRate);
            engine.setSampleRate (s.lowestCutoff, s.highestCutoff, s.fadeStep, s.cutoffDecades, s.sampleTime, s.sampleRate, s.lookahead);

            for (const auto& setting : patch)
                engine.setParameter (findParameterId (setting.name), setting.value, false, false);

            for (const auto note : notes)
                engine.noteOn (1, note, 0.8f);

            for (int i = 0; i < warmUpRuns; ++i)
                run();
        }

        // Renders one block into the same buffer, two floats per frame, cleared first so that no
        // run starts from the last one's output. DoNotOptimize stops the compiler from dropping a
        // render whose result nobody reads.
        void run()
        {
            buffer.fill (0.0f);
            engine.render (buffer.data(), runFrames);
            benchmark::DoNotOptimize (buffer.data());
        }

        int soundingVoices() const
        {
            int n = 0;

            for (int v = 0; v < numVoices; ++v)
                n += const_cast<VoiceEngine&> (engine.getVoiceEngine()).getVoice (v).active ? 1 : 0;

            return n;
        }

        SynthEngine engine;
        std::array<float, 2 * runFrames> buffer {};
    };

    // Wall seconds per voice-sample of each case, for the summary.
    std::array<double, 4> wallPerVoiceSample {};

    // The enumerators, counted from 0, are the indices into wallPerVoiceSample.
    enum Case { defaultPatch, heavyOneGroup, heavyEightGroups };

    // Builds a warmed-up player and times one run per iteration. The voices are counted once,
    // before the loop, so the figures hold only while that number stays the same during the timed
    // runs.
    void renderVoices (benchmark::State& state, Case which, int processorCount, const std::vector<Setting>& patch,
                       const std::vector<int>& notes)
    {
        // As the processor's audio callback does.
        const platform::DenormalGuard denormalGuard;
        Player player (processorCount, patch, notes);
        const auto voices = player.soundingVoices();
        double wall = 0.0;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            player.run();
            // Wall time is summed here as well as by the library, because main prints its own
            // summary after the library has finished.
            wall += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        // With 8 voices and 1000 iterations this is 8 * 256 * 1000 = 2048000 voice-samples; 2.048
        // s of wall time would then give 1 us for each.
        const auto voiceSamples = static_cast<double> (voices) * runFrames * static_cast<double> (state.iterations());
        state.counters["voices"] = voices;
        // A rate divides the count by the time and the inversion turns that over, giving time per
        // voice-sample.
        state.counters["per_voice_sample"] = benchmark::Counter (voiceSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        // The library may call a benchmark several times while it settles on an iteration count;
        // each call overwrites the slot, so the last one stands. No sounding voice gives 0 instead
        // of a division by zero.
        wallPerVoiceSample[(size_t) which] = voiceSamples > 0.0 ? wall / voiceSamples : 0.0;
    }

    void DefaultPatchOneGroup (benchmark::State& state)
    {
        renderVoices (state, defaultPatch, 1, {}, { 48, 52, 55, 59, 60, 64, 67, 71 });
    }

    void HeavyPatchOneGroup (benchmark::State& state)
    {
        renderVoices (state, heavyOneGroup, 1, heavyPatch, { 48 });
    }

    void HeavyPatchEightGroups (benchmark::State& state)
    {
        renderVoices (state, heavyEightGroups, 8, heavyPatch, { 48 });
    }
}

BENCHMARK (DefaultPatchOneGroup)->Unit (benchmark::kMillisecond);
BENCHMARK (HeavyPatchOneGroup)->Unit (benchmark::kMillisecond);
// The library's CPU time covers the main thread by default, so work done on other threads would be
// missed; this case is judged by real time.
BENCHMARK (HeavyPatchEightGroups)->Unit (benchmark::kMillisecond)->UseRealTime();

// The summary has to come after the benchmarks have run, since they fill the wall figures. A case
// left out by a command-line filter keeps 0, and the speed-up prints as 0 when the eight-group
// figure is 0. For example, 0.8 us against 0.2 us prints 4.00x.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto us = [] (Case c) { return wallPerVoiceSample[(size_t) c] * 1.0e6; };
    std::printf ("default patch, 1 group:  %.3f us per voice-sample\n", us (defaultPatch));
    std::printf ("heavy patch, 1 group:    %.3f us per voice-sample\n", us (heavyOneGroup));
    std::printf ("heavy patch, 8 groups:   %.3f us per voice-sample (wall), speed-up %.2fx\n", us (heavyEightGroups),
                 us (heavyEightGroups) > 0.0 ? us (heavyOneGroup) / us (heavyEightGroups) : 0.0);
    return 0;
}
