// Compute buffers written, copied and read back, at once and asynchronously, on the OpenGL ES 3.2
// device over Mesa's llvmpipe: the same sequence gives the same buffer bytes and readback bytes in
// mode 0 (the device called directly), mode 1 (the client forwarding on this thread) and mode 2
// (the client recording, its worker replaying), and in mode 2 no call takes the device from the
// worker.
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace GfxDeviceClientComputeGLESTests
{
constexpr uint32_t kTargetStructured = 0x10;

struct Results
{
    std::vector<uint8_t> first;
    std::vector<uint8_t> copied;
    std::vector<uint8_t> firstReadback;
    std::vector<uint8_t> secondReadback;
    int32_t firstStatus = 0;
    int32_t secondStatus = 0;
};

std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 29 + seed * 83) ^ (i >> 3));
    return bytes;
}

GfxBuffer* MakeBuffer(GfxDevice& d, uint32_t id, uint32_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = kTargetStructured;
    desc.stride = 16;
    desc.bufferID = id;
    GfxBuffer* buffer = d.CreateBuffer(desc);
    d.SetBufferData(buffer, nullptr, size);
    return buffer;
}

// Writes, a whole-buffer copy, reads and two readbacks of one record, through the device given.
Results RunSequence(GfxDevice& d)
{
    Results results;
    GfxBuffer* first = MakeBuffer(d, 1, 256);
    GfxBuffer* second = MakeBuffer(d, 2, 256);
    GfxBuffer* third = MakeBuffer(d, 3, 256);
    d.SetComputeBufferData(MakeComputeBufferID(1), Pattern(256, 1).data(), 256, 0);
    d.SetComputeBufferData(MakeComputeBufferID(1), Pattern(40, 2).data(), 40, 100);
    d.SetComputeBufferData(MakeComputeBufferID(2), Pattern(256, 3).data(), 256, 0);
    d.CopyBuffer(second, third);
    d.SetComputeBufferData(MakeComputeBufferID(2), Pattern(16, 4).data(), 16, 0); // after the copy

    results.first.assign(256, 0xEE);
    d.GetComputeBufferData(MakeComputeBufferID(1), results.first.data(), 256, 0);
    results.copied.assign(64, 0xEE);
    d.GetComputeBufferData(MakeComputeBufferID(3), results.copied.data(), 64, 8);

    AsyncReadbackData* readback = d.CreateAsyncReadbackData();
    std::vector<uint8_t> destination(64, 0xEE);
    readback->m_Destination = destination.data();
    readback->m_DestinationSize = static_cast<uint32_t>(destination.size());
    AsyncReadbackRequest request;
    request.kind = AsyncReadbackSourceKind::Buffer;
    request.buffer = MakeComputeBufferID(1);
    request.offset = 80;
    request.size = 64;
    d.RequestAsyncReadback(readback, request);
    d.SetComputeBufferData(MakeComputeBufferID(1), Pattern(256, 5).data(), 256, 0); // not seen by the request
    d.UpdateAsyncReadback(readback, true);
    results.firstStatus = readback->m_Status;
    results.firstReadback = destination;

    request.buffer = MakeComputeBufferID(2);
    request.offset = 0;
    request.size = 32;
    d.RequestAsyncReadback(readback, request);
    d.UpdateAsyncReadback(readback, false);
    d.UpdateAsyncReadback(readback, true);
    results.secondStatus = readback->m_Status;
    results.secondReadback = destination;
    d.DeleteAsyncReadbackData(readback);
    for (GfxBuffer* buffer : {first, second, third})
        d.ReleaseBuffer(buffer);
    return results;
}

class GfxDeviceClientComputeGLES : public testing::Test
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        m_Mode = GetGfxThreadingMode();
        m_Caps = GetGraphicsCaps();
        m_API = GetSelectedGraphicsAPI();
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_Caps;
        SetSelectedGraphicsAPI(m_API);
        SetRealGfxDevice(nullptr);
        SetRealGfxDeviceThread(CurrentThread::GetID());
        SetGfxThreadingMode(m_Mode);
    }

    // The sequence on a new ES 3.2 device in the mode: called directly, or through a client in
    // front of it, which goes with the device afterwards.
    Results RunInMode(GfxThreadingMode mode)
    {
        PlayerGLESDevice player;
        EXPECT_TRUE(player.Start(6));
        GfxDeviceGLES* device = player.Get();
        if (device == nullptr)
            return Results();
        EXPECT_EQ(device->GetDeviceLevel(), kGfxLevelES32);
        if (mode == GfxThreadingMode::Direct)
            return RunSequence(*device);
        SetGfxThreadingMode(mode);
        GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 256u * 1024u);
        client->StartWithRealDevice(player.HandOver());
        SetGfxDevice(client);
        Results results = RunSequence(*client);
        EXPECT_EQ(client->IsThreaded(), mode == GfxThreadingMode::Threaded);
        for (int32_t family = 0; family < kGfxClientFamilyCount; ++family)
            EXPECT_EQ(client->GetHandOverCount(static_cast<GfxClientFamily>(family)), 0u) << family;
        SetGfxDevice(nullptr);
        client->StopWorkerThread();
        QUARN_DELETE(client, kMemGfxDevice); // and the device with it
        return results;
    }

private:
    GfxThreadingMode m_Mode = GfxThreadingMode::Direct;
    GraphicsCaps m_Caps;
    int32_t m_API = 0;
};

TEST_F(GfxDeviceClientComputeGLES, ComputeBufferWritesReadsAndReadbacksGiveTheSameBytesInModesZeroOneAndTwo)
{
    TestWatchdog watchdog("compute buffers in modes 0, 1 and 2");
    const Results direct = RunInMode(GfxThreadingMode::Direct);
    // What the device itself gives: the writes in order, the copy before the later write.
    std::vector<uint8_t> expected = Pattern(256, 1);
    const std::vector<uint8_t> middle = Pattern(40, 2);
    std::copy(middle.begin(), middle.end(), expected.begin() + 100);
    EXPECT_EQ(direct.first, expected);
    const std::vector<uint8_t> copied = Pattern(256, 3);
    EXPECT_EQ(direct.copied, std::vector<uint8_t>(copied.begin() + 8, copied.begin() + 72));
    EXPECT_EQ(direct.firstStatus, GfxAsyncReadbackData::kStatusDone);
    EXPECT_EQ(direct.firstReadback, std::vector<uint8_t>(expected.begin() + 80, expected.begin() + 144));
    EXPECT_EQ(direct.secondStatus, GfxAsyncReadbackData::kStatusDone);
    const std::vector<uint8_t> later = Pattern(16, 4);
    std::vector<uint8_t> second(copied.begin(), copied.begin() + 32);
    std::copy(later.begin(), later.end(), second.begin());
    EXPECT_EQ(std::vector<uint8_t>(direct.secondReadback.begin(), direct.secondReadback.begin() + 32), second);

    for (GfxThreadingMode mode : {GfxThreadingMode::SingleThreaded, GfxThreadingMode::Threaded})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        const Results other = RunInMode(mode);
        EXPECT_EQ(other.first, direct.first);
        EXPECT_EQ(other.copied, direct.copied);
        EXPECT_EQ(other.firstStatus, direct.firstStatus);
        EXPECT_EQ(other.firstReadback, direct.firstReadback);
        EXPECT_EQ(other.secondStatus, direct.secondStatus);
        EXPECT_EQ(other.secondReadback, direct.secondReadback);
    }
}
} // namespace GfxDeviceClientComputeGLESTests
