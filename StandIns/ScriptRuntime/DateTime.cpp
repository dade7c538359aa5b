/*
 * Turns tick counts into calendar fields and back, reads the clock, converts between UTC and local
 * time, and does checked date arithmetic on a 64-bit word of ticks and kind. Public entry points
 * validate or clamp first and then build the value with FromTicks, which checks nothing. Calendar
 * getters and AddMonths split whole days with CivilFromDays, while local conversions, the binary
 * form and the parser's local times get their offset from UtcOffsetAt. The one piece of mutable
 * state is the atomic clock source read by get_Now and get_UtcNow. The closing parts list the
 * members for the script runtime and parse a fixed ISO-like text.
 */
#include "StandIns/ScriptRuntime/DateTime.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/String.h"

#include <atomic>
#include <ctime>

namespace System
{
namespace DateTimeCpp
{
// Month and day count from 1, unlike tm, whose months start at 0.
struct CivilDate
{
    int32_t year;
    int32_t month;
    int32_t day;
};

// The inverse of DateTime::DaysFromCivil.
CivilDate CivilFromDays(int64_t days)
{
    // Moves the origin to 1 March of year 0, so a leap day falls at the end of its year. Day 0
    // becomes 306, which is shifted month 10, day 1, and comes out as 0001-01-01.
    int64_t z = days + 306;
    // An era is 400 years, or 146097 days, after which the calendar repeats. The adjustment makes
    // the division round down for a negative count too.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: for 146096 the sum is 146096 - 100 + 4 - 1 = 145999, giving year 399, where 146000
    // would give 400.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // From March on, each run of five months has 153 days (31, 30, 31, 30, 31), so this linear
    // formula finds the month without a table; 0 is March and 11 is February.
    int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    int32_t day = static_cast<int32_t>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    int32_t month = static_cast<int32_t>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February close the shifted year, so they belong to the next calendar year.
    int32_t year = static_cast<int32_t>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

// Does not return, so the code after a failed range check in Ctor runs only with values that
// passed it.
[[noreturn]] void ThrowUnrepresentable(const char* message)
{
    ScriptRuntime::Ref<ArgumentOutOfRangeException> exception = ScriptRuntime::New<ArgumentOutOfRangeException>();
    exception.Get()->Ctor(String::FromUtf8(message), ScriptRuntime::Ref<String>());
    ScriptRuntime::Raise(exception.Get());
}

// FromTicks keeps just two bits of the kind: a 4 would be shifted out and read back as
// Unspecified, and a 3 would be stored as a kind that the enum lacks.
void CheckKind(DateTimeKind kind)
{
    if (kind != DateTimeKind::Unspecified && kind != DateTimeKind::Utc && kind != DateTimeKind::Local)
        ScriptRuntime::ThrowArgument("Invalid DateTimeKind value.", "kind");
}

// Null selects the system clock. The initializer is a constant, so the pointer is valid even for
// code that runs during static initialization.
std::atomic<UtcClockSource> s_UtcClockSource{nullptr};

int64_t SystemUtcTicks()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Adds the Unix time to the ticks of 1970-01-01. A tick is 100 ns, so half a second, 500000000
    // ns, adds 5000000 ticks.
    return DateTime::TicksFromParts(1970, 1, 1, 0, 0, 0) + static_cast<int64_t>(now.tv_sec) * DateTime::kTicksPerSecond +
           now.tv_nsec / 100;
}

// Gives the UTC reading and, if asked, the zone offset for that same reading, so the two cannot
// straddle a change of offset. A null pointer skips the time zone lookup.
int64_t UtcTicksNow(int64_t* utcOffsetSeconds)
{
    // Loaded once, so the null test and the call see the same pointer even if another is installed
    // in between.
    const UtcClockSource source = s_UtcClockSource.load(std::memory_order_acquire);
    const int64_t ticks = source != nullptr ? source() : SystemUtcTicks();
    if (utcOffsetSeconds != nullptr)
    {
        tm local{};
        time_t seconds = static_cast<time_t>((ticks - DateTime::TicksFromParts(1970, 1, 1, 0, 0, 0)) / DateTime::kTicksPerSecond);
        *utcOffsetSeconds = localtime_r(&seconds, &local) != nullptr ? local.tm_gmtoff : 0;
    }
    return ticks;
}

constexpr int64_t kUnixEpochTicks = DateTime::TicksFromParts(1970, 1, 1, 0, 0, 0);
// Binary local values wrap a negative UTC count by adding 2^62; a count within a day of 2^62 is one.
constexpr int64_t kWrap = int64_t{1} << 62;
// No valid date reaches this bound: kMaxTicks is about 3.16e18 and the bound about 4.61e18, so a
// wrapped count cannot be mistaken for a real one.
constexpr int64_t kWrappedAbove = kWrap - DateTime::kTicksPerDay;

// Needed before FromTicks wherever an offset was applied: a negative count would set the top two
// bits and so overwrite the kind.
int64_t Clamp(int64_t ticks)
{
    return ticks < 0 ? 0 : ticks > DateTime::kMaxTicks ? DateTime::kMaxTicks : ticks;
}

// Local time minus UTC at the UTC instant, in ticks.
int64_t UtcOffsetAt(int64_t utcTicks)
{
    // Negative before 1970. One tick before the epoch divides to 0 with remainder -1, so the
    // second becomes -1 and not 0.
    const int64_t sinceEpoch = utcTicks - kUnixEpochTicks;
    // Whole seconds rounded down, so an instant before 1970 lies in the right second.
    time_t seconds = static_cast<time_t>(sinceEpoch / DateTime::kTicksPerSecond -
                                         (sinceEpoch % DateTime::kTicksPerSecond < 0 ? 1 : 0));
    tm local{};
    // tm_gmtoff is in seconds east of UTC: two hours ahead is 7200, or 72000000000 ticks. If the C
    // library cannot convert the time, the offset counts as 0.
    return localtime_r(&seconds, &local) != nullptr ? static_cast<int64_t>(local.tm_gmtoff) * DateTime::kTicksPerSecond : 0;
}

// The UTC instant of a local time: the offset is taken at the instant the first guess gives, so a time
// near a change of offset finds the offset in force at it.
int64_t UtcTicksOfLocal(int64_t localTicks)
{
    // Looks up the offset as if the local time were UTC, which can be wrong by the zone's offset
    // near a change. Take a zone going from +1 to +2 hours at 01:00 UTC: local 01:30 first finds
    // +2 and guesses 23:30 the day before, where the offset is +1, so the result is 00:30 UTC.
    const int64_t guess = localTicks - UtcOffsetAt(localTicks);
    return localTicks - UtcOffsetAt(guess);
}
} // namespace DateTimeCpp

int32_t DateTime::DaysInMonth(int32_t year, int32_t month)
{
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the table index in range; with 0 days, no day of such a month is valid.
    if (month < 1 || month > 12)
        return 0;
    // 1900 gives 28 days for February and 2000 gives 29.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

void DateTime::Ctor(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                    DateTimeKind kind)
{
    // TicksFromParts would not reject a bad date but roll it over: 30 February 2023 would become 2
    // March. Hence the checks come before it.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        DateTimeCpp::ThrowUnrepresentable("Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        DateTimeCpp::ThrowUnrepresentable("Hour, Minute, and Second parameters describe an un-representable DateTime.");
    DateTimeCpp::CheckKind(kind);
    *this = FromTicks(TicksFromParts(year, month, day, hour, minute, second), kind);
}

void DateTime::Ctor(int32_t year, int32_t month, int32_t day)
{
    Ctor(year, month, day, 0, 0, 0, DateTimeKind::Unspecified);
}

void DateTime::Ctor(int64_t ticks, DateTimeKind kind)
{
    // Ticks outside this range could spill into the kind bits when the word is packed.
    if (ticks < 0 || ticks > kMaxTicks)
        DateTimeCpp::ThrowUnrepresentable("Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
    DateTimeCpp::CheckKind(kind);
    *this = FromTicks(ticks, kind);
}

DateTime DateTime::get_Now()
{
    int64_t offset = 0;
    // The offset comes back in seconds and is scaled to ticks before it is added.
    int64_t ticks = DateTimeCpp::UtcTicksNow(&offset) + offset * kTicksPerSecond;
    ticks = ticks < 0 ? 0 : ticks > kMaxTicks ? kMaxTicks : ticks;
    return FromTicks(ticks, DateTimeKind::Local);
}

DateTime DateTime::get_UtcNow()
{
    // The reading is not clamped here, so an installed clock source has to return ticks from 0 to
    // kMaxTicks.
    return FromTicks(DateTimeCpp::UtcTicksNow(nullptr), DateTimeKind::Utc);
}

UtcClockSource SetUtcClockSource(UtcClockSource source)
{
    // Installing and fetching the old source is one atomic step. The release half pairs with the
    // acquire load in UtcTicksNow, so a thread that sees the new pointer also sees what was
    // written before it was installed.
    return DateTimeCpp::s_UtcClockSource.exchange(source, std::memory_order_acq_rel);
}

DateTime DateTime::ToUniversalTime() const
{
    if (get_Kind() == DateTimeKind::Utc)
        return *this;
    // Two hours ahead of UTC, local midnight of 0001-01-01 lies 72000000000 ticks before the range
    // and becomes tick 0.
    return FromTicks(DateTimeCpp::Clamp(DateTimeCpp::UtcTicksOfLocal(get_Ticks())), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const
{
    if (get_Kind() == DateTimeKind::Local)
        return *this;
    // The ticks already count as UTC here, so one offset lookup is enough, with no guess as in
    // UtcTicksOfLocal.
    return FromTicks(DateTimeCpp::Clamp(get_Ticks() + DateTimeCpp::UtcOffsetAt(get_Ticks())), DateTimeKind::Local);
}

int64_t DateTime::ToBinary() const
{
    // The stored word already has the binary layout, so it goes out unchanged.
    if (get_Kind() != DateTimeKind::Local)
        return static_cast<int64_t>(m_DateData);
    // Not clamped, unlike ToUniversalTime, so that times near the ends of the range keep their
    // exact instant.
    int64_t utc = DateTimeCpp::UtcTicksOfLocal(get_Ticks());
    // A negative count has its top bits set, which would corrupt the kind when combined below.
    // Adding 2^62 clears them, and FromBinary subtracts it again.
    if (utc < 0)
        utc += DateTimeCpp::kWrap;
    return static_cast<int64_t>(static_cast<uint64_t>(utc) | (static_cast<uint64_t>(DateTimeKind::Local) << kKindShift));
}

DateTime DateTime::FromBinary(int64_t data)
{
    const uint64_t bits = static_cast<uint64_t>(data);
    int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    // The shift is on an unsigned value, so the result is 0 to 3 and never negative.
    const DateTimeKind kind = static_cast<DateTimeKind>(bits >> kKindShift);
    if (kind == DateTimeKind::Local)
    {
        if (ticks > DateTimeCpp::kWrappedAbove)
            ticks -= DateTimeCpp::kWrap;
        // The offset is that of the reading machine's zone at the stored instant. Local data
        // outside the range is clamped here and does not reach the check below.
        return FromTicks(DateTimeCpp::Clamp(ticks + DateTimeCpp::UtcOffsetAt(ticks)), DateTimeKind::Local);
    }
    // The two bits can also hold 3, which is no DateTimeKind and is refused.
    if (ticks > kMaxTicks || static_cast<int32_t>(kind) > static_cast<int32_t>(DateTimeKind::Local))
        ScriptRuntime::ThrowArgument("The binary data must result in a DateTime with ticks between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.", "dateData");
    return FromTicks(ticks, kind);
}

// Runs the whole calendar conversion and keeps one field, as do the month and day getters. Code
// that needs all three can call CivilFromDays once, as AddMonths does.
int32_t DateTime::get_Year() const
{
    return DateTimeCpp::CivilFromDays(get_Ticks() / kTicksPerDay).year;
}

int32_t DateTime::get_Month() const
{
    return DateTimeCpp::CivilFromDays(get_Ticks() / kTicksPerDay).month;
}

int32_t DateTime::get_Day() const
{
    return DateTimeCpp::CivilFromDays(get_Ticks() / kTicksPerDay).day;
}

int32_t DateTime::get_Hour() const
{
    // Whole hours since year 1, reduced to the hour of the day: a day and a half is 36 hours,
    // giving 12. The getters below work alike with their own units.
    return static_cast<int32_t>(get_Ticks() / (3600 * kTicksPerSecond) % 24);
}

int32_t DateTime::get_Minute() const
{
    return static_cast<int32_t>(get_Ticks() / (60 * kTicksPerSecond) % 60);
}

int32_t DateTime::get_Second() const
{
    return static_cast<int32_t>(get_Ticks() / kTicksPerSecond % 60);
}

int32_t DateTime::get_Millisecond() const
{
    // A millisecond is 10000 ticks; the rest is cut off, not rounded.
    return static_cast<int32_t>(get_Ticks() / 10000 % 1000);
}

int32_t DateTime::get_DayOfYear() const
{
    const int64_t days = get_Ticks() / kTicksPerDay;
    // Days since 1 January of the same year, plus one: 1 March is day 60, or 61 in a leap year.
    return static_cast<int32_t>(days - DaysFromCivil(DateTimeCpp::CivilFromDays(days).year, 1, 1)) + 1;
}

DateTime DateTime::AddTicks(int64_t ticks) const
{
    int64_t result;
    // The overflow test comes first, as the sum is meaningful only if it fits 64 bits. The range
    // test then keeps the ticks out of the kind bits.
    if (__builtin_add_overflow(get_Ticks(), ticks, &result) || result < 0 || result > kMaxTicks)
        ScriptRuntime::ThrowArgumentOutOfRange("value");
    return FromTicks(result, get_Kind());
}

DateTime DateTime::Subtract(TimeSpan value) const
{
    // The smallest 64-bit value has no positive counterpart, so negating it would overflow.
    if (value.get_Ticks() == INT64_MIN)
        ScriptRuntime::ThrowArgumentOutOfRange("value");
    return AddTicks(-value.get_Ticks());
}

DateTime DateTime::AddMonths(int32_t months) const
{
    if (months < -120000 || months > 120000)
        ScriptRuntime::ThrowArgumentOutOfRange("months");
    const DateTimeCpp::CivilDate date = DateTimeCpp::CivilFromDays(get_Ticks() / kTicksPerDay);
    // Counts months from January of year 0, so carrying into the year is plain division. 31
    // January 2023 plus 1 month is 24277, which is year 2023 with remainder 1, so February, and
    // the day is cut to 28.
    const int64_t monthIndex = static_cast<int64_t>(date.year) * 12 + (date.month - 1) + months;
    // Division truncates toward zero, so a negative index is mapped to -1 explicitly and refused
    // by the check below.
    const int64_t year = monthIndex >= 0 ? monthIndex / 12 : -1;
    if (year < 1 || year > 9999)
        ScriptRuntime::ThrowArgumentOutOfRange("months");
    // The index is no longer negative here, so the remainder is 0 to 11.
    const int32_t month = static_cast<int32_t>(monthIndex % 12) + 1;
    const int32_t lastDay = DaysInMonth(static_cast<int32_t>(year), month);
    const int32_t day = date.day > lastDay ? lastDay : date.day;
    // The remainder within the day carries the time of day over unchanged.
    return FromTicks(DaysFromCivil(static_cast<int32_t>(year), month, day) * kTicksPerDay + get_Ticks() % kTicksPerDay,
                     get_Kind());
}

DateTime DateTime::AddYears(int32_t years) const
{
    // Bounds the years so that the product with 12 cannot overflow and stays within what AddMonths
    // accepts; 29 February 2024 plus 1 year gives 28 February 2025.
    if (years < -10000 || years > 10000)
        ScriptRuntime::ThrowArgumentOutOfRange("years");
    return AddMonths(years * 12);
}
} // namespace System

namespace ScriptRuntime::Detail
{
// Registers the enums and TimeSpan, which DateTime's signatures use, ahead of DateTime itself.
// Helpers such as FromTicks and TryParseInvariantUtc are not listed and serve C++ callers.
void RegisterDateTimeClasses(Image* corlib)
{
    using System::DateTime;
    using System::DateTimeKind;
    using System::DayOfWeek;
    using System::TimeSpan;
    DefineClass<DateTimeKind>(corlib, "System", "DateTimeKind")
        .EnumValue("Unspecified", DateTimeKind::Unspecified)
        .EnumValue("Utc", DateTimeKind::Utc)
        .EnumValue("Local", DateTimeKind::Local);
    DefineClass<DayOfWeek>(corlib, "System", "DayOfWeek")
        .EnumValue("Sunday", DayOfWeek::Sunday)
        .EnumValue("Monday", DayOfWeek::Monday)
        .EnumValue("Tuesday", DayOfWeek::Tuesday)
        .EnumValue("Wednesday", DayOfWeek::Wednesday)
        .EnumValue("Thursday", DayOfWeek::Thursday)
        .EnumValue("Friday", DayOfWeek::Friday)
        .EnumValue("Saturday", DayOfWeek::Saturday);
    RegisterTimeSpanClass(corlib);
    // The casts pick one overload each, since the address of an overloaded Ctor, Subtract or
    // op_Subtraction is ambiguous by itself. A new overload needs its own entry with a cast.
    DefineClass<DateTime>(corlib, "System", "DateTime")
        .Field("m_DateData", &DateTime::m_DateData, kFieldPrivate)
        .Constructor<static_cast<void (DateTime::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                    DateTimeKind)>(&DateTime::Ctor)>()
        .Constructor<static_cast<void (DateTime::*)(int32_t, int32_t, int32_t)>(&DateTime::Ctor)>()
        .Constructor<static_cast<void (DateTime::*)(int64_t, DateTimeKind)>(&DateTime::Ctor)>()
        .Method<&DateTime::get_Now>("get_Now")
        .Method<&DateTime::get_UtcNow>("get_UtcNow")
        .Method<&DateTime::ToUniversalTime>("ToUniversalTime")
        .Method<&DateTime::ToLocalTime>("ToLocalTime")
        .Method<&DateTime::ToBinary>("ToBinary")
        .Method<&DateTime::FromBinary>("FromBinary")
        .Method<&DateTime::get_Ticks>("get_Ticks")
        .Method<&DateTime::get_Kind>("get_Kind")
        .Method<&DateTime::get_Year>("get_Year")
        .Method<&DateTime::get_Month>("get_Month")
        .Method<&DateTime::get_Day>("get_Day")
        .Method<&DateTime::get_Hour>("get_Hour")
        .Method<&DateTime::get_Minute>("get_Minute")
        .Method<&DateTime::get_Second>("get_Second")
        .Method<&DateTime::get_Millisecond>("get_Millisecond")
        .Method<&DateTime::get_DayOfWeek>("get_DayOfWeek")
        .Method<&DateTime::get_DayOfYear>("get_DayOfYear")
        .Method<&DateTime::get_Date>("get_Date")
        .Method<&DateTime::get_TimeOfDay>("get_TimeOfDay")
        .Method<&DateTime::Add>("Add")
        .Method<&DateTime::AddTicks>("AddTicks")
        .Method<&DateTime::AddMilliseconds>("AddMilliseconds")
        .Method<&DateTime::AddSeconds>("AddSeconds")
        .Method<&DateTime::AddMinutes>("AddMinutes")
        .Method<&DateTime::AddHours>("AddHours")
        .Method<&DateTime::AddDays>("AddDays")
        .Method<&DateTime::AddMonths>("AddMonths")
        .Method<&DateTime::AddYears>("AddYears")
        .Method<static_cast<TimeSpan (DateTime::*)(DateTime) const>(&DateTime::Subtract)>("Subtract")
        .Method<static_cast<DateTime (DateTime::*)(TimeSpan) const>(&DateTime::Subtract)>("Subtract")
        .Method<&DateTime::op_Addition>("op_Addition")
        .Method<static_cast<DateTime (*)(DateTime, TimeSpan)>(&DateTime::op_Subtraction)>("op_Subtraction")
        .Method<static_cast<TimeSpan (*)(DateTime, DateTime)>(&DateTime::op_Subtraction)>("op_Subtraction")
        .Method<&DateTime::Compare>("Compare")
        .Method<&DateTime::CompareTo>("CompareTo")
        .Method<&DateTime::op_LessThan>("op_LessThan")
        .Method<&DateTime::op_LessThanOrEqual>("op_LessThanOrEqual")
        .Method<&DateTime::op_GreaterThan>("op_GreaterThan")
        .Method<&DateTime::op_GreaterThanOrEqual>("op_GreaterThanOrEqual")
        .Method<&DateTime::Equals>("Equals")
        .Method<&DateTime::GetHashCode>("GetHashCode")
        .Method<&DateTime::op_Equality>("op_Equality")
        .Method<&DateTime::op_Inequality>("op_Inequality");
}
} // namespace ScriptRuntime::Detail

namespace System
{
namespace DateTimeCpp
{
// Reads exactly count decimal digits at position, advancing it.
bool ReadDigits(std::string_view text, size_t& position, size_t count, int32_t& value)
{
    // Checked before any character is read, so the loop stays inside the text.
    if (position + count > text.size())
        return false;
    value = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const char c = text[position + i];
        // On failure position is unchanged, but value may already hold the digits read so far.
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    position += count;
    return true;
}

// Moves past the character only if it matches, so a failed call leaves position alone.
bool Expect(std::string_view text, size_t& position, char c)
{
    if (position >= text.size() || text[position] != c)
        return false;
    ++position;
    return true;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}
} // namespace DateTimeCpp

bool DateTime::TryParseInvariantUtc(std::string_view text, DateTime& result)
{
    using namespace DateTimeCpp;
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    size_t at = 0;
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, at, 4, year) || !Expect(text, at, '-') || !ReadDigits(text, at, 2, month) ||
        !Expect(text, at, '-') || !ReadDigits(text, at, 2, day))
        return false;
    // Once a separator is found, hours and minutes are required: "2024-05-06 Z" fails, while
    // "2024-05-06Z" passes.
    if (at < text.size() && (text[at] == 'T' || text[at] == ' '))
    {
        ++at;
        if (!ReadDigits(text, at, 2, hour) || !Expect(text, at, ':') || !ReadDigits(text, at, 2, minute))
            return false;
        // The comma steps over the colon before the digits are read. Without a colon the seconds
        // stay 0.
        if (at < text.size() && text[at] == ':' && (++at, !ReadDigits(text, at, 2, second)))
            return false;
    }
    const bool utc = at < text.size() && text[at] == 'Z';
    if (utc)
        ++at;
    // Text left over, such as a fraction or "+02:00", is refused here. ReadDigits yields no
    // negative numbers and at most 9999 for four digits, so the other limits need no test.
    if (at != text.size() || year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return false;
    const DateTime parsed = FromTicks(TicksFromParts(year, month, day, hour, minute, second),
                                      utc ? DateTimeKind::Utc : DateTimeKind::Local);
    // Written only after every check has passed. Two hours ahead of UTC, "2024-05-06T07:08" gives
    // 05:08 UTC.
    result = utc ? parsed : parsed.ToUniversalTime();
    return true;
}
} // namespace System
