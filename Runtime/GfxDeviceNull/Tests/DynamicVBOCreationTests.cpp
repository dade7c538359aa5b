// The first use of a device's dynamic vertex buffer from many threads at once.
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDeviceNull/NullDynamicVBO.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace DynamicVBOCreationTests
{
std::atomic<int> s_Created{0};

// The null device with a factory that counts what it makes.
class CountingDevice : public GfxDeviceNull
{
public:
    CountingDevice() { SetDynamicVBOFactory(&Make); }

private:
    static DynamicVBO* Make(GfxDevice& device)
    {
        // Relaxed order is enough: the test reads the count after joining the threads.
        s_Created.fetch_add(1, std::memory_order_relaxed);
        return QUARN_NEW_ARGS(NullDynamicVBO, device.GetMemoryLabel(), device);
    }
};

TEST(GfxDeviceDynamicVBO, CreatesOneObjectWhenEightThreadsAskAtOnce)
{
    // Each round races on a new device, because a double creation would show only in some thread
    // timings.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        s_Created.store(0);
        CountingDevice device;
        std::atomic<int> waiting{8};
        // Sized before the threads start, so each one writes its own element without a lock.
        std::vector<DynamicVBO*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t]
                                 {
                                     // Every thread asks once all are running.
                                     waiting.fetch_sub(1);
                                     // The last thread to arrive brings the count to 0 and lets
                                     // the others go, so the first requests overlap as closely as
                                     // possible.
                                     while (waiting.load() > 0)
                                         std::this_thread::yield();
                                     seen[t] = device.GetDynamicVBO();
                                 });
        for (std::thread& thread : threads)
            thread.join();
        // Comparing pointers alone would miss a second object that was made and then dropped; the
        // factory's count shows it.
        EXPECT_EQ(s_Created.load(), 1);
        ASSERT_NE(seen[0], nullptr);
        for (DynamicVBO* vbo : seen)
            EXPECT_EQ(vbo, seen[0]);
        EXPECT_EQ(device.GetDynamicVBO(), seen[0]);
    }
}
} // namespace DynamicVBOCreationTests
