// The Remapper: IDs handed out upwards from 2 in steps of 2, both directions of the table, reserved
// blocks of scene loads, whole files forgotten, and the end of the ID range.
#include "Runtime/Serialize/Remapper.h"

#include <gtest/gtest.h>

TEST(Remapper, HandsOutEvenIDsFromTwoAndAnswersBothWays)
{
    Remapper remapper;
    EXPECT_EQ(remapper.GetOrCreateInstanceID({0, 10}), 2);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({1, 10}), 4);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({0, 10}), 2);
    // File index -1 is the null reference. It yields ID 0 and adds no entry, so the count below
    // stays at 2.
    EXPECT_EQ(remapper.GetOrCreateInstanceID({-1, 10}), 0);
    EXPECT_EQ(remapper.GetEntryCount(), 2u);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.GetIdentifier(4, identifier));
    EXPECT_EQ(identifier, (SerializedObjectIdentifier{1, 10}));
    EXPECT_FALSE(remapper.GetIdentifier(6, identifier));
    // A failed lookup still overwrites the output, so the result of the previous call does not
    // linger in it.
    EXPECT_EQ(identifier, (SerializedObjectIdentifier{-1, 0}));

    remapper.Remove(2);
    EXPECT_FALSE(remapper.GetIdentifier(2, identifier));
    EXPECT_EQ(remapper.GetOrCreateInstanceID({0, 10}), 6) << "a removed identifier gets a new, larger ID";
}

TEST(Remapper, MapsReservedBlockByPathIDWithoutEntries)
{
    Remapper remapper;
    int32_t first = 0, last = 0;
    // Path IDs 0 to 10 need eleven IDs two apart, hence 2 to 22.
    remapper.PreallocateIDs(10, 3, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 22);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 5}), 12);
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.GetIdentifier(12, identifier));
    EXPECT_EQ(identifier, (SerializedObjectIdentifier{3, 5}));
    // The block answered both directions by arithmetic alone, so the tables are still empty.
    EXPECT_EQ(remapper.GetEntryCount(), 0u);
    // File 4 does not own the block, so it gets an ordinary ID just past the end: 22 + 2 = 24.
    EXPECT_EQ(remapper.GetOrCreateInstanceID({4, 5}), 24);
    remapper.ClearPreallocation();
    EXPECT_FALSE(remapper.GetIdentifier(12, identifier));
}

TEST(Remapper, RemovesWholeFileInPathOrderAndKeepsOtherFiles)
{
    Remapper remapper;
    const int32_t late = remapper.GetOrCreateInstanceID({2, 30});
    const int32_t other = remapper.GetOrCreateInstanceID({1, 5});
    // This one gets the largest ID, 6, but the lowest path ID. The expected order 6, 2 therefore
    // proves that removal follows paths and not IDs.
    const int32_t early = remapper.GetOrCreateInstanceID({2, -4});
    dynamic_array<int32_t> removed(kMemTest);
    remapper.RemoveCompleteFile(2, removed);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0], early);
    EXPECT_EQ(removed[1], late);
    SerializedObjectIdentifier identifier;
    EXPECT_TRUE(remapper.GetIdentifier(other, identifier));
    EXPECT_FALSE(remapper.GetIdentifier(late, identifier));
}

namespace RemapperTestsLocal
{
void OverflowByNewID()
{
    Remapper remapper;
    // Leaves room for a single ID step while a new identifier needs two.
    remapper.IncreaseHighestID(0x7ffffffe);
    remapper.GetOrCreateInstanceID({0, 1});
}

void OverflowByBlock()
{
    Remapper remapper;
    int32_t first = 0, last = 0;
    // Doubling this path ID would wrap in 64 bits, so it checks that the request is refused before
    // the multiplication.
    remapper.PreallocateIDs(INT64_MAX, 0, first, last);
}
} // namespace RemapperTestsLocal

TEST(RemapperDeathTest, EndsTheProcessWhenIDsWouldPassTheirRange)
{
    // This style starts the test program afresh for the child process, which avoids forking while
    // other threads may be running.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(RemapperTestsLocal::OverflowByNewID(), "");
    EXPECT_DEATH(RemapperTestsLocal::OverflowByBlock(), "");
}
