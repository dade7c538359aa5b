#include "Runtime/Allocator/QueueAllocator.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

TEST(QueueAllocator, WrapsToTheStartWhenTheOldestBlockIsReleased)
{
    QueueAllocator queue(100, kMemTempJobAlloc);
    EXPECT_EQ(queue.GetCapacity(), 100u);
    void* first = queue.Allocate(40); // 48 bytes with the header
    void* second = queue.Allocate(40);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(queue.GetOffset(first), 8u);
    EXPECT_EQ(queue.GetOffset(second), 56u);
    EXPECT_EQ(queue.Allocate(40), nullptr);

    queue.Release(first);
    void* third = queue.Allocate(40);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(queue.GetOffset(third), 8u);
    EXPECT_TRUE(queue.WrapsAfter(second));
    EXPECT_FALSE(queue.WrapsAfter(third));
    // The ring is full between the newest (at 0) and the oldest (at 48).
    EXPECT_EQ(queue.Allocate(1), nullptr);
}

TEST(QueueAllocator, KeepsSpaceUntilEveryOlderBlockIsReleased)
{
    QueueAllocator queue(96, kMemTempJobAlloc);
    void* a = queue.Allocate(40);
    void* b = queue.Allocate(40);
    ASSERT_NE(b, nullptr);
    queue.Release(b); // not the oldest: nothing comes back
    EXPECT_EQ(queue.Allocate(8), nullptr);
    EXPECT_FALSE(queue.IsEmpty());
    queue.Release(a);
    EXPECT_TRUE(queue.IsEmpty());
    // Empty again: the next block starts at the beginning and may fill the whole ring.
    void* whole = queue.Allocate(88);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(queue.GetOffset(whole), 8u);
}

TEST(QueueAllocator, RoundsSizesToFourWhenTheyAreOdd)
{
    struct Case
    {
        uint32_t capacity;
        uint32_t request;
        bool fits;
    };
    const Case cases[] = {
        {20, 12, true},  // 8 + 12 = 20: exactly the ring
        {20, 13, false}, // 8 + 16 = 24
        {21, 13, true},  // the ring rounds up to 24 too
        {8, 0, true},    // a header alone
        {100, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "capacity=" << c.capacity << " request=" << c.request);
        QueueAllocator queue(c.capacity, kMemTempJobAlloc);
        EXPECT_EQ(queue.Allocate(c.request) != nullptr, c.fits);
    }
}

TEST(QueueAllocator, ReportsReleaseWhenPointerIsNotLive)
{
    QueueAllocator queue(64, kMemTempJobAlloc);
    void* a = queue.Allocate(8);
    void* b = queue.Allocate(8);
    int outside = 0;
    LogCapture capture;
    queue.Release(&outside);
    queue.Release(static_cast<char*>(a) + 4);
    queue.Release(b);
    queue.Release(b); // twice
    EXPECT_EQ(capture.GetEntries().size(), 3u);
    EXPECT_FALSE(queue.IsEmpty()); // a is still held
    queue.Release(a);
    EXPECT_TRUE(queue.IsEmpty());
}

#if defined(QUARN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>

TEST(QueueAllocator, PoisonsSpaceNobodyHoldsWhenAddressSanitizerWatches)
{
    QueueAllocator queue(64, kMemTempJobAlloc);
    // Sizes of whole 8-byte granules: the sanitizer tracks no finer.
    char* a = static_cast<char*>(queue.Allocate(8));
    char* b = static_cast<char*>(queue.Allocate(8));
    EXPECT_FALSE(__asan_address_is_poisoned(a + 7));
    EXPECT_FALSE(__asan_address_is_poisoned(b - 1)); // b's header
    EXPECT_TRUE(__asan_address_is_poisoned(b + 8));  // beyond the newest block
    queue.Release(b);
    EXPECT_TRUE(__asan_address_is_poisoned(b)); // released, though unreclaimed
    queue.Release(a);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_TRUE(__asan_address_is_poisoned(a - QueueAllocator::kHeaderSize));
}
#endif
