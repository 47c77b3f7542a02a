// How often a host's parameter automation from another thread costs an audio block.
// The plug-in is loaded through the VST interface, as a host loads it: one thread
// renders blocks of 256 frames at 48 kHz, paced in real time, with a chord held; another
// calls the plug-in's setParameter at 30, 100 and 1000 Hz (plain values, route
// assignments and, at a low rate, program changes through effSetProgram). A block the
// audio thread could not have its locks for comes out silent: the benchmark counts the
// blocks whose every sample is 0 and prints them per 100,000 blocks, with the time each
// kind of call took on the automation thread (the locks are held for part of it). A
// control run makes the same calls between blocks on the audio thread, where no lock is
// ever missed, so that silence the sound itself has shows there. Last, in this process,
// how long each kind of call holds the processor's locks, from its first take to its last
// release, and how many times it takes them. Outside sanitizer builds it also counts the
// heap allocations each call makes, through the VST interface (the plug-in's wrapper
// included) and in process. It prints its figures and never fails on them.
#include "host/RawVstHost.h"
#include "processor/ZphsynthAAudioProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // The allocations of the calling thread go here while one of its calls is measured,
    // and those it makes while it holds a processor lock there too.
    thread_local long* callAllocations = nullptr;
    thread_local long* heldAllocations = nullptr;
}

// A sanitizer's allocator must not be replaced: sanitizer builds count nothing.
#if QUORVANE_COUNT_HEAP_CALLS
 #include "support/HeapCallHooks.h"

// The plug-in library's heap calls come here too: the program's own functions take
// precedence over the C library's for every library it loads.
void* onHeapAllocation (void* block) noexcept
{
    if (callAllocations != nullptr)
        ++*callAllocations;

    if (heldAllocations != nullptr)
        ++*heldAllocations;

    return block;
}

void onHeapFree (void*) noexcept {}

constexpr bool heapCallsCounted = true;
#else
constexpr bool heapCallsCounted = false;
#endif

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr double warmUpSeconds = 0.25;
    constexpr double automationRates[] = { 30.0, 100.0, 1000.0 };
    constexpr int selectorEvery = 10;              // one call in this many moves a route
    constexpr double programChangePeriod = 2.0;    // seconds between program changes

    constexpr unsigned char chord[] = { 48, 60, 64, 67, 72 };
    constexpr unsigned char velocity = 100;

    // Values the automation sweeps, and a route moved between targets that keep the
    // chord sounding; names as the plug-in gives them to the host.
    const char* const automatedNames[] = { "Osc1 Cents", "Osc2 Cents", "Osc1 Symmetry", "Lfo1 Rate" };
    const char* const selectorName = "Lfo1 Target2";
    const char* const routeTargetNames[] = { "Osc1 Cents", "Osc2 Cents", "Osc1 Symmetry" };
    const char* const programNames[] = { "AChaseScene", "Classic Saw Lead", "init19" };
    constexpr int numParameters = 781;

    enum CallKind { valueCall, selectorCall, programCall, numCallKinds };
    const char* const callKindNames[] = { "setParameter, value", "setParameter, route", "effSetProgram" };

    struct Scenario
    {
        double rate;
        bool selectors, programs;
    };

    struct Result
    {
        long blocks = 0, silent = 0;
        std::vector<double> callTimes[numCallKinds];
        std::vector<double> allocations[numCallKinds];
    };

    /** Counts the heap allocations the calling thread makes while it lives. */
    class AllocationCount
    {
    public:
        AllocationCount()   { callAllocations = &count; }
        ~AllocationCount()  { callAllocations = nullptr; }

        long count = 0;
    };

    struct Targets
    {
        std::vector<int> values;
        int selector = -1;
        std::vector<float> selectorValues;
        std::vector<int> programs;
    };

    double microsecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
    }

    double percentile (std::vector<double> values, double share)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        return values[(size_t) std::min ((double) values.size() - 1.0, share * (double) values.size())];
    }

    int findProgram (RawVstHost& host, const std::string& name)
    {
        for (int i = 0; i < host.getEffect().numPrograms; ++i)
            if (host.dispatchText (RawVstHost::opGetProgramNameIndexed, i) == name)
                return i;

        return -1;
    }

    Targets findTargets (RawVstHost& host)
    {
        Targets t;

        for (const auto* name : automatedNames)
            if (const auto id = host.findParameter (name); id >= 0)
                t.values.push_back (id);

        t.selector = host.findParameter (selectorName);

        for (const auto* name : routeTargetNames)
            if (const auto id = host.findParameter (name); id >= 0)
                t.selectorValues.push_back ((float) (id + 1) / (float) numParameters);

        t.selectorValues.push_back (0.0f);

        for (const auto* name : programNames)
            if (const auto index = findProgram (host, name); index >= 0)
                t.programs.push_back (index);

        return t;
    }

    /** The automation's calls in order; each call is made by call (kind, action). */
    class Automation
    {
    public:
        Automation (RawVstHost& h, const Targets& t, const Scenario& s) : host (h), targets (t), scenario (s) {}

        /** Makes the n-th call, at time seconds into the run; returns its kind. */
        CallKind call (long n, double seconds)
        {
            auto& effect = host.getEffect();

            if (scenario.programs && ! targets.programs.empty() && seconds >= nextProgramChange)
            {
                nextProgramChange += programChangePeriod;
                program = (program + 1) % targets.programs.size();
                host.dispatch (RawVstHost::opSetProgram, 0, targets.programs[program]);
                return programCall;
            }

            if (scenario.selectors && targets.selector >= 0 && n % selectorEvery == selectorEvery - 1)
            {
                route = (route + 1) % targets.selectorValues.size();
                effect.setParameter (&effect, targets.selector, targets.selectorValues[route]);
                return selectorCall;
            }

            const auto id = targets.values[(size_t) n % targets.values.size()];
            const auto value = 0.25f + 0.5f * (float) ((n / (long) targets.values.size()) % 101) / 100.0f;
            effect.setParameter (&effect, id, value);
            return valueCall;
        }

    private:
        RawVstHost& host;
        const Targets& targets;
        Scenario scenario;
        double nextProgramChange = programChangePeriod;
        size_t program = 0, route = 0;
    };

    bool isSilent (const std::vector<std::vector<float>>& channels)
    {
        for (const auto& channel : channels)
            for (const auto sample : channel)
                if (sample != 0.0f)
                    return false;

        return true;
    }

    /** Plays the chord for the given seconds while the scenario's calls come from another
        thread (or, for the control, from the audio thread between blocks). */
    Result run (const std::string& path, const Scenario& scenario, double seconds, bool realTime, bool control)
    {
        Result result;
        RawVstHost host (path);

        if (! host.isOpen())
        {
            std::fprintf (stderr, "cannot open %s as a VST 2.4 plug-in\n", path.c_str());
            return result;
        }

        host.setRecording (false);
        const auto targets = findTargets (host);

        if (targets.values.empty())
        {
            std::fprintf (stderr, "%s has none of the automated parameters\n", path.c_str());
            return result;
        }

        if (! targets.programs.empty())
            host.dispatch (RawVstHost::opSetProgram, 0, targets.programs.front());

        host.resume (sampleRate, blockSize);
        host.setTransport (120.0, 0.0);

        std::vector<std::vector<float>> channels ((size_t) std::max (2, host.getEffect().numOutputs),
                                                  std::vector<float> ((size_t) blockSize));
        std::vector<RawVstHost::Event> noteOns;

        for (const auto note : chord)
            noteOns.push_back ({ 0, 0x90, note, velocity });

        const auto blockPeriod = std::chrono::duration<double> (blockSize / sampleRate);
        const auto warmUpBlocks = (long) (warmUpSeconds * sampleRate / blockSize);
        const auto measuredBlocks = (long) (seconds * sampleRate / blockSize);

        Automation automation (host, targets, scenario);
        const auto callPeriod = std::chrono::duration<double> (1.0 / scenario.rate);
        std::atomic<bool> measuring { false }, stop { false };
        long callsMade = 0;

        auto makeCall = [&] (double atSeconds)
        {
            const AllocationCount allocations;
            const auto start = Clock::now();
            const auto kind = automation.call (callsMade++, atSeconds);
            result.callTimes[kind].push_back (microsecondsSince (start));
            result.allocations[kind].push_back ((double) allocations.count);
        };

        std::thread automator;

        if (! control)
        {
            automator = std::thread ([&]
            {
                while (! measuring.load() && ! stop.load())
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));

                const auto start = Clock::now();

                for (long n = 0; ! stop.load(); ++n)
                {
                    std::this_thread::sleep_until (start + std::chrono::duration_cast<Clock::duration> (callPeriod * (double) n));

                    if (! stop.load())
                        makeCall (std::chrono::duration<double> (Clock::now() - start).count());
                }
            });
        }

        const auto start = Clock::now();
        double nextControlCall = 0.0;

        for (long block = 0; block < warmUpBlocks + measuredBlocks; ++block)
        {
            if (realTime)
                std::this_thread::sleep_until (start + std::chrono::duration_cast<Clock::duration> (blockPeriod * (double) block));

            const auto measured = block >= warmUpBlocks;
            measuring.store (measured);

            if (control && measured)
            {
                const auto atSeconds = (double) (block - warmUpBlocks) * blockSize / sampleRate;

                for (; nextControlCall <= atSeconds; nextControlCall += 1.0 / scenario.rate)
                    makeCall (nextControlCall);
            }

            host.setTransport (120.0, (double) block * blockSize / sampleRate * 2.0);
            host.process (channels, blockSize, block == 0 ? noteOns : std::vector<RawVstHost::Event>());

            if (measured)
            {
                ++result.blocks;
                result.silent += isSilent (channels) ? 1 : 0;
            }
        }

        stop.store (true);

        if (automator.joinable())
            automator.join();

        host.suspend();
        return result;
    }

    /** Ends a line of call figures with the allocations per call, where they are counted. */
    void printAllocations (const std::vector<double>& allocations)
    {
        if (heapCallsCounted && ! allocations.empty())
            std::printf ("   allocations p50 %.0f, worst %.0f", percentile (allocations, 0.5),
                         *std::max_element (allocations.begin(), allocations.end()));

        std::printf ("\n");
    }

    void printResult (const char* label, const Scenario& s, const Result& r)
    {
        const auto per100k = r.blocks > 0 ? (double) r.silent * 100000.0 / (double) r.blocks : 0.0;
        std::printf ("%-8s %6.0f Hz %-9s %-8s %9ld %7ld %12.1f\n", label, s.rate, s.selectors ? "yes" : "no",
                     s.programs ? "yes" : "no", r.blocks, r.silent, per100k);

        for (int kind = 0; kind < numCallKinds; ++kind)
        {
            const auto& times = r.callTimes[kind];

            if (times.empty())
                continue;

            std::printf ("           %-22s %7zu calls   p50 %9.1f us   p99 %9.1f us   worst %9.1f us",
                         callKindNames[kind], times.size(), percentile (times, 0.5), percentile (times, 0.99),
                         *std::max_element (times.begin(), times.end()));
            printAllocations (r.allocations[kind]);
        }
    }

    //==============================================================================
    /** Times, on the thread that calls, each stretch from a first lock taken to the last released. */
    class HoldTimer : public ProcessorLock::Observer
    {
    public:
        HoldTimer()             { ProcessorLock::setObserver (this); }
        ~HoldTimer() override   { ProcessorLock::setObserver (nullptr); }

        void lockTaken() override
        {
            ++taken;

            if (depth++ == 0)
            {
                heldAllocations = &allocationsHeld;
                start = Clock::now();
            }
        }

        void lockReleased() override
        {
            if (--depth == 0)
            {
                heldAllocations = nullptr;
                holds.push_back (microsecondsSince (start));
            }
        }

        void workOutsideLocks() override {}

        std::vector<double> holds;
        long taken = 0, allocationsHeld = 0;

    private:
        int depth = 0;
        Clock::time_point start;
    };

    /** The longest hold of each call, for calls made n times on a processor with a chord held. */
    void printHoldTimes()
    {
        ZphsynthAAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (const auto note : chord)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 0);

        processor.processBlock (buffer, midi);

        const auto id = [&processor] (const char* name) { return processor.findParameterIndex (name); };
        const auto selector = id (selectorName);
        std::vector<int> automated;

        for (const auto* name : automatedNames)
            automated.push_back (id (name));

        std::vector<float> routeValues;

        for (const auto* name : routeTargetNames)
            routeValues.push_back ((float) (id (name) + 1) / (float) numParameters);

        routeValues.push_back (0.0f);

        std::vector<int> programs;

        for (const auto* name : programNames)
            for (int i = 0; i < processor.getNumPrograms(); ++i)
                if (processor.getProgramName (i) == name)
                    programs.push_back (i);

        struct Kind
        {
            CallKind kind;
            int calls;
            std::function<void (int)> call;
        };

        const Kind kinds[] =
        {
            { valueCall, 2000, [&] (int n) { processor.setParameter (automated[(size_t) n % automated.size()], 0.25f + 0.005f * (float) (n % 100)); } },
            { selectorCall, 300, [&] (int n) { processor.setParameter (selector, routeValues[(size_t) n % routeValues.size()]); } },
            { programCall, 30, [&] (int n) { processor.setCurrentProgram (programs[(size_t) n % programs.size()]); } },
        };

        std::printf ("\nlocks held per call, in this process, calls one after another (then the most\n"
                     "locks one call takes, and its heap allocations: all of them, and those under a lock):\n");

        for (const auto& k : kinds)
        {
            HoldTimer timer;
            std::vector<double> longest, allocations, allocationsHeld;
            long mostTaken = 0;

            for (int n = 0; n < k.calls; ++n)
            {
                timer.holds.clear();
                timer.taken = timer.allocationsHeld = 0;
                long callCount = 0;

                {
                    const AllocationCount count;
                    k.call (n);
                    callCount = count.count;
                }

                allocations.push_back ((double) callCount);

                allocationsHeld.push_back ((double) timer.allocationsHeld);
                mostTaken = std::max (mostTaken, timer.taken);

                if (! timer.holds.empty())
                    longest.push_back (*std::max_element (timer.holds.begin(), timer.holds.end()));
            }

            if (longest.empty())
                continue;

            std::printf ("           %-22s %7zu calls   p50 %9.1f us   p99 %9.1f us   worst %9.1f us   %ld locks",
                         callKindNames[k.kind], longest.size(), percentile (longest, 0.5), percentile (longest, 0.99),
                         *std::max_element (longest.begin(), longest.end()), mostTaken);
            printAllocations (allocations);

            if (heapCallsCounted)
                std::printf ("           %-22s under a lock: allocations p50 %.0f, worst %.0f\n", "",
                             percentile (allocationsHeld, 0.5),
                             *std::max_element (allocationsHeld.begin(), allocationsHeld.end()));
        }
    }

    constexpr const char* usage =
        "usage: quorvane-lock-benchmark [--seconds S] [--fast] [--rate HZ] [--values-only] PLUGIN\n"
        "  --seconds S    audio seconds per case (20)\n"
        "  --fast         render blocks back to back instead of in real time\n"
        "  --rate HZ      only this automation rate\n"
        "  --values-only  only plain values, no route or program changes (for long runs)\n";
}

int main (int argc, char** argv)
{
    double seconds = 20.0, onlyRate = 0.0;
    bool realTime = true, valuesOnly = false;
    std::string plugin;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        if (arg == "--seconds" && i + 1 < argc)    seconds = std::max (0.05, std::atof (argv[++i]));
        else if (arg == "--rate" && i + 1 < argc)  onlyRate = std::atof (argv[++i]);
        else if (arg == "--fast")                  realTime = false;
        else if (arg == "--values-only")           valuesOnly = true;
        else if (arg.rfind ("--", 0) != 0)         plugin = arg;
        else                                       plugin.clear(), i = argc;
    }

    if (plugin.empty())
    {
        std::fputs (usage, stderr);
        return 2;
    }

    std::printf ("%.0f Hz, blocks of %d frames, %s, %g s per case; a chord of %zu notes held\n"
                 "silent: blocks whose every sample is 0; route calls are 1 in %d, program changes every %g s\n\n",
                 sampleRate, blockSize, realTime ? "paced in real time" : "rendered back to back", seconds,
                 sizeof (chord), selectorEvery, programChangePeriod);
    std::printf ("%-8s %9s %-9s %-8s %9s %7s %12s\n", "case", "rate", "routes", "programs", "blocks", "silent", "per 100000");

    for (const auto rate : automationRates)
    {
        if (onlyRate > 0.0 && rate != onlyRate)
            continue;

        for (const auto& scenario : { Scenario { rate, false, false }, Scenario { rate, true, false }, Scenario { rate, true, true } })
            if (! valuesOnly || ! scenario.selectors)
                printResult ("threads", scenario, run (plugin, scenario, seconds, realTime, false));
    }

    if (valuesOnly)
        return 0;

    const Scenario heaviest { onlyRate > 0.0 ? onlyRate : automationRates[2], true, true };
    printResult ("control", heaviest, run (plugin, heaviest, seconds, realTime, true));

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    printHoldTimes();
    return 0;
}
