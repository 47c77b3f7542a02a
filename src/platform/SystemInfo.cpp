/*
 * Answers how many logical processors to count on and whether SSE is present, with a Windows and a
 * portable variant picked at compile time; a positive override, kept in an atomic, wins over the
 * system's figure.
 */
#include "SystemInfo.h"

#include <atomic>

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <thread>
#endif

namespace platform
{
    namespace
    {
        std::atomic<int> processorCountOverride { 0 };

       #if defined (_WIN32)
        int systemProcessorCount() noexcept
        {
            SYSTEM_INFO info {};
            GetSystemInfo (&info);
            return info.dwNumberOfProcessors > 0 ? (int) info.dwNumberOfProcessors : 1;
        }
       #else
        int systemProcessorCount() noexcept
        {
            // The standard lets this return 0 when the count cannot be determined, hence the
            // fallback to 1.
            const auto count = std::thread::hardware_concurrency();
            return count > 0 ? (int) count : 1;
        }
       #endif
    }

    int logicalProcessorCount() noexcept
    {
        // Loaded once, so the test and the result agree even if another thread stores a new
        // override in between.
        const auto count = processorCountOverride.load();
        return count > 0 ? count : systemProcessorCount();
    }

    void overrideLogicalProcessorCount (int count) noexcept
    {
        processorCountOverride.store (count);
    }

   #if defined (_WIN32)
    bool processorHasSse() noexcept
    {
        return IsProcessorFeaturePresent (PF_XMMI_INSTRUCTIONS_AVAILABLE) != 0;
    }
   #else
    bool processorHasSse() noexcept
    {
       #if defined (__x86_64__) || defined (__i386__)
        return __builtin_cpu_supports ("sse") != 0;
       #else
        return false;
       #endif
    }
   #endif
}
