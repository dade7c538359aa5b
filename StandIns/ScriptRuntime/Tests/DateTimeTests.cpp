// System.DateTime: dates to ticks and back across the calendar's corners, the kind kept beside the
// ticks, the refusals of impossible dates, and the clock reads.
#include "StandIns/ScriptRuntime/DateTime.h"

#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>

namespace DateTimeTests
{
using ScriptRuntime::ManagedException;
using System::DateTime;
using System::DateTimeKind;
using ScriptRuntimeTests::RuntimeTest;

class DateTimeTest : public RuntimeTest
{
};

// Runs the seven-part constructor on a zeroed value. An exception it raises passes straight out,
// so the refusal cases below can call this helper too.
DateTime Make(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
              DateTimeKind kind = DateTimeKind::Unspecified)
{
    DateTime value{};
    value.Ctor(year, month, day, hour, minute, second, kind);
    return value;
}

TEST_F(DateTimeTest, PartsReadBackAndTicksMatchTheCalendarWhenBuiltFromDateParts)
{
    struct Case
    {
        int32_t year, month, day, hour, minute, second;
        // The marker is -1 and not 0 because 0 is a real answer: it is the tick count of 1 January
        // of year 1, the first case.
        int64_t ticks; // -1: only the round trip is checked
    };
    // The tick counts are whole days times 864,000,000,000: 1970 starts 719,162 days after year 1,
    // and 2000 starts 730,119 days after it. The last row is the first tick of the calendar's last
    // second, so it lies 9,999,999 below the maximum.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1970, 1, 1, 0, 0, 0, 621355968000000000LL},
        {2000, 1, 1, 0, 0, 0, 630822816000000000LL},
        {2000, 2, 29, 12, 34, 56, -1},  // a leap day of a year divisible by 400
        {1900, 3, 1, 0, 0, 1, -1},      // the day after February of a century that is not a leap year
        {2024, 12, 31, 23, 59, 59, -1},
        {9999, 12, 31, 23, 59, 59, DateTime::kMaxTicks - 9999999},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        DateTime value = Make(c.year, c.month, c.day, c.hour, c.minute, c.second, DateTimeKind::Utc);
        if (c.ticks >= 0)
        {
            EXPECT_EQ(value.get_Ticks(), c.ticks);
        }
        EXPECT_EQ(value.get_Year(), c.year);
        EXPECT_EQ(value.get_Month(), c.month);
        EXPECT_EQ(value.get_Day(), c.day);
        EXPECT_EQ(value.get_Hour(), c.hour);
        EXPECT_EQ(value.get_Minute(), c.minute);
        EXPECT_EQ(value.get_Second(), c.second);
        EXPECT_EQ(value.get_Kind(), DateTimeKind::Utc);
    }
    // Consecutive days are one day of ticks apart across a month and a year end.
    EXPECT_EQ(Make(2001, 3, 1, 0, 0, 0).get_Ticks() - Make(2001, 2, 28, 0, 0, 0).get_Ticks(), DateTime::kTicksPerDay);
    // 2000 is a leap year, so 31 December is its day 366. A day count that missed 29 February
    // would make this gap two days.
    EXPECT_EQ(Make(2001, 1, 1, 0, 0, 0).get_Ticks() - Make(2000, 12, 31, 0, 0, 0).get_Ticks(), DateTime::kTicksPerDay);
}

TEST_F(DateTimeTest, KindTravelsBesideTheTicksWhenSetAndEqualityIgnoresIt)
{
    // The same instant is built with each kind. The tick count must stay the same, which shows
    // that the kind does not leak into it.
    for (DateTimeKind kind : {DateTimeKind::Unspecified, DateTimeKind::Utc, DateTimeKind::Local})
    {
        DateTime value = Make(1970, 1, 1, 0, 0, 0, kind);
        EXPECT_EQ(value.get_Kind(), kind);
        EXPECT_EQ(value.get_Ticks(), 621355968000000000LL);
    }
    EXPECT_TRUE(DateTime::op_Equality(Make(1970, 1, 1, 0, 0, 0, DateTimeKind::Utc),
                                      Make(1970, 1, 1, 0, 0, 0, DateTimeKind::Local)));
    // One second apart with the same kind, so the difference comes from the ticks.
    EXPECT_TRUE(DateTime::op_Inequality(Make(1970, 1, 1, 0, 0, 0), Make(1970, 1, 1, 0, 0, 1)));

    DateTime fromTicks{};
    fromTicks.Ctor(DateTime::kMaxTicks, DateTimeKind::Local);
    EXPECT_EQ(fromTicks.get_Ticks(), DateTime::kMaxTicks);
    EXPECT_EQ(fromTicks.get_Kind(), DateTimeKind::Local);
    // The maximum lies 9,999,999 ticks into its second, which is 999.9999 milliseconds. The part
    // is cut down to 999; rounding would give an impossible 1000.
    EXPECT_EQ(fromTicks.get_Millisecond(), 999);
}

TEST_F(DateTimeTest, RaisesTheClassLibrarysExceptionsWhenAPartIsOutOfRange)
{
    struct Case
    {
        const char* name;
        // Kept as a function so that the value is built inside the try block below and not while
        // the table is filled.
        std::function<void()> build;
        bool argumentOutOfRange; // else a plain ArgumentException
    };
    // Each row breaks one thing and keeps the rest valid, so a refusal can come from the named
    // part alone. 29 February fails in 2001 as a common year and in 1900 as a century not
    // divisible by 400.
    const Case cases[] = {
        {"year 0", [] { Make(0, 1, 1, 0, 0, 0); }, true},
        {"year 10000", [] { Make(10000, 1, 1, 0, 0, 0); }, true},
        {"month 13", [] { Make(2000, 13, 1, 0, 0, 0); }, true},
        {"day 0", [] { Make(2000, 1, 0, 0, 0, 0); }, true},
        {"29 February 2001", [] { Make(2001, 2, 29, 0, 0, 0); }, true},
        {"29 February 1900", [] { Make(1900, 2, 29, 0, 0, 0); }, true},
        {"31 April", [] { Make(2000, 4, 31, 0, 0, 0); }, true},
        {"hour 24", [] { Make(2000, 1, 1, 24, 0, 0); }, true},
        {"minute -1", [] { Make(2000, 1, 1, 0, -1, 0); }, true},
        {"second 60", [] { Make(2000, 1, 1, 0, 0, 60); }, true},
        {"kind 3", [] { Make(2000, 1, 1, 0, 0, 0, static_cast<DateTimeKind>(3)); }, false},
        {"ticks -1", [] { DateTime d{}; d.Ctor(int64_t{-1}, DateTimeKind::Utc); }, true},
        {"ticks past 9999", [] { DateTime d{}; d.Ctor(DateTime::kMaxTicks + 1, DateTimeKind::Utc); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this flag a case that raises nothing would skip the catch block and pass.
        bool raised = false;
        try
        {
            c.build();
        }
        catch (const ManagedException& exception)
        {
            raised = true;
            // Compared in both directions: the bad kind must give the plain ArgumentException and
            // not its out-of-range subclass. The next check holds for both, since the subclass is
            // an ArgumentException as well.
            EXPECT_EQ(exception.Is<System::ArgumentOutOfRangeException>(), c.argumentOutOfRange);
            EXPECT_TRUE(exception.Is<System::ArgumentException>());
        }
        EXPECT_TRUE(raised);
    }
}

TEST_F(DateTimeTest, NowIsLocalTimeAndUtcNowIsTheSystemClockWhenRead)
{
    // The bounds come from the clock the value reads: time() reads the coarse clock, which lags it by up
    // to a tick and so can fall a whole second behind just after a second turns.
    timespec beforeClock{}, afterClock{};
    // The order matters: both values are read between the two clock readings, and the UTC value
    // comes before the local one, so the drift below cannot be negative unless the clock is set
    // back.
    clock_gettime(CLOCK_REALTIME, &beforeClock);
    DateTime utc = DateTime::get_UtcNow();
    DateTime local = DateTime::get_Now();
    clock_gettime(CLOCK_REALTIME, &afterClock);
    const time_t before = beforeClock.tv_sec;
    const time_t after = afterClock.tv_sec;
    EXPECT_EQ(utc.get_Kind(), DateTimeKind::Utc);
    EXPECT_EQ(local.get_Kind(), DateTimeKind::Local);

    const int64_t epoch = DateTime::TicksFromParts(1970, 1, 1, 0, 0, 0);
    EXPECT_GE(utc.get_Ticks(), epoch + static_cast<int64_t>(before) * DateTime::kTicksPerSecond);
    // tv_sec drops the fraction, so the upper bound takes one more second. With a closing reading
    // of 100.7 seconds, a value taken at 100.6 must be allowed, and 101 covers it where 100 would
    // not.
    EXPECT_LE(utc.get_Ticks(), epoch + static_cast<int64_t>(after + 1) * DateTime::kTicksPerSecond);

    tm parts{};
    localtime_r(&after, &parts);
    // tm_gmtoff is the number of seconds east of UTC, with daylight saving included. Two hours
    // east is 7,200 seconds, or 72,000,000,000 ticks.
    int64_t offsetTicks = static_cast<int64_t>(parts.tm_gmtoff) * DateTime::kTicksPerSecond;
    // Taking the zone offset off the local reading leaves the time that passed between the two
    // reads. It stays under two seconds unless the test is held up between them.
    int64_t drift = local.get_Ticks() - offsetTicks - utc.get_Ticks();
    EXPECT_GE(drift, 0);
    EXPECT_LT(drift, 2 * DateTime::kTicksPerSecond);
}

// A plain function, since the clock source is installed by address. The tests also call it
// directly for the expected value.
int64_t FixedUtcTicks()
{
    return DateTime::TicksFromParts(2024, 6, 1, 12, 0, 0);
}

TEST_F(DateTimeTest, NowAndUtcNowFollowAnInstalledClockUntilItIsRemoved)
{
    // Installing a source returns the one before it, so null here shows that no other clock was in
    // place.
    ASSERT_EQ(System::SetUtcClockSource(&FixedUtcTicks), nullptr);
    EXPECT_EQ(DateTime::get_UtcNow().get_Ticks(), FixedUtcTicks());
    // Converting back to UTC keeps the check free of the machine's time zone.
    EXPECT_EQ(DateTime::get_Now().ToUniversalTime().get_Ticks(), FixedUtcTicks());
    // The readings above use EXPECT and not ASSERT, so a wrong one does not end the test before
    // the clock is removed here.
    EXPECT_EQ(System::SetUtcClockSource(nullptr), &FixedUtcTicks);
    // Needs a machine clock set later than noon UTC on 1 June 2024.
    EXPECT_GT(DateTime::get_UtcNow().get_Ticks(), FixedUtcTicks());
}

TEST_F(DateTimeTest, RegisteredConstructorFillsTheValueWhenInvokedByName)
{
    ScriptRuntime::Class* cls = ScriptRuntime::ClassOf<DateTime>();
    ASSERT_NE(cls, nullptr);
    // The field starts at 16 and the instance ends at 24, which leaves the field eight bytes.
    EXPECT_EQ(cls->FindField("m_DateData")->GetOffset(), 16);
    EXPECT_EQ(cls->GetInstanceSize(), 24);
    // Seven parameters pick the overload with six date and time parts and a kind.
    const ScriptRuntime::Method* ctor = cls->FindMethod(".ctor", 7);
    ASSERT_NE(ctor, nullptr);

    DateTime value{};
    int32_t parts[] = {1970, 1, 1, 0, 0, 0};
    DateTimeKind kind = DateTimeKind::Utc;
    // The invoke takes the address of each argument, not its value. Later changes to parts
    // therefore reach the next call through this same array.
    void* args[] = {&parts[0], &parts[1], &parts[2], &parts[3], &parts[4], &parts[5], &kind};
    System::Exception* exception = nullptr;
    ScriptRuntime::InvokeMethod(ctor, nullptr, &value, args, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(value.get_Ticks(), 621355968000000000LL);
    EXPECT_EQ(value.get_Kind(), DateTimeKind::Utc);

    // Turns the date into 30 February 1970. The exception is handed back through the last argument
    // and not thrown, so the test needs no catch.
    parts[1] = 2;
    parts[2] = 30;
    ScriptRuntime::InvokeMethod(ctor, nullptr, &value, args, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_TRUE(ScriptRuntime::IsInstanceOfClass(exception, ScriptRuntime::ClassOf<System::ArgumentOutOfRangeException>()));
}
} // namespace DateTimeTests
