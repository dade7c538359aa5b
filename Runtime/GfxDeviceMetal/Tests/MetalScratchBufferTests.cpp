// Metal scratch buffers as tables of frames and requests: a chunk started at each frame's first
// allocation, reuse only after the GPU completed the chunk's frame, the one-chunk pool given a fresh
// buffer, power-of-two growth, trimming bounds, the deferred list, failed buffer creation.
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"

#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/Metal/Metal.h"

#include <gtest/gtest.h>

#include <memory>

namespace MetalScratchBufferTests
{
constexpr uint32_t kMiB = 1024 * 1024;
constexpr uint32_t kShared = 0;

// The frame index and completed frame index set by hand over the stand-in's system device.
class MetalScratchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Frame = GetMetalFrameIndex().load();
        m_Completed = GetMetalGlobals().completedFrameIndex.load();
        m_Device = GetMetalGlobals().device;
        GetMetalGlobals().device = MTLCreateSystemDefaultDevice();
        SetFrame(100, 0);
    }
    void TearDown() override
    {
        ReleaseDeferredScratchChunks(true);
        MTLRelease(GetMetalGlobals().device);
        GetMetalGlobals().device = m_Device;
        GetMetalFrameIndex().store(m_Frame);
        GetMetalGlobals().completedFrameIndex.store(m_Completed);
    }
    static void SetFrame(int32_t frame, int32_t completed)
    {
        GetMetalFrameIndex().store(frame);
        GetMetalGlobals().completedFrameIndex.store(completed);
    }
    // One allocation's record, its buffer reference dropped at once: the pointer stays for
    // comparison while the pool keeps its own reference.
    static MetalScratchAllocation Take(MetalScratchBuffer& scratch, uint32_t size,
                                       uint32_t alignment = MetalScratchBuffer::kAlignment)
    {
        MetalScratchAllocation allocation;
        scratch.Allocate(size, &allocation, alignment);
        if (allocation.buffer != nullptr)
            allocation.buffer->release();
        return allocation;
    }

private:
    int32_t m_Frame = 0;
    int32_t m_Completed = 0;
    MTLDevice* m_Device = nullptr;
};

TEST_F(MetalScratchTest, FramesAndRequestsGiveTheChunksTheTableSays)
{
    struct Step
    {
        const char* label;
        int32_t frame, completed;
        uint32_t size, alignment;
        uint32_t offset; // of the piece
        size_t chunks;   // in the pool afterwards
        bool sameBuffer; // as the previous step's
    };
    const Step steps[] = {
        {"first allocation", 100, 0, 100, 64, 0, 1, false},
        {"same frame: bumped to 64", 100, 0, 10, 64, 128, 1, true},
        {"alignment 0: unaligned", 100, 0, 8, 0, 138, 1, true},
        {"next frame, chunk in flight: a new chunk", 101, 100, 16, 64, 0, 2, false},
        {"a completed chunk is reused from the front", 102, 101, 16, 64, 0, 2, false},
        {"5 MiB on a 4 MiB pool: a new chunk of 8 MiB", 102, 101, 5 * kMiB, 64, 0, 3, false},
    };
    MetalScratchBuffer scratch(0, 4 * kMiB, 16, 4, kShared);
    MTLBuffer* previous = nullptr;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.label);
        SetFrame(s.frame, s.completed);
        const MetalScratchAllocation a = Take(scratch, s.size, s.alignment);
        EXPECT_EQ(a.offset, s.offset);
        EXPECT_EQ(a.size, s.size);
        EXPECT_EQ(a.frame, static_cast<uint32_t>(s.frame));
        EXPECT_EQ(scratch.GetChunkCount(), s.chunks);
        EXPECT_EQ(a.buffer == previous, s.sameBuffer);
        EXPECT_EQ(scratch.GetCurrentChunk()->frame, s.frame);
        previous = a.buffer;
    }
    EXPECT_EQ(previous->length(), 8u * kMiB);
    EXPECT_EQ(previous->label, "ScratchBuffer0_2");
}

TEST_F(MetalScratchTest, TheOneChunkPoolGivesItsChunkAFreshBufferRatherThanWait)
{
    MetalScratchBuffer scratch(3, 4 * kMiB, 1, 1, static_cast<uint64_t>(MTLStorageMode::Private) << 4);
    SetFrame(100, 0);
    MetalScratchAllocation first;
    EXPECT_EQ(scratch.Allocate(64, &first, MetalScratchBuffer::kAlignment), nullptr); // no CPU address
    ASSERT_NE(first.buffer, nullptr);
    EXPECT_EQ(first.storageMode, static_cast<uint64_t>(MTLStorageMode::Private));
    const MetalScratchBuffer::Chunk* chunk = scratch.GetCurrentChunk();
    SetFrame(101, 100); // frame 100 still on the GPU
    MetalScratchAllocation second;
    scratch.Allocate(64, &second, MetalScratchBuffer::kAlignment);
    EXPECT_EQ(scratch.GetCurrentChunk(), chunk);
    EXPECT_NE(second.buffer, first.buffer);
    EXPECT_EQ(second.buffer->label, "ScratchBuffer3");
    EXPECT_EQ(first.buffer->retainCount(), 1); // the pool let go; the first user keeps it
    MTLRelease(first.buffer);
    MTLRelease(second.buffer);
}

TEST_F(MetalScratchTest, TrimmingRemovesAFewCompletedChunksAndKeepsTheMinimum)
{
    MetalScratchBuffer scratch(0, 1024, 16, 4, kShared);
    SetFrame(100, 0);
    for (int32_t i = 0; i < 10; ++i)
        Take(scratch, 1024); // each fills a chunk: ten chunks in one frame
    ASSERT_EQ(scratch.GetChunkCount(), 10u);
    int32_t frame = 100;
    // Frames of one small allocation each, every earlier frame completed.
    auto frames = [&](int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            scratch.FrameUpdate();
            ++frame;
            SetFrame(frame, frame);
            Take(scratch, 16);
        }
    };
    // While the measured need is high (three times ten, then fewer) the pool grows rather than
    // reuse: two more chunks before the average falls to one chunk a frame.
    frames(59);
    EXPECT_EQ(scratch.GetChunkCount(), 12u);
    EXPECT_EQ(scratch.GetReuseThreshold(), 3);
    frames(1); // the 60th update trims max(1, (11 - 1) / 3) = 3 of the 11 completed free chunks
    EXPECT_EQ(scratch.GetChunkCount(), 9u);
    frames(60);
    EXPECT_EQ(scratch.GetChunkCount(), 7u); // max(1, (8 - 1) / 3) = 2
    frames(600);
    EXPECT_EQ(scratch.GetChunkCount(), 5u); // four kept besides the current chunk
}

TEST_F(MetalScratchTest, ADestroyedBuffersChunkInFlightIsFreedOnlyAfterItsFrame)
{
    const size_t live = MTLLiveObjectCount();
    SetFrame(105, 0);
    auto scratch = std::make_unique<MetalScratchBuffer>(1, 4096, 16, 4, kShared);
    Take(*scratch, 64);
    scratch.reset();
    EXPECT_EQ(GetDeferredScratchChunkCount(), 1u);
    struct Step
    {
        int32_t frame, completed;
        size_t left;
    };
    const Step steps[] = {{110, 105, 1}, {111, 106, 1}, {120, 106, 0}};
    for (const Step& s : steps)
    {
        SetFrame(s.frame, s.completed);
        ReleaseDeferredScratchChunks(false);
        EXPECT_EQ(GetDeferredScratchChunkCount(), s.left) << "frame " << s.frame;
    }
    EXPECT_EQ(MTLLiveObjectCount(), live);
}

TEST_F(MetalScratchTest, AFailedBufferCreationGivesNullAndNoMessage)
{
    MTLDevice* device = GetMetalGlobals().device;
    GetMetalGlobals().device = nullptr; // the layer makes no buffers
    LogCapture capture;
    {
        MetalScratchBuffer scratch(0, 4096, 16, 4, kShared);
        MetalScratchAllocation allocation;
        EXPECT_EQ(scratch.Allocate(64, &allocation, MetalScratchBuffer::kAlignment), nullptr);
        EXPECT_EQ(allocation.buffer, nullptr);
    }
    EXPECT_TRUE(capture.GetConsoleText().empty());
    EXPECT_EQ(capture.GetEntries().size(), 0u);
    GetMetalGlobals().device = device;
}
} // namespace MetalScratchBufferTests
