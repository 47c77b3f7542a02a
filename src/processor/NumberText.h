#pragma once

#include <string>

/** Number text of the program, bank and state documents. The writer and the reader
    both work in the C locale, so a document reads back the same on every system, and
    every double written reads back to the very same double. */
namespace NumberText
{
    /** A double with up to 20 significant digits and trailing zeros dropped, the way
        the %.20g conversion writes it: 0, 1, 0.5, 0.23923070699999998689, 1e-05 as
        1.0000000000000000818e-05. */
    std::string formatDouble (double value);

    /** The same text written into a buffer of formattedSize chars (without a terminating
        zero); returns the number of chars written. */
    constexpr size_t formattedSize = 32;
    size_t formatDouble (double value, char* buffer) noexcept;

    /** Reads a decimal number the way documents have always been read: leading blanks,
        an optional sign, digits with an optional point and exponent, and anything after
        them ignored; text without digits reads as 0, "nan" and "inf" as themselves. A
        number beyond the double range reads as NaN, so that every range check refuses it. */
    double readDecimal (const char* text) noexcept;
}
