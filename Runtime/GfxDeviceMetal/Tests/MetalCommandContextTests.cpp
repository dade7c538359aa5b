// The Metal command context on the stand-in: encoders shared until ended, commits requested during a
// render pass, commit waits, queue changes, debug groups replayed on new encoders, fences only for
// heap render targets, and the end-of-pass callback.
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"
#include "StandIns/Metal/MetalDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace MetalCommandContextTests
{
using MetalContextTest = MetalFrameTest;

// Joins each call's name with its text, if it has any, so "pushDebugGroup" with the text "Shadows"
// becomes "pushDebugGroup Shadows" and a whole buffer can be compared as one list.
std::vector<std::string> CallNames(const MTLCommandBuffer& buffer)
{
    std::vector<std::string> names;
    for (const MTLRecordedCall& call : buffer.record())
        names.push_back(call.name + (call.text.empty() ? "" : " " + call.text));
    return names;
}

TEST_F(MetalContextTest, TwoBlitRequestsShareOneEncoder)
{
    MTLBlitCommandEncoder* first = Context().GetBlitEncoder();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Context().GetBlitEncoder(), first);
    Context().EndBlitEncoder();
    // Only checked for null; that this is a second encoder is shown by the encoder count after the
    // commit.
    EXPECT_NE(Context().GetBlitEncoder(), nullptr);
    Context().EndBlitEncoder();
    Context().Commit(MetalCommitWait::None);
    ASSERT_EQ(CommittedCount(), 1u);
    EXPECT_EQ(Committed()[0]->encoderCount(), 2u);
}

TEST_F(MetalContextTest, ACommitRequestedDuringARenderPassHappensOnceAtItsEnd)
{
    RenderSurfaceMetal* a = MakeSurface("A", true);
    device->SetRenderTargets(Set(a, nullptr));
    // Opens the render pass, so the requests below have to wait for its end.
    device->BeforeDrawCall();
    Context().RequestCommit();
    Context().RequestCommit();
    EXPECT_EQ(CommittedCount(), 0u);
    EXPECT_TRUE(Context().IsCommitRequested());
    // Ending the pass carries out the pending commit. The two requests count as one because the
    // request is a flag that the commit clears.
    device->EndCurrentRenderPass(true);
    EXPECT_EQ(CommittedCount(), 1u);
    EXPECT_FALSE(Context().IsCommitRequested());
    Context().GetBlitEncoder();
    Context().EndBlitEncoder();
    Context().RequestCommit(); // no render encoder: at once
    EXPECT_EQ(CommittedCount(), 2u);
}

TEST_F(MetalContextTest, WaitModeTwoReturnsWithTheComputeThenTheMainBufferCompleted)
{
    std::vector<int32_t> order;
    // Completion handlers may run on another thread, so the shared list is written and read under
    // a lock.
    std::mutex orderMutex;
    auto note = [&](int32_t which)
    {
        return [&, which](MTLCommandBuffer&)
        {
            std::lock_guard<std::mutex> lock(orderMutex);
            order.push_back(which);
        };
    };
    // Blit work first, so that the main command buffer exists before the compute one.
    ASSERT_NE(Context().GetBlitEncoder(), nullptr);
    Context().EndBlitEncoder();
    ASSERT_NE(Context().GetTessellationComputeEncoder(), nullptr); // the compute buffer, made after the main one
    MTLCommandBuffer* compute = Context().GetComputeCommandBuffer();
    MTLCommandBuffer* main = Context().GetCommandBuffer(false);
    // The context lets go of both buffers in Commit; the extra references keep them alive for the
    // status checks and are given back at the end.
    compute->retain();
    main->retain();
    compute->addCompletedHandler(note(1));
    main->addCompletedHandler(note(2));
    // Completed blocks until both buffers are done, so no further wait is needed before reading
    // the order.
    Context().Commit(MetalCommitWait::Completed);
    EXPECT_EQ(compute->status(), MTLCommandBufferStatus::Completed);
    EXPECT_EQ(main->status(), MTLCommandBufferStatus::Completed);
    {
        std::lock_guard<std::mutex> lock(orderMutex);
        EXPECT_EQ(order, (std::vector<int32_t>{1, 2}));
    }
    EXPECT_EQ(Context().GetCommandBuffer(false), nullptr);
    EXPECT_EQ(Context().GetComputeCommandBuffer(), nullptr);
    compute->release();
    main->release();
}

TEST_F(MetalContextTest, AQueueChangeCommitsTheOpenCommandBufferFirst)
{
    MTLCommandBuffer* first = Context().GetCommandBuffer(true);
    ASSERT_NE(first, nullptr);
    MetalDisplay& display = GetMainMetalDisplay();
    // Tearing down and setting up the display's rendering replaces its command queue while a
    // buffer of the old queue is still open.
    display.DestroyRendering();
    display.InitRendering(*GetMetalGlobals().device);
    // Asking for a buffer is what brings out the change: the open one is committed and a new one
    // is made on the display's present queue.
    MTLCommandBuffer* second = Context().GetCommandBuffer(true);
    ASSERT_EQ(CommittedCount(), 1u);
    EXPECT_EQ(Committed()[0], first);
    EXPECT_NE(second, first);
    EXPECT_EQ(&second->commandQueue(), display.GetSurfaceMTL()->commandQueue);
}

TEST_F(MetalContextTest, DebugNamesOpenedWithoutAnEncoderAppearOnTheNext)
{
    device->BeginDebugGroup("Shadows");
    device->BeginDebugGroup("Cascade");
    // Both open names are replayed here as pushes. The end that follows pops "Cascade" on this
    // encoder.
    Context().GetBlitEncoder();
    device->EndDebugGroup();
    // "Shadows" is still open, so it is popped before endEncoding to keep pushes and pops balanced
    // within the encoder.
    Context().EndBlitEncoder();
    // No encoder is open, so only the name is removed and no pop is recorded; the second encoder
    // therefore gets nothing but its endEncoding.
    device->EndDebugGroup();
    device->EndDebugGroup(); // more ends than groups: nothing
    Context().GetBlitEncoder();
    Context().EndBlitEncoder();
    Context().Commit(MetalCommitWait::None);
    ASSERT_EQ(CommittedCount(), 1u);
    EXPECT_EQ(CallNames(*Committed()[0]),
              (std::vector<std::string>{"pushDebugGroup Shadows", "pushDebugGroup Cascade", "popDebugGroup",
                                        "popDebugGroup", "endEncoding", "endEncoding"}));
    EXPECT_TRUE(GetMetalGlobals().debugGroupNames.empty());
}

TEST_F(MetalContextTest, FencesOrderEncodersOnlyWhileHeapTargetsAreUsed)
{
    RenderSurfaceMetal* a = MakeSurface("A", true);
    device->SetRenderTargets(Set(a, nullptr));
    device->BeforeDrawCall();
    device->EndCurrentRenderPass(true);
    Context().GetBlitEncoder();
    device->Flush(); // the commit ends the blit encoder too
    EXPECT_EQ(Context().GetFencesMade(), 0u);
    EXPECT_EQ(Context().GetCurrentEncoder(), nullptr);

    MTLHeapDescriptor heapDescriptor;
    heapDescriptor.size = 1 << 20;
    MTLHeap* heap = GetMetalGlobals().device->newHeapWithDescriptor(heapDescriptor);
    RenderSurfaceMetal* onHeap = MakeSurface("H", true);
    MTLTextureDescriptor descriptor;
    // The surface's own texture is swapped for one allocated from the heap, which is what makes it
    // a heap render target.
    MTLRelease(onHeap->texture);
    onHeap->texture = heap->newTextureWithDescriptor(descriptor);
    device->SetRenderTargets(Set(onHeap, nullptr));
    EXPECT_TRUE(Context().UsesHeapTargets());
    device->BeforeDrawCall();
    device->EndCurrentRenderPass(true);
    Context().GetBlitEncoder();
    Context().EndBlitEncoder();
    device->Flush();
    EXPECT_FALSE(Context().UsesHeapTargets()); // until the next heap target after the commit
    // One fence for the render pass and one for the blit encoder. Each encoder updates its own,
    // but only the blit has an earlier one to wait for.
    EXPECT_EQ(Context().GetFencesMade(), 2u);
    const std::vector<std::string> names = CallNames(*Committed().back());
    EXPECT_EQ(std::count(names.begin(), names.end(), "updateFence"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "waitForFence"), 1); // the blit waits for the pass
    MTLRelease(heap);
}

TEST_F(MetalContextTest, TheEndOfPassCallbackRunsAfterEveryPass)
{
    int32_t calls = 0;
    // The callback gets the address of a local counter, so it must be removed before the test
    // returns.
    Context().SetEndOfPassCallback([](void* data) { ++*static_cast<int32_t*>(data); }, &calls);
    RenderSurfaceMetal* a = MakeSurface("A", true);
    device->SetRenderTargets(Set(a, nullptr));
    device->BeforeDrawCall();
    device->EndCurrentRenderPass(true);
    // With no pass open the clear is a pass of its own, performed by the flush.
    device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    device->Flush();
    // One call for the pass ended above and one for the pass that the flush opens to perform the
    // clear.
    EXPECT_EQ(calls, 2);
    Context().SetEndOfPassCallback(nullptr, nullptr);
}
} // namespace MetalCommandContextTests
