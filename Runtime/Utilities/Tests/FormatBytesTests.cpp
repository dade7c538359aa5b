/*
 * Pins the text made from byte counts, together with its rounding and memory label. A unit takes
 * over at half its size; bytes print whole, KB and MB with one decimal, GB with two. Negative
 * counts give a fixed word under a different label.
 */
#include "Runtime/Utilities/FormatBytes.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(FormatBytes, PicksUnitAtEachHalfUnitBoundary)
{
    struct Case
    {
        int64_t bytes;
        const char* expected;
    };
    // 524287 is one byte short of half a megabyte, so it stays in KB and 511.999 rounds to 512.0;
    // one byte more gives 0.5 MB. GB is the last unit, so beyond it only the number grows.
    const Case cases[] = {
        {0, "0 B"},
        {1, "1 B"},
        {511, "511 B"},
        {512, "0.5 KB"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {524287, "512.0 KB"},
        {524288, "0.5 MB"},
        {1048576, "1.0 MB"},
        {536870911, "512.0 MB"},
        {536870912, "0.50 GB"},
        {1073741824, "1.00 GB"},
        {1099511627776, "1024.00 GB"},
        {INT64_MAX, "8589934592.00 GB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bytes=" << c.bytes);
        const core::string text = FormatBytes(c.bytes);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(text.get_memory_label(), kMemTempAlloc);
    }
}

TEST(FormatBytes, ShowsWholeSmallerUnitsWhenUnitIsMegabytesOrGigabytes)
{
    // One byte below 564 KB: 0.55078 MB would round up, but 563 whole kilobytes are 0.5498 MB.
    EXPECT_EQ(FormatBytes(564 * 1024 - 1), "0.5 MB");
    EXPECT_EQ(FormatBytes(564 * 1024), "0.6 MB");
    // One byte below 518 MB: 0.50586 GB would round up, but 517 whole megabytes are 0.50488 GB.
    EXPECT_EQ(FormatBytes(518ll * 1024 * 1024 - 1), "0.50 GB");
    EXPECT_EQ(FormatBytes(518ll * 1024 * 1024), "0.51 GB");
}

TEST(FormatBytes, GivesUnknownWhenCountIsNegative)
{
    // INT64_MIN has no positive counterpart, so negating it would overflow.
    const int64_t counts[] = {-1, -512, INT64_MIN};
    for (int64_t bytes : counts)
    {
        SCOPED_TRACE(testing::Message() << "bytes=" << bytes);
        const core::string text = FormatBytes(bytes);
        EXPECT_EQ(text, "Unknown");
        EXPECT_EQ(text.get_memory_label(), kMemString);
    }
}
