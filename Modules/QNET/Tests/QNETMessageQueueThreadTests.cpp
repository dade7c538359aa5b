// The transport's queue between a producer thread and a consumer thread: a million elements pass in
// order, with nodes recycled by the producer as the consumer passes them.
#include "Modules/QNET/QNETMessageQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace QNETMessageQueueThreadTests
{
TEST(QNETMessageQueueThreads, AMillionElementsPassInOrderFromAProducerToAConsumer)
{
    constexpr uintptr_t kCount = 1000000;
    QNETMessageQueue queue;
    uintptr_t outOfOrder = 0;
    uintptr_t received = 0;
    std::thread consumer([&] {
        uintptr_t expected = 1;
        while (expected <= kCount)
        {
            void* element = queue.Pop();
            if (element == nullptr)
            {
                std::this_thread::yield();
                continue;
            }
            if (reinterpret_cast<uintptr_t>(element) != expected)
                ++outOfOrder;
            ++expected;
            ++received;
        }
    });
    uintptr_t refused = 0;
    for (uintptr_t value = 1; value <= kCount; ++value)
        refused += queue.Push(reinterpret_cast<void*>(value)) ? 0 : 1;
    consumer.join();
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(received, kCount);
    EXPECT_EQ(outOfOrder, 0u);
    EXPECT_EQ(queue.GetSize(), 0);
    EXPECT_EQ(queue.Pop(), nullptr);
    EXPECT_LT(queue.GetNodeCount(), static_cast<int32_t>(kCount)) << "passed nodes were recycled";
}
} // namespace QNETMessageQueueThreadTests
