/*
 * Keeps one generator state per thread, which crtRand advances, crtSrand replaces and
 * CrtRandomScope exchanges for another while it lives.
 */
#include "CrtRandom.h"

namespace platform
{
    namespace
    {
        thread_local std::uint32_t randomState = 1;
    }

    int crtRand() noexcept
    {
        // From state 1 the new state is 2745024, whose bits from 16 up are 41.
        randomState = randomState * 214013u + 2531011u;
        return static_cast<int> ((randomState >> 16) & static_cast<std::uint32_t> (crtRandMax));
    }

    void crtSrand (unsigned int seed) noexcept
    {
        randomState = seed;
    }

    CrtRandomScope::CrtRandomScope (std::uint32_t& stateToUse) noexcept
        : state (stateToUse), ownState (randomState)
    {
        randomState = state;
    }

    CrtRandomScope::~CrtRandomScope()
    {
        // Nested scopes must end in reverse order, as each puts back the state it found.
        state = randomState;
        randomState = ownState;
    }
}
