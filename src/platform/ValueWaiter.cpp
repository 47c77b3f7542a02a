#include "ValueWaiter.h"

#if defined (__linux__)
 #include <climits>
 #include <linux/futex.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace platform
{
   #if defined (__linux__)
    static_assert (sizeof (std::atomic<std::uint32_t>) == sizeof (std::uint32_t)
                   && std::atomic<std::uint32_t>::is_always_lock_free, "the kernel waits on the value's own word");

    namespace
    {
        long futex (const std::atomic<std::uint32_t>& value, int operation, std::uint32_t argument) noexcept
        {
            return syscall (SYS_futex, reinterpret_cast<const std::uint32_t*> (&value), operation, argument,
                            nullptr, nullptr, 0);
        }
    }

    void ValueWaiter::waitWhileEqual (const std::atomic<std::uint32_t>& value, std::uint32_t seen) noexcept
    {
        // The kernel compares the word with seen before it sleeps.
        if (value.load (std::memory_order_seq_cst) == seen)
            futex (value, FUTEX_WAIT_PRIVATE, seen);
    }

    void ValueWaiter::wakeAll (std::atomic<std::uint32_t>& value) noexcept
    {
        futex (value, FUTEX_WAKE_PRIVATE, (std::uint32_t) INT_MAX);
    }
   #else
    void ValueWaiter::waitWhileEqual (const std::atomic<std::uint32_t>& value, std::uint32_t seen) noexcept
    {
        std::unique_lock<std::mutex> lock (mutex);

        while (value.load (std::memory_order_seq_cst) == seen)
            condition.wait (lock);
    }

    void ValueWaiter::wakeAll (std::atomic<std::uint32_t>&) noexcept
    {
        // Taking the lock waits until a sleeper is inside its wait; notifying after
        // releasing it lets the sleeper run at once instead of waking into a held lock.
        { const std::lock_guard<std::mutex> lock (mutex); }
        condition.notify_all();
    }
   #endif
}
