#include "SystemInfo.h"

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <thread>
#endif

namespace platform
{
   #if defined (_WIN32)
    int logicalProcessorCount() noexcept
    {
        SYSTEM_INFO info {};
        GetSystemInfo (&info);
        return info.dwNumberOfProcessors > 0 ? (int) info.dwNumberOfProcessors : 1;
    }

    bool processorHasSse() noexcept
    {
        return IsProcessorFeaturePresent (PF_XMMI_INSTRUCTIONS_AVAILABLE) != 0;
    }
   #else
    int logicalProcessorCount() noexcept
    {
        const auto count = std::thread::hardware_concurrency();
        return count > 0 ? (int) count : 1;
    }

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
