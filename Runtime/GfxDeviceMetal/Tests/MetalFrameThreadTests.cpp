// The Metal device's frames with completion on the stand-in's thread as early as it comes: the
// handlers only publish the completed frame index and signal the frame semaphore, while another
// thread allocates scratch memory and takes transient geometry chunks as geometry code does, and the
// main thread writes direct-write buffers. Run again under ThreadSanitizer.
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/MetalDynamicVBOScratchMemory.h"
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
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

TEST_F(MetalDeviceThreads, TransientChunksAreTakenOnTheGeometryThreadWhileTheDeviceRunsFrames)
{
    DynamicVBOScratchMemory* memory = nullptr;
    auto* buffer = static_cast<BufferMetal*>(device->CreateTransientBuffer(0, kGfxBufferTargetVertex, &memory));
    std::atomic<bool> stop{false};
    std::thread frames(
        [&]
        {
            while (!stop.load())
            {
                device->BeginFrame();
                device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
                device->PresentFrame();
                device->EndFrame();
            }
        });
    int32_t written = 0;
    for (int32_t i = 0; i < 2000; ++i)
    {
        memory->AcquireChunk(buffer, 256);
        const MetalScratchAllocation& block = buffer->GetAllocation();
        if (block.contents == nullptr)
            continue;
        memset(static_cast<uint8_t*>(block.contents) + block.offset, i & 0xFF, 256);
        ++written;
    }
    stop = true;
    frames.join();
    EXPECT_EQ(written, 2000);
    EXPECT_EQ(buffer->GetTransientSize(), 256u);
    QUARN_DELETE(memory, kMemGfxDevice);
    device->ReleaseBuffer(buffer);
}

// The main thread maps a direct-write buffer before the device thread gave it storage (the map
// waits for SetBufferData) and takes its own transient geometry chunks while the device thread runs
// frames.
TEST_F(MetalDeviceThreads, DirectMapsAndTransientChunksOfTheMainThreadWhileTheDeviceRunsOnAnother)
{
    GfxBufferDesc desc;
    desc.size = 64;
    desc.mode = kGfxBufferModeDirect;
    desc.target = kGfxBufferTargetVertex;
    GfxBuffer* direct = device->CreateBuffer(desc);
    std::atomic<bool> stop{false};
    std::thread deviceThread(
        [&]
        {
            device->BeginFrame();
            device->SetBufferData(direct, nullptr, 64);
            device->EndFrame();
            while (!stop.load())
            {
                device->BeginFrame();
                device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
                device->PresentFrame();
                device->EndFrame();
            }
        });
    // Without waiting this map would find no storage and give null.
    auto* bytes = static_cast<uint8_t*>(device->MapBufferRangeDirect(direct, 0, 64));
    ASSERT_NE(bytes, nullptr);
    memset(bytes, 0x3C, 64);
    device->UnmapBufferDirect(direct, 64);
    int32_t chunks = 0;
    for (int32_t i = 0; i < 500; ++i)
    {
        uint64_t offset = 0;
        const TransientBufferRef chunk = BeginDynamicGeometryChunk(*device, kGfxBufferTargetVertex, 16, 32, &offset);
        if (void* write = device->BeginBufferWrite(chunk.buffer, offset, 16 * 32))
        {
            memset(write, i & 0xFF, 16 * 32);
            device->EndBufferWrite(chunk.buffer, 16 * 32);
            ++chunks;
        }
    }
    stop = true;
    deviceThread.join();
    EXPECT_EQ(chunks, 500);
    const MetalScratchAllocation& block = static_cast<BufferMetal*>(direct)->GetAllocation();
    EXPECT_EQ(static_cast<const uint8_t*>(block.contents)[block.offset + 63], 0x3C);
    ReleaseAllDynamicBuffers(*device);
    device->ReleaseBuffer(direct);
}
} // namespace MetalFrameThreadTests
