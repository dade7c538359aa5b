#include "Runtime/Graphics/GPUFenceManager.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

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
    hooks.retirePassedGPUFences();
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
