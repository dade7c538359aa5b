// The transport's queue on one thread: empty pops, the size through a push and a pop, node recycling
// in steady state, a refused node allocation; and the generator against the reference xorshift128.
#include "Modules/QNET/QNETMessageQueue.h"
#include "Modules/QNET/QNETUtility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace QNETMessageQueueTests
{
int s_Element[4];

TEST(QNETMessageQueue, PopOnANewQueueIsNullAndAPushedElementComesBackWithTheSizeFollowing)
{
    QNETMessageQueue queue;
    EXPECT_EQ(queue.Pop(), nullptr);
    EXPECT_EQ(queue.GetSize(), 0);
    ASSERT_TRUE(queue.Push(&s_Element[0]));
    EXPECT_EQ(queue.GetSize(), 1);
    EXPECT_EQ(queue.Pop(), &s_Element[0]);
    EXPECT_EQ(queue.GetSize(), 0);
    EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(QNETMessageQueue, AlternatingPushesAndPopsNeverAllocateMoreThanTwoNodes)
{
    QNETMessageQueue queue;
    for (int round = 0; round < 1000; ++round)
    {
        ASSERT_TRUE(queue.Push(&s_Element[round % 4]));
        ASSERT_EQ(queue.Pop(), &s_Element[round % 4]);
    }
    EXPECT_EQ(queue.GetNodeCount(), 2) << "the sentinel and one recycled node";
}

TEST(QNETMessageQueue, ElementsComeOutInTheOrderPushedWhenManyAreQueued)
{
    QNETMessageQueue queue;
    std::vector<int> values(100);
    for (int& value : values)
        ASSERT_TRUE(queue.Push(&value));
    EXPECT_EQ(queue.GetSize(), 100);
    for (int& value : values)
        ASSERT_EQ(queue.Pop(), &value);
    // The passed nodes are taken again before any new one.
    const int32_t nodes = queue.GetNodeCount();
    for (int& value : values)
        ASSERT_TRUE(queue.Push(&value));
    EXPECT_EQ(queue.GetNodeCount(), nodes);
}

int s_AllocationsLeft = 0;
void* LimitedAllocate()
{
    if (s_AllocationsLeft == 0)
        return nullptr;
    --s_AllocationsLeft;
    return QNETMessageQueue::AllocateDefaultNode();
}

TEST(QNETMessageQueue, PushIsRefusedWhenNoNodeCanBeAllocated)
{
    s_AllocationsLeft = 2; // the sentinel and one node
    QNETMessageQueue queue(&LimitedAllocate, &QNETMessageQueue::FreeDefaultNode);
    ASSERT_TRUE(queue.Push(&s_Element[0]));
    EXPECT_FALSE(queue.Push(&s_Element[1]));
    EXPECT_EQ(queue.GetSize(), 1) << "a refused element is not counted";
    EXPECT_EQ(queue.Pop(), &s_Element[0]);
    EXPECT_EQ(queue.Pop(), nullptr);
    // The popped node is recycled: no allocation needed.
    EXPECT_TRUE(queue.Push(&s_Element[2]));
    EXPECT_EQ(queue.Pop(), &s_Element[2]);

    s_AllocationsLeft = 0;
    QNETMessageQueue without(&LimitedAllocate, &QNETMessageQueue::FreeDefaultNode);
    EXPECT_FALSE(without.Push(&s_Element[0]));
    EXPECT_EQ(without.Pop(), nullptr);
}

TEST(QNETUtility, NextRandomFollowsTheReferenceXorshift128WhenSeededWithKnownWords)
{
    const uint32_t seed[4] = {123456789u, 362436069u, 521288629u, 88675123u};
    QNETUtility::SetState(seed);
    uint32_t x = seed[0], y = seed[1], z = seed[2], w = seed[3];
    for (int i = 0; i < 1000; ++i)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        ASSERT_EQ(QNETUtility::NextRandom(), w) << "value " << i;
    }
    // Marsaglia's published first value for these words.
    QNETUtility::SetState(seed);
    EXPECT_EQ(QNETUtility::NextRandom(), 3701687786u);
    QNETUtility::Cleanup();
    EXPECT_FALSE(QNETUtility::IsInitialized());
}

TEST(QNETUtility, TheStateIsSeededAtStartUpAndFreedAtShutdown)
{
    QNETUtility::Initialize();
    EXPECT_TRUE(QNETUtility::IsInitialized());
    const uint32_t first = QNETUtility::NextRandom();
    const uint32_t second = QNETUtility::NextRandom();
    EXPECT_NE(first, second);
    QNETUtility::Cleanup();
    EXPECT_FALSE(QNETUtility::IsInitialized());
    QNETUtility::Cleanup(); // a second shutdown does nothing
}
} // namespace QNETMessageQueueTests
