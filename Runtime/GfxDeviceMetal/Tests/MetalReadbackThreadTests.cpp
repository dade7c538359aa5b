// The Metal device's readbacks and frame timing with completion on the stand-in's thread as early as
// it comes: the completion handlers fill readback destinations and status words and store GPU
// times while the device's thread waits on the status and another thread captures frame timings.
// Run again under ThreadSanitizer.
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace MetalReadbackThreadTests
{
using MetalDeviceThreads = MetalFrameTest;
// Upload and readback both name this format, so the bytes should come back unconverted. At 4 bytes
// a texel, the 4 x 4 texture takes 64 bytes and a row 16.
constexpr int32_t kGraphicsRGBA8 = 8;

TEST_F(MetalDeviceThreads, EachWaitedReadbackHoldsTheBytesTheCompletionThreadCopied)
{
    constexpr uint32_t kID = 401;
    std::vector<uint8_t> texels(64);
    // The values run from 0 to 189 without wrapping, so no two bytes are equal and a wrong row or
    // offset can't compare equal.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(i * 3);
    device->UploadTexture2D(TextureID(kID), kTexDim2D, texels.data(), 64, 4, 4, kGraphicsRGBA8, 1, 0, 0);
    GfxAsyncReadbackData* record = device->CreateAsyncReadbackData();
    for (int32_t round = 0; round < 50; ++round)
    {
        // A fresh zeroed destination each round keeps bytes from an earlier round from passing for
        // this one's.
        std::vector<uint8_t> destination(16, 0);
        record->m_Destination = destination.data();
        record->m_DestinationSize = 16;
        AsyncReadbackRequest request;
        request.kind = AsyncReadbackSourceKind::Texture;
        request.texture = TextureID(kID);
        request.graphicsFormat = kGraphicsRGBA8;
        // Rounds walk through the four rows: round 6 asks for row 2, which is bytes 32 to 47 of
        // the upload.
        request.y = round % 4;
        request.width = 4;
        request.height = 1;
        request.depth = 1;
        request.size = 16;
        device->RequestAsyncReadback(record, request);
        // With true the update waits for the request, so the status is final on return and the
        // destination outlives the copy into it.
        device->UpdateAsyncReadback(record, true);
        ASSERT_EQ(record->m_Status, GfxAsyncReadbackData::kStatusDone);
        EXPECT_EQ(destination, std::vector<uint8_t>(texels.begin() + 16 * (round % 4),
                                                    texels.begin() + 16 * (round % 4 + 1)));
    }
    // A record whose request is in flight waits for it before it goes.
    std::vector<uint8_t> last(16, 0);
    record->m_Destination = last.data();
    AsyncReadbackRequest request;
    request.kind = AsyncReadbackSourceKind::Texture;
    request.texture = TextureID(kID);
    request.graphicsFormat = kGraphicsRGBA8;
    request.width = 4;
    request.height = 1;
    request.depth = 1;
    device->RequestAsyncReadback(record, request);
    // Nothing else waits for this last request. The bytes compared below are there only if the
    // deletion waits for the copy, and the deletion also nulls the caller's pointer.
    device->DeleteAsyncReadbackData(record);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(last, std::vector<uint8_t>(texels.begin(), texels.begin() + 16));
    device->DeleteTexture(TextureID(kID));
}

TEST_F(MetalDeviceThreads, FrameTimingsAreCapturedOnAnotherThreadWhileGPUTimesArrive)
{
    // The device with the setting on.
    QUARN_DELETE(device, kMemGfxDevice);
    device = nullptr;
    GetGraphicsCaps().Reset();
    GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    const GfxDeviceServiceHooks saved = hooks;
    // The hook has to be in place before StartDevice, as the saved hooks return right after it and
    // the device must have seen the setting by then.
    hooks.getEnableFrameTimingStats = []() { return true; };
    StartDevice();
    hooks = saved;
    MTLSetCommandBufferGPUDuration(0.002);
    FrameTimingManagerMetal& timing = device->GetFrameTimingMetal();
    std::atomic<bool> stop{false};
    // The reader captures without pause while this thread records frames, so captures overlap with
    // GPU times being stored by the completion thread.
    std::thread reader(
        [&]
        {
            while (!stop.load())
                timing.CaptureFrameTimingsUpTo(FrameTimingManager::kFrameCount);
        });
    for (int32_t frame = 0; frame < 50; ++frame)
    {
        device->BeginFrame();
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->PresentFrame();
        device->EndFrame();
    }
    stop = true;
    reader.join();
    // Completion must be idle before the duration returns to zero and the last capture runs.
    // Otherwise the newest frames could still lack the 0.002 s checked below.
    MTLWaitForCompletionIdle();
    MTLSetCommandBufferGPUDuration(0.0);
    timing.CaptureFrameTimings();
    EXPECT_EQ(timing.GetSnapshotCount(), FrameTimingManager::kFrameCount);
    EXPECT_NEAR(timing.GetMainGPUTime(), 0.002, 1e-9);
}
} // namespace MetalReadbackThreadTests
