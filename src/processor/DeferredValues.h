#pragma once

#include "params/ParameterCatalogue.h"

#include <array>
#include <atomic>
#include <cstdint>

/** Parameter values a host thread stored without programLock, kept for the engine
    until a thread that holds programLock passes them on. Neither side
    waits or allocates: the storing thread holds controlLock for writing, the passing
    one programLock, so there is one of each at a time.

    Only the newest value of a parameter is kept; a value stored while it is being
    passed on is passed on again next time, so the engine always ends on the newest. */
class DeferredValues
{
public:
    /** Keeps a value for the engine. */
    void defer (int parameterId, float value) noexcept;

    /** Calls apply (parameterId, value) for every value kept since the last call, and
        forgets them. */
    template <typename Apply>
    void passOn (Apply&& apply) noexcept
    {
        for (size_t word = 0; word < pending.size(); ++word)
        {
            auto bits = pending[word].exchange (0, std::memory_order_acquire);

            for (auto id = word * bitsPerWord; bits != 0; ++id, bits >>= 1)
                if ((bits & 1) != 0)
                    apply ((int) id, values[id].load (std::memory_order_relaxed));
        }
    }

private:
    // 32-bit words: lock-free on every target, the 32-bit one included.
    static constexpr size_t bitsPerWord = 32;

    std::array<std::atomic<float>, numParameters> values {};
    std::array<std::atomic<std::uint32_t>, (numParameters + bitsPerWord - 1) / bitsPerWord> pending {};
};
