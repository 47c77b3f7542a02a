#include "CrtRandom.h"

#include <cstdint>

namespace platform
{
    namespace
    {
        thread_local std::uint32_t randomState = 1;
    }

    int crtRand() noexcept
    {
        randomState = randomState * 214013u + 2531011u;
        return static_cast<int> ((randomState >> 16) & static_cast<std::uint32_t> (crtRandMax));
    }

    void crtSrand (unsigned int seed) noexcept
    {
        randomState = seed;
    }
}
