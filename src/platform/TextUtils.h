#pragma once

#include <string>

namespace platform
{
    /** Compares two texts without regard to the case of ASCII letters, as the C
        runtime's case-insensitive compare does: negative, 0 or positive. */
    int compareIgnoringCase (const char* a, const char* b) noexcept;

    /** Reads a decimal integer the way atoi does (leading blanks, an optional sign,
        then digits up to the first non-digit; 0 when there are none), except that a
        value beyond the int range gives the nearest limit instead of wrapping. */
    int readInteger (const std::string& text) noexcept;
}
