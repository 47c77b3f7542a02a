// Times the editor in a bare host's window, the way a DAW opens it: from effEditOpen
// to the first frame on the screen (the first opening in the process, and the best of
// later ones), and the processor time an open editor takes while nothing happens, in
// percent of one core, beside the same host with no editor open. It prints the figures
// and never fails on them.
#include "EditorWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

namespace
{
    constexpr int laterOpenings = 5;
    constexpr int idleSeconds = 5;
    constexpr int paintTimeoutMs = 5000;
    constexpr int settleMs = 500;

    // A point of the background, in "Main-GUI background" once the editor has painted.
    constexpr int probeX = 1, probeY = 1;
    constexpr std::uint32_t mainBackground = 0x404040;

    /** Milliseconds from effEditOpen until the window shows the editor; nothing when it
        never does. */
    std::optional<double> openToFirstFrame (RawVstHost& host)
    {
        EditorWindow window (host);

        if (! window.isOpen())
            return std::nullopt;

        for (;;)
        {
            window.idle();
            const auto now = std::chrono::steady_clock::now();
            const auto elapsed = std::chrono::duration<double, std::milli> (now - window.getOpenTime()).count();
            const auto probe = window.capture();

            if (! probe.isEmpty() && probe.at (probeX, probeY) == mainBackground)
                return elapsed;

            if (elapsed > paintTimeoutMs)
                return std::nullopt;
        }
    }

    /** Processor time of the whole process over idleSeconds of a host's idle loop, in
        percent of one core. */
    double idleCpuPercent (EditorWindow* window)
    {
        const auto cpuStart = std::clock();
        const auto wallStart = std::chrono::steady_clock::now();

        if (window != nullptr)
            window->pump (idleSeconds * 1000);
        else
            std::this_thread::sleep_for (std::chrono::seconds (idleSeconds));

        const auto cpuSeconds = (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const auto wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        return 100.0 * cpuSeconds / wallSeconds;
    }

    void printMilliseconds (const char* what, std::optional<double> ms)
    {
        if (ms)
            std::printf ("%-46s %8.1f ms\n", what, *ms);
        else
            std::printf ("%-46s  no frame within %d ms\n", what, paintTimeoutMs);
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s PLUGIN\n", argv[0]);
        return 2;
    }

    RawVstHost host (argv[1]);

    if (! host.isOpen())
    {
        std::fprintf (stderr, "cannot open %s\n", argv[1]);
        return 1;
    }

    printMilliseconds ("effEditOpen to first frame, first opening", openToFirstFrame (host));

    std::optional<double> best;

    for (int opening = 0; opening < laterOpenings; ++opening)
        if (const auto ms = openToFirstFrame (host))
            best = std::min (best.value_or (*ms), *ms);

    printMilliseconds ("effEditOpen to first frame, best later opening", best);

    const auto withoutEditor = idleCpuPercent (nullptr);
    EditorWindow window (host);
    window.pump (settleMs);
    const auto withEditor = idleCpuPercent (&window);

    std::printf ("%-46s %8.2f %% of one core\n", "idle, no editor open", withoutEditor);
    std::printf ("%-46s %8.2f %% of one core\n", "idle, editor open (host idle every 10 ms)", withEditor);
    return 0;
}
