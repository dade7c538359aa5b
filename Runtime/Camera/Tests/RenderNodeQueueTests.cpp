#include "Runtime/Camera/RenderNodeQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(RenderNodeQueue, FillsPagesAndReleasesThemWhenTheFrameEnds)
{
    RenderNodeQueue queue(kMemTempJobAlloc);
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        char* first = static_cast<char*>(queue.AllocateNodeData(100));
        char* second = static_cast<char*>(queue.AllocateNodeData(10));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(second, first + 112); // 100 rounded up to 16
        EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 16, 0u);
        EXPECT_EQ(queue.GetPageCount(), 1);
        // 40 KB of node data spill into a second page.
        for (int i = 0; i < 40; ++i)
            memset(queue.AllocateNodeData(1024), i, 1024);
        EXPECT_EQ(queue.GetPageCount(), 2);
        void* big = queue.AllocateNodeData(100000); // larger than a page: one of its own size
        ASSERT_NE(big, nullptr);
        memset(big, 0, 100000);
        EXPECT_EQ(queue.GetPageCount(), 3);
        queue.Clear();
        EXPECT_EQ(queue.GetPageCount(), 0);
    }
}
