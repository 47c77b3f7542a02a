/*
 * Checks number reading and caseless comparison with tables of literal text. Reading skips leading
 * blanks, takes a sign and stops at the first character that is not a digit; text without digits
 * gives zero.
 */
#include "platform/TextUtils.h"

#include <gtest/gtest.h>

#include <climits>

TEST (TextUtils, ReadIntegerFollowsAtoiAndSaturatesInsteadOfWrapping)
{
    struct Case { const char* text; int expected; };

    // 2147483648 is one above INT_MAX and must stop there, not wrap round to INT_MIN.
    const Case cases[] =
    {
        { "42", 42 },
        { "  -17", -17 },
        { "+8", 8 },
        { "12abc", 12 },
        { "abc", 0 },
        { "", 0 },
        { "-", 0 },
        { "2147483647", INT_MAX },
        { "-2147483648", INT_MIN },
        { "2147483648", INT_MAX },
        { "-2147483649", INT_MIN },
        { "99999999999999999999999", INT_MAX },
        { "-99999999999999999999999", INT_MIN },
        { "0012", 12 },
        { "1.9", 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.expected, platform::readInteger (c.text)) << '"' << c.text << '"';
}

TEST (TextUtils, CompareIgnoringCaseOrdersLikeTheRuntimes)
{
    EXPECT_EQ (0, platform::compareIgnoringCase ("QuorvaneProgram", "quorvaneprogram"));
    EXPECT_EQ (0, platform::compareIgnoringCase ("", ""));
    // A prefix sorts before the longer text. Only the sign of the result is checked, not its size.
    EXPECT_LT (platform::compareIgnoringCase ("Bank", "bankx"), 0);
    EXPECT_GT (platform::compareIgnoringCase ("Program", "PARAMETERS"), 0);
    EXPECT_NE (0, platform::compareIgnoringCase ("Bank1", "Bank2"));
}
