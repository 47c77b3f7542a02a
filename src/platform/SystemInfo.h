#pragma once

namespace platform
{
    /** The number of logical processors the system offers, at least 1, unless a count
        has been set with overrideLogicalProcessorCount. */
    int logicalProcessorCount() noexcept;

    /** Makes logicalProcessorCount answer count from now on; 0 or less gives the system's
        own figure back. For tools that measure the engine with a chosen number of voice
        groups. */
    void overrideLogicalProcessorCount (int count) noexcept;

    /** Whether the processor offers the SSE instructions the vector paths use. */
    bool processorHasSse() noexcept;
}
