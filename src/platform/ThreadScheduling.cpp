/*
 * Captures the calling thread's scheduling as a plain value and applies such a value to another
 * thread, falling back silently to normal scheduling where the system refuses it.
 */
#include "ThreadScheduling.h"

#if defined (_WIN32)
 #include <windows.h>
 #include <pthread.h>
#else
 #include <pthread.h>
 #include <sched.h>
#endif

namespace platform
{
   #if defined (_WIN32)
    ThreadScheduling currentThreadScheduling() noexcept
    {
        // No policy is read on Windows; the constant 0 makes two results compare by priority
        // alone.
        return { 0, GetThreadPriority (GetCurrentThread()) };
    }

    void applyThreadScheduling (std::thread& thread, const ThreadScheduling& scheduling) noexcept
    {
        // The thread's native handle is a pthread_t here, while SetThreadPriority needs the Win32
        // handle behind it.
        const auto handle = pthread_gethandle (thread.native_handle());

        if (handle == nullptr || SetThreadPriority (handle, scheduling.priority))
            return;

        SetThreadPriority (handle, THREAD_PRIORITY_HIGHEST);
    }
   #else
    ThreadScheduling currentThreadScheduling() noexcept
    {
        sched_param parameters {};
        int policy = SCHED_OTHER;

        if (pthread_getschedparam (pthread_self(), &policy, &parameters) != 0)
            return { SCHED_OTHER, 0 };

        return { policy, parameters.sched_priority };
    }

    void applyThreadScheduling (std::thread& thread, const ThreadScheduling& scheduling) noexcept
    {
        sched_param parameters {};
        parameters.sched_priority = scheduling.priority;

        // Realtime policies are commonly refused to a process without the privilege; the call then
        // returns an error number instead of 0.
        if (pthread_setschedparam (thread.native_handle(), scheduling.policy, &parameters) == 0)
            return;

        // Normal scheduling has one priority, which every thread may take.
        parameters.sched_priority = 0;
        pthread_setschedparam (thread.native_handle(), SCHED_OTHER, &parameters);
    }
   #endif
}
