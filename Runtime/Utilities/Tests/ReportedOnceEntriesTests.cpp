/*
 * Exercises the set of already reported entries, whose key is a message, a mode and an instance
 * ID. The key order is checked alone through the static Compare, then insertion and clearing on
 * one thread, the memory that insertion takes, and insertion from several threads at once. Each
 * test that needs a set builds its own, so none depends on what another left behind.
 */
#include "Runtime/Utilities/ReportedOnceEntries.h"

#include "Runtime/Core/Tests/AllocationRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

TEST(ReportedOnceEntries, OrdersByInstanceThenModeThenMessageBytesWhenComparing)
{
    using View = ReportedOnceEntries::KeyView;
    struct Case
    {
        View a;
        View b;
        int expected;
    };
    const Case cases[] = {
        {{"z", 9, 1}, {"a", 1, 2}, -1},       // the instance ID decides first
        {{"z", 1, 5}, {"a", 2, 5}, -1},       // then the mode
        {{"a", 2, -1}, {"a", 2, 0}, -1},      // signed instance IDs
        {{"ab", 1, 0}, {"abc", 1, 0}, -1},    // a proper prefix first
        {{"\x7f", 1, 0}, {"\x80", 1, 0}, -1}, // bytes compare unsigned
        {{"same", 1, 0}, {"same", 1, 0}, 0},  {{"", 1, 0}, {"", 1, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "a='" << c.a.message << "' b='" << c.b.message << "'");
        EXPECT_EQ(ReportedOnceEntries::Compare(c.a, c.b), c.expected);
        // The swapped call must give the exact negation: the order is antisymmetric, as a sorted
        // container needs, and results are -1, 0 or 1. For equal keys -0 is still 0.
        EXPECT_EQ(ReportedOnceEntries::Compare(c.b, c.a), -c.expected);
    }
}

TEST(ReportedOnceEntries, InsertsEachKeyOnceUntilClearedWhenInsertingRepeatedly)
{
    ReportedOnceEntries entries(kMemUtility);
    EXPECT_TRUE(entries.Insert("m", 1, 0));
    EXPECT_FALSE(entries.Insert("m", 1, 0));
    EXPECT_TRUE(entries.Insert("m", 1, 2));
    EXPECT_TRUE(entries.Insert("m", 4, 0));
    EXPECT_TRUE(entries.Insert(std::string_view("m\0x", 3), 1, 0)); // embedded NUL: a different text
    // The four are the first key and one that differs from it in instance ID, in mode and in text;
    // the refused duplicate adds nothing.
    EXPECT_EQ(entries.Size(), 4u);
    EXPECT_TRUE(entries.Contains("m", 4, 0));
    entries.Clear();
    EXPECT_EQ(entries.Size(), 0u);
    EXPECT_TRUE(entries.Insert("m", 1, 0));
}

TEST(ReportedOnceEntries, AllocatesUnderItsLabelOnlyForNewKeysWhenInserting)
{
    AllocationRecorder recorder;
    {
        // The set lives in this inner scope so that its destructor has run before the live blocks
        // are counted, while the recorder outlives it and sees the frees.
        ReportedOnceEntries entries(kMemUtility);
        entries.Insert("a message well past the fifteen inline characters", 1, 0);
        const size_t afterFirst = recorder.Allocations();
        EXPECT_GE(afterFirst, 2u); // the node and the message text
        EXPECT_FALSE(entries.Insert("a message well past the fifteen inline characters", 1, 0));
        EXPECT_FALSE(entries.Contains("other", 1, 0));
        EXPECT_EQ(recorder.Allocations(), afterFirst); // lookups build no key
        for (const RecordedAllocation& record : recorder.Records())
        {
            // Label and alignment are checked on allocations only; records of other kinds are
            // passed over.
            if (record.kind != RecordedAllocation::Kind::Allocate)
                continue;
            EXPECT_EQ(record.label, kMemUtility);
            EXPECT_EQ(record.alignment, 16u);
        }
    }
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(ReportedOnceEntries, AdmitsEachKeyOnceWhenThreadsInsertTogether)
{
    ReportedOnceEntries entries(kMemUtility);
    constexpr int kThreads = 6;
    constexpr int kKeys = 200;
    std::atomic<int> admitted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&entries, &admitted]
            {
                for (int k = 0; k < kKeys; ++k)
                {
                    // k % 3 gives a text the same instance ID in every thread, so the six offers
                    // of a key are true duplicates: "key 5" comes with ID 2 each time. Of 1200
                    // inserts, 200 may be admitted.
                    const std::string text = "key " + std::to_string(k);
                    if (entries.Insert(text, 1, k % 3))
                        ++admitted;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(admitted, kKeys);
    EXPECT_EQ(entries.Size(), static_cast<size_t>(kKeys));
}
