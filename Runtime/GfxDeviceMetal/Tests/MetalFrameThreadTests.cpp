// The Metal device's frames with completion on the stand-in's thread as early as it comes: the
// handlers only publish the completed frame index and signal the frame semaphore, while another
// thread allocates scratch memory as geometry jobs do. Run again under ThreadSanitizer.
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace MetalFrameThreadTests
{
using MetalDeviceThreads = MetalFrameTest;

TEST_F(MetalDeviceThreads, AHundredFramesCompleteInOrderWhileAnotherThreadAllocates)
{
    RenderSurfaceMetal* target = MakeSurface("A", true);
    const int32_t first = GetMetalFrameIndex().load();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> pieces{0};
    MetalScratchBuffer& scratch = device->GetScratchBuffer(0);
    std::thread jobs(
        [&]
        {
            while (!stop.load())
            {
                MetalScratchAllocation allocation;
                if (scratch.Allocate(4096, &allocation, MetalScratchBuffer::kAlignment) != nullptr)
                    pieces.fetch_add(1);
                MTLRelease(allocation.buffer);
            }
        });
    for (int32_t frame = 0; frame < 100; ++frame)
    {
        device->BeginFrame();
        device->SetRenderTargets(Set(target, nullptr, kLoadActionClear));
        device->BeforeDrawCall();
        device->SetRenderTargets(Set(device->GetBackBufferColorSurface().object, nullptr));
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->PresentFrame();
        device->EndFrame();
        EXPECT_LE(device->GetFrameSemaphore().GetCount(), 4);
    }
    stop = true;
    jobs.join();
    MTLWaitForCompletionIdle();
    EXPECT_EQ(GetMetalFrameIndex().load(), first + 100);
    EXPECT_EQ(GetMetalGlobals().completedFrameIndex.load(), first + 99);
    EXPECT_EQ(device->GetFrameSemaphore().GetCount(), 4);
    EXPECT_GT(pieces.load(), 0);
    EXPECT_EQ(CommittedCount(), 100u);
}
} // namespace MetalFrameThreadTests
