/*
 * Builds time spans from calendar parts or fractional units, does their arithmetic, and registers
 * the type with the script runtime. The fractional factories share one helper that scales to
 * milliseconds, rounds, checks the range and converts to ticks. Addition and subtraction go
 * through one checked sum, so a result outside 64 bits raises instead of wrapping. The
 * registration at the end lists the members, including those defined inline in the header.
 */
#include "StandIns/ScriptRuntime/TimeSpan.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cmath>

namespace System
{
namespace
{
// Marked noreturn so callers need no return path after it.
[[noreturn]] void ThrowTooLong()
{
    ScriptRuntime::Raise(ScriptRuntime::New<OverflowException>(String::FromUtf8("TimeSpan overflowed because the duration is too long.")));
}

// value units of `millisecondsPerUnit` milliseconds, rounded to the nearest millisecond (halves away
// from zero).
TimeSpan Interval(double value, double millisecondsPerUnit)
{
    // NaN must be caught first: it compares false with both limits below and would reach the
    // integer cast, which is undefined for it.
    if (std::isnan(value))
        ScriptRuntime::ThrowArgument("TimeSpan does not accept floating point Not-a-Number values.");
    // The cast below truncates toward zero, so adding half a unit with the value's own sign rounds
    // to nearest. 1.5 ms becomes 2.0 and then 20,000 ticks; -1.5 ms becomes -2.0 and then -20,000.
    const double milliseconds = value * millisecondsPerUnit + (value >= 0 ? 0.5 : -0.5);
    // The limit is 922,337,203,685,477 ms, small enough for a double to hold exactly. Checking
    // before the cast keeps both the cast and the multiplication by 10,000 within 64 bits, and
    // also stops infinities.
    constexpr double kLimit = static_cast<double>(INT64_MAX / TimeSpan::kTicksPerMillisecond);
    if (milliseconds > kLimit || milliseconds < -kLimit)
        ThrowTooLong();
    return TimeSpan::FromTicks(static_cast<int64_t>(milliseconds) * TimeSpan::kTicksPerMillisecond);
}

int64_t CheckedSum(int64_t a, int64_t b)
{
    int64_t sum;
    // The builtin reports overflow as its result; a plain signed addition that overflowed would be
    // undefined.
    if (__builtin_add_overflow(a, b, &sum))
        ThrowTooLong();
    return sum;
}
} // namespace

void TimeSpan::Ctor(int32_t hours, int32_t minutes, int32_t seconds)
{
    // Parts need not be within clock ranges and may have mixed signs: 1 hour and 90 minutes give
    // 9,000 seconds, or 90,000,000,000 ticks.
    m_Ticks = (static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds) * kTicksPerSecond;
}

void TimeSpan::Ctor(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds)
{
    // Widening comes before multiplying because 25 days in milliseconds already exceed 32 bits.
    // One day and 500 ms give 86,400,500.
    const int64_t total = ((static_cast<int64_t>(days) * 86400 + static_cast<int64_t>(hours) * 3600 +
                            static_cast<int64_t>(minutes) * 60 + seconds) *
                           1000) +
                          milliseconds;
    // Checked while still in milliseconds, since the product in ticks could overflow. The
    // exception names "milliseconds" whichever part was too large.
    if (total > INT64_MAX / kTicksPerMillisecond || total < INT64_MIN / kTicksPerMillisecond)
        ScriptRuntime::ThrowArgumentOutOfRange("milliseconds");
    m_Ticks = total * kTicksPerMillisecond;
}

TimeSpan TimeSpan::FromDays(double value)
{
    // The factor is the milliseconds in one day: 0.5 gives 43,200,000 ms.
    return Interval(value, 86400000.0);
}
TimeSpan TimeSpan::FromHours(double value)
{
    return Interval(value, 3600000.0);
}
TimeSpan TimeSpan::FromMinutes(double value)
{
    return Interval(value, 60000.0);
}
TimeSpan TimeSpan::FromSeconds(double value)
{
    return Interval(value, 1000.0);
}
TimeSpan TimeSpan::FromMilliseconds(double value)
{
    // Even with a factor of 1 the rounding applies, so 0.4 ms becomes zero.
    return Interval(value, 1.0);
}

TimeSpan TimeSpan::Add(TimeSpan other) const
{
    return FromTicks(CheckedSum(m_Ticks, other.m_Ticks));
}

TimeSpan TimeSpan::Subtract(TimeSpan other) const
{
    // The minimum has no positive counterpart in 64 bits, so negating it for the sum below would
    // itself overflow.
    if (other.m_Ticks == INT64_MIN)
        ThrowTooLong();
    return FromTicks(CheckedSum(m_Ticks, -other.m_Ticks));
}

TimeSpan TimeSpan::Negate() const
{
    // Duration relies on this check too, as it calls Negate for negative spans.
    if (m_Ticks == INT64_MIN)
        ScriptRuntime::Raise(ScriptRuntime::New<OverflowException>(
            String::FromUtf8("Negating the minimum value of a twos complement number is invalid.")));
    return FromTicks(-m_Ticks);
}
} // namespace System

namespace ScriptRuntime::Detail
{
void RegisterTimeSpanClass(Image* corlib)
{
    using System::TimeSpan;
    // Ctor has three overloads, so each cast spells out the parameter list it registers. The tick
    // field is exposed as private under the name "_ticks".
    DefineClass<TimeSpan>(corlib, "System", "TimeSpan")
        .Field("_ticks", &TimeSpan::m_Ticks, kFieldPrivate)
        .Constructor<static_cast<void (TimeSpan::*)(int64_t)>(&TimeSpan::Ctor)>()
        .Constructor<static_cast<void (TimeSpan::*)(int32_t, int32_t, int32_t)>(&TimeSpan::Ctor)>()
        .Constructor<static_cast<void (TimeSpan::*)(int32_t, int32_t, int32_t, int32_t, int32_t)>(&TimeSpan::Ctor)>()
        .Method<&TimeSpan::FromDays>("FromDays")
        .Method<&TimeSpan::FromHours>("FromHours")
        .Method<&TimeSpan::FromMinutes>("FromMinutes")
        .Method<&TimeSpan::FromSeconds>("FromSeconds")
        .Method<&TimeSpan::FromMilliseconds>("FromMilliseconds")
        .Method<&TimeSpan::FromTicks>("FromTicks")
        .Method<&TimeSpan::get_Zero>("get_Zero")
        .Method<&TimeSpan::get_Ticks>("get_Ticks")
        .Method<&TimeSpan::get_Days>("get_Days")
        .Method<&TimeSpan::get_Hours>("get_Hours")
        .Method<&TimeSpan::get_Minutes>("get_Minutes")
        .Method<&TimeSpan::get_Seconds>("get_Seconds")
        .Method<&TimeSpan::get_Milliseconds>("get_Milliseconds")
        .Method<&TimeSpan::get_TotalDays>("get_TotalDays")
        .Method<&TimeSpan::get_TotalHours>("get_TotalHours")
        .Method<&TimeSpan::get_TotalMinutes>("get_TotalMinutes")
        .Method<&TimeSpan::get_TotalSeconds>("get_TotalSeconds")
        .Method<&TimeSpan::get_TotalMilliseconds>("get_TotalMilliseconds")
        .Method<&TimeSpan::Add>("Add")
        .Method<&TimeSpan::Subtract>("Subtract")
        .Method<&TimeSpan::Negate>("Negate")
        .Method<&TimeSpan::Duration>("Duration")
        .Method<&TimeSpan::Compare>("Compare")
        .Method<&TimeSpan::CompareTo>("CompareTo")
        .Method<&TimeSpan::Equals>("Equals")
        .Method<&TimeSpan::GetHashCode>("GetHashCode")
        .Method<&TimeSpan::op_Addition>("op_Addition")
        .Method<&TimeSpan::op_Subtraction>("op_Subtraction")
        .Method<&TimeSpan::op_UnaryNegation>("op_UnaryNegation")
        .Method<&TimeSpan::op_Equality>("op_Equality")
        .Method<&TimeSpan::op_Inequality>("op_Inequality")
        .Method<&TimeSpan::op_LessThan>("op_LessThan")
        .Method<&TimeSpan::op_LessThanOrEqual>("op_LessThanOrEqual")
        .Method<&TimeSpan::op_GreaterThan>("op_GreaterThan")
        .Method<&TimeSpan::op_GreaterThanOrEqual>("op_GreaterThanOrEqual");
}
} // namespace ScriptRuntime::Detail
