/*
 * Pins down how text becomes integers and how numbers become text. The parsers skip leading
 * blanks, take at most one sign, read digits up to the first other character and never report an
 * error: no digits gives 0, and too large a value keeps its low bits. The printers must give exact
 * decimal text up to the limits of each type, under kMemString.
 */
#include "Runtime/Utilities/WordNumbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

TEST(WordNumbers, StringToIntReadsSignedDecimalWhenTextIsWellFormed)
{
    struct Case
    {
        std::string_view text;
        int32_t expected;
    };
    // INT32_MIN is the delicate case: its magnitude, 2147483648, does not fit a positive int32_t,
    // so the sign cannot simply be applied to a 32-bit signed total.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"+7", 7},
        {"-7", -7},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {" \t\n\v\f\r99", 99}, // every blank byte is skipped
        {"007", 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "'");
        EXPECT_EQ(StringToInt(c.text), c.expected);
    }
}

TEST(WordNumbers, StringToIntStopsOrGivesZeroWhenTextIsMalformed)
{
    struct Case
    {
        std::string_view text;
        int32_t expected;
    };
    // Overflow keeps the low 32 bits: 4294967297 is 2^32 + 1 and gives 1. The twenty nines wrap at
    // 2^64 to 7766279631452241919 before the cast. In the control byte case the literal is split
    // because \x would otherwise take the 5 as another hex digit.
    const Case cases[] = {
        {"", 0},
        {"  -12abc", -12},
        {"+", 0},
        {"-", 0},
        {"\t\n", 0},
        {"   ", 0},
        {"abc", 0},
        {"--5", 0}, // one sign only
        {"+-5", 0},
        {"- 5", 0},
        {"1 2", 1},
        {"1e5", 1},
        {"0x10", 0},
        {"3.9", 3},
        {"\xD9\xA3", 0}, // a non-ASCII digit is not a digit
        {"\x01"
         "5",
         0},                       // only space and bytes 9..13 count as blanks
        {"2147483648", INT32_MIN}, // low 32 bits kept, no overflow check
        {"4294967297", 1},
        {"99999999999999999999", static_cast<int32_t>(static_cast<uint32_t>(7766279631452241919ull))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "'");
        EXPECT_EQ(StringToInt(c.text), c.expected);
    }
}

TEST(WordNumbers, ParsingReadsOnlyReferencedBytesWhenTextIsNotTerminated)
{
    // The views cover 3, 6, 1 and 0 of these bytes, so a parser has to stop at the view's length,
    // even where another digit follows.
    const char bytes[6] = {'1', '2', '3', '4', '5', '6'}; // no NUL: a read past the end is caught
    EXPECT_EQ(StringToInt(std::string_view(bytes, 3)), 123);
    EXPECT_EQ(StringToUInt32(std::string_view(bytes, 6)), 123456u);
    EXPECT_EQ(StringToInt64(std::string_view(bytes, 1)), 1);
    EXPECT_EQ(StringToUInt64(std::string_view(bytes, 0)), 0u);
}

TEST(WordNumbers, UnsignedParsersGiveZeroWhenTextIsNegative)
{
    struct Case
    {
        std::string_view text;
        uint32_t expected32;
        uint64_t expected64;
    };
    // A minus sign gives 0 instead of a wrapped value such as 4294967291 for "-5". Otherwise the
    // two widths differ only in the bits kept: 4294967296 is 2^32, so its low 32 bits are 0 while
    // the 64-bit form holds it whole.
    const Case cases[] = {
        {"-5", 0u, 0u},
        {"-0", 0u, 0u},
        {"  -1", 0u, 0u},
        {"+12", 12u, 12u},
        {"4294967295", UINT32_MAX, 4294967295ull},
        {"4294967296", 0u, 4294967296ull}, // the 32-bit form keeps the low bits
        {"18446744073709551615", UINT32_MAX, UINT64_MAX},
        {"18446744073709551616", 0u, 0u}, // 2^64 wraps to 0
        {"", 0u, 0u},
        {"x", 0u, 0u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "'");
        EXPECT_EQ(StringToUInt32(c.text), c.expected32);
        EXPECT_EQ(StringToUInt64(c.text), c.expected64);
    }
}

TEST(WordNumbers, StringToInt64WrapsWhenValueLeavesRange)
{
    struct Case
    {
        std::string_view text;
        int64_t expected;
    };
    // Wrapping is modulo 2^64. 9223372036854775808 is 2^63, which reads as INT64_MIN; one more,
    // negated, comes round to INT64_MAX; and 2^64 - 1 reads as -1.
    const Case cases[] = {
        {"9223372036854775807", INT64_MAX},  {"-9223372036854775808", INT64_MIN}, {"9223372036854775808", INT64_MIN},
        {"-9223372036854775809", INT64_MAX}, {"18446744073709551615", -1},        {"-1", -1},
        {"  +4294967296", 4294967296ll},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text='" << c.text << "'");
        EXPECT_EQ(StringToInt64(c.text), c.expected);
    }
}

TEST(WordNumbers, IntegerPrintersGiveDecimalTextAtLimits)
{
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(-1), "-1");
    EXPECT_EQ(IntToString(INT32_MAX), "2147483647");
    // The smallest value has no positive counterpart in its type, so a printer that negates it as
    // a signed number would overflow.
    EXPECT_EQ(IntToString(INT32_MIN), "-2147483648");
    EXPECT_EQ(UnsignedIntToString(0u), "0");
    EXPECT_EQ(UnsignedIntToString(UINT32_MAX), "4294967295");
    EXPECT_EQ(Int64ToString(0), "0");
    EXPECT_EQ(Int64ToString(INT64_MAX), "9223372036854775807");
    EXPECT_EQ(Int64ToString(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(UnsignedInt64ToString(0u), "0");
    EXPECT_EQ(UnsignedInt64ToString(UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(IntToString(5).get_memory_label(), kMemString);
    EXPECT_EQ(UnsignedInt64ToString(5u).get_memory_label(), kMemString);
}

TEST(WordNumbers, PrintedIntegersReadBackWhenParsed)
{
    // Takes in both ends of the range and 2^32, where a step done in 32 bits would lose the value.
    const int64_t values[] = {INT64_MIN, -1234567890123ll, -1, 0, 1, 4294967296ll, INT64_MAX};
    for (int64_t v : values)
    {
        SCOPED_TRACE(testing::Message() << "value=" << v);
        const core::string text = Int64ToString(v);
        EXPECT_EQ(StringToInt64(std::string_view(text.c_str(), text.size())), v);
    }
}

TEST(WordNumbers, DoubleToStringPrintsSixDecimalsWithoutExponent)
{
    struct Case
    {
        double value;
        const char* expected;
    };
    // The sixth decimal is rounded, so 2/3 ends in 7 and 1e-7 vanishes. The sign survives on zero,
    // infinity and NaN, and 1e20 is written out in full.
    const Case cases[] = {
        {0.0, "0.000000"},
        {-0.0, "-0.000000"},
        {1.5, "1.500000"},
        {-1234.5678, "-1234.567800"},
        {2.0 / 3.0, "0.666667"},
        {1e-7, "0.000000"},
        {1e20, "100000000000000000000.000000"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "expected=" << c.expected);
        EXPECT_EQ(DoubleToString(c.value), c.expected);
    }
    EXPECT_EQ(DoubleToString(1.0).get_memory_label(), kMemString);
}

TEST(WordNumbers, DoubleToStringKeepsEveryDigitWhenValueIsLargest)
{
    // 309 integer digits, the point and six decimals: far past any small fixed buffer.
    const core::string largest = DoubleToString(DBL_MAX);
    // 309 + 1 + 6 = 316, and the negative value below needs one more for its sign. The assert
    // stops the test before the offset of 309 is used on a shorter string.
    ASSERT_EQ(largest.size(), 316u);
    // Seventeen significant digits are enough to identify a double, so these confirm the value
    // without spelling out all 309.
    EXPECT_EQ(std::string(largest.c_str(), 17), "17976931348623157");
    EXPECT_EQ(std::string(largest.c_str() + 309), ".000000");

    const core::string smallest = DoubleToString(-DBL_MAX);
    ASSERT_EQ(smallest.size(), 317u);
    EXPECT_EQ(smallest[0], '-');
}
