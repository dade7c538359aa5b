// Texture uploads through a threaded device: the worker reads pixels sent by address after the main
// thread has moved on, so the texture must keep them alive and unchanged until the upload has run.
// Each case runs once on a device that uploads in the call and once behind a threaded client whose
// worker is held until the texture has freed, rewritten or re-made its pixels; the device must
// receive the same bytes both times.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"

#include <functional>
#include <vector>

namespace Texture2DUploadThreadTestsCpp
{
using Call = RecordingGfxDevice::Call;

Semaphore s_Resume;

// Runs first on the recording thread (nothing to do there), then on the worker, which it holds.
void HoldWorker(GfxDevice&, bool onRenderThread)
{
    if (onRenderThread)
        s_Resume.WaitForSignal();
}

void Fill(Texture2D& texture, uint8_t seed)
{
    SharedTextureData* data = texture.GetTextureDataForWrite();
    for (size_t i = 0; i < data->GetImageSize(); ++i)
        data->GetData()[i] = static_cast<uint8_t>(i * 7 + seed);
}

struct Case
{
    const char* name;
    // Uploads, then does to the texture what must not reach a queued upload.
    std::function<void(Texture2D&)> run;
};

const Case kCases[] = {
    {"an unreadable texture frees its pixels after the upload",
     [](Texture2D& texture) {
         ASSERT_TRUE(texture.InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1));
         Fill(texture, 1);
         texture.SetIsReadable(false);
         texture.UploadTexture();
         EXPECT_EQ(texture.GetTextureData(), nullptr);
     }},
    {"pixels written and the texture re-made after the upload",
     [](Texture2D& texture) {
         ASSERT_TRUE(texture.InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1));
         Fill(texture, 2);
         texture.UploadTexture();
         Fill(texture, 3);
         ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
     }},
    {"the scaled and padded copies of a mipmapped texture without full NPOT",
     [](Texture2D& texture) {
         GetGraphicsCaps().m_NPOTSupport = 1;
         ASSERT_TRUE(texture.InitTexture(12, 10, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
         Fill(texture, 4);
         texture.UploadTexture();
     }},
    {"a compressed format the device decompresses",
     [](Texture2D& texture) {
         GetGraphicsCaps().m_FormatUsages[GetGraphicsFormatOfTextureFormat(kTexFormatETC2_RGBA8, false)] = 0;
         ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatETC2_RGBA8, 0, 1, 1));
         Fill(texture, 5);
         texture.UploadTexture();
         texture.SetIsReadable(false);
         texture.UploadTexture();
     }},
};
} // namespace Texture2DUploadThreadTestsCpp

class Texture2DUploadThread : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        m_PreviousDevice = GetUncheckedGfxDevice();
        m_PreviousMode = GetGfxThreadingMode();
    }
    void TearDown() override
    {
        GraphicsObjectTest::TearDown();
        SetGfxDevice(m_PreviousDevice);
        SetGfxThreadingMode(m_PreviousMode);
        SetRealGfxDevice(nullptr);
        SetRealGfxDeviceThread(CurrentThread::GetID());
        GetGraphicsCaps().Reset();
    }
    // A device that samples and filters every format, unless a case says otherwise.
    static void SetCaps()
    {
        GetGraphicsCaps().m_NPOTSupport = 2;
        GetGraphicsCaps().m_MaxTextureSize = 16384;
        for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
            usages = ~0u;
    }

    // The uploads a device that runs them in the call receives.
    std::vector<Texture2DUploadThreadTestsCpp::Call> UploadsInTheCall(const Texture2DUploadThreadTestsCpp::Case& c)
    {
        GetGraphicsCaps().Reset();
        RecordingGfxDevice device;
        SetCaps();
        SetGfxDevice(&device);
        c.run(MakeLoose<Texture2D>());
        GraphicsObjectTest::TearDown();
        SetGfxDevice(m_PreviousDevice);
        return device.CallsOf(Texture2DUploadThreadTestsCpp::Call::Kind::UploadTexture2D);
    }

    // The uploads the worker of a threaded client receives when it runs them only after the case
    // has finished with the texture, which is destroyed before the worker goes on.
    std::vector<Texture2DUploadThreadTestsCpp::Call> UploadsOnAHeldWorker(const Texture2DUploadThreadTestsCpp::Case& c)
    {
        using namespace Texture2DUploadThreadTestsCpp;
        TestWatchdog watchdog(c.name);
        GetGraphicsCaps().Reset();
        SetGfxThreadingMode(GfxThreadingMode::Threaded);
        RecordingGfxDevice* device = QUARN_NEW(RecordingGfxDevice, kMemGfxDevice);
        SetCaps();
        GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 1u << 20);
        client->StartWithRealDevice(device);
        SetGfxDevice(client);
        client->RunOnRenderThread(&HoldWorker);
        c.run(MakeLoose<Texture2D>());
        GraphicsObjectTest::TearDown();
        s_Resume.Signal();
        client->FinishRendering();
        std::vector<Call> uploads = device->CallsOf(Call::Kind::UploadTexture2D);
        SetGfxDevice(m_PreviousDevice);
        QUARN_DELETE(client, kMemGfxDevice); // deletes the real device with its worker
        return uploads;
    }

private:
    GfxDevice* m_PreviousDevice = nullptr;
    GfxThreadingMode m_PreviousMode = GfxThreadingMode::Direct;
};

TEST_F(Texture2DUploadThread, AQueuedUploadReadsThePixelsTheTextureHadWhenItWasMade)
{
    using namespace Texture2DUploadThreadTestsCpp;
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Call> expected = UploadsInTheCall(c);
        const std::vector<Call> queued = UploadsOnAHeldWorker(c);
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(queued.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(queued[i].width, expected[i].width);
            EXPECT_EQ(queued[i].uploadFlags, expected[i].uploadFlags);
            EXPECT_EQ(queued[i].bytes, expected[i].bytes);
        }
    }
}

TEST_F(Texture2DUploadThread, TemporaryPixelsAreCopiedAndTheTexturesOwnGoByAddress)
{
    using namespace Texture2DUploadThreadTestsCpp;
    // Bit 0 promises the pixels outlive the upload: only the texture's own pixels, which it holds until
    // the device has run the upload, go with it; decompressed levels are freed on return.
    const std::vector<Call> plain = UploadsInTheCall(kCases[1]);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].uploadFlags, kUploadTextureDefault | kUploadTextureReadable);
    const std::vector<Call> decompressed = UploadsInTheCall(kCases[3]);
    ASSERT_EQ(decompressed.size(), 2u);
    EXPECT_EQ(decompressed[0].uploadFlags, uint64_t(kUploadTextureReadable));
    EXPECT_EQ(decompressed[1].uploadFlags, 0u);
}
