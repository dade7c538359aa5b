#pragma once
// TextFormatting: numbers and time spans as short display texts, in the one culture the game uses (the
// invariant one): "," between thousands and between seconds and hundredths, "." before decimals, the
// suffixes "d", "h", "m" and "s", a "0" before a value below 10 in a two-digit place. Times are made
// from milliseconds as the runtime's TimeSpan makes them (rounded to whole milliseconds). A negative
// value is written as "-" and the text of its magnitude. Each call makes one string; the span of the
// last time call is kept (main thread).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/TimeSpan.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class TextFormatting final : public System::Object
{
    SCRIPT_CLASS(TextFormatting, System::Object)

public:
    // value with `decimals` decimals (truncated), trailing zeros stripped down to `minDecimals`.
    static Ref<System::String> FormatNumber(int32_t decimals, int32_t minDecimals, float value);
    // At most maxParts units, largest first; gaps between asked units are closed, and unless noFill
    // the parts left over switch on hundredths, seconds, minutes and hours in that order.
    static Ref<System::String> FormatTime(int32_t maxParts, bool showHundredths, bool showSeconds, bool showMinutes,
                                          bool showHours, bool showDays, bool noFill, float milliseconds);
    // Hours and minutes when above 0, then seconds ("01h02m03s"); whole days are not shown.
    static Ref<System::String> FormatDuration(float milliseconds);
    // FormatDuration with two digits of hundredths after the seconds ("02m03,45s").
    static Ref<System::String> FormatDurationWithHundredths(float milliseconds);
    static System::TimeSpan get_LastSpan() { return s_LastSpan; }

    SCRIPT_HIDDEN static constexpr char16_t kPad = u'0';
    SCRIPT_HIDDEN static constexpr char16_t kGroupSeparator = u',';
    SCRIPT_HIDDEN static constexpr char16_t kDecimalSeparator = u'.';
    SCRIPT_HIDDEN static constexpr char16_t kMinus = u'-';
    SCRIPT_HIDDEN static constexpr char16_t kDays = u'd';
    SCRIPT_HIDDEN static constexpr char16_t kHours = u'h';
    SCRIPT_HIDDEN static constexpr char16_t kMinutes = u'm';
    SCRIPT_HIDDEN static constexpr char16_t kSeconds = u's';
    SCRIPT_HIDDEN static inline System::TimeSpan s_LastSpan{0};
};
} // namespace Brenvik
