#include "Runtime/Graphics/AsyncUploadManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

TEST(AsyncUploadManager, ReusesTheRingWhenUploadsFinishInOrder)
{
    // Many more uploads than the ring holds at once: each waits for the oldest to finish.
    AsyncUploadManager uploads(1024);
    std::deque<void*> running;
    int started = 0;
    int waits = 0;
    while (started < 100)
    {
        void* staging = uploads.BeginUpload(200);
        if (staging == nullptr)
        {
            ASSERT_FALSE(running.empty()) << "an empty ring must take a 200-byte upload";
            uploads.FinishUpload(running.front());
            running.pop_front();
            ++waits;
            continue;
        }
        memset(staging, started, 200);
        running.push_back(staging);
        ++started;
    }
    EXPECT_GT(waits, 0);
    EXPECT_LE(running.size(), 1024u / 208u);
    EXPECT_FALSE(uploads.IsIdle());
    while (!running.empty())
    {
        uploads.FinishUpload(running.front());
        running.pop_front();
    }
    EXPECT_TRUE(uploads.IsIdle());
}

TEST(AsyncUploadManager, RefusesAnUploadWhenItExceedsTheRing)
{
    AsyncUploadManager uploads(256);
    EXPECT_EQ(uploads.BeginUpload(256), nullptr); // the header needs room too
    EXPECT_NE(uploads.BeginUpload(248), nullptr);
    EXPECT_EQ(uploads.GetRingSize(), 256u);
}
