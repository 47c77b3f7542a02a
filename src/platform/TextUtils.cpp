/*
 * Compares texts with ASCII case folded and parses decimal integers with clamping, independent of
 * the C locale.
 */
#include "TextUtils.h"

#include <climits>

namespace platform
{
    namespace
    {
        // Taking unsigned char keeps bytes above 127 positive, so they sort after ASCII.
        int lowerAscii (unsigned char c) noexcept
        {
            return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
        }

        bool isBlank (char c) noexcept
        {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
        }
    }

    int compareIgnoringCase (const char* a, const char* b) noexcept
    {
        for (;; ++a, ++b)
        {
            const auto ca = lowerAscii ((unsigned char) *a);
            const auto cb = lowerAscii ((unsigned char) *b);

            if (ca != cb || ca == 0)
                return ca - cb;
        }
    }

    int readInteger (const std::string& text) noexcept
    {
        size_t i = 0;

        while (i < text.size() && isBlank (text[i]))
            ++i;

        bool negative = false;

        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';

        // Accumulated as a negative number, whose range reaches INT_MIN.
        long long value = 0;

        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        {
            // "-42" goes 0, -4, -42. The limit check after each digit leaves the loop long before
            // a long long could overflow.
            value = value * 10 - (text[i] - '0');

            if (value < (long long) INT_MIN)
                return negative ? INT_MIN : INT_MAX;
        }

        if (negative)
            return (int) value;

        // 2147483648 without a minus sign accumulates to INT_MIN, whose negation does not fit an
        // int, so it gives INT_MAX.
        return value < -(long long) INT_MAX ? INT_MAX : (int) -value;
    }
}
