#pragma once

namespace platform
{
    /** The number of logical processors the system offers, at least 1. */
    int logicalProcessorCount() noexcept;

    /** Whether the processor offers the SSE instructions the vector paths use. */
    bool processorHasSse() noexcept;
}
