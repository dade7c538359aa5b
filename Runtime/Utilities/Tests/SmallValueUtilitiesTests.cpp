// Date-time ticks, bit-set words and operating-system random bytes.
#include "Runtime/Utilities/BitSetWords.h"
#include "Runtime/Utilities/DateTimeTicks.h"
#include "Runtime/Utilities/RandomBytes.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(DateTimeTicks, ConvertsPosixTimesBothWaysAroundTheEpoch)
{
    EXPECT_EQ(TicksFromPosixTime(0), 621355968000000000LL);
    for (int64_t t : {int64_t(0), int64_t(1), int64_t(-1), int64_t(1700000000), int64_t(-62135596800)})
    {
        SCOPED_TRACE(t);
        EXPECT_EQ(PosixTimeFromTicks(TicksFromPosixTime(t)), t);
    }
    // Fractions of a second are dropped.
    EXPECT_EQ(PosixTimeFromTicks(TicksFromPosixTime(5) + 9999999), 5);
    EXPECT_EQ(TicksFromPosixTime(-62135596800), 0); // 0001-01-01
}

TEST(DateTimeTicks, ReadsTheSystemClockToTheMicrosecond)
{
    // The bounds come from the same clock to the nanosecond: time() reads a coarser copy of it, which can
    // still show the last second when the fine clock has passed into the next one.
    const auto ticksOf = [](std::chrono::system_clock::time_point point)
    {
        return kPosixEpochTicks +
               std::chrono::duration_cast<std::chrono::nanoseconds>(point.time_since_epoch()).count() / 100;
    };
    const int64_t before = ticksOf(std::chrono::system_clock::now()) / 10 * 10;
    const int64_t now = GetCurrentTicks();
    const int64_t after = ticksOf(std::chrono::system_clock::now());
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_EQ(now % 10, 0); // whole microseconds
}

TEST(BitSetWords, CountsWordsAndCombinesThemWordByWord)
{
    const size_t cases[][2] = {{0, 0}, {1, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(BitSetWordCount(c[0]), c[1]) << c[0] << " bits";
    uint32_t source[3] = {0xFFFF0000u, 0x0000FFFFu, 0xAAAAAAAAu};
    uint32_t destination[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0x12345678u};
    BitSetRemove(source, 64, destination); // two words; the third untouched
    EXPECT_EQ(destination[0], 0x0000FFFFu);
    EXPECT_EQ(destination[1], 0xFFFF0000u);
    EXPECT_EQ(destination[2], 0x12345678u);
    BitSetCopy(source, 65, destination);
    EXPECT_EQ(destination[2], 0xAAAAAAAAu);
    BitSetClear(destination, 33);
    EXPECT_EQ(destination[0], 0u);
    EXPECT_EQ(destination[1], 0u);
    EXPECT_EQ(destination[2], 0xAAAAAAAAu);
}

TEST(RandomBytes, FillsTheBufferWithDifferentBytesEachCall)
{
    uint8_t first[64] = {}, second[64] = {};
    ASSERT_TRUE(GetRandomBytes(first, sizeof(first)));
    ASSERT_TRUE(GetRandomBytes(second, sizeof(second)));
    EXPECT_NE(memcmp(first, second, sizeof(first)), 0);
    EXPECT_TRUE(GetRandomBytes(first, 0));
}
