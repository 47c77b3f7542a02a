// Times what constructing the plug-in's processor costs, as hosts construct plug-ins
// just to scan them: the whole construction, and within it the load of the three
// factory banks and the build of the 225 cached program documents; then a save and
// a restore of the host state. It prints the figures and never fails on them.
#include "processor/FactoryBanks.h"
#include "processor/ZphsynthAAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
    constexpr int rounds = 5;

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

    std::printf ("processor construction:           %8.2f ms\n", construction);
    std::printf ("  factory banks, inflate and parse: %8.2f ms\n", parsing);
    std::printf ("  factory banks, load (with parse): %8.2f ms\n", factoryLoad);
    std::printf ("  225 cached program documents:     %8.2f ms\n", cacheBuild);
    std::printf ("  one program switch:               %8.2f ms\n", programSwitch);
    std::printf ("host state save (%7.2f MB):       %8.2f ms\n", (double) state.getSize() / 1.0e6, stateSave);
    std::printf ("host state restore:                 %8.2f ms\n", stateRestore);
    return 0;
}
