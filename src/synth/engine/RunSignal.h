#pragma once

#include "platform/ValueWaiter.h"

#include <atomic>
#include <chrono>
#include <cstdint>

#if defined (__SSE2__) || defined (_M_X64) || defined (__x86_64__) || defined (__i386__)
 #include <emmintrin.h>
 #define QUORVANE_SPIN_PAUSE() _mm_pause()
#else
 #include <thread>
 #define QUORVANE_SPIN_PAUSE() std::this_thread::yield()
#endif

/**
    A count that one side raises and the other waits on, for hand-offs that mostly
    happen within microseconds: the waiter spins for a short while, and only then
    sleeps. Raising costs one atomic addition, and a wake-up call only while the
    waiter sleeps.
*/
class RunSignal
{
public:
    /** How many times the signal has been raised. */
    std::uint32_t count() const noexcept
    {
        return raised.load (std::memory_order_acquire);
    }

    /** The waiter has given up spinning (or is about to): raising costs a system call. */
    bool isSleeping() const noexcept
    {
        return sleepers.load (std::memory_order_relaxed) != 0;
    }

    void raise() noexcept
    {
        raised.fetch_add (1, std::memory_order_seq_cst);

        if (sleepers.load (std::memory_order_seq_cst) != 0)
            waiter.wakeAll (raised);
    }

    /** Returns once the count differs from seen: at once if it already does, else after
        spinning for at most spinTime and then sleeping. Returns the count it saw. */
    std::uint32_t waitPast (std::uint32_t seen, std::chrono::microseconds spinTime) noexcept
    {
        if (const auto now = count(); now != seen)
            return now;

        const auto spinEnd = std::chrono::steady_clock::now() + spinTime;

        for (int i = 1;; ++i)
        {
            QUORVANE_SPIN_PAUSE();

            if (const auto now = count(); now != seen)
                return now;

            // The clock is read now and then: a pause is far shorter than a clock read.
            if (i % 64 == 0 && std::chrono::steady_clock::now() >= spinEnd)
                break;
        }

        sleepers.fetch_add (1, std::memory_order_seq_cst);

        while (raised.load (std::memory_order_seq_cst) == seen)
            waiter.waitWhileEqual (raised, seen);

        sleepers.fetch_sub (1, std::memory_order_relaxed);
        return count();
    }

private:
    std::atomic<std::uint32_t> raised { 0 };
    std::atomic<int> sleepers { 0 };
    platform::ValueWaiter waiter;
};
