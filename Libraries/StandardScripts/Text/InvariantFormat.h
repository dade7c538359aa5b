#pragma once
// Numbers and timestamps in one fixed, culture-free form, so data files and saved times read the same
// on every device: parsing of decimal text (white space, a leading sign, group separators, a decimal
// point, an exponent) and the library's timestamp layout "2021-03-05 07:04:09Z". Stateless; any thread.
#include "StandIns/ScriptRuntime/DateTime.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Ostrevan
{
using ScriptRuntime::Ref;

class InvariantFormat : public System::Object
{
    SCRIPT_CLASS(InvariantFormat, System::Object)

public:
    // Leading and trailing white space, a leading + or -, digits with "," group separators (after the
    // first digit, before the point), one ".", an exponent; also "Infinity", "-Infinity" and "NaN".
    // Null raises ArgumentNullException, other text FormatException, a finite text beyond the type's
    // range OverflowException (a value too small for it reads as zero of its sign).
    static double ParseDouble(Ref<System::String> s);
    static float ParseFloat(Ref<System::String> s);
    // Leading and trailing white space and a leading sign around decimal digits; beyond 32 bits:
    // OverflowException.
    static int32_t ParseInt(Ref<System::String> s);
    // The value's own fields, no time-zone conversion: year unpadded, the rest two digits, "Z" last.
    static Ref<System::String> FormatTimestamp(System::DateTime value);

    // The same parses over UTF-16 text, for C++ readers of data (JSON numbers among them).
    SCRIPT_HIDDEN static double ParseDoubleText(std::u16string_view text);
    SCRIPT_HIDDEN static float ParseFloatText(std::u16string_view text);
    SCRIPT_HIDDEN static int32_t ParseIntText(std::u16string_view text);
    // The shortest text that reads back to the same double: the class library's "R" format, as the
    // script runtime's formatting gives it ("NaN", "Infinity" and "-Infinity" for those values).
    SCRIPT_HIDDEN static std::string FormatRoundTrip(double value);
};
} // namespace Ostrevan
