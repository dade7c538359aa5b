#pragma once
// System.DateTime: a point in time as 100-nanosecond ticks since 0001-01-01 00:00 together with its
// kind (whether it is UTC, local time or unspecified), packed into one 64-bit word as the class
// library keeps it (ticks in the low 62 bits, the kind in the top two), so the value is 8 bytes.
// Dates run from year 1 to 9999 of the proleptic Gregorian calendar. Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"
#include "StandIns/ScriptRuntime/TimeSpan.h"

#include <cstdint>
#include <string_view>

namespace System
{
enum class DateTimeKind : int32_t
{
    Unspecified = 0,
    Utc = 1,
    Local = 2,
};

enum class DayOfWeek : int32_t
{
    Sunday = 0,
    Monday = 1,
    Tuesday = 2,
    Wednesday = 3,
    Thursday = 4,
    Friday = 5,
    Saturday = 6,
};

struct DateTime
{
    SCRIPT_STRUCT(DateTime)
    uint64_t m_DateData;

    static constexpr int64_t kTicksPerSecond = 10000000LL;
    static constexpr int64_t kTicksPerDay = 86400LL * kTicksPerSecond;
    static constexpr int64_t kMaxTicks = 3652059LL * kTicksPerDay - 1; // 9999-12-31 23:59:59.9999999
    static constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;
    static constexpr int kKindShift = 62;

    // Year, month and day, then hour, minute and second: each out of its range raises
    // ArgumentOutOfRangeException; a kind other than the three raises ArgumentException.
    void Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
              DateTimeKind kind);
    void Ctor(int32_t year, int32_t month, int32_t day);
    // Ticks outside 0 to the last tick of 9999 raise ArgumentOutOfRangeException.
    void Ctor(int64_t ticks, DateTimeKind kind);

    // The current time of the system clock: as local time (kind Local) and as UTC.
    static DateTime get_Now();
    static DateTime get_UtcNow();

    // Between local time and UTC through the C library's time zone (TZ): a value of the target kind
    // stays as it is, Unspecified counts as the other kind; results are clamped to years 1 to 9999.
    DateTime ToUniversalTime() const;
    // Invariant-culture text, white space around it allowed: "yyyy-MM-dd", optionally followed by "T" or
    // a space and "HH:mm" or "HH:mm:ss", then optionally "Z". A "Z" text is UTC; one without is local
    // time, converted to UTC. Anything else (an invalid date among it) gives false and leaves result.
    static bool TryParseInvariantUtc(std::string_view text, DateTime& result);
    DateTime ToLocalTime() const;
    // The 64-bit binary form: the ticks in bits 0-61 and the kind in bits 62-63; a local value stores
    // the ticks of its UTC instant (a negative count wrapped by adding 2^62), so it reads back as the same
    // instant in the zone of the reader. FromBinary raises ArgumentException for ticks past 9999.
    int64_t ToBinary() const;
    static DateTime FromBinary(int64_t data);

    int64_t get_Ticks() const { return static_cast<int64_t>(m_DateData & kTicksMask); }
    DateTimeKind get_Kind() const { return static_cast<DateTimeKind>(m_DateData >> kKindShift); }
    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    int32_t get_Hour() const;
    int32_t get_Minute() const;
    int32_t get_Second() const;
    int32_t get_Millisecond() const;

    DayOfWeek get_DayOfWeek() const { return static_cast<DayOfWeek>((get_Ticks() / kTicksPerDay + 1) % 7); }
    int32_t get_DayOfYear() const;
    DateTime get_Date() const { return FromTicks(get_Ticks() - get_Ticks() % kTicksPerDay, get_Kind()); }
    TimeSpan get_TimeOfDay() const { return TimeSpan::FromTicks(get_Ticks() % kTicksPerDay); }

    // Date arithmetic keeps the kind; a result outside years 1 to 9999 raises ArgumentOutOfRangeException.
    // The fractional Add* round to whole milliseconds, as TimeSpan's factories do.
    DateTime Add(TimeSpan value) const { return AddTicks(value.get_Ticks()); }
    DateTime AddTicks(int64_t ticks) const;
    DateTime AddMilliseconds(double value) const { return Add(TimeSpan::FromMilliseconds(value)); }
    DateTime AddSeconds(double value) const { return Add(TimeSpan::FromSeconds(value)); }
    DateTime AddMinutes(double value) const { return Add(TimeSpan::FromMinutes(value)); }
    DateTime AddHours(double value) const { return Add(TimeSpan::FromHours(value)); }
    DateTime AddDays(double value) const { return Add(TimeSpan::FromDays(value)); }
    // Whole months or years; the day is cut to the last day of the resulting month (31 Jan + 1 month is
    // 28 or 29 Feb).
    DateTime AddMonths(int32_t months) const;
    DateTime AddYears(int32_t years) const;
    TimeSpan Subtract(DateTime value) const { return TimeSpan::FromTicks(get_Ticks() - value.get_Ticks()); }
    DateTime Subtract(TimeSpan value) const;
    static DateTime op_Addition(DateTime d, TimeSpan t) { return d.Add(t); }
    static DateTime op_Subtraction(DateTime d, TimeSpan t) { return d.Subtract(t); }
    static TimeSpan op_Subtraction(DateTime a, DateTime b) { return a.Subtract(b); }

    static int32_t Compare(DateTime a, DateTime b)
    {
        return a.get_Ticks() < b.get_Ticks() ? -1 : a.get_Ticks() > b.get_Ticks() ? 1 : 0;
    }
    int32_t CompareTo(DateTime other) const { return Compare(*this, other); }
    static bool op_LessThan(DateTime a, DateTime b) { return a.get_Ticks() < b.get_Ticks(); }
    static bool op_LessThanOrEqual(DateTime a, DateTime b) { return a.get_Ticks() <= b.get_Ticks(); }
    static bool op_GreaterThan(DateTime a, DateTime b) { return a.get_Ticks() > b.get_Ticks(); }
    static bool op_GreaterThanOrEqual(DateTime a, DateTime b) { return a.get_Ticks() >= b.get_Ticks(); }

    // Equality compares the ticks only (a UTC and a local value with the same ticks are equal).
    bool Equals(DateTime other) const { return get_Ticks() == other.get_Ticks(); }
    int32_t GetHashCode() const
    {
        int64_t ticks = get_Ticks();
        return static_cast<int32_t>(ticks) ^ static_cast<int32_t>(ticks >> 32);
    }
    static bool op_Equality(DateTime a, DateTime b) { return a.Equals(b); }
    static bool op_Inequality(DateTime a, DateTime b) { return !a.Equals(b); }

    // For C++ callers (no checks): the value of those ticks and kind.
    static constexpr DateTime FromTicks(int64_t ticks, DateTimeKind kind)
    {
        return DateTime{static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << kKindShift)};
    }
    // Days from 0001-01-01 to the given date of the proleptic Gregorian calendar.
    static constexpr int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day)
    {
        // Counted from 1 March of year 0 so that the leap day ends its year.
        int64_t y = year - (month <= 2 ? 1 : 0);
        int64_t era = (y >= 0 ? y : y - 399) / 400;
        int64_t yearOfEra = y - era * 400;
        int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return era * 146097 + dayOfEra - 306; // 306: days from 0000-03-01 to 0001-01-01
    }
    static constexpr int64_t TicksFromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                            int32_t second)
    {
        return DaysFromCivil(year, month, day) * kTicksPerDay +
               ((hour * 60LL + minute) * 60LL + second) * kTicksPerSecond;
    }
    static bool IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
    static int32_t DaysInMonth(int32_t year, int32_t month);
};
static_assert(sizeof(DateTime) == 8, "a date-time value is one 64-bit word");
static_assert(DateTime::TicksFromParts(1970, 1, 1, 0, 0, 0) == 621355968000000000LL, "the Unix epoch's ticks");

// The wall clock behind Now and UtcNow: the current UTC time in ticks. Tests install one so that
// time moves only when they say so; null restores the system clock. Returns the source installed
// before. Any thread; replaced only while no other thread reads the time.
using UtcClockSource = int64_t (*)();
UtcClockSource SetUtcClockSource(UtcClockSource source);
} // namespace System

SCRIPT_ENUM(System::DateTimeKind)
SCRIPT_ENUM(System::DayOfWeek)

namespace ScriptRuntime
{
class Image;
namespace Detail
{
// Runtime start-up: System.DateTimeKind, System.DayOfWeek, System.TimeSpan and System.DateTime.
void RegisterDateTimeClasses(Image* corlib);
} // namespace Detail
} // namespace ScriptRuntime
