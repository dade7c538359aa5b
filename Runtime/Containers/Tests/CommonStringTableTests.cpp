/*
 * Pins down the layout of the common string block and the lookup built on top of it. The block
 * tests check offsets, the running sums between neighbours and the pointer range check. The table
 * tests build a table of their own and look texts up in it by content and by address. The last two
 * tests use the process's table through the free functions, so their fixture has to register and
 * initialize it first.
 */
#include "Runtime/Containers/CommonStringTable.h"

#include "Runtime/Containers/CommonStringBuffer.h"
#include "Runtime/Core/Tests/AllocationRecorder.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace CommonStringTableTestsLocal
{
// The table as the player has it: registered and created by the start-up pass. The shared test
// main's pass ran before this registration, so the fixture runs the pending part.
class ProcessTable : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Registration has to come first: the pass can only run what is already registered.
        RegisterCommonStringTable();
        InitCleanupRegistry::ExecuteInitializations();
    }
};
} // namespace CommonStringTableTestsLocal

// Every entry with its offset, as type trees in files refer to them.
TEST(CommonStringBuffer, PlacesEachStringAtItsFileOffset)
{
    struct Case
    {
        const char* text;
        uint32_t offset;
    };
    const Case cases[] = {{"AABB", 0},     {"AnimationClip", 5}, {"Base", 55},
                          {"int", 222},    {"m_Name", 427},      {"m_Script", 490},
                          {"string", 840}, {"Transform", 884},   {"m_PrefabAsset", 1138},
                          {"", 1152}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CommonStringOffset(c.text), c.offset);
        EXPECT_STREQ(CommonStringAt(c.offset), c.text);
        // Offset 0 has no byte before it in the block. For "AnimationClip" at 5 the byte checked
        // is 4, the NUL after the four letters of "AABB".
        if (c.offset != 0)
        {
            EXPECT_EQ(CommonStringAt(c.offset - 1)[0], '\0'); // the previous string's NUL
        }
    }
    EXPECT_EQ(kCommonStringBufferSize, 1153u);
    EXPECT_EQ(CommonStringBufferEnd()[-1], '\0');
    // Lookup is case-sensitive: "m_Name" is at 427, but "m_name" is not an entry.
    EXPECT_EQ(CommonStringOffset("m_name"), kNotCommonString);
}

// Walking the block string by string yields 108 strings whose offsets are the running sums.
TEST(CommonStringBuffer, HoldsStringsBackToBackWhenWalked)
{
    size_t count = 0;
    size_t offset = 0;
    // Each step is the length plus one for the NUL: "AABB" moves 0 to 5, "AnimationClip" moves 5
    // to 19. The loop meets the end pointer exactly only if the last string is terminated on the
    // block's last byte.
    for (const char* text = CommonStringBufferBegin(); text != CommonStringBufferEnd(); text += strlen(text) + 1)
    {
        // This must stop the test rather than just record a failure, because count indexes the
        // offsets array on the next line.
        ASSERT_LT(count, kCommonStringCount);
        EXPECT_EQ(kCommonStringBuffer.offsets[count], offset);
        offset += strlen(text) + 1;
        ++count;
    }
    EXPECT_EQ(count, 108u);
    // The empty string is the last entry and consists of its NUL alone, which is why the block is
    // 1153 bytes long.
    EXPECT_EQ(CommonEmptyString(), CommonStringBufferBegin() + 1152);
}

TEST(CommonStringBuffer, TellsWhetherPointerLiesInBlock)
{
    const std::string copy = "AABB";
    EXPECT_TRUE(IsInCommonStringBuffer(CommonStringBufferBegin()));
    EXPECT_TRUE(IsInCommonStringBuffer(CommonStringBufferEnd() - 1));
    // The range is half-open: the last NUL belongs to the block, the end pointer does not.
    EXPECT_FALSE(IsInCommonStringBuffer(CommonStringBufferEnd()));
    EXPECT_FALSE(IsInCommonStringBuffer(CommonStringBufferBegin() - 1));
    // The test is by address, so equal text stored elsewhere does not count.
    EXPECT_FALSE(IsInCommonStringBuffer(copy.c_str()));
}

TEST(CommonStringTable, HashesWithFnv1a)
{
    // Empty text leaves the 32-bit FNV-1a offset basis untouched. The other two values also fix
    // the order of the steps, xor before multiply.
    EXPECT_EQ(CommonStringTable::Hash(""), 0x811C9DC5u);
    EXPECT_EQ(CommonStringTable::Hash("a"), 0xE40C292Cu);
    EXPECT_EQ(CommonStringTable::Hash("foobar"), 0xBF9CF968u);
}

TEST(CommonStringTable, FindsBlockCopyOfEveryEntryWhenGivenSeparateText)
{
    CommonStringTable table(kMemTest);
    size_t entries = 0;
    for (size_t bucket = 0; bucket < CommonStringTable::kBucketCount; ++bucket)
        entries += table.GetBucketSize(bucket);
    // The sum alone would miss one entry lost while another is stored twice; the lookups below
    // would then fail for the lost one.
    EXPECT_EQ(entries, kCommonStringCount);
    for (size_t i = 0; i < kCommonStringCount; ++i)
    {
        const char* inBlock = CommonStringAt(kCommonStringBuffer.offsets[i]);
        const std::string copy(inBlock);
        SCOPED_TRACE(copy);
        // The copy lies outside the block, so only a comparison of characters can lead to the
        // entry. The next call passes the entry's own address.
        EXPECT_EQ(table.Find(copy.c_str()), inBlock);
        EXPECT_EQ(table.Find(inBlock), inBlock);
    }
}

TEST(CommonStringTable, ReturnsNullWhenTextIsNotCommon)
{
    CommonStringTable table(kMemTest);
    // Near misses: different case, a prefix of an entry, an entry with one letter or a space
    // appended, and a type name that is not in the block.
    const char* const texts[] = {"m_name", "AAB", "AABBx", "Transform ", "PPtr<Mesh>"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(table.Find(text), nullptr);
    }
    EXPECT_EQ(table.Find(nullptr), nullptr);
}

// A pointer into the block is taken as it is, even in the middle of an entry.
TEST(CommonStringTable, ReturnsPointerUnchangedWhenItLiesInBlock)
{
    CommonStringTable table(kMemTest);
    const char* middle = CommonStringAt(CommonStringOffset("m_Name") + 2); // "Name"
    EXPECT_EQ(table.Find(middle), middle);
}

TEST(CommonStringTable, AllocatesBucketsExactlyUnderItsLabel)
{
    // The recorder has to exist before the table, or the constructor's allocations would go
    // unseen.
    AllocationRecorder recorder;
    {
        CommonStringTable table(kMemTest);
        // Without this the loop below would pass on an empty list and prove nothing.
        ASSERT_FALSE(recorder.Records().empty());
        for (const RecordedAllocation& record : recorder.Records())
            EXPECT_EQ(record.label, kMemTest);
    }
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
}

using CommonStringTableInProcess = CommonStringTableTestsLocal::ProcessTable;

TEST_F(CommonStringTableInProcess, IsCreatedWithStringLabelByStartUpPass)
{
    const CommonStringTable* table = GetCommonStringTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetMemoryLabel(), kMemString);
}

TEST_F(CommonStringTableInProcess, FindsCommonStringByTextAndByPointer)
{
    const std::string name = "m_Name";
    // 427 is the offset of "m_Name" that the block test checks.
    EXPECT_EQ(FindCommonString(name.c_str()), CommonStringAt(427));
    EXPECT_EQ(FindCommonString("m_name"), nullptr);
    EXPECT_EQ(FindCommonString(CommonStringAt(840)), CommonStringAt(840));
    EXPECT_EQ(FindCommonString(nullptr), nullptr);
}
