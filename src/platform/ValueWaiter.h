#pragma once

#include <atomic>
#include <cstdint>

#if ! defined (__linux__)
 #include <condition_variable>
 #include <mutex>
#endif

namespace platform
{
    /**
        Puts threads to sleep while a 32-bit atomic value keeps a given value, and wakes
        them after it has changed. On Linux the value itself is the kernel's wait word, so
        waking never takes a lock that a sleeper might hold; elsewhere a mutex and a
        condition stand in for it.

        The value's owner changes it first and then calls wakeAll when some thread may
        be asleep; a sleeper rechecks the value before it sleeps, so no change is missed.
    */
    class ValueWaiter
    {
    public:
        /** Returns once value differs from seen (possibly at once, possibly spuriously:
            callers check the value again). */
        void waitWhileEqual (const std::atomic<std::uint32_t>& value, std::uint32_t seen) noexcept;

        /** Wakes every thread waiting on value. */
        void wakeAll (std::atomic<std::uint32_t>& value) noexcept;

    private:
       #if ! defined (__linux__)
        std::mutex mutex;
        std::condition_variable condition;
       #endif
    };
}
