/*
 * Holds a time interval as one signed tick count and derives the rest from it. Component getters
 * divide and take remainders, total getters divide as doubles, and comparisons look at the raw
 * count. Arithmetic operators forward to the named methods, so they share the same overflow
 * checks.
 */
#pragma once
// System.TimeSpan: a signed interval of 100-nanosecond ticks. The From* factories round to whole
// milliseconds as the class library of the engine's era did; values beyond the 64-bit tick range raise
// OverflowException (NaN raises ArgumentException). Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace System
{
// FromTicks and get_Zero fill the struct with braces, which sets m_Ticks directly; Ctor is an
// ordinary method that the runtime calls as a constructor.
struct TimeSpan
{
    SCRIPT_STRUCT(TimeSpan)
    int64_t m_Ticks;

    // Each larger unit is built from the one before, so a day comes to 864,000,000,000 ticks.
    static constexpr int64_t kTicksPerMillisecond = 10000;
    static constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

    void Ctor(int64_t ticks) { m_Ticks = ticks; }
    void Ctor(int32_t hours, int32_t minutes, int32_t seconds);
    void Ctor(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds);
    // Takes the count as it is, without rounding or a range check, as any 64-bit value is valid.
    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan{ticks}; }
    static TimeSpan FromDays(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan get_Zero() { return TimeSpan{0}; }

    int64_t get_Ticks() const { return m_Ticks; }
    // Fits 32 bits: the whole tick range spans about 10.7 million days either way.
    int32_t get_Days() const { return static_cast<int32_t>(m_Ticks / kTicksPerDay); }
    // The remainder drops whole days, as the getters below drop their next larger unit: 100,000
    // seconds read as 1 day, 3 hours, 46 minutes, 40 seconds. Division truncates toward zero, so
    // -90 minutes reads as -1 hour and -30 minutes.
    int32_t get_Hours() const { return static_cast<int32_t>(m_Ticks / kTicksPerHour % 24); }
    int32_t get_Minutes() const { return static_cast<int32_t>(m_Ticks / kTicksPerMinute % 60); }
    int32_t get_Seconds() const { return static_cast<int32_t>(m_Ticks / kTicksPerSecond % 60); }
    int32_t get_Milliseconds() const { return static_cast<int32_t>(m_Ticks / kTicksPerMillisecond % 1000); }
    // Totals keep the fraction and are not reduced by larger units: 90 minutes is 1.5 total hours.
    // Tick counts beyond 2^53 may lose their lowest digits in the conversion to double.
    double get_TotalDays() const { return static_cast<double>(m_Ticks) / kTicksPerDay; }
    double get_TotalHours() const { return static_cast<double>(m_Ticks) / kTicksPerHour; }
    double get_TotalMinutes() const { return static_cast<double>(m_Ticks) / kTicksPerMinute; }
    double get_TotalSeconds() const { return static_cast<double>(m_Ticks) / kTicksPerSecond; }
    double get_TotalMilliseconds() const { return static_cast<double>(m_Ticks) / kTicksPerMillisecond; }

    // Sums and differences beyond the tick range raise OverflowException.
    TimeSpan Add(TimeSpan other) const;
    TimeSpan Subtract(TimeSpan other) const;
    TimeSpan Negate() const;
    // The minimum value raises OverflowException through Negate, having no positive form.
    TimeSpan Duration() const { return m_Ticks < 0 ? Negate() : *this; }
    static TimeSpan op_Addition(TimeSpan a, TimeSpan b) { return a.Add(b); }
    static TimeSpan op_Subtraction(TimeSpan a, TimeSpan b) { return a.Subtract(b); }
    static TimeSpan op_UnaryNegation(TimeSpan a) { return a.Negate(); }

    // Compares instead of subtracting, as a difference of two far-apart counts could overflow.
    static int32_t Compare(TimeSpan a, TimeSpan b) { return a.m_Ticks < b.m_Ticks ? -1 : a.m_Ticks > b.m_Ticks ? 1 : 0; }
    int32_t CompareTo(TimeSpan other) const { return Compare(*this, other); }
    bool Equals(TimeSpan other) const { return m_Ticks == other.m_Ticks; }
    // Folds the upper and lower halves together, so equal spans hash alike; different ones may
    // collide, as 0 and -1 ticks both give 0.
    int32_t GetHashCode() const { return static_cast<int32_t>(m_Ticks) ^ static_cast<int32_t>(m_Ticks >> 32); }
    static bool op_Equality(TimeSpan a, TimeSpan b) { return a.m_Ticks == b.m_Ticks; }
    static bool op_Inequality(TimeSpan a, TimeSpan b) { return a.m_Ticks != b.m_Ticks; }
    static bool op_LessThan(TimeSpan a, TimeSpan b) { return a.m_Ticks < b.m_Ticks; }
    static bool op_LessThanOrEqual(TimeSpan a, TimeSpan b) { return a.m_Ticks <= b.m_Ticks; }
    static bool op_GreaterThan(TimeSpan a, TimeSpan b) { return a.m_Ticks > b.m_Ticks; }
    static bool op_GreaterThanOrEqual(TimeSpan a, TimeSpan b) { return a.m_Ticks >= b.m_Ticks; }
};
// Breaks the build if a further field or a virtual method makes the struct larger than its count.
static_assert(sizeof(TimeSpan) == 8, "a time span is one 64-bit tick count");
} // namespace System

namespace ScriptRuntime
{
// A forward declaration is enough for the pointer below and keeps the class-building headers out
// of this one.
class Image;
namespace Detail
{
// Runtime start-up: System.TimeSpan.
void RegisterTimeSpanClass(Image* corlib);
} // namespace Detail
} // namespace ScriptRuntime
