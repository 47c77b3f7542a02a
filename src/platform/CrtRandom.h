#pragma once

#include <cstdint>

namespace platform
{
    /** The largest value crtRand returns. */
    constexpr int crtRandMax = 0x7fff;

    /** The classic C-runtime linear congruential generator with one 32-bit state
        per thread. A new thread starts with the state 1, so its first value is 41.
        Each call moves the calling thread's state to state * 214013 + 2531011 and
        returns bits 16..30 of the new state. */
    int crtRand() noexcept;

    /** Seeds the calling thread's generator; other threads keep their states. */
    void crtSrand (unsigned int seed) noexcept;

    /** While it exists, the calling thread's generator draws from a state kept
        elsewhere instead of its own: work that moves between threads then draws the
        same numbers whichever thread runs it. When it ends, the state holds where the
        draws left it and the thread has its own state back. */
    class CrtRandomScope
    {
    public:
        explicit CrtRandomScope (std::uint32_t& stateToUse) noexcept;
        ~CrtRandomScope();

        CrtRandomScope (const CrtRandomScope&) = delete;
        CrtRandomScope& operator= (const CrtRandomScope&) = delete;

    private:
        std::uint32_t& state;
        std::uint32_t ownState;
    };
}
