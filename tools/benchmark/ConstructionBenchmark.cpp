// Times what constructing the plug-in's processor costs, as hosts construct plug-ins
// just to scan them: the whole construction, and within it the load of the three
// factory banks and the copies the 225 cached program documents are made from (and,
// for comparison, what parsing the factory documents would cost); then a save and
// a restore of the host state; the resident memory and the heap calls of the first
// construction, and of a restore after ten save and restore cycles. It prints the
// figures and never fails on them.
#include "processor/FactoryBanks.h"
#include "processor/ZphsynthAAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
    std::atomic<long long> heapAllocations { 0 };
}

// A sanitizer's allocator must not be replaced: sanitizer builds count nothing.
#if QUORVANE_COUNT_HEAP_CALLS
 #include "support/HeapCallHooks.h"

// Every allocation of the process, the plug-in's included, is counted.
void* onHeapAllocation (void* block) noexcept
{
    heapAllocations.fetch_add (1, std::memory_order_relaxed);
    return block;
}

void onHeapFree (void*) noexcept {}

constexpr bool heapCallsCounted = true;
#else
constexpr bool heapCallsCounted = false;
#endif

namespace
{
    constexpr int rounds = 5;
    constexpr int stateCycles = 10;

    /** The process's resident memory in MB, from /proc/self/status. */
    double residentMegabytes()
    {
        std::ifstream status ("/proc/self/status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind ("VmRSS:", 0) == 0)
                return std::stod (line.substr (6)) / 1024.0;

        return 0.0;
    }

    /** The bytes of the heap in use, the blocks it maps on their own included. */
    size_t heapInUse()
    {
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }

    /** The time in milliseconds and the heap allocations of one run. */
    struct Cost
    {
        double milliseconds = 0.0;
        long long allocations = 0;
    };

    Cost measureOnce (const std::function<void()>& work)
    {
        const auto allocationsBefore = heapAllocations.load();
        const auto start = std::chrono::steady_clock::now();
        work();
        return { std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count(),
                 heapAllocations.load() - allocationsBefore };
    }

    /** The fastest of a few runs, in milliseconds. */
    double fastestMilliseconds (const std::function<void()>& work)
    {
        std::vector<double> times;

        for (int round = 0; round < rounds; ++round)
        {
            const auto start = std::chrono::steady_clock::now();
            work();
            times.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        }

        return *std::min_element (times.begin(), times.end());
    }
}

int main()
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (! heapCallsCounted)
        std::printf ("(a sanitizer build: heap allocations are not counted and show as 0)\n");

    // The first construction in the process, as a host that scans plug-ins sees it.
    const auto residentBefore = residentMegabytes();
    const auto heapBefore = heapInUse();
    auto first = std::make_unique<ZphsynthAAudioProcessor>();
    const auto residentAfter = residentMegabytes();
    const auto heapAfter = heapInUse();
    first.reset();

    const auto firstConstruction = measureOnce ([] { ZphsynthAAudioProcessor processor; });

    const auto construction = fastestMilliseconds ([] { ZphsynthAAudioProcessor processor; });

    ZphsynthAAudioProcessor processor;
    const auto parsing = fastestMilliseconds ([]
    {
        for (int bank = 0; bank < FactoryBanks::numFactoryBanks; ++bank)
            FactoryBanks::parse (bank);
    });
    const auto factoryLoad = fastestMilliseconds ([&processor] { processor.loadFactoryBanks(); });
    const auto cacheBuild = fastestMilliseconds ([&processor] { processor.rebuildAllCachedProgramXml(); });
    const auto programSwitch = fastestMilliseconds ([&processor] { processor.setCurrentProgram (0); });

    juce::MemoryBlock state;
    const auto stateSave = fastestMilliseconds ([&] { processor.getStateInformation (state); });
    const auto stateRestore = fastestMilliseconds ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });

    std::vector<Cost> restores;

    for (int cycle = 0; cycle < stateCycles; ++cycle)
    {
        processor.getStateInformation (state);
        restores.push_back (measureOnce ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); }));
    }

    std::printf ("resident memory: %.1f MB before the first construction, %.1f MB after it (heap in use: %.1f MB more)\n",
                 residentBefore, residentAfter, (double) (heapAfter - heapBefore) / (1024.0 * 1024.0));
    std::printf ("a construction: %.2f ms, %lld heap allocations\n", firstConstruction.milliseconds,
                 firstConstruction.allocations);
    std::printf ("processor construction:           %8.2f ms\n", construction);
    std::printf ("  factory banks, load their tables: %8.2f ms\n", factoryLoad);
    std::printf ("  (the documents, inflate and parse: %7.2f ms)\n", parsing);
    std::printf ("  225 cached program documents:     %8.2f ms\n", cacheBuild);
    std::printf ("  one program switch:               %8.2f ms\n", programSwitch);
    std::printf ("host state save (%7.2f MB):       %8.2f ms\n", (double) state.getSize() / 1.0e6, stateSave);
    std::printf ("host state restore:                 %8.2f ms\n", stateRestore);
    std::printf ("host state restore, cycle 1 and %d: %.2f ms, %lld heap allocations; %.2f ms, %lld heap allocations\n",
                 stateCycles, restores.front().milliseconds, restores.front().allocations,
                 restores.back().milliseconds, restores.back().allocations);
    std::printf ("resident memory at the end: %.1f MB\n", residentMegabytes());
    return 0;
}
