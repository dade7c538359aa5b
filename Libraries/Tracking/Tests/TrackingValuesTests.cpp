// The tracker's value utilities: logarithmic and linear buckets as bounds and labels (a value on a
// boundary starts the next bucket), and the currency conversion through the dollar table with its
// upper-casing and its zero for codes the table lacks.
#include "Libraries/Tracking/Tests/TrackingFixture.h"
#include "Libraries/Tracking/Tracker/Tracker.h"
#include "Libraries/Tracking/Tracker/TrackerBackend.h"

#include <gtest/gtest.h>

#include <string>

namespace TrackingTests
{
using Ostrevan::Tracker::Tracker;
using Ostrevan::Tracker::TrackerBackend;

namespace
{
std::string LabelText(const ScriptRuntime::Ref<System::String>& text)
{
    return text->ToUtf8();
}
} // namespace

TEST(TrackingValues, LogBucketLabelsGroupValuesByPowersUpToTheMax)
{
    struct Case
    {
        int32_t value;
        const char* label;
    };
    const Case cases[] = {{-5, "<0"},       {0, "0"},        {1, "1"},          {2, "2-3"},       {3, "2-3"},
                          {10, "8-15"},     {50, "32-63"},   {100, "64-125"},   {999, "502-999"}, {1000, ">=1000"},
                          {5000, ">=1000"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value=" << c.value);
        EXPECT_EQ(LabelText(Tracker::GetLogBucketLabel(c.value, 1000, 10)), c.label);
    }
}

TEST(TrackingValues, AValueOnALogBoundaryBelongsToTheBucketStartingThere)
{
    // 8 and 32 are lower bounds of buckets (10 and 50 fall in them): on the bound, the bucket is theirs.
    struct Case
    {
        int32_t value;
        int32_t lower;
        int32_t upper;
    };
    const Case cases[] = {{8, 8, 16}, {15, 8, 16}, {16, 16, 32}, {32, 32, 64}, {0, 0, 0}, {1000, 1000, 1000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value=" << c.value);
        EXPECT_EQ(Tracker::GetLogBucket(c.value, 1000, 10), c.lower);
        EXPECT_EQ(Tracker::GetLogBucketBound(c.value, 1000, 10, true), c.upper);
    }
}

TEST(TrackingValues, LinearBucketsSplitTheRangeEvenlyWithItsEndsOutside)
{
    struct Case
    {
        int32_t value;
        const char* label;
        int32_t lower;
    };
    const Case cases[] = {{-5, "<0", 0},     {0, "0-9", 0},     {9, "0-9", 0},       {10, "10-19", 10},
                          {15, "10-19", 10}, {99, "90-99", 90}, {100, ">=100", 100}, {150, ">=100", 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value=" << c.value);
        EXPECT_EQ(LabelText(Tracker::GetLinearBucketLabel(c.value, 0, 100, 10)), c.label);
        EXPECT_EQ(Tracker::GetLinearBucket(c.value, 0, 100, 10), c.lower);
    }
}

TEST(TrackingValues, CurrencyConversionUpperCasesBothCodesAndGivesZeroForUnknownOnes)
{
    EXPECT_DOUBLE_EQ(TrackerBackend::ConvertCurrency(Text("usd"), Text("EUR"), 1.274), 1.0);
    EXPECT_DOUBLE_EQ(TrackerBackend::ConvertCurrency(Text("eur"), Text("usd"), 2.0), 2.548);
    EXPECT_DOUBLE_EQ(TrackerBackend::ConvertCurrency(Text("XYZ"), Text("USD"), 10.0), 0.0);
    EXPECT_DOUBLE_EQ(TrackerBackend::ConvertCurrency(Text("USD"), Text("XYZ"), 10.0), 0.0); // no division by zero
    EXPECT_DOUBLE_EQ(TrackerBackend::GetUsdValue(Text("usd")), 0.0); // the table is case-sensitive
    EXPECT_DOUBLE_EQ(TrackerBackend::GetUsdValue(Text("KRW")), 0.000981);
    EXPECT_DOUBLE_EQ(TrackerBackend::GetUsdValue(Text("GBP")), 1.6286);
}
} // namespace TrackingTests
