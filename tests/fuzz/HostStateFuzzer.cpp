// Host state chunks: any bytes through the chunk frame, the document reader and the
// state restore.
#include "FuzzProcessor.h"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    fuzzProcessor().setStateInformation (data, (int) size);
    return 0;
}
