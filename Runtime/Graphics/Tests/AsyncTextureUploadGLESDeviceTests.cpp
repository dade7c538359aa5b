// A 2D texture streamed through the asynchronous upload onto the OpenGL ES device (Mesa,
// llvmpipe) reads back as the same texture uploaded on the main thread.
#include "Runtime/Graphics/AsyncTextureUpload.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Tests/GLTextureReadback.h"
#include "Runtime/Graphics/Tests/GLESDeviceGraphicsTest.h"

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace AsyncTextureUploadGLESDeviceTestsCpp
{
// One file in memory; reads complete when the test says.
class MemoryReader final : public AsyncUploadReader
{
public:
    void Request(AsyncReadRequest& request) override { pending.push_back(&request); }
    void CloseCachedFile(const core::string&) override {}
    void CompleteAll()
    {
        while (!pending.empty())
        {
            AsyncReadRequest* request = pending.front();
            pending.pop_front();
            const bool fits = request->m_Offset + request->m_Size <= file.size();
            if (fits)
                memcpy(request->m_Buffer, file.data() + request->m_Offset, request->m_Size);
            request->m_Callback(*request, fits ? AsyncReadStatus::Done : AsyncReadStatus::Failed);
        }
    }
    std::vector<uint8_t> file;
    std::deque<AsyncReadRequest*> pending;
};
} // namespace AsyncTextureUploadGLESDeviceTestsCpp

class AsyncTextureUploadGLESDeviceTest : public GLESDeviceGraphicsTest
{
protected:
    void SetUp() override
    {
        GLESDeviceGraphicsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        CleanupAsyncUploadManager();
        InitializeAsyncUploadManager(&m_Reader);
        m_Readback = std::make_unique<GLTextureReadback>();
    }
    void TearDown() override
    {
        GraphicsObjectTest::TearDown();
        m_Readback.reset();
        CleanupAsyncUploadManager();
        InitializeAsyncUploadManager();
        StopDevice();
    }

    AsyncTextureUploadGLESDeviceTestsCpp::MemoryReader m_Reader;
    std::unique_ptr<GLTextureReadback> m_Readback;
};

TEST_F(AsyncTextureUploadGLESDeviceTest, AStreamedTextureReadsBackAsTheMainThreadOne)
{
    Texture2D& direct = MakeLoose<Texture2D>();
    ASSERT_TRUE(direct.InitTexture(32, 32, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
    SharedTextureData* pixels = direct.GetTextureDataForWrite();
    for (uint64_t i = 0; i < pixels->GetImageSize(); ++i)
        pixels->GetData()[i] = static_cast<uint8_t>(i * 5 + (i >> 7));
    m_Reader.file.assign(8, 0);
    m_Reader.file.insert(m_Reader.file.end(), pixels->GetData(), pixels->GetData() + pixels->GetImageSize());
    direct.UploadTexture();

    Texture2D& streamed = MakeLoose<Texture2D>();
    ASSERT_TRUE(streamed.InitTexture(32, 32, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
    StreamingInfo info;
    info.offset = 8;
    info.size = static_cast<uint32_t>(pixels->GetImageSize());
    info.path = "memory.resS";
    streamed.SetStreamData(info);
    const AsyncUploadRequestHandle handle = AsyncTextureUpload::QueueAsyncTextureUpload(streamed, 0, true);
    ASSERT_TRUE(handle.IsValid());
    AsyncUploadSettings settings;
    for (int pass = 0; pass < 4 && !AsyncUploadManager::IsDone(handle); ++pass)
    {
        GetAsyncUploadManager()->AsyncUploadTimeSlicedUpdate(*m_Device, 60000, settings);
        m_Reader.CompleteAll();
    }
    GetAsyncUploadManager()->AsyncUploadTimeSlicedUpdate(*m_Device, 60000, settings);
    ASSERT_TRUE(AsyncUploadManager::IsDone(handle));
    EXPECT_TRUE(streamed.IsAsyncReadDone());
    ASSERT_NE(NameOf(streamed), 0u);
    for (int32_t level : {0, 2, 5})
    {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const int32_t size = 32 >> level;
        EXPECT_EQ(m_Readback->Read(NameOf(streamed), level, size, size),
                  m_Readback->Read(NameOf(direct), level, size, size));
    }
}
