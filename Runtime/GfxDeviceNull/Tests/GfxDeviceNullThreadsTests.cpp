// The null device behind a threaded client: buffers are made on the calling thread and released on
// the client's worker, so the device's buffer list is shared by the two.
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"

#include "Runtime/GfxDevice/GfxBuffer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace GfxDeviceNullThreadsTests
{
// Buffers handed from the making thread to the releasing one.
struct Handoff
{
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<GfxBuffer*> buffers;
    bool done = false;
};
} // namespace GfxDeviceNullThreadsTests

TEST(GfxDeviceNullThreads, BuffersMadeOnOneThreadAndReleasedOnAnotherLeaveNoneBehind)
{
    using namespace GfxDeviceNullThreadsTests;
    constexpr int kBuffers = 4000;
    GfxDeviceNull device;
    Handoff handoff;
    std::thread releaser([&] {
        for (;;)
        {
            std::unique_lock<std::mutex> lock(handoff.mutex);
            handoff.ready.wait(lock, [&] { return handoff.done || !handoff.buffers.empty(); });
            if (handoff.buffers.empty())
                return;
            GfxBuffer* buffer = handoff.buffers.front();
            handoff.buffers.pop_front();
            lock.unlock();
            device.ReleaseBuffer(buffer);
        }
    });
    GfxBufferDesc desc;
    desc.size = 16;
    for (int i = 0; i < kBuffers; ++i)
    {
        // The list grows (and moves) while the other thread searches it for the buffer it releases.
        GfxBuffer* kept = device.CreateBuffer(desc);
        GfxBuffer* released = device.CreateBuffer(desc);
        ASSERT_NE(kept, nullptr);
        {
            std::lock_guard<std::mutex> lock(handoff.mutex);
            handoff.buffers.push_back(released);
        }
        handoff.ready.notify_one();
        if (i % 2 == 1)
            device.ReleaseBuffer(kept);
    }
    {
        std::lock_guard<std::mutex> lock(handoff.mutex);
        handoff.done = true;
    }
    handoff.ready.notify_one();
    releaser.join();
    EXPECT_EQ(device.GetLiveBufferCount(), static_cast<size_t>(kBuffers / 2)) << "every other kept buffer";
}
