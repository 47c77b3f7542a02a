#include "processor/DeferredValues.h"

void DeferredValues::defer (int parameterId, float value) noexcept
{
    // The value before its bit: whoever takes the bit finds this value or a newer one.
    values[(size_t) parameterId].store (value, std::memory_order_relaxed);
    pending[(size_t) parameterId / bitsPerWord].fetch_or (std::uint32_t { 1 } << ((size_t) parameterId % bitsPerWord),
                                                          std::memory_order_release);
}
