#include "Runtime/Graphics/GPUFenceManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDeviceThreaded/Tests/CallLogGfxDevice.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace GPUFenceManagerTestsCpp
{
// Fences numbered by the test; the GPU has passed every fence up to passedUpTo.
class FenceDevice : public RecordingGfxDevice
{
public:
    std::atomic<uint64_t> passedUpTo{0};
    std::vector<uint64_t> polled;
    std::vector<uint64_t> released;
    std::atomic<bool> recordPolls{true};

    bool HasGPUFencePassed(uint64_t fence) override
    {
        if (recordPolls)
            polled.push_back(fence);
        return fence != 0 && fence <= passedUpTo.load(std::memory_order_acquire);
    }
    void ReleaseGPUFence(uint64_t fence) override
    {
        if (recordPolls)
            released.push_back(fence);
    }
};

class GPUFenceManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override { SetGfxDevice(m_Previous); }

    FenceDevice m_Device;
    GfxDevice* m_Previous = nullptr;
};
} // namespace GPUFenceManagerTestsCpp

using namespace GPUFenceManagerTestsCpp;

TEST_F(GPUFenceManagerTest, RetiresAFenceToItsPoolWhenTheDeviceReportsItPassed)
{
    GPUFenceManager manager;
    EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind0), GPUFenceManager::kInitialPoolSize);
    GPUFence* first = manager.CreateFence(GPUFenceKind::Kind0);
    first->deviceFence = 1;
    GPUFence* second = manager.CreateFence(GPUFenceKind::Kind1);
    second->deviceFence = 2;
    const int32_t firstVersion = first->version.load();
    EXPECT_EQ(first->kind, GPUFenceKind::Kind0);
    EXPECT_EQ(second->kind, GPUFenceKind::Kind1);
    EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind0), GPUFenceManager::kInitialPoolSize - 1);

    // Frame one: the GPU is past fence 1 only. Fence 2 stays pending and is polled again next time.
    m_Device.passedUpTo = 1;
    manager.Update();
    EXPECT_NE(first->version.load(), firstVersion);
    EXPECT_EQ(first->deviceFence.load(), 0u);
    EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind0), GPUFenceManager::kInitialPoolSize);
    EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind1), GPUFenceManager::kInitialPoolSize - 1);
    EXPECT_EQ(m_Device.released, std::vector<uint64_t>({1}));

    m_Device.polled.clear();
    manager.Update();
    EXPECT_EQ(m_Device.polled, std::vector<uint64_t>({2}));
    EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind1), GPUFenceManager::kInitialPoolSize - 1);
    m_Device.passedUpTo = 2;
    manager.Update();
    EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind1), GPUFenceManager::kInitialPoolSize);
    EXPECT_EQ(second->kind, GPUFenceKind::Kind1); // a record keeps its kind and returns to its pool

    // The record is handed out again with its version kept: the old (fence, version) no longer matches.
    GPUFence* reused = manager.CreateFence(GPUFenceKind::Kind0);
    EXPECT_EQ(reused, first);
    EXPECT_NE(reused->version.load(), firstVersion);
    manager.Update(); // device fence 0 never passes; the destructor drops it
}

TEST_F(GPUFenceManagerTest, GrowsThePoolByOneWhenItRunsDry)
{
    GPUFenceManager manager;
    std::vector<GPUFence*> fences;
    for (int i = 0; i < GPUFenceManager::kInitialPoolSize + 3; ++i)
    {
        fences.push_back(manager.CreateFence(GPUFenceKind::Kind1));
        fences.back()->deviceFence = static_cast<uint64_t>(i + 1);
    }
    EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind1), 0);
    m_Device.passedUpTo = 1000;
    manager.Update();
    EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind1), GPUFenceManager::kInitialPoolSize + 3);
    EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind0), GPUFenceManager::kInitialPoolSize);
}

TEST_F(GPUFenceManagerTest, LivesWithTheDeviceWhenTheHooksAreInstalled)
{
    GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    const GfxDeviceServiceHooks saved = hooks;
    InstallGPUFenceManagerHooks();
    ASSERT_NE(hooks.createGPUFenceManager, nullptr);
    hooks.createGPUFenceManager();
    GPUFenceManager* manager = GetGPUFenceManager();
    ASSERT_NE(manager, nullptr);
    GPUFence* fence = manager->CreateFence(GPUFenceKind::Kind0);
    fence->deviceFence = 7;
    m_Device.passedUpTo = 7;
    hooks.retirePassedGPUFences(m_Device);
    EXPECT_EQ(m_Device.released, std::vector<uint64_t>({7}));
    hooks.destroyGPUFenceManager();
    EXPECT_EQ(GetGPUFenceManager(), nullptr);
    hooks = saved;
}

TEST_F(GPUFenceManagerTest, RetiresEveryFenceWhenTheSyncPointPollsOnAnotherThread)
{
    // One thread creates fences as the main thread would; another polls as the device's sync point
    // does on its worker. Every fence is numbered and reported passed at once.
    m_Device.recordPolls = false;
    m_Device.passedUpTo = ~0ull;
    GPUFenceManager manager;
    constexpr int kFences = 2000;
    std::atomic<bool> created{false};
    std::thread poller([&] {
        while (!created.load(std::memory_order_acquire))
            manager.Update();
        manager.Update();
        manager.Update();
    });
    for (int i = 0; i < kFences; ++i)
    {
        GPUFence* fence = manager.CreateFence(i % 2 == 0 ? GPUFenceKind::Kind0 : GPUFenceKind::Kind1);
        fence->deviceFence = static_cast<uint64_t>(i + 1);
    }
    created.store(true, std::memory_order_release);
    poller.join();
    // Every fence was numbered before the last two polls: none is left pending.
    m_Device.recordPolls = true;
    manager.Update();
    EXPECT_TRUE(m_Device.polled.empty());
    EXPECT_GE(manager.GetPooledCount(GPUFenceKind::Kind0), GPUFenceManager::kInitialPoolSize);
    EXPECT_GE(manager.GetPooledCount(GPUFenceKind::Kind1), GPUFenceManager::kInitialPoolSize);
}

namespace GPUFenceManagerTestsCpp
{
// The real device behind a threaded client: fence values are its frame numbers (an inserted fence
// takes the frame the test recorded with it), passed up to the frame the test says the GPU
// completed; it counts the polls by thread.
class FrameFenceDevice final : public CallLogGfxDevice
{
public:
    explicit FrameFenceDevice(ThreadId main) : m_Main(main) {}
    void CreateGPUFence(GPUFence* fence) override
    {
        fence->deviceFence.store(frame.load(std::memory_order_acquire), std::memory_order_release);
    }
    void InsertGPUFence(GPUFence* fence, int32_t recordedFrame, uint32_t) override
    {
        inserts.fetch_add(1);
        refCountsAtInsert.fetch_add(fence->refCount.load(std::memory_order_acquire));
        fence->deviceFence.store(static_cast<uint64_t>(recordedFrame), std::memory_order_release);
    }
    bool HasGPUFencePassed(uint64_t fence) override
    {
        ++(CurrentThread::Equals(m_Main) ? pollsOnMain : pollsElsewhere);
        return fence != 0 && fence <= completed.load(std::memory_order_acquire);
    }

    std::atomic<uint64_t> frame{1};
    std::atomic<uint64_t> completed{0};
    std::atomic<int> pollsOnMain{0};
    std::atomic<int> pollsElsewhere{0};
    std::atomic<int> inserts{0};
    std::atomic<int> refCountsAtInsert{0}; // summed: each fence is held by its creator and its command

private:
    ThreadId m_Main;
};

class GPUFenceThreadedDeviceTest : public ThreadedDeviceTest
{
};
} // namespace GPUFenceManagerTestsCpp

// The player's arrangement in threading mode 2: the main thread creates and inserts fences through the
// client while each frame's sync point hands the poll to the worker, which asks the real device.
TEST_F(GPUFenceThreadedDeviceTest, RetiresFencesCreatedOnTheMainThreadWhileTheWorkerPollsAtEachSyncPoint)
{
    TestWatchdog watchdog("GPU fences through the threaded device");
    GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    const GfxDeviceServiceHooks saved = hooks;
    InstallGPUFenceManagerHooks();
    ASSERT_EQ(GetGPUFenceManager(), nullptr);
    hooks.createGPUFenceManager();
    GPUFenceManager& manager = *GetGPUFenceManager();

    SetGfxThreadingMode(GfxThreadingMode::Threaded);
    auto* real = QUARN_NEW_ARGS(FrameFenceDevice, kMemGfxDevice, CurrentThread::GetID());
    real->Start();
    GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 64u * 1024u);
    client->StartWithRealDevice(real);
    ASSERT_TRUE(client->IsThreaded());
    GetGraphicsCaps().m_HasGPUFences = true; // as the OpenGL ES device's capabilities say
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(client);

    struct Held
    {
        GPUFence* fence;
        int32_t version;
        uint64_t frame;
    };
    constexpr int kFrames = 300;
    std::vector<Held> held;
    for (int f = 1; f <= kFrames; ++f)
    {
        real->frame.store(static_cast<uint64_t>(f), std::memory_order_release);
        for (int i = 0; i < 3; ++i)
        {
            GPUFence* fence = manager.CreateFence(i == 2 ? GPUFenceKind::Kind1 : GPUFenceKind::Kind0);
            held.push_back({fence, fence->version.load(), static_cast<uint64_t>(f)});
            client->InsertGPUFence(fence, f, 0);
        }
        real->completed.store(static_cast<uint64_t>(f - 1), std::memory_order_release); // one frame behind
        ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);
        // The frame ends waiting for the worker, as the player's present waits for its buffered
        // frames: the recorded insertions cannot run ahead and grow the pools.
        Finish(*client);
        if (f % 50 == 0)
        {
            // The worker has polled at this frame's sync point: every fence of an earlier frame passed.
            for (const Held& h : held)
            {
                if (h.frame < static_cast<uint64_t>(f))
                {
                    EXPECT_NE(h.fence->version.load(), h.version) << "frame " << h.frame << " seen at " << f;
                }
            }
        }
    }
    real->completed.store(static_cast<uint64_t>(kFrames), std::memory_order_release);
    ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);
    Finish(*client);
    for (const Held& h : held)
        EXPECT_NE(h.fence->version.load(), h.version) << "frame " << h.frame;
    EXPECT_FALSE(manager.HasPendingFences());
    EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind0), GPUFenceManager::kInitialPoolSize);
    EXPECT_EQ(manager.GetPooledCount(GPUFenceKind::Kind1), GPUFenceManager::kInitialPoolSize);
    EXPECT_EQ(real->pollsOnMain.load(), 0) << "the main thread never polls the real device";
    EXPECT_GT(real->pollsElsewhere.load(), 0);
    EXPECT_EQ(client->GetHandOverCount(GfxClientFamily::Other), 0u)
        << "the insertions are recorded: nothing takes the device from the worker";
    EXPECT_EQ(real->inserts.load(), kFrames * 3);
    EXPECT_EQ(real->refCountsAtInsert.load(), kFrames * 3 * 2)
        << "a recorded insertion holds its own reference while the real device runs it";

    SetGfxDevice(previous);
    QUARN_DELETE(client, kMemGfxDevice);
    hooks.destroyGPUFenceManager();
    hooks = saved;
}
