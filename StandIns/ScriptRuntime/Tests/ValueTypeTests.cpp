/*
 * Checks the runtime's Decimal, Nullable, DateTime and TimeSpan values, together with Random and
 * the tick count. The table-driven tests name the current row through SCOPED_TRACE, so a failure
 * tells which row broke. Equality is tried on pairs that differ in their bytes yet mean the same
 * number, the date rows derive from one starting moment, and out-of-range input is expected to
 * raise ManagedException.
 */
#include "StandIns/ScriptRuntime/Decimal.h"
#include "StandIns/ScriptRuntime/Nullable.h"
#include "StandIns/ScriptRuntime/Random.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <cstring>
#include <vector>

using ScriptRuntime::ManagedException;
using ScriptRuntime::New;
using System::DateTime;
using System::TimeSpan;

namespace ValueTypeTests
{
class ValueTypeTest : public ScriptRuntimeTests::RuntimeTest
{
};

// Builds an integer from its low and high 32-bit words, with the middle word left at 0, and
// divides it by 10 to the power of scale. A high word of 1 therefore stands for 2^64, and (12345,
// 0, true, 2) is -123.45.
System::Decimal MakeDecimal(int32_t low, int32_t high, bool negative, uint8_t scale)
{
    System::Decimal value{};
    value.Ctor(low, 0, high, negative, scale);
    return value;
}

TEST_F(ValueTypeTest, DecimalsAreEqualWhenTheyDenoteTheSameNumber)
{
    struct Case
    {
        const char* name;
        System::Decimal a;
        System::Decimal b;
        bool equal;
    };
    // The last row shows that scaling works beyond 64 bits: 2^64 / 10 and 2^64 * 10 / 100 are the
    // same number although both the high word and the scale differ.
    const Case cases[] = {
        {"1.0 and 1.00", MakeDecimal(10, 0, false, 1), MakeDecimal(100, 0, false, 2), true},
        {"0 and -0.000", MakeDecimal(0, 0, false, 0), MakeDecimal(0, 0, true, 3), true},
        {"1.5 and 15", MakeDecimal(15, 0, false, 1), MakeDecimal(15, 0, false, 0), false},
        {"1.0 and -1.0", MakeDecimal(10, 0, false, 1), MakeDecimal(10, 0, true, 1), false},
        {"the high word counts", MakeDecimal(1, 1, false, 0), MakeDecimal(1, 0, false, 0), false},
        {"2^64 at scale 1 and 2^64 * 10 at scale 2", MakeDecimal(0, 1, false, 1), MakeDecimal(0, 10, false, 2), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.Equals(c.b), c.equal);
        EXPECT_EQ(System::Decimal::op_Equality(c.a, c.b), c.equal);
        // Equal numbers must hash alike whatever their scale, or they would be lost as keys.
        // Unequal numbers may share a hash, so nothing is asked of them.
        if (c.equal)
        {
            EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode());
        }
        // The expected result comes from memcmp and not from c.equal, because 1.0 and 1.00 are
        // equal as decimals while their boxes hold different digits and scales.
        EXPECT_EQ(ScriptRuntime::Box(c.a)->Equals(ScriptRuntime::Box(c.b).Get()),
                  std::memcmp(&c.a, &c.b, sizeof(c.a)) == 0); // a box compares bytes
    }
    EXPECT_DOUBLE_EQ(System::Decimal::ToDouble(MakeDecimal(12345, 0, true, 2)), -123.45);
    System::Decimal whole{};
    whole.Ctor(int64_t{-7});
    EXPECT_DOUBLE_EQ(System::Decimal::ToDouble(whole), -7.0);
    System::Decimal bad{};
    // A decimal's scale runs from 0 to 28, so 29 is the first value to be refused.
    EXPECT_THROW(bad.Ctor(1, 0, 0, false, 29), ManagedException);
}

TEST_F(ValueTypeTest, NullableEqualityIsLifted)
{
    using NullableInt = System::Nullable<int32_t>;
    struct Case
    {
        const char* name;
        NullableInt a;
        NullableInt b;
        bool equal;
    };
    const Case cases[] = {
        {"empty and empty", NullableInt{}, NullableInt{}, true},
        {"empty and 0", NullableInt{}, NullableInt::Of(0), false},
        {"3 and 3", NullableInt::Of(3), NullableInt::Of(3), true},
        {"3 and 4", NullableInt::Of(3), NullableInt::Of(4), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Compared in both orders, since an empty operand may stand on either side.
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
    EXPECT_TRUE(NullableInt::Of(5) == 5);
    // An empty value differs from a held 0, so the comparison has to look at whether a value is
    // present and not just at the stored number.
    EXPECT_FALSE(NullableInt{} == 0);
    EXPECT_EQ(NullableInt{}.GetValueOrDefault(9), 9);
    EXPECT_THROW(NullableInt{}.get_Value(), ManagedException);
    ScriptRuntime::Class* cls = ScriptRuntime::ClassOf<NullableInt>();
    ASSERT_NE(cls, nullptr);
    EXPECT_STREQ(cls->GetFullName(), "System.Nullable`1");
    EXPECT_TRUE(cls->IsValueType());
}

TEST_F(ValueTypeTest, SeededRandomRepeatsAndStaysInItsRanges)
{
    auto first = New<System::Random>(1234);
    auto second = New<System::Random>(1234);
    auto other = New<System::Random>(1235);
    std::vector<int32_t> a;
    std::vector<int32_t> b;
    std::vector<int32_t> c;
    for (int32_t i = 0; i < 64; ++i)
    {
        a.push_back(first->Next(-50, 50));
        b.push_back(second->Next(-50, 50));
        c.push_back(other->Next(-50, 50));
        EXPECT_GE(a.back(), -50);
        EXPECT_LT(a.back(), 50);
        // The upper bound is exclusive, which leaves 0 as the single possible result of Next(0,
        // 1).
        EXPECT_EQ(first->Next(0, 1), 0);
        second->Next(0, 1); // the same draws keep the two in step
        other->Next(0, 1);
        const double unit = first->NextDouble();
        second->NextDouble();
        other->NextDouble();
        EXPECT_GE(unit, 0.0);
        EXPECT_LT(unit, 1.0);
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // An empty range gives back its lower bound instead of raising. Only a negative bound or a
    // reversed range is an error, as the two throwing calls below show.
    EXPECT_EQ(first->Next(0), 0);
    EXPECT_EQ(first->Next(7, 7), 7);
    EXPECT_THROW(first->Next(-1), ManagedException);
    EXPECT_THROW(first->Next(2, 1), ManagedException);
    auto bytes = System::Array<uint8_t>::New(8);
    first->NextBytes(bytes);
    EXPECT_THROW(first->NextBytes(nullptr), ManagedException);
}

TEST_F(ValueTypeTest, DateArithmeticGivesTheCalendarsAnswers)
{
    DateTime leapEnd{};
    leapEnd.Ctor(2024, 1, 31, 10, 30, 0, System::DateTimeKind::Utc);
    struct Case
    {
        const char* name;
        DateTime result;
        int32_t year, month, day, hour, minute;
    };
    // A day that the target month lacks is cut back to its last day: 31 Jan plus one month is 29
    // Feb 2024, and a year later 28 Feb 2025. Going back 13 months lands in December, which has a
    // 31st. In the fourth row 1.5 days lead to 1 Feb 22:30, and two hours less give 20:30.
    const Case cases[] = {
        {"one month after 31 Jan of a leap year", leapEnd.AddMonths(1), 2024, 2, 29, 10, 30},
        {"a year after 29 Feb", leapEnd.AddMonths(1).AddYears(1), 2025, 2, 28, 10, 30},
        {"months back across a year", leapEnd.AddMonths(-13), 2022, 12, 31, 10, 30},
        {"days and hours", leapEnd.AddDays(1.5).AddHours(-2), 2024, 2, 1, 20, 30},
        {"a time span", leapEnd.Add(TimeSpan::FromMinutes(45)), 2024, 1, 31, 11, 15},
        {"the date", leapEnd.get_Date(), 2024, 1, 31, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.get_Year(), c.year);
        EXPECT_EQ(c.result.get_Month(), c.month);
        EXPECT_EQ(c.result.get_Day(), c.day);
        EXPECT_EQ(c.result.get_Hour(), c.hour);
        EXPECT_EQ(c.result.get_Minute(), c.minute);
        // The kind must survive each operation; a result that lost it would no longer count as
        // UTC.
        EXPECT_EQ(c.result.get_Kind(), System::DateTimeKind::Utc);
    }
    EXPECT_EQ(leapEnd.get_DayOfWeek(), System::DayOfWeek::Wednesday);
    // 29 Feb is day 31 + 29 = 60.
    EXPECT_EQ(leapEnd.AddMonths(1).get_DayOfYear(), 60);
    const TimeSpan between = leapEnd.AddDays(2).Subtract(leapEnd);
    EXPECT_EQ(between.get_Days(), 2);
    EXPECT_DOUBLE_EQ(between.get_TotalHours(), 48.0);
    EXPECT_TRUE(DateTime::op_LessThan(leapEnd, leapEnd.AddTicks(1)));

    DateTime first{};
    // This is the smallest date there is, so one tick back leaves the range. Adding 10000 years
    // passes year 9999 at the other end.
    first.Ctor(1, 1, 1);
    EXPECT_EQ(first.get_DayOfWeek(), System::DayOfWeek::Monday);
    EXPECT_THROW(first.AddTicks(-1), ManagedException);
    EXPECT_THROW(first.AddYears(10000), ManagedException);
}

TEST_F(ValueTypeTest, TimeSpansRoundToMillisecondsAndRaiseOnOverflow)
{
    // A second has 10,000,000 ticks and a millisecond 10,000. 1.0004 s is 1000.4 ms and rounds to
    // 1000 ms; 1.0005 s is 1000.5 ms and rounds to 1001 ms, or 10,010,000 ticks. The negative case
    // mirrors it, so halves go away from zero.
    EXPECT_EQ(TimeSpan::FromSeconds(1.0004).get_Ticks(), 10000000);
    EXPECT_EQ(TimeSpan::FromSeconds(1.0005).get_Ticks(), 10010000);
    EXPECT_EQ(TimeSpan::FromSeconds(-1.0005).get_Ticks(), -10010000);
    TimeSpan span{};
    span.Ctor(1, 2, 3, 4, 5);
    EXPECT_EQ(span.get_Days(), 1);
    EXPECT_EQ(span.get_Hours(), 2);
    EXPECT_EQ(span.get_Minutes(), 3);
    EXPECT_EQ(span.get_Seconds(), 4);
    EXPECT_EQ(span.get_Milliseconds(), 5);
    EXPECT_EQ(span.Negate().Duration().get_Ticks(), span.get_Ticks());
    EXPECT_THROW(TimeSpan::FromDays(1e300), ManagedException);
    // 0.0 / 0.0 is NaN, which has no tick count and must raise like an overflow.
    EXPECT_THROW(TimeSpan::FromSeconds(0.0 / 0.0), ManagedException);
    EXPECT_THROW(TimeSpan::FromTicks(INT64_MAX).Add(TimeSpan::FromTicks(1)), ManagedException);
    // INT64_MIN has no positive counterpart in 64 bits, so negating it has to raise.
    EXPECT_THROW(TimeSpan::FromTicks(INT64_MIN).Negate(), ManagedException);
}

TEST_F(ValueTypeTest, TickCountAdvancesWithTheClock)
{
    const int32_t before = System::Environment::get_TickCount();
    System::Threading::Thread::Sleep(20);
    const uint32_t after = static_cast<uint32_t>(System::Environment::get_TickCount());
    // Unsigned subtraction works modulo 2^32, where a signed one could overflow. If before is
    // 2147483647 and the counter has moved on to -2147483629, the difference is still 20.
    const int32_t elapsed = static_cast<int32_t>(after - static_cast<uint32_t>(before)); // across a wrap too
    // The bound lies below the 20 ms of sleep because a tick counter may advance in coarse steps.
    EXPECT_GE(elapsed, 15);
    EXPECT_LT(elapsed, 5000);
}
} // namespace ValueTypeTests
