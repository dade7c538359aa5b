/*
 * Follows a string's text through its two forms: a pointer into the common string block, which is
 * not counted, and a heap block whose reference count is shared by the copies. The recorder shows
 * when a heap block is made and freed, while the count shows how many strings hold it. Tests end a
 * scope or call release before they read the live block count, so that the last owner is gone by
 * then. The final test changes one count from several threads.
 */
#include "Runtime/Containers/ConstantString.h"

#include "Runtime/Containers/CommonStringBuffer.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Core/Tests/AllocationRecorder.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace ConstantStringTestsLocal
{
// Constant strings find common texts through the process's table, which the start-up pass makes.
class ConstantStringTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once before the suite's first test, so the table is in place before a string looks
        // up its text.
        RegisterCommonStringTable();
        InitCleanupRegistry::ExecuteInitializations();
    }
};
} // namespace ConstantStringTestsLocal

using ConstantStringFixture = ConstantStringTestsLocal::ConstantStringTest;

TEST_F(ConstantStringFixture, PointsAtCommonCopyWithoutAllocatingWhenTextIsCommon)
{
    const std::string texts[] = {"Transform", "m_Name", "m_GameObject", "PPtr<Component>", ""};
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        // A fresh recorder for each text, so an allocation is reported under the text that caused
        // it.
        AllocationRecorder recorder;
        ConstantString name(text.c_str(), kMemBaseObject);
        ConstantString copy = name;
        EXPECT_EQ(name.c_str(), CommonStringAt(CommonStringOffset(text)));
        EXPECT_EQ(copy.c_str(), name.c_str());
        EXPECT_TRUE(name.is_common());
        EXPECT_EQ(name.get_ref_count(), 0); // not counted
        EXPECT_TRUE(recorder.Records().empty());
    }
}

TEST_F(ConstantStringFixture, AllocatesCountedCopyUnderLabelWhenTextIsNotCommon)
{
    AllocationRecorder recorder;
    {
        ConstantString name("Bridge01", kMemBaseObject); // 8 characters
        ASSERT_EQ(recorder.Allocations(), 1u);
        const RecordedAllocation& record = recorder.Records()[0];
        EXPECT_EQ(record.size, 17u); // count, label, 8 characters, NUL
        EXPECT_EQ(record.alignment, 16u);
        EXPECT_EQ(record.label, kMemBaseObject);
        // File and line are compared as literal values, so the test fails if the allocation starts
        // to report another place.
        EXPECT_STREQ(record.file, "Runtime/Containers/ConstantString");
        EXPECT_EQ(record.line, 77);
        // The count and the label fill the first 8 bytes, so the characters take bytes 8 to 15 and
        // the NUL is byte 16, the last of the 17.
        EXPECT_EQ(name.c_str(), static_cast<char*>(record.block) + 8);
        EXPECT_STREQ(name.c_str(), "Bridge01");
        EXPECT_EQ(name.get_ref_count(), 1);
        EXPECT_EQ(name.get_memory_label(), kMemBaseObject);
        EXPECT_FALSE(name.is_common());
    }
    // The scope above has ended, so the only owner is gone and its block must be too.
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST_F(ConstantStringFixture, FreesSharedTextOnlyWhenLastCopyReleases)
{
    AllocationRecorder recorder;
    ConstantString first("Deck Segment", kMemBaseObject);
    ConstantString second(first);
    EXPECT_EQ(recorder.Allocations(), 1u); // the copy shares the block
    EXPECT_EQ(second.c_str(), first.c_str());
    EXPECT_EQ(first.get_ref_count(), 2);
    // Releasing one of two owners lowers the count from 2 to 1 and unsets only this string; the
    // block stays for the other.
    first.release();
    EXPECT_EQ(first.c_str(), nullptr);
    EXPECT_EQ(recorder.LiveBlocks(), 1u);
    EXPECT_STREQ(second.c_str(), "Deck Segment");
    EXPECT_EQ(second.get_ref_count(), 1);
    second.release();
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    second.release(); // an unset string releases nothing
    // Of the three releases only the second, by the last owner, frees the block.
    EXPECT_EQ(recorder.Frees(), 1u);
}

TEST_F(ConstantStringFixture, ReleasesPreviousTextWhenAssignedAgain)
{
    AllocationRecorder recorder;
    ConstantString name("first heap text", kMemBaseObject);
    ConstantString other("second heap text", kMemBaseObject);
    ConstantString shared(other);
    // The second text is now held by other, shared and name, hence a count of 3.
    name = other; // the first text loses its only owner
    EXPECT_EQ(recorder.LiveBlocks(), 1u);
    EXPECT_EQ(other.get_ref_count(), 3);
    name = shared; // already the same text: the count is unchanged
    EXPECT_EQ(other.get_ref_count(), 3);
    const ConstantString& same = name; // the same text under another name, which the compiler does not flag
    name = same;
    EXPECT_EQ(other.get_ref_count(), 3);
    // Moving to a common text gives up one reference, 3 to 2. Assigning null to shared gives up
    // the next, 2 to 1, and leaves that string unset.
    name.assign("Transform", kMemBaseObject);
    shared.assign(nullptr, kMemBaseObject);
    EXPECT_EQ(shared.c_str(), nullptr);
    EXPECT_EQ(other.get_ref_count(), 1);
}

// The text to assign may be the string's own heap text, which the assignment releases.
TEST_F(ConstantStringFixture, KeepsTextWhenAssignedFromItsOwnCharacters)
{
    AllocationRecorder recorder;
    ConstantString name("self assigned", kMemBaseObject);
    // The argument points into the block this assignment gives up, so the characters must be
    // secured before that block is freed.
    name.assign(name.c_str(), kMemBaseObject);
    EXPECT_STREQ(name.c_str(), "self assigned");
    EXPECT_EQ(name.get_ref_count(), 1);
    // Skipping the 5 characters of "self " leaves "assigned". The source lies inside the block
    // here, so comparing it with the start of the text would not reveal the overlap.
    name.assign(name.c_str() + 5, kMemBaseObject); // a suffix of itself
    EXPECT_STREQ(name.c_str(), "assigned");
    name.release();
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
}

TEST_F(ConstantStringFixture, LeavesValidEmptyTextWhenClearedToEmpty)
{
    AllocationRecorder recorder;
    ConstantString name("about to be cleared", kMemBaseObject);
    name.clear_to_empty();
    ASSERT_NE(name.c_str(), nullptr);
    EXPECT_STREQ(name.c_str(), "");
    // Clearing gives a readable empty text in the common block, whereas release leaves a null
    // pointer.
    EXPECT_EQ(name.c_str(), CommonEmptyString());
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    ConstantString unset;
    EXPECT_EQ(unset.c_str(), nullptr);
    // An unset string counts as empty too, so empty() does not tell null from "". Callers that
    // need the characters have to check c_str().
    EXPECT_TRUE(unset.empty());
    ConstantString copyOfUnset(unset);
    EXPECT_EQ(copyOfUnset.c_str(), nullptr);
}

TEST_F(ConstantStringFixture, ComparesByTextWhetherCommonOrCounted)
{
    const ConstantString common("Transform", kMemBaseObject);
    const ConstantString heap("Transformer", kMemBaseObject);
    const ConstantString heapAgain("Transformer", kMemBaseObject);
    EXPECT_TRUE(common == "Transform");
    // "Transform" is a prefix of "Transformer", so a comparison that stopped at the shorter length
    // would wrongly match.
    EXPECT_FALSE(common == heap);
    EXPECT_TRUE(heap == heapAgain); // two blocks, same text
    // An unset string has no characters to compare: it differs from a set one and equals another
    // unset one.
    EXPECT_FALSE(ConstantString() == common);
    EXPECT_TRUE(ConstantString() == ConstantString());
}

TEST_F(ConstantStringFixture, CountsExactlyWhenCopiesComeAndGoOnManyThreads)
{
    AllocationRecorder recorder;
    {
        ConstantString original("shared across threads", kMemBaseObject);
        std::vector<std::thread> threads;
        // Each pass takes two references and drops both, so four threads make 160000 increments
        // and as many decrements. A count that was not updated atomically could lose some and end
        // at a value other than 1.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [&original]
                {
                    for (int i = 0; i < 20000; ++i)
                    {
                        ConstantString copy(original);
                        ConstantString another;
                        another = copy;
                    }
                });
        // The threads hold original by reference, so they must finish before its count is read and
        // before it is destroyed.
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(original.get_ref_count(), 1);
    }
    EXPECT_EQ(recorder.LiveBlocks(), 0u); // recorded on this thread: the allocation and its release
}
