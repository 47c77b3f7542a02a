/*
 * Writes doubles as text and reads them back without consulting the locale, through std::to_chars
 * and std::from_chars. Writing asks for 20 significant digits, more than the 17 that a double
 * needs to survive the round trip. Reading takes blanks and the sign itself, knows nan and inf by
 * their first three letters, and measures the number before parsing it, so that trailing text is
 * ignored. The reader needs zero-terminated text, and nothing is kept between calls.
 */
#include "processor/NumberText.h"

#include <charconv>
#include <limits>

namespace NumberText
{
    namespace
    {
        constexpr int significantDigits = 20;

        bool isBlank (char c) noexcept      { return c == ' ' || (c >= '\t' && c <= '\r'); }
        bool isDigit (char c) noexcept      { return c >= '0' && c <= '9'; }
        char lowerAscii (char c) noexcept   { return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c; }

        // The word must be lower case, since only the text is folded. Text that ends early fails
        // at its terminating zero, so "in" against "inf" is false and nothing past the end is
        // read.
        bool startsWithWord (const char* text, const char* word) noexcept
        {
            for (; *word != 0; ++text, ++word)
                if (lowerAscii (*text) != *word)
                    return false;

            return true;
        }

        const char* skipDigits (const char* text) noexcept
        {
            while (isDigit (*text))
                ++text;

            return text;
        }

        /** The end of the number that starts at text: digits with an optional point, then
            an exponent only when it has digits of its own. Null when there is no digit. */
        const char* endOfNumber (const char* text) noexcept
        {
            auto* end = skipDigits (text);
            bool anyDigit = end != text;

            if (*end == '.')
            {
                auto* fractionEnd = skipDigits (end + 1);
                anyDigit = anyDigit || fractionEnd != end + 1;
                end = fractionEnd;
            }

            if (! anyDigit)
                return nullptr;

            if (*end == 'e' || *end == 'E')
            {
                // In "2e+x" no digit follows the exponent sign, so end stays after the 2 and the
                // number reads as 2.
                auto* exponent = end + 1;

                if (*exponent == '+' || *exponent == '-')
                    ++exponent;

                if (isDigit (*exponent))
                    end = skipDigits (exponent);
            }

            return end;
        }
    }

    size_t formatDouble (double value, char* buffer) noexcept
    {
        // 20 digits, a sign, a point and an exponent of at most "e-324" fit.
        const auto result = std::to_chars (buffer, buffer + formattedSize, value, std::chars_format::general, significantDigits);
        return (size_t) (result.ptr - buffer);
    }

    std::string formatDouble (double value)
    {
        char text[formattedSize];
        return std::string (text, formatDouble (value, text));
    }

    double readDecimal (const char* text) noexcept
    {
        while (isBlank (*text))
            ++text;

        bool negative = false;

        // Taken here because std::from_chars accepts a minus but no plus.
        if (*text == '+' || *text == '-')
            negative = *text++ == '-';

        if (startsWithWord (text, "nan"))
            return std::numeric_limits<double>::quiet_NaN();

        if (startsWithWord (text, "inf"))
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

        const auto* end = endOfNumber (text);

        if (end == nullptr)
            return 0.0;

        double value = 0.0;
        const auto result = std::from_chars (text, end, value, std::chars_format::general);

        // An out-of-range number such as 1e999 leaves value untouched, so without this check it
        // would read as 0.
        if (result.ec != std::errc() || result.ptr != end)
            return std::numeric_limits<double>::quiet_NaN();

        return negative ? -value : value;
    }
}
