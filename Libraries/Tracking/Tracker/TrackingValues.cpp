/*
 * Sorts numbers into buckets and converts money through a fixed table. A bound function finds the
 * value's position on its scale, BucketIndex turns that into the index of the lower or upper
 * bound, and the index is mapped back to a whole number. The label functions answer values outside
 * the range themselves, then ask for both bounds with the same arguments and let RangeLabel write
 * them. ConvertCurrency goes through US dollars with two UsdValue lookups.
 */
#include "Libraries/Tracking/Tracker/TrackingValues.h"

#include "ScriptAPI/Core/Mathf.h"

#include <string>

namespace Ostrevan::Tracker::TrackingValues
{
namespace TrackingValuesCpp
{
using QuarnEngine::Mathf;

// Shared by both label kinds: a value at or past the top reads the same whichever scale made it.
constexpr const char* kAtOrAbovePrefix = ">=";
constexpr const char* kBelowPrefix = "<";
constexpr const char* kRangeSeparator = "-";
constexpr const char* kNegativeText = "<0";

// The bucket index of t: its floor for the lower bound; for the upper bound the next whole number, one
// further when t is whole, so a value on a boundary belongs to the bucket that starts there.
int32_t BucketIndex(float t, bool upper)
{
    const int32_t floor = Mathf::FloorToInt(t);
    const int32_t ceil = Mathf::CeilToInt(t);
    if (!upper)
        return floor;
    // For t = 2.4 the two indices are 2 and 3, and for t = 2 they are also 2 and 3; without the
    // extra one a whole t would give two equal bounds.
    return floor == ceil ? ceil + 1 : ceil;
}

// The upper bound is exclusive but the label shows the last value inside: 10 and 100 give "10-99".
// A bucket of one value, such as 4 and 5, gives just "4".
ScriptRuntime::Ref<System::String> RangeLabel(int32_t lower, int32_t upper)
{
    const int32_t last = upper - 1;
    if (lower >= last)
        return System::String::FromUtf8(std::to_string(lower));
    return System::String::FromUtf8(std::to_string(lower) + kRangeSeparator + std::to_string(last));
}

ScriptRuntime::Ref<System::String> PrefixedNumber(const char* prefix, int32_t number)
{
    return System::String::FromUtf8(prefix + std::to_string(number));
}

struct CurrencyValue
{
    std::u16string_view code;
    double usd;
};
// Codes must be upper case, since ConvertCurrency upper-cases its arguments before the lookup, and
// no value may be 0, which UsdValue returns for an unknown code.
constexpr CurrencyValue kCurrencies[] = {
    {u"USD", 1},       {u"EUR", 1.274},    {u"GBP", 1.6286},  {u"CHF", 1.0545},    {u"AUD", 0.934},
    {u"CAD", 0.9005},  {u"NZD", 0.832},    {u"TRY", 0.445},   {u"BRL", 0.41969},   {u"PLN", 0.3049},
    {u"DKK", 0.1711},  {u"CNY", 0.1629},   {u"NOK", 0.1559},  {u"SEK", 0.1387},    {u"MXN", 0.0751},
    {u"CZK", 0.0463},  {u"TWD", 0.0323},   {u"RUB", 0.02606}, {u"JPY", 0.009527},  {u"ISK", 0.008288},
    {u"KRW", 0.000981},
};
} // namespace TrackingValuesCpp

int32_t LogBucketBound(int32_t value, int32_t max, int32_t steps, bool upper)
{
    if (value >= max)
        return max;
    // The logarithm of 0 is not finite, so 0 is answered here. Both its bounds are 0, which
    // RangeLabel writes as "0".
    if (value < 1)
        return 0;
    // Just under max, so that max - 1 still falls in the last bucket below max.
    const float scale = QuarnEngine::Mathf::Log(static_cast<float>(max) * 0.999999f);
    // With value 50, max 1000 and 3 steps, t is about 1.7, so the indices are 1 and 2, the bounds
    // 10 and 100, and the label "10-99".
    const float t = QuarnEngine::Mathf::Log(static_cast<float>(value)) / scale * static_cast<float>(steps);
    const int32_t k = TrackingValuesCpp::BucketIndex(t, upper);
    return QuarnEngine::Mathf::CeilToInt(
        QuarnEngine::Mathf::Exp(scale * static_cast<float>(k) / static_cast<float>(steps)));
}

ScriptRuntime::Ref<System::String> LogBucketLabel(int32_t value, int32_t max, int32_t steps)
{
    if (value >= max)
        return TrackingValuesCpp::PrefixedNumber(TrackingValuesCpp::kAtOrAbovePrefix, max);
    // Needed because LogBucketBound gives 0 for negative values too, which would label them like a
    // real 0.
    if (value < 0)
        return System::String::FromUtf8(TrackingValuesCpp::kNegativeText);
    return TrackingValuesCpp::RangeLabel(LogBucketBound(value, max, steps, false), LogBucketBound(value, max, steps, true));
}

int32_t LinearBucketBound(int32_t value, int32_t min, int32_t max, int32_t steps, bool upper)
{
    if (value > max)
        return max;
    if (value < min)
        return min;
    const float width = static_cast<float>(max - min) / static_cast<float>(steps);
    // With value 30, min 0, max 100 and 4 steps, the width is 25 and t is 1.2, so the bounds are
    // 25 and 50 and the label is "25-49".
    const float t = static_cast<float>(value - min) / width;
    const int32_t k = TrackingValuesCpp::BucketIndex(t, upper);
    return min + QuarnEngine::Mathf::RoundToInt(width * static_cast<float>(k));
}

ScriptRuntime::Ref<System::String> LinearBucketLabel(int32_t value, int32_t min, int32_t max, int32_t steps)
{
    if (value >= max)
        return TrackingValuesCpp::PrefixedNumber(TrackingValuesCpp::kAtOrAbovePrefix, max);
    if (value < min)
        return TrackingValuesCpp::PrefixedNumber(TrackingValuesCpp::kBelowPrefix, min);
    return TrackingValuesCpp::RangeLabel(LinearBucketBound(value, min, max, steps, false),
                                         LinearBucketBound(value, min, max, steps, true));
}

double UsdValue(const System::String* code)
{
    if (code == nullptr)
        return 0;
    for (const TrackingValuesCpp::CurrencyValue& currency : TrackingValuesCpp::kCurrencies)
        if (code->View() == currency.code)
            return currency.usd;
    return 0;
}

double ConvertCurrency(const System::String* from, const System::String* to, double amount)
{
    if (from == nullptr || to == nullptr)
        ScriptRuntime::ThrowNullReference();
    const double fromValue = UsdValue(from->ToUpper().Get());
    const double toValue = UsdValue(to->ToUpper().Get());
    // Tested before the division. An unknown source code needs no test, as its value 0 makes the
    // result 0. Converting 10 GBP to USD gives 1.6286 * 10 / 1 = 16.286.
    if (toValue == 0)
        return 0;
    return fromValue * amount / toValue;
}
} // namespace Ostrevan::Tracker::TrackingValues
