// The canonical state objects: one per distinct description, whatever the bytes between its fields,
// and one even when several threads ask for it at once.
#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace GfxDeviceStateCacheTestsLocal
{
// A description whose padding holds garbage, as a stack object's may.
template <class Desc> Desc Dirty()
{
    Desc desc;
    std::memset(static_cast<void*>(&desc), 0xAB, sizeof(desc));
    return desc;
}
} // namespace GfxDeviceStateCacheTestsLocal

using namespace GfxDeviceStateCacheTestsLocal;

TEST(GfxDeviceStateCache, GivesOneHandlePerDescriptionWhenOnlyAFieldValueDiffers)
{
    GfxDeviceStateCache cache;
    DepthStateDesc less;
    less.depthFunc = CompareFunction::Less;
    DepthStateDesc greater = less;
    greater.depthFunc = CompareFunction::Greater;
    DeviceDepthState* a = cache.CreateDepthState(less);
    EXPECT_EQ(cache.CreateDepthState(less), a);
    EXPECT_NE(cache.CreateDepthState(greater), a);
    EXPECT_EQ(a->sourceState, less);

    RasterStateDesc raster;
    RasterStateDesc biased = raster;
    biased.depthBias = 2.0f;
    EXPECT_NE(cache.CreateRasterState(raster), cache.CreateRasterState(biased));
    BlendStateDesc blend;
    BlendStateDesc masked = blend;
    masked.renderTargets[7].writeMask = 0x1;
    EXPECT_NE(cache.CreateBlendState(blend), cache.CreateBlendState(masked));
    StencilStateDesc stencil;
    StencilStateDesc back = stencil;
    back.back.failOp = 3;
    EXPECT_NE(cache.CreateStencilState(stencil), cache.CreateStencilState(back));
    EXPECT_EQ(cache.GetStateCount(), 8u);
}

TEST(GfxDeviceStateCache, IgnoresTheBytesBetweenFieldsWhenComparingDescriptions)
{
    GfxDeviceStateCache cache;
    DepthStateDesc clean;
    clean.depthWrite = false;
    clean.depthFunc = CompareFunction::Always;
    DepthStateDesc dirty = Dirty<DepthStateDesc>();
    dirty.depthWrite = false;
    dirty.depthFunc = CompareFunction::Always;
    EXPECT_EQ(cache.CreateDepthState(clean), cache.CreateDepthState(dirty));

    RasterStateDesc raster;
    RasterStateDesc dirtyRaster = Dirty<RasterStateDesc>();
    dirtyRaster.cullMode = raster.cullMode;
    dirtyRaster.depthBias = raster.depthBias;
    dirtyRaster.slopeScaledDepthBias = raster.slopeScaledDepthBias;
    dirtyRaster.depthClip = raster.depthClip;
    dirtyRaster.conservative = raster.conservative;
    EXPECT_EQ(cache.CreateRasterState(raster), cache.CreateRasterState(dirtyRaster));

    StencilStateDesc stencil;
    StencilStateDesc dirtyStencil = Dirty<StencilStateDesc>();
    dirtyStencil.stencilEnable = stencil.stencilEnable;
    dirtyStencil.readMask = stencil.readMask;
    dirtyStencil.writeMask = stencil.writeMask;
    dirtyStencil.front = stencil.front;
    dirtyStencil.back = stencil.back;
    EXPECT_EQ(cache.CreateStencilState(stencil), cache.CreateStencilState(dirtyStencil));
    EXPECT_EQ(cache.GetStateCount(), 3u);
}

TEST(GfxDeviceStateCache, MakesOneCopyWhenThreadsAskForTheSameDescriptionsAtOnce)
{
    GfxDeviceStateCache cache;
    constexpr int kThreads = 8;
    constexpr int kDescriptions = 200; // enough to replace the first tables under the race
    std::vector<std::vector<DeviceRasterState*>> handles(kThreads, std::vector<DeviceRasterState*>(kDescriptions));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                while (!go.load(std::memory_order_acquire))
                    std::this_thread::yield();
                for (int i = 0; i < kDescriptions; ++i)
                {
                    RasterStateDesc desc;
                    desc.depthBias = static_cast<float>(i);
                    handles[t][i] = cache.CreateRasterState(desc);
                }
            });
    }
    go.store(true, std::memory_order_release);
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(handles[t], handles[0]) << "thread " << t;
    EXPECT_EQ(cache.GetStateCount(), static_cast<size_t>(kDescriptions));
}
