#pragma once

#include <thread>

namespace platform
{
    /** How the system schedules a thread: its policy and its priority within it, as the
        system counts them. */
    struct ThreadScheduling
    {
        int policy = 0;
        int priority = 0;

        bool operator== (const ThreadScheduling& other) const noexcept
        {
            return policy == other.policy && priority == other.priority;
        }

        bool operator!= (const ThreadScheduling& other) const noexcept  { return ! operator== (other); }
    };

    /** The calling thread's scheduling. */
    ThreadScheduling currentThreadScheduling() noexcept;

    /** Schedules thread as given; where the system does not allow that, at the highest
        priority of normal scheduling. */
    void applyThreadScheduling (std::thread& thread, const ThreadScheduling& scheduling) noexcept;
}
