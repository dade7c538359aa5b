// Numbers and times as short texts: one table per operation, worked out by hand from the rules (the
// stripping of trailing zeros, the one thousands separator, the pad before small values, the gaps
// closed and the fill of FormatTime, the hundredths of FormatDurationWithHundredths), negative values.
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/UiState/TextFormatting.h"

#include <string>

namespace GameTests
{
using Brenvik::TextFormatting;

class TextFormattingTest : public SimulationSceneFixture
{
public:
    static std::string Utf8(const Ref<System::String>& text) { return text ? text->ToUtf8() : "(null)"; }
};

constexpr float kHour = 3600.0f * 1000.0f;
constexpr float kMinute = 60.0f * 1000.0f;
constexpr float kSecond = 1000.0f;

TEST_F(TextFormattingTest, NumbersKeepTheirDecimalsAndOneThousandsSeparator)
{
    struct Case
    {
        int32_t decimals, minDecimals;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {2, 0, 1.5f, "1.5"},          // 150: one zero stripped
        {2, 2, 1.5f, "1.50"},         // no stripping below minDecimals
        {2, 0, 1.0501f, "1.05"},      // x = 105: two digits after the separator
        {2, 0, 3.0f, "3"},            // both zeros stripped
        {2, 1, 3.0f, "3.0"},          // stripping stops at minDecimals
        {0, 0, 1234.9f, "1,234"},     // truncated, grouped
        {0, 0, 1000.0f, "1000"},      // 1000 itself is plain
        {0, 0, 1001.0f, "1,001"},     // the remainder keeps three digits
        {0, 0, 1234567.0f, "1234,567"}, // one separator at most
        {1, 0, 0.0f, "0"},
        {3, 3, 0.0075f, "0.007"},
        {2, 0, -1.5f, "-1.5"},        // a minus, then the magnitude's text
        {0, 0, -1234.0f, "-1,234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(TextFormatting::FormatNumber(c.decimals, c.minDecimals, c.value)), c.text)
            << c.decimals << " " << c.minDecimals << " " << c.value;
}

TEST_F(TextFormattingTest, DurationsShowHoursAndMinutesOnlyWhenAboveZero)
{
    struct Case
    {
        float milliseconds;
        const char* duration;
        const char* withHundredths;
    };
    const Case cases[] = {
        {kHour + 2 * kMinute + 3 * kSecond, "01h02m03s", "01h02m03,00s"},
        {24 * kHour + kHour + kMinute + kSecond, "01h01m01s", "01h01m01,00s"}, // the day is dropped
        {5 * kSecond + 70.0f, "05s", "05,07s"},
        {12 * kMinute + 34 * kSecond + 567.0f, "12m34s", "12m34,56s"},
        {0.0f, "00s", "00,00s"},
        {-(kMinute + 2 * kSecond), "-01m02s", "-01m02,00s"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Utf8(TextFormatting::FormatDuration(c.milliseconds)), c.duration) << c.milliseconds;
        EXPECT_EQ(Utf8(TextFormatting::FormatDurationWithHundredths(c.milliseconds)), c.withHundredths) << c.milliseconds;
    }
    TextFormatting::FormatDuration(kHour + 2 * kMinute + 3 * kSecond);
    EXPECT_EQ(TextFormatting::get_LastSpan().get_Minutes(), 2);
}

TEST_F(TextFormattingTest, TimesLeadWithTheLargestShownUnitAndFillWhatIsLeft)
{
    struct Case
    {
        int32_t maxParts;
        bool hundredths, seconds, minutes, hours, days, noFill;
        float milliseconds;
        const char* text;
    };
    const Case cases[] = {
        {2, false, true, true, false, false, true, 65 * kSecond, "01m05s"},        // no fill
        {3, false, true, false, false, false, false, 5 * kSecond, "00m05,00s"},     // fill: hundredths, then minutes
        {1, false, true, false, false, false, true, 65 * kSecond, "65s"},           // total seconds without minutes
        {1, true, false, false, false, false, true, 1250.0f, "0,125s"},             // hundredths without seconds
        {1, true, false, false, false, false, true, 50.0f, "0,05s"},
        {2, true, true, false, false, false, true, 3 * kSecond + 40.0f, "03,04s"},
        {2, true, false, true, false, false, true, 61 * kSecond, "01m01s"},   // gap closed: seconds on; no part left for hundredths
        {4, false, true, true, true, true, true, 26 * kHour + 5 * kSecond, "01d02h00m05s"},
        {4, false, true, true, true, true, true, 2 * kHour + 5 * kSecond, "02h00m05s"}, // no whole day: days off
        {2, false, true, true, false, false, true, -65 * kSecond, "-01m05s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(TextFormatting::FormatTime(c.maxParts, c.hundredths, c.seconds, c.minutes, c.hours, c.days,
                                                  c.noFill, c.milliseconds)),
                  c.text)
            << c.text;
}
} // namespace GameTests
