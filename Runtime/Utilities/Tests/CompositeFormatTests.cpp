/*
 * Checks composite formatting by comparing whole output strings for placeholders of the form
 * {index,alignment:format}. Most tests are tables of a format and its expected text, run through
 * FormatToString with fixed arguments, so a new rule usually needs just a new row. Together they
 * pin the order of work: a placeholder is matched to an argument, the value is turned into text by
 * its format code, and that text is then padded. A placeholder that cannot be filled comes out as
 * written. The last test covers FormatTo, which appends to a string the caller already has.
 */
#include "Runtime/Utilities/CompositeFormat.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(CompositeFormat, FillsPlaceholdersWhenArgumentsMatch)
{
    const core::string worker("Worker");
    const core::string_ref prefix("Job");
    EXPECT_EQ(FormatToString("{0}.{1} {2}", prefix, worker, 3), "Job.Worker 3");
    // Placeholders may come in any order and may repeat: c, b, a, then b again.
    EXPECT_EQ(FormatToString("{2}{1}{0}{1}", "a", "b", "c"), "cbab");
    EXPECT_EQ(FormatToString("{0}", 2000000000), "2000000000");
    // Written as a subtraction because 2147483648 does not fit an int, so negating it directly
    // would give a wider type and test another argument type.
    EXPECT_EQ(FormatToString("{0}", -2147483647 - 1), "-2147483648");
    EXPECT_EQ(FormatToString("{0}", UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(FormatToString("{0}", static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(FormatToString("{0:X4}", "text"), "text"); // text ignores the format
    EXPECT_EQ(FormatToString("no placeholders"), "no placeholders");
    // A named argument keeps its position as well: {0} reaches count, the first argument, and
    // prints 3 a second time.
    EXPECT_EQ(FormatToString("{count} of {total}, {0}", FormatArgNamed("count", 3), FormatArgNamed("total", "9")),
              "3 of 9, 3");
}

TEST(CompositeFormat, FormatsNumbersWhenTheFormatNamesACode)
{
    struct Case
    {
        const char* format;
        int32_t value;
        const char* expected;
    };
    // The number after the code is a minimum digit count for D and X, so D1 leaves 12345 whole,
    // and the minus sign is not counted: D5 turns -42 into -00042. For E, F and G it sets the
    // decimals. Ties round away from zero: 25 is 2.5 tens and becomes 3E+001, and 12345 with G3
    // becomes 1.235E+04. Negative hex shows the 32-bit pattern and is then padded with zeros, not
    // with f. The huge D count in the last row is capped instead of obeyed.
    const Case cases[] = {
        {"{0:X}", 255, "FF"},
        {"{0:X}", 10, "0A"}, // whole bytes: always an even digit count
        {"{0:x4}", 10, "000a"},
        {"{0:X}", 0, "00"},
        {"{0:X}", 0x123, "0123"},
        {"{0:X}", -1, "FFFFFFFF"},
        {"{0:x10}", -2, "00fffffffe"},
        {"{0:F2}", -5, "-5.00"},
        {"{0:F}", 7, "7.00"},
        {"{0:F0}", 7, "7"},
        {"{0:D5}", 42, "00042"},
        {"{0:D5}", -42, "-00042"},
        {"{0:D}", 42, "42"},
        {"{0:D1}", 12345, "12345"},
        {"{0:E2}", 12345, "1.23E+004"},
        {"{0:E6}", 12345, "1.234500E+004"},
        {"{0:e}", 12345, "1.234500e+004"},
        {"{0:E0}", 25, "3E+001"},
        {"{0:E2}", 99999, "1.00E+005"}, // the rounding carries into a new leading digit
        {"{0:E1}", 0, "0.0E+000"},
        {"{0:E1}", -150, "-1.5E+002"},
        {"{0:G3}", 12345, "1.235E+04"},
        {"{0:g3}", 12345, "1.235e+04"},
        {"{0:N3}", 12345, "1.235e+04"}, // any other code is the general format
        {"{0:G3}", 1000, "1000"},       // not above 10^3: plain digits
        {"{0:G3}", 1001, "1.001E+03"},
        {"{0:G}", 2147483647, "2147483647"},
        {"{0:D999999999}", 1,
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.format << " with " << c.value);
        EXPECT_EQ(FormatToString(c.format, c.value), c.expected);
    }
}

TEST(CompositeFormat, FormatsUnsignedValuesWhenWiderThan32Bits)
{
    struct Case
    {
        const char* format;
        uint64_t value;
        const char* expected;
    };
    // Hex uses only the bytes the value needs, so 0x123456789ABC gives 12 digits, not 16. G5 keeps
    // five decimals once it turns scientific: 1.234567 rounds to 1.23457.
    const Case cases[] = {
        {"{0:X}", 0x123456789ABCull, "123456789ABC"},  {"{0:x}", UINT64_MAX, "ffffffffffffffff"},
        {"{0:G}", UINT64_MAX, "18446744073709551615"}, // 20 digits of precision: never scientific
        {"{0:G5}", 1234567ull, "1.23457E+06"},         {"{0:E3}", 10000000000ull, "1.000E+010"},
        {"{0:D22}", 5ull, "0000000000000000000005"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.format << " with " << c.value);
        EXPECT_EQ(FormatToString(c.format, c.value), c.expected);
    }
}

TEST(CompositeFormat, PadsToTheAlignmentWhenTheTextIsShorter)
{
    struct Case
    {
        const char* format;
        const char* expected;
    };
    // A positive width pads on the left and a negative one on the right. The width is a minimum,
    // so 2, 1 and 0 leave 42 whole. The format runs first: D4 makes 0042, and width 6 then adds
    // two spaces.
    const Case cases[] = {
        {"{0,5}", "   42"},         {"{0,-5}", "42   "},        {"{0,2}", "42"},    {"{0,1}", "42"},
        {"[{0,6:D4}]", "[  0042]"}, {"[{0,-6:X}]", "[2A    ]"}, {"{0, 4}", "  42"}, {"{0,0}", "42"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatToString(c.format, 42), c.expected);
    }
}

TEST(CompositeFormat, CopiesBadPlaceholdersLiterallyWhenTheyCannotBeFilled)
{
    struct Case
    {
        const char* format;
        const char* expected;
    };
    // A number too large to parse is treated like any other bad content, both as an index and as
    // an alignment. In the last row the space ends the run of braces, so {1} closes normally and
    // prints b, and the later }} becomes a single brace.
    const Case cases[] = {
        {"{{0}}", "{0}"},
        {"a}b", "a}b"},
        {"a}}b", "a}b"},
        {"{0", "{0"},
        {"x{", "x{"},
        {"{0:D2", "{0:D2"},
        {"{5}", "{5}"}, // two arguments only
        {"{2}", "{2}"},
        {"{name}", "{name}"}, // no argument carries a name
        {"{-1}", "{-1}"},
        {"{}", "{}"},
        {"{1x}", "{1x}"},
        {"{0,abc}", "{0,abc}"}, // the alignment is not a number
        {"{0,99999999999}", "{0,99999999999}"},
        {"{99999999999999999999}", "{99999999999999999999}"},
        // "}}" inside a placeholder is a brace of its content, so "{1}}}" has the content "1}".
        {"{0}{{{1}}}", "7{{1}}}"},
        {"{0}{{{1} }}", "7{b }"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatToString(c.format, 7, "b"), c.expected);
    }
}

TEST(CompositeFormat, AppendsToTheOutputWhenItHoldsText)
{
    core::string output("start:", kMemString);
    FormatTo(output, "{0}-{1}", 1, 2u);
    FormatTo(output, "|{0}", core::string("end"));
    EXPECT_EQ(output, "start:1-2|end");
    // Appending must leave the caller's label alone, while a string made by FormatToString comes
    // back under the temp label.
    EXPECT_EQ(output.get_memory_label().identifier, kMemStringId);
    EXPECT_EQ(FormatToString("{0}", 1).get_memory_label().identifier, kMemTempAllocId);
}
