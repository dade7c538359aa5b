// The Metal device's frames on the stand-in: pacing under the frame semaphore with completion held
// back, frames with no command buffer, the once-per-frame-index work, command-buffer splitting, GPU
// fences and the per-frame resource update.
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/Graphics/GPUFenceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace MetalFrameTests
{
// Spins until the condition holds: waits for a state, never for a time.
template <class Condition> void WaitUntil(Condition condition)
{
    // Yields instead of sleeping, so a condition that never comes true hangs the test rather than
    // letting it pass by luck.
    while (!condition())
        std::this_thread::yield();
}

class MetalFramePacingTest : public MetalFrameTest
{
protected:
    // The Clear is what gives the frame a command buffer, and so a completion that hands its
    // semaphore unit back later. Without it the frame would behave like the empty ones in
    // AFrameWithNoCommandBufferGivesItsUnitBackAtOnce.
    void DrawnFrame()
    {
        device->BeginFrame();
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->PresentFrame();
        device->EndFrame();
    }
};

TEST_F(MetalFramePacingTest, TheFifthFrameWaitsUntilOneFrameCompleted)
{
    // Completion must be held before the first frame, or a handler could return a unit while the
    // four frames are still being counted.
    MTLSetCompletionHeld(true);
    const int32_t first = GetMetalFrameIndex().load();
    for (int32_t i = 0; i < 4; ++i)
        DrawnFrame();
    // The semaphore starts with 4 units and each drawn frame keeps one until it completes: 4 - 4 =
    // 0. None of the four had to wait.
    EXPECT_EQ(device->GetFrameSemaphore().GetCount(), 0);
    EXPECT_EQ(GetMetalFrameIndex().load(), first + 4);
    // Atomic because the fifth frame's thread writes it while this thread reads it.
    std::atomic<bool> done{false};
    std::thread fifth(
        [&]
        {
            DrawnFrame();
            done = true;
        });
    // A negative count means a waiter, so the check of done below cannot run before the fifth
    // frame has reached the semaphore.
    WaitUntil([&] { return device->GetFrameSemaphore().GetCount() < 0; }); // the fifth sleeps on it
    EXPECT_FALSE(done.load());
    // Must come before the join: the fifth frame wakes only when a held completion signals, so
    // joining first would never return.
    MTLSetCompletionHeld(false);
    fifth.join();
    EXPECT_TRUE(done.load());
    MTLWaitForCompletionIdle();
    // The five frames have the indices first to first + 4, so the last to complete is first + 4,
    // and all 4 units are back.
    EXPECT_EQ(GetMetalGlobals().completedFrameIndex.load(), first + 4);
    EXPECT_EQ(device->GetFrameSemaphore().GetCount(), 4);
}

TEST_F(MetalFramePacingTest, AFrameWithNoCommandBufferGivesItsUnitBackAtOnce)
{
    // With completion held no handler can return a unit, so a count of 4 after each frame shows
    // that the frame gave it back itself. Ten frames are more than the 4 units, so a unit lost per
    // frame would block the loop.
    MTLSetCompletionHeld(true);
    for (int32_t i = 0; i < 10; ++i)
    {
        device->BeginFrame();
        device->PresentFrame();
        device->EndFrame();
        EXPECT_EQ(device->GetFrameSemaphore().GetCount(), 4);
    }
    EXPECT_EQ(CommittedCount(), 0u);
}

TEST_F(MetalFramePacingTest, BeginFrameTwiceForOneIndexDoesItsWorkOnce)
{
    device->BeginFrame();
    // Read after the first BeginFrame, so that only the changes made from here on are counted.
    const uint32_t changes = device->GetRenderTargetChangeCount();
    EXPECT_EQ(device->GetLastBegunFrame(), static_cast<uint32_t>(GetMetalFrameIndex().load()));
    RenderSurfaceMetal* a = MakeSurface("A", true);
    device->SetRenderTargets(Set(a, nullptr));
    device->BeginFrame(); // the same frame index: the targets stay
    EXPECT_EQ(device->GetActiveRenderColorSurface(0).object, a);
    // The one change is the SetRenderTargets above. Had the second BeginFrame set targets again,
    // surface 0 would no longer be A or the count would be higher.
    EXPECT_EQ(device->GetRenderTargetChangeCount(), changes + 1);
    EXPECT_TRUE(device->IsInsideFrame());
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
}

TEST_F(MetalFramePacingTest, SplittingCommitsEachTargetChangeElseOneBufferAFrame)
{
    for (const char* split : {"0", "1"})
    {
        SCOPED_TRACE(split);
        // The variable is set while no device exists, so that the one StartDevice makes starts
        // with it.
        QUARN_DELETE(device, kMemGfxDevice);
        setenv("QUARN_METAL_SPLITTING_CB_COMMITS", split, 1);
        StartDevice();
        // Taken after the restart, so the check at the end counts only this round's buffers.
        const size_t before = CommittedCount();
        RenderSurfaceMetal* a = MakeSurface("A", true);
        RenderSurfaceMetal* b = MakeSurface("B", true);
        device->BeginFrame();
        device->SetRenderTargets(Set(a, nullptr));
        device->BeforeDrawCall();
        device->SetRenderTargets(Set(b, nullptr));
        device->BeforeDrawCall();
        device->SetRenderTargets(Set(a, nullptr));
        device->BeforeDrawCall();
        device->PresentFrame();
        device->EndFrame();
        // The targets go A, B, A with a draw on each. With "1" each of the three passes is
        // committed in a buffer of its own; with "0" all three share the frame's one buffer.
        EXPECT_EQ(CommittedCount() - before, split[0] == '1' ? 3u : 1u);
    }
}

TEST_F(MetalFramePacingTest, GPUFencesPassOnceTheirFrameCompleted)
{
    // Completions still under way are let through first; from here on none can move the completed
    // frame index until the hold is lifted.
    MTLWaitForCompletionIdle();
    MTLSetCompletionHeld(true);
    GPUFence fence;
    device->CreateGPUFence(&fence);
    const uint64_t value = fence.deviceFence.load();
    // A fence's value is the index of the frame it was made in, so it passes when the completed
    // frame index reaches that frame. Ending the frame is not enough, as the second check below
    // shows.
    EXPECT_EQ(value, static_cast<uint64_t>(GetMetalFrameIndex().load()));
    EXPECT_FALSE(device->HasGPUFencePassed(value));
    DrawnFrame();
    EXPECT_FALSE(device->HasGPUFencePassed(value));
    MTLSetCompletionHeld(false);
    MTLWaitForCompletionIdle();
    EXPECT_TRUE(device->HasGPUFencePassed(value));
}

TEST_F(MetalFramePacingTest, CompletionHandlersRunOnTheLayersThreadAndPresentTheDrawable)
{
    DrawnFrame();
    // Fetched before the next command buffer is made, so buffers[0] is the drawn frame's.
    const std::vector<MTLCommandBuffer*> buffers = Committed();
    ASSERT_EQ(buffers.size(), 1u);
    std::atomic<bool> onLayerThread{false};
    MTLCommandBuffer* late = Context().GetCommandBuffer(true);
    // The handler has to be added before Flush commits the buffer, as Metal takes none after the
    // commit. It writes to a local of this test, so the wait for idle must come before the test
    // returns.
    late->addCompletedHandler([&](MTLCommandBuffer&) { onLayerThread = MTLIsCompletionThread(); });
    device->Flush();
    MTLWaitForCompletionIdle();
    EXPECT_TRUE(onLayerThread.load());
    // Presenting is the last call recorded in the frame's buffer, after its drawing.
    EXPECT_EQ(buffers[0]->record().back().name, "presentDrawable");
}

// Each frame that draws on the screen takes the display's next drawable and presents it; a frame
// that draws only off screen takes none and presents nothing.
TEST_F(MetalFramePacingTest, EveryFrameDrawnOnTheScreenPresentsADrawableOfItsOwn)
{
    struct Case
    {
        const char* name;
        bool onScreen;
    };
    const Case cases[] = {{"first", true}, {"second", true}, {"off screen", false}, {"after it", true}, {"last", true}};
    RenderSurfaceMetal* offscreen = MakeSurface("Offscreen", true);
    std::vector<const MTLDrawable*> presented;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = CommittedCount();
        device->BeginFrame();
        // Without this the clear goes to the screen, the target a frame starts with.
        if (!c.onScreen)
            device->SetRenderTargets(Set(offscreen, nullptr));
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->PresentFrame();
        device->EndFrame();
        const std::vector<MTLCommandBuffer*> buffers = Committed();
        // Each frame commits exactly one buffer, on screen or off, so back() below is this
        // frame's.
        ASSERT_EQ(buffers.size(), before + 1);
        std::vector<const MTLDrawable*> drawables;
        for (const MTLRecordedCall& call : buffers.back()->record())
            if (call.name == "presentDrawable")
                drawables.push_back(static_cast<const MTLDrawable*>(call.objects.at(0)));
        ASSERT_EQ(drawables.size(), c.onScreen ? 1u : 0u);
        if (!c.onScreen)
            continue;
        // Drawables are told apart by address, against those of all earlier frames and not just
        // the last one.
        EXPECT_EQ(std::count(presented.begin(), presented.end(), drawables[0]), 0) << "a drawable of its own";
        presented.push_back(drawables[0]);
    }
    // Four of the five cases draw on the screen.
    EXPECT_EQ(presented.size(), 4u);
}

TEST_F(MetalFramePacingTest, TheDevicesScratchBuffersAreZeroAndThree)
{
    EXPECT_EQ(device->GetScratchBuffer(0).GetLabel(), "ScratchBuffer0");
    EXPECT_EQ(device->GetScratchBuffer(3).GetLabel(), "ScratchBuffer3");
    MetalScratchAllocation allocation;
    EXPECT_NE(device->GetScratchBuffer(0).Allocate(256, &allocation, MetalScratchBuffer::kAlignment), nullptr);
    // The 256 bytes are a piece of a 4 MiB buffer, not a buffer of their own size.
    EXPECT_EQ(allocation.buffer->length(), 4194304u);
    // The allocation comes with a reference to its buffer that the caller releases, here before
    // the record is filled again.
    MTLRelease(allocation.buffer);
    // Private memory has no CPU address.
    EXPECT_EQ(device->GetScratchBuffer(3).Allocate(256, &allocation, MetalScratchBuffer::kAlignment), nullptr);
    // For private memory the null result is no failure; whether the allocation worked is told by
    // its buffer.
    EXPECT_NE(allocation.buffer, nullptr);
    MTLRelease(allocation.buffer);
}

TEST_F(MetalFramePacingTest, ResolvingCopiesTheResolveTextureWithABlit)
{
    // Four samples, so that the source has a resolve texture beside its multisampled one.
    RenderSurfaceMetal* source = MakeSurface("S", true, 64, 64, 4);
    RenderSurfaceMetal* destination = MakeSurface("T", true);
    device->SetRenderTargets(Set(source, nullptr));
    device->BeforeDrawCall();
    device->ResolveColorSurface(RenderSurfaceHandle(source), RenderSurfaceHandle(destination));
    device->Flush();
    const std::vector<MTLCommandBuffer*> buffers = Committed();
    ASSERT_EQ(buffers.size(), 1u);
    const MTLRecordedCall* copy = nullptr;
    for (const MTLRecordedCall& call : buffers[0]->record())
        if (call.name == "copyFromTexture")
            copy = &call;
    ASSERT_NE(copy, nullptr);
    // The copy reads the resolved texture, not the multisampled one, and writes to the
    // destination's plain texture.
    EXPECT_EQ(copy->objects[0], source->resolvedTexture);
    EXPECT_EQ(copy->objects[1], destination->texture);
}
} // namespace MetalFrameTests
