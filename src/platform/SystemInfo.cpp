#include "SystemInfo.h"

#include <thread>

namespace platform
{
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
}
