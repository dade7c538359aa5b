// The Metal device's buffers on the stand-in: blocks of a buffer's own ring, dynamic writes that
// never touch a block the GPU may still read, in-place writes once its frame completed, compute
// buffers' counter word, zero-size buffers and writes outside a buffer.
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace BufferMetalTests
{
using MetalBufferTest = MetalFrameTest;

BufferMetal* Make(GfxDevice& device, uint32_t size, uint32_t mode, uint32_t target = kGfxBufferTargetVertex,
                  const void* data = nullptr)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.mode = mode;
    desc.target = target;
    desc.bufferID = 7;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    device.SetBufferData(buffer, data, size);
    return static_cast<BufferMetal*>(buffer);
}

std::vector<uint8_t> Bytes(const MetalScratchAllocation& block, uint32_t length)
{
    const auto* start = static_cast<const uint8_t*>(block.contents) + block.offset;
    return std::vector<uint8_t>(start, start + length);
}

TEST_F(MetalBufferTest, WritesGoToFreshBlocksWhileTheGPUMayReadAndInPlaceOnceItsFrameCompleted)
{
    struct Step
    {
        const char* label;
        int32_t completedLag; // completed frame index = frame index - lag
        bool newBlock;
    };
    const uint8_t first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    BufferMetal* buffer = Make(*device, 8, kGfxBufferModeDynamic, kGfxBufferTargetVertex, first);
    const int32_t frame = GetMetalFrameIndex().load();
    const int32_t completed = GetMetalGlobals().completedFrameIndex.load();
    const Step steps[] = {
        {"a second write in the frame: a new block seeded from the first", 1, true},
        {"the frame not completed: another new block", 0, true},
        {"the block's frame completed: written in place", -1, false},
    };
    uint8_t value = 20;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.label);
        GetMetalGlobals().completedFrameIndex.store(frame - s.completedLag);
        const MetalScratchAllocation before = buffer->GetAllocation();
        const std::vector<uint8_t> old = Bytes(before, 8);
        auto* bytes = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 2, 1));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(buffer->GetAllocation().buffer != before.buffer || buffer->GetAllocation().offset != before.offset,
                  s.newBlock);
        EXPECT_EQ(buffer->WasCarriedOver(), s.newBlock);
        EXPECT_EQ(Bytes(buffer->GetAllocation(), 8), old); // the new block starts from the old contents
        *bytes = value;
        device->EndBufferWrite(buffer, 1);
        if (s.newBlock)
            EXPECT_EQ(Bytes(before, 8), old); // what the GPU may read is untouched
        EXPECT_EQ(Bytes(buffer->GetAllocation(), 8)[2], value);
        ++value;
    }
    GetMetalGlobals().completedFrameIndex.store(completed);
    device->ReleaseBuffer(buffer);
}

TEST_F(MetalBufferTest, EightFramesOfWritesWithCompletionHeldLeaveEveryBlockInFlightUnchanged)
{
    MTLSetCompletionHeld(true);
    BufferMetal* buffer = Make(*device, 16, kGfxBufferModeDynamic);
    std::vector<std::pair<MetalScratchAllocation, std::vector<uint8_t>>> inFlight;
    for (uint8_t frame = 0; frame < 8; ++frame)
    {
        device->BeginFrame();
        auto* bytes = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 0, 16));
        ASSERT_NE(bytes, nullptr);
        memset(bytes, frame + 1, 16);
        device->EndBufferWrite(buffer, 16);
        MetalScratchAllocation block = buffer->GetAllocation();
        block.buffer->retain();
        inFlight.emplace_back(block, Bytes(block, 16));
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        if (frame < 3) // four frames in flight at most: the fifth would wait for the GPU
            device->PresentFrame();
        device->EndFrame();
    }
    for (auto& [block, bytes] : inFlight)
    {
        EXPECT_EQ(Bytes(block, 16), bytes);
        MTLRelease(block.buffer);
    }
    MTLSetCompletionHeld(false);
    // Once a frame after the last write's completed, the next write is in place.
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        device->BeginFrame();
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->PresentFrame();
        device->EndFrame();
    }
    MTLWaitForCompletionIdle();
    const MetalScratchAllocation before = buffer->GetAllocation();
    device->BeginFrame();
    device->BeginBufferWrite(buffer, 0, 16);
    device->EndBufferWrite(buffer, 16);
    EXPECT_EQ(buffer->GetAllocation().buffer, before.buffer);
    device->ReleaseBuffer(buffer);
}

TEST_F(MetalBufferTest, ComputeZeroSizeAndOutOfRangeBuffersAsATable)
{
    LogCapture capture;
    BufferMetal* compute = Make(*device, 16, kGfxBufferModeImmutable, 0x10);
    EXPECT_EQ(compute->GetBlockLength(), 20u);
    EXPECT_EQ(compute->GetDataOffset(), 4u);
    EXPECT_TRUE(compute->IsDynamic());
    EXPECT_EQ(compute->GetName(), "Compute_7");
    EXPECT_EQ(compute->GetAllocation().buffer->label, "Compute_7");
    EXPECT_EQ(Bytes(compute->GetAllocation(), 4), (std::vector<uint8_t>{0, 0, 0, 0})); // the counter starts at 0

    BufferMetal* empty = Make(*device, 0, kGfxBufferModeImmutable);
    EXPECT_EQ(empty->GetBlockLength(), 1u);
    EXPECT_FALSE(empty->IsDynamic());
    EXPECT_NE(capture.GetConsoleText().find("Metal: buffer with 0 size was requested\n"), core::string::npos);

    const uint8_t data[4] = {9, 8, 7, 6};
    BufferMetal* fixed = Make(*device, 4, kGfxBufferModeImmutable, kGfxBufferTargetIndex, data);
    EXPECT_EQ(Bytes(fixed->GetAllocation(), 4), (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(device->GetStats().indexUploads, 1u);
    EXPECT_EQ(device->BeginBufferWrite(fixed, 3, 2), nullptr); // past the end: nothing to write into
    EXPECT_EQ(device->BeginBufferWrite(fixed, 5, 0), nullptr);
    const uint8_t more[4] = {1, 1, 2, 2};
    device->UpdateBuffer(fixed, more);
    EXPECT_EQ(Bytes(fixed->GetAllocation(), 4), (std::vector<uint8_t>{1, 1, 2, 2}));
    for (BufferMetal* buffer : {compute, empty, fixed})
        device->ReleaseBuffer(buffer);
    EXPECT_EQ(device->GetRegisteredBufferCount(), 0u);
}
} // namespace BufferMetalTests
