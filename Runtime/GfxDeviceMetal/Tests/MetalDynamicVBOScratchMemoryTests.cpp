// The Metal device's transient geometry memory: acquisitions in one frame adjacent in one chunk of
// scratch buffer 0, the next frame's in a fresh chunk, the buffer's size that of its last
// acquisition, a scratch memory destroyed without a block, and a failed acquisition leaving no
// storage.
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/MetalDynamicVBOScratchMemory.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include <gtest/gtest.h>

namespace MetalDynamicVBOScratchMemoryTests
{
class MetalTransientTest : public MetalFrameTest
{
protected:
    void TearDown() override
    {
        if (memory != nullptr)
            QUARN_DELETE(memory, kMemGfxDevice);
        if (buffer != nullptr)
            device->ReleaseBuffer(buffer);
        MetalFrameTest::TearDown();
    }
    void Create()
    {
        buffer = static_cast<BufferMetal*>(device->CreateTransientBuffer(0, kGfxBufferTargetVertex, &memory));
        ASSERT_NE(buffer, nullptr);
        ASSERT_NE(memory, nullptr);
    }
    DynamicVBOScratchMemory* memory = nullptr;
    BufferMetal* buffer = nullptr;
};

TEST_F(MetalTransientTest, AcquisitionsShareAChunkInAFrameAndTheNextFrameStartsAFreshOne)
{
    Create();
    EXPECT_FALSE(buffer->OwnsStorage());
    EXPECT_EQ(buffer->GetSize(), 0u);
    EXPECT_EQ(device->BeginBufferWrite(buffer, 0, 0), nullptr); // no chunk acquired
    memory->AcquireChunk(buffer, 100);
    const MetalScratchAllocation first = buffer->GetAllocation();
    EXPECT_EQ(buffer->GetSize(), 100u);
    memory->AcquireChunk(buffer, 40);
    const MetalScratchAllocation second = buffer->GetAllocation();
    EXPECT_EQ(second.buffer, first.buffer);
    EXPECT_EQ(second.offset, first.offset + 128); // 100 rounded up to 64
    EXPECT_EQ(buffer->GetSize(), 40u);
    auto* bytes = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 0, 0));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes, static_cast<uint8_t*>(second.contents) + second.offset);
    device->EndBufferWrite(buffer, 40);
    GetMetalFrameIndex().fetch_add(1);
    memory->AcquireChunk(buffer, 40);
    EXPECT_EQ(buffer->GetAllocation().offset, 0u); // a fresh chunk for the new frame
    EXPECT_NE(buffer->GetAllocation().buffer, first.buffer);
}

TEST_F(MetalTransientTest, AScratchMemoryThatNeverAcquiredGoesWithoutFailure)
{
    const size_t live = MTLLiveObjectCount();
    Create();
    QUARN_DELETE(memory, kMemGfxDevice);
    memory = nullptr;
    device->ReleaseBuffer(buffer);
    buffer = nullptr;
    EXPECT_EQ(MTLLiveObjectCount(), live);
}

TEST_F(MetalTransientTest, AFailedAcquisitionLeavesNoStorage)
{
    Create();
    memory->AcquireChunk(buffer, 64);
    ASSERT_NE(buffer->GetAllocation().buffer, nullptr);
    // The next frame needs a new chunk, whose buffer cannot be made without a device.
    MTLDevice* saved = GetMetalGlobals().device;
    GetMetalGlobals().device = nullptr;
    GetMetalFrameIndex().fetch_add(1);
    memory->AcquireChunk(buffer, 64);
    GetMetalGlobals().device = saved;
    EXPECT_EQ(buffer->GetAllocation().buffer, nullptr);
    EXPECT_EQ(buffer->GetSize(), 0u);
    EXPECT_EQ(device->BeginBufferWrite(buffer, 0, 0), nullptr);
}

// The per-thread transient buffers of the geometry code take their memory from the device's
// scratch memory: every reservation a fresh block at offset 0, adjacent within a frame.
TEST_F(MetalTransientTest, TheThreadsTransientBuffersTakeEveryChunkFromTheScratchMemory)
{
    const size_t live = MTLLiveObjectCount();
    uint64_t offset = 1;
    const TransientBufferRef first = BeginDynamicGeometryChunk(*device, kGfxBufferTargetVertex, 100, 24, &offset);
    ASSERT_NE(first.buffer, nullptr);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(first.buffer->GetSize(), 2400u);
    auto& transient = *static_cast<BufferMetal*>(first.buffer);
    EXPECT_FALSE(transient.OwnsStorage());
    const MetalScratchAllocation a = transient.GetAllocation();
    ASSERT_NE(device->BeginBufferWrite(first.buffer, 0, 2400), nullptr);
    device->EndBufferWrite(first.buffer, 2400);

    const TransientBufferRef second = BeginDynamicGeometryChunk(*device, kGfxBufferTargetVertex, 10, 36, &offset);
    EXPECT_EQ(second.buffer, first.buffer);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(first.buffer->GetSize(), 360u);
    EXPECT_EQ(transient.GetAllocation().buffer, a.buffer);
    EXPECT_EQ(transient.GetAllocation().offset, a.offset + 2432); // 2400 rounded up to 64
    ReleaseAllDynamicBuffers(*device);
    EXPECT_EQ(GetDynamicVBOThreadData().vertex.buffer, nullptr);
    EXPECT_EQ(GetDynamicVBOThreadData().vertex.scratch, nullptr);
    device->UpdateFrameResources();
    EXPECT_LE(MTLLiveObjectCount(), live + 1); // at most the scratch buffer's chunk, kept for reuse
}
} // namespace MetalDynamicVBOScratchMemoryTests
