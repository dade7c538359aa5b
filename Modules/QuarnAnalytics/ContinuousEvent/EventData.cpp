/*
 * Supplies the non-template helpers that the event data templates call. Threshold text is cut into
 * trimmed pieces, a piece is parsed into the event's value type, and a stored threshold is turned
 * back into text when the histogram is written. The clock helpers give a raw tick count and the
 * factor that turns a tick difference into nanoseconds.
 */
#include "Modules/QuarnAnalytics/ContinuousEvent/EventData.h"

#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/SimpleStringToFloat.h"
#include "Runtime/Utilities/WordNumbers.h"

#include <cinttypes>

namespace QuarnEngine::Analytics::ContinuousEvent
{
namespace EventDataCpp
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
} // namespace EventDataCpp

// Keeps the pieces in their written order: "20, 10,,5" gives "20", "10" and "5". Sorting is left
// to SetHistogramThresholds.
std::vector<core::string> SplitThresholdText(const core::string& text)
{
    std::vector<core::string> pieces;
    const char* cursor = text.c_str();
    const char* const end = cursor + text.size();
    while (cursor < end)
    {
        const char* comma = cursor;
        while (comma < end && *comma != ',')
            ++comma;
        if (comma != cursor)
        {
            const char* first = cursor;
            const char* last = comma;
            while (first < last && EventDataCpp::IsBlank(*first))
                ++first;
            while (last > first && EventDataCpp::IsBlank(last[-1]))
                --last;
            pieces.emplace_back(first, static_cast<size_t>(last - first));
        }
        cursor = comma + 1;
    }
    return pieces;
}

uint64_t ReadTicks()
{
    return GetPlatformTicks();
}

// Callers multiply a tick difference by this, not an absolute count, so the subtraction stays in
// exact integers.
double TicksToNanoseconds()
{
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    GetTimebase(numerator, denominator);
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

// Six decimals are written, so 0.5 becomes "0.500000".
core::string FormatThresholdKey(double value)
{
    return Format("%6.6f", value);
}

core::string FormatThresholdKey(int64_t value)
{
    return Format("%" PRId64, value);
}

core::string FormatThresholdKey(uint64_t value)
{
    return Format("%" PRIu64, value);
}

float ParseThresholdFloat(const core::string& text)
{
    return SimpleStringToFloat(text);
}

int32_t ParseThresholdInt(const core::string& text)
{
    return StringToInt(text);
}

int64_t ParseThresholdInt64(const core::string& text)
{
    return StringToInt64(text);
}

uint64_t ParseThresholdUInt64(const core::string& text)
{
    return StringToUInt64(text);
}
} // namespace QuarnEngine::Analytics::ContinuousEvent
