// Culture-free number parsing (accepted styles, rejected text, range errors) and the timestamp text.
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace StandardScriptsTests::InvariantFormatTestsCpp
{
using Ostrevan::InvariantFormat;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

// Feeds number texts to the InvariantFormat parsers and checks either the value read or the class
// of the exception raised. Text turns a literal into a runtime string, and RaisedBy runs a call
// and reports what it threw. Text outside the accepted style gives a format error, while
// well-formed text too large for the type gives an overflow error. Random doubles are also sent
// through FormatRoundTrip and back, and timestamps are compared with fixed text.
Ref<System::String> Text(const char16_t* text)
{
    return System::String::New(text);
}

constexpr const char* kFormat = "FormatException";
constexpr const char* kOverflow = "OverflowException";
TEST(InvariantFormat, ParseDoubleAndFloatReadWhenTextHasTheAllowedStyle)
{
    struct Case
    {
        const char16_t* text;
        double value;
    };
    // Commas are dropped without any check of grouping, so "1,,2" reads as 12. The last case is
    // 1e-45 times 1e46, which is 10: digits and exponent have to be combined before the range is
    // judged, as 1e46 alone is beyond a float. A zero stays zero even with an exponent that does
    // not fit in 32 bits.
    const Case cases[] = {
        {u"1,234.5", 1234.5},   {u"1.5e3", 1500.0},    {u"  -12.25\t\n", -12.25}, {u"+.5", 0.5},
        {u"5.", 5.0},           {u"1,,2", 12.0},       {u"1,", 1.0},              {u"2E-2", 0.02},
        {u"7e+1", 70.0},        {u"000.0100", 0.01},   {u"1e-400", 0.0},          {u"0e999999999999", 0.0},
        {u"0.000000000000000000000000000000000000000000001e46", 10.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::u16string_view(c.text).size() << " units: " << System::String::New(c.text)->ToUtf8());
        EXPECT_EQ(InvariantFormat::ParseDouble(Text(c.text)), c.value);
        EXPECT_EQ(InvariantFormat::ParseFloat(Text(c.text)), static_cast<float>(c.value));
    }
    // The value underflows to zero but keeps its sign, which only a comparison of bits can show,
    // since -0.0 == 0.0.
    EXPECT_EQ(std::bit_cast<uint64_t>(InvariantFormat::ParseDouble(Text(u"-1e-400"))), std::bit_cast<uint64_t>(-0.0));
    EXPECT_EQ(InvariantFormat::ParseDouble(Text(u"Infinity")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(InvariantFormat::ParseFloat(Text(u" -Infinity ")), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(InvariantFormat::ParseDouble(Text(u"NaN"))));
}

TEST(InvariantFormat, ParseRaisesFormatWhenTextIsOutsideTheStyle)
{
    // Commas need a digit before them and may not follow the decimal point, hence ",1" and
    // "1.2,3". U+0661 is a digit in Unicode but not an ASCII one, and "infinity" fails because the
    // symbol is matched with its capital letter.
    const char16_t* const rejected[] = {u"",     u" ",     u"-",   u".",     u",1",    u"1.2,3", u"1e",  u"e5",
                                        u"1 000", u"- 1",  u"1-",  u"0x10",  u"1.5.2", u"1e5.0", u"\u0661",
                                        u"infinity", u"1d", u"(1)", u"$1"};
    for (const char16_t* text : rejected)
    {
        SCOPED_TRACE(System::String::New(text)->ToUtf8());
        EXPECT_EQ(RaisedBy([&] { InvariantFormat::ParseDouble(Text(text)); }).className, kFormat);
        EXPECT_EQ(RaisedBy([&] { InvariantFormat::ParseFloat(Text(text)); }).className, kFormat);
    }
}

TEST(InvariantFormat, ParseRaisesOverflowWhenAFiniteTextIsOutOfRange)
{
    EXPECT_EQ(RaisedBy([] { InvariantFormat::ParseDouble(Text(u"1e309")); }).className, kOverflow);
    EXPECT_EQ(RaisedBy([] { InvariantFormat::ParseDouble(Text(u"-1e400")); }).className, kOverflow);
    // 3.5e38 fits a double easily, so the error must come from the float's own limit of about
    // 3.4028235e38.
    EXPECT_EQ(RaisedBy([] { InvariantFormat::ParseFloat(Text(u"3.5e38")); }).className, kOverflow);
    EXPECT_EQ(InvariantFormat::ParseFloat(Text(u"3.4028235e38")), std::numeric_limits<float>::max());
    // Too small is no range error: the value rounds to zero, while too large raises.
    EXPECT_EQ(InvariantFormat::ParseFloat(Text(u"1e-50")), 0.0f);
    EXPECT_EQ(InvariantFormat::ParseDouble(Text(u"4.9e-324")), std::numeric_limits<double>::denorm_min());
}

TEST(InvariantFormat, ParseIntReadsWhenTextIsSignedDigitsOnly)
{
    struct Case
    {
        const char16_t* text;
        int32_t value;
        // Null when the text is valid; otherwise the expected exception class, and value is
        // ignored.
        const char* raises;
    };
    // The limits are not symmetric: -2147483648 is valid while 2147483648 overflows. Leading zeros
    // do not count towards the size, and the twenty nines exceed even 64 bits, so a wrapped sum
    // must not pass as a result. Commas, allowed in ParseDouble, are a format error here.
    const Case cases[] = {
        {u"12", 12, nullptr},           {u" -2147483648 ", INT32_MIN, nullptr}, {u"+7", 7, nullptr},
        {u"0002147483647", INT32_MAX, nullptr}, {u"-0", 0, nullptr},
        {u"1,2", 0, kFormat},           {u"1.0", 0, kFormat},  {u"", 0, kFormat},  {u"+", 0, kFormat},
        {u"1e3", 0, kFormat},           {u"2147483648", 0, kOverflow},  {u"-2147483649", 0, kOverflow},
        {u"99999999999999999999", 0, kOverflow},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(System::String::New(c.text)->ToUtf8());
        if (c.raises == nullptr)
            EXPECT_EQ(InvariantFormat::ParseInt(Text(c.text)), c.value);
        else
            EXPECT_EQ(RaisedBy([&] { InvariantFormat::ParseInt(Text(c.text)); }).className, c.raises);
    }
}

TEST(InvariantFormat, ParseRaisesArgumentNullWhenTextIsNull)
{
    // Null has its own exception; an empty string is a format error instead.
    EXPECT_EQ(RaisedBy([] { InvariantFormat::ParseDouble(Ref<System::String>()); }).className,
              "ArgumentNullException");
    EXPECT_EQ(RaisedBy([] { InvariantFormat::ParseFloat(Ref<System::String>()); }).className,
              "ArgumentNullException");
    EXPECT_EQ(RaisedBy([] { InvariantFormat::ParseInt(Ref<System::String>()); }).className,
              "ArgumentNullException");
}

TEST(InvariantFormat, ParseDoubleReadsTheSameBitsWhenGivenRoundTripText)
{
    // The fixed seed gives the same patterns on each run. Taking raw bits spreads the values over
    // the whole exponent range, and NaNs and infinities are skipped.
    std::mt19937_64 random(5);
    for (int i = 0; i < 2000; ++i)
    {
        const double value = std::bit_cast<double>(random());
        if (!std::isfinite(value))
            continue;
        const std::string text = InvariantFormat::FormatRoundTrip(value);
        SCOPED_TRACE(text);
        ASSERT_EQ(std::bit_cast<uint64_t>(InvariantFormat::ParseDouble(System::String::FromUtf8(text))),
                  std::bit_cast<uint64_t>(value));
    }
}

TEST(InvariantFormat, FormatTimestampPadsAllButTheYearWhenFieldsAreSmall)
{
    struct Case
    {
        int32_t year, month, day, hour, minute, second;
        System::DateTimeKind kind;
        const char* text;
    };
    // Month, day and time are padded to two digits, but year 5 is written as "5". The Z is added
    // for each kind without shifting the time, so Local 23:59:59 keeps its hour.
    const Case cases[] = {
        {2021, 3, 5, 7, 4, 9, System::DateTimeKind::Utc, "2021-03-05 07:04:09Z"},
        {999, 12, 31, 23, 59, 59, System::DateTimeKind::Local, "999-12-31 23:59:59Z"}, // no conversion
        {5, 10, 10, 10, 10, 10, System::DateTimeKind::Unspecified, "5-10-10 10:10:10Z"},
        {9999, 1, 9, 0, 0, 0, System::DateTimeKind::Utc, "9999-01-09 00:00:00Z"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        System::DateTime value{};
        value.Ctor(c.year, c.month, c.day, c.hour, c.minute, c.second, c.kind);
        EXPECT_EQ(InvariantFormat::FormatTimestamp(value)->ToUtf8(), c.text);
    }
}
} // namespace StandardScriptsTests::InvariantFormatTestsCpp
