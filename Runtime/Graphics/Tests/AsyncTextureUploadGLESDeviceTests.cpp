// A 2D texture streamed through the asynchronous upload onto the OpenGL ES device (Mesa,
// llvmpipe) reads back as the same texture uploaded on the main thread, whole or in parts over
// several updates; one deleted or waited for between its parts is finished first. Made by the
// device's loader on the reading thread, it is the same texture, and the device stops cleanly with
// loaded textures it never took.
#include "Runtime/Graphics/AsyncTextureUpload.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureUploadItem.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Tests/GLTextureReadback.h"
#include "Runtime/Graphics/Tests/GLESDeviceGraphicsTest.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <thread>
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

// The texture upload callback with each of its parts handed to the next update, so that a test sees
// the upload between two parts.
int32_t s_PartCalls = 0;
int32_t s_LastResult = kAsyncUploadFinished;
int32_t OnePartPerUpdate(GfxDevice& device, const AsyncUploadCallbackData& data)
{
    ++s_PartCalls;
    s_LastResult = AsyncTextureUpload::UploadTextureCallback(device, data);
    return s_LastResult == kAsyncUploadAgainNow ? kAsyncUploadAtNextUpdate : s_LastResult;
}

void FillPixels(Texture2D& texture)
{
    SharedTextureData* pixels = texture.GetTextureDataForWrite();
    for (uint64_t i = 0; i < pixels->GetImageSize(); ++i)
        pixels->GetData()[i] = static_cast<uint8_t>(i * 5 + (i >> 7) + (i >> 13));
}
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

    // A texture of the size with a mip chain of made-up pixels uploaded on the main thread, and one
    // streaming the same pixels from the reader's file.
    void MakeTextures(int32_t width, int32_t height, int32_t format)
    {
        using namespace AsyncTextureUploadGLESDeviceTestsCpp;
        m_Direct = &MakeLoose<Texture2D>();
        ASSERT_TRUE(m_Direct->InitTexture(width, height, format, kTextureCreateMipmaps, 1, -1));
        FillPixels(*m_Direct);
        const SharedTextureData* pixels = m_Direct->GetTextureData();
        m_Reader.file.assign(pixels->GetData(), pixels->GetData() + pixels->GetImageSize());
        m_Direct->UploadTexture();
        m_Streamed = &MakeLoose<Texture2D>();
        ASSERT_TRUE(m_Streamed->InitTexture(width, height, format, kTextureCreateMipmaps, 1, -1));
        StreamingInfo info;
        info.size = static_cast<uint32_t>(pixels->GetImageSize());
        info.path = "memory.resS";
        m_Streamed->SetStreamData(info);
    }
    // The streamed texture's upload as the texture queues it, but one part per update.
    AsyncUploadRequestHandle QueueOnePartPerUpdate()
    {
        using namespace AsyncTextureUploadGLESDeviceTestsCpp;
        s_PartCalls = 0;
        s_LastResult = kAsyncUploadFinished;
        AsyncTextureUploadRequest* request = AsyncTextureUpload::AcquireUploadRequest();
        if (!m_Streamed->FillAsyncUploadRequest(*request, 0, false))
        {
            AsyncTextureUpload::ReleaseUploadRequest(request);
            return AsyncUploadRequestHandle();
        }
        const TextureUploadLayout layout = AsyncTextureUpload::ComputeTextureUploadLayout(*request);
        const AsyncUploadCallbacks callbacks{&AsyncTextureUpload::OnTextureDataRead, &OnePartPerUpdate, request};
        return GetAsyncUploadManager()->QueueUploadCommand(request->path.c_str(), request->readOffset, layout.readSize,
                                                           layout.totalSize - layout.readSize, callbacks);
    }
    void Update()
    {
        GetAsyncUploadManager()->AsyncUploadTimeSlicedUpdate(*m_Device, 60000, m_Settings);
        m_Reader.CompleteAll();
    }
    void UpdateUntilParts(int32_t parts)
    {
        for (int32_t update = 0; update < 16 && AsyncTextureUploadGLESDeviceTestsCpp::s_PartCalls < parts; ++update)
            Update();
    }
    void ExpectLevelsEqual()
    {
        for (int32_t level = 0; level < m_Direct->GetMipmapCount(); ++level)
        {
            SCOPED_TRACE(testing::Message() << "level " << level);
            const int32_t width = std::max(1, m_Direct->GetDataWidth() >> level);
            const int32_t height = std::max(1, m_Direct->GetDataHeight() >> level);
            EXPECT_EQ(m_Readback->Read(NameOf(*m_Streamed), level, width, height),
                      m_Readback->Read(NameOf(*m_Direct), level, width, height));
        }
        m_Device->InvalidateState(); // the reads changed GL's state behind the device
    }

    AsyncTextureUploadGLESDeviceTestsCpp::MemoryReader m_Reader;
    std::unique_ptr<GLTextureReadback> m_Readback;
    AsyncUploadSettings m_Settings;
    Texture2D* m_Direct = nullptr;
    Texture2D* m_Streamed = nullptr;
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

TEST_F(AsyncTextureUploadGLESDeviceTest, ATextureLargerThanAPartGoesInPartsAndReadsBackAsTheMainThreadOne)
{
    using namespace AsyncTextureUploadGLESDeviceTestsCpp;
    struct Case
    {
        int32_t width;
        int32_t height;
        int32_t format;
    };
    // Level 0 in two bands of whole 4096-byte rows; then level 0 in bands of 3000-byte rows that do
    // not end where a part does, a non-power-of-two chain.
    const Case cases[] = {{1024, 512, kTexFormatRGBA32}, {1000, 700, kTexFormatRGB24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        MakeTextures(c.width, c.height, c.format);
        ASSERT_FALSE(HasFatalFailure());
        const AsyncUploadRequestHandle handle = QueueOnePartPerUpdate();
        ASSERT_TRUE(handle.IsValid());
        for (int32_t update = 0; update < 16 && !AsyncUploadManager::IsDone(handle); ++update)
        {
            Update();
            if (s_LastResult != kAsyncUploadFinished)
            {
                EXPECT_FALSE(AsyncUploadManager::IsDone(handle))
                    << "done before its last part, after part " << s_PartCalls;
            }
        }
        ASSERT_TRUE(AsyncUploadManager::IsDone(handle));
        const uint64_t chain = m_Reader.file.size();
        EXPECT_GE(static_cast<uint64_t>(s_PartCalls), 1 + chain / AsyncTextureUpload::kUploadPartBytes)
            << "its storage, then no more than a part's bytes at a time";
        ExpectLevelsEqual();
    }
}

TEST_F(AsyncTextureUploadGLESDeviceTest, ATextureDeletedBetweenItsPartsGoesOnceItsLastPartIsIn)
{
    using namespace AsyncTextureUploadGLESDeviceTestsCpp;
    MakeTextures(1024, 512, kTexFormatRGBA32);
    ASSERT_FALSE(HasFatalFailure());
    const AsyncUploadRequestHandle upload = QueueOnePartPerUpdate();
    const int32_t pooled = AsyncTextureUpload::GetPooledUploadRequestCount();
    UpdateUntilParts(2);
    ASSERT_EQ(s_PartCalls, 2);
    ASSERT_FALSE(AsyncUploadManager::IsDone(upload));
    ASSERT_NE(NameOf(*m_Streamed), 0u) << "its storage is made";

    const AsyncUploadRequestHandle deletion =
        AsyncTextureUpload::QueueAsyncTextureDelete(m_Streamed->GetTextureID().m_ID, 0, upload);
    for (int32_t update = 0; update < 16 && !AsyncUploadManager::IsDone(deletion); ++update)
    {
        Update();
        if (!AsyncUploadManager::IsDone(upload))
        {
            EXPECT_FALSE(AsyncUploadManager::IsDone(deletion))
                << "deleted before the last part, after part " << s_PartCalls;
        }
    }
    ASSERT_TRUE(AsyncUploadManager::IsDone(deletion));
    EXPECT_EQ(s_LastResult, kAsyncUploadFinished) << "every part ran";
    EXPECT_EQ(NameOf(*m_Streamed), 0u) << "the device texture is gone";
    EXPECT_EQ(AsyncTextureUpload::GetPooledUploadRequestCount(), pooled + 1) << "the request is back in its pool";
    EXPECT_EQ(GetAsyncUploadManager()->GetUnfinishedCount(), 0);
}

TEST_F(AsyncTextureUploadGLESDeviceTest, ATextureWaitedForBetweenItsPartsIsFinishedWhole)
{
    using namespace AsyncTextureUploadGLESDeviceTestsCpp;
    MakeTextures(1024, 512, kTexFormatRGBA32);
    ASSERT_FALSE(HasFatalFailure());
    const AsyncUploadRequestHandle upload = QueueOnePartPerUpdate();
    UpdateUntilParts(2);
    ASSERT_FALSE(AsyncUploadManager::IsDone(upload));
    // What unloading a texture does with its upload in flight.
    GetAsyncUploadManager()->WaitForUpload(*m_Device, upload, m_Settings);
    ASSERT_TRUE(AsyncUploadManager::IsDone(upload));
    EXPECT_EQ(s_LastResult, kAsyncUploadFinished);
    ExpectLevelsEqual();
}

// The device as the real one, as the player has it unthreaded: the textures take the device's
// asynchronous resources, made by its loader on the thread that completes the read.
class AsyncTextureResourceGLESDeviceTest : public AsyncTextureUploadGLESDeviceTest
{
protected:
    void SetUp() override
    {
        AsyncTextureUploadGLESDeviceTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_PreviousReal = GetUncheckedRealGfxDevice();
        SetRealGfxDevice(m_Device);
        ASSERT_TRUE(m_Device->SupportsAsyncTextureResources());
    }
    void TearDown() override
    {
        SetRealGfxDevice(m_PreviousReal);
        AsyncTextureUploadGLESDeviceTest::TearDown();
    }
    // The reads completed on a thread of their own, the device used meanwhile on this one.
    void CompleteReadsWhileTheDeviceDraws()
    {
        std::thread reader([this] { m_Reader.CompleteAll(); });
        m_Direct->UploadTexture();
        reader.join();
    }
    GLint Parameter(GLuint name, GLenum parameter)
    {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        m_Device->InvalidateState();
        return value;
    }

    GfxDevice* m_PreviousReal = nullptr;
};

TEST_F(AsyncTextureResourceGLESDeviceTest, ATextureMadeByTheLoaderIsTheMainThreadOne)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        int32_t format;
        bool deferredCopy; // the copy stepped by the upload callback rather than made with the resource
    };
    // Whole rows of 4 bytes; rows of 3 bytes that do not end on 4; a one-channel format with its
    // swizzle; a format GL takes only converted (the copy uploaded at the commit); the copy deferred.
    const Case cases[] = {{1024, 512, kTexFormatRGBA32, false},
                          {1000, 700, kTexFormatRGB24, false},
                          {66, 34, kTexFormatAlpha8, false},
                          {64, 64, kTexFormatARGB32, false},
                          {128, 256, kTexFormatRGBA32, true}};
    const GLenum parameters[] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                                 GL_TEXTURE_WRAP_T,     GL_TEXTURE_BASE_LEVEL, GL_TEXTURE_MAX_LEVEL,
                                 GL_TEXTURE_SWIZZLE_R,  GL_TEXTURE_SWIZZLE_A,  GL_TEXTURE_IMMUTABLE_FORMAT};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format
                                        << (c.deferredCopy ? " deferred" : ""));
        MakeTextures(c.width, c.height, c.format);
        ASSERT_FALSE(HasFatalFailure());
        m_Direct->GetSettingsForEdit().m_FilterMode = kTexFilterTrilinear;
        m_Streamed->GetSettingsForEdit().m_FilterMode = kTexFilterTrilinear;
        m_Direct->ApplySettings();
        AsyncTextureUploadRequest* request = AsyncTextureUpload::AcquireUploadRequest();
        ASSERT_TRUE(m_Streamed->FillAsyncUploadRequest(*request, 0, false));
        ASSERT_TRUE(request->Has(kAsyncTextureResourceUpload));
        if (c.deferredCopy)
            request->flags |= kAsyncTextureDeferredResourceCopy;
        const AsyncUploadRequestHandle handle = AsyncTextureUpload::QueueFilledAsyncTextureUpload(*request);
        ASSERT_TRUE(handle.IsValid());
        Update(); // delivers the settings: the read starts
        CompleteReadsWhileTheDeviceDraws();
        for (int32_t update = 0; update < 8 && !AsyncUploadManager::IsDone(handle); ++update)
            Update();
        ASSERT_TRUE(AsyncUploadManager::IsDone(handle));
        ASSERT_NE(NameOf(*m_Streamed), 0u);
        ExpectLevelsEqual();
        for (GLenum parameter : parameters)
            EXPECT_EQ(Parameter(NameOf(*m_Streamed), parameter), Parameter(NameOf(*m_Direct), parameter))
                << "parameter 0x" << std::hex << parameter;
    }
}

TEST_F(AsyncTextureResourceGLESDeviceTest, TheDeviceStopsWithLoadedTexturesNotTakenYet)
{
    // Textures made by the loader on another thread and never committed, one of them with its copy
    // still to come: the device deletes them and releases its loader when it stops (the leak check
    // at exit sees what would be left).
    MakeTextures(512, 512, kTexFormatRGBA32);
    ASSERT_FALSE(HasFatalFailure());
    TextureUploadItem item;
    item.textureID = m_Streamed->GetTextureID().m_ID;
    item.data = m_Reader.file.data();
    item.dataSize = m_Reader.file.size();
    item.width = item.height = 512;
    item.mipCount = static_cast<uint32_t>(m_Streamed->GetMipmapCount());
    item.format = kTexFormatRGBA32;
    TextureUploadItem deferred = item;
    deferred.keepData = 1;
    TextureAsyncResource* made[3] = {};
    std::thread loader(
        [&]
        {
            made[0] = m_Device->CreateTextureAsyncResource(item);
            made[1] = m_Device->CreateTextureAsyncResource(item);
            made[2] = m_Device->CreateTextureAsyncResource(deferred);
        });
    loader.join();
    for (TextureAsyncResource* resource : made)
        EXPECT_NE(resource, nullptr);
    // The fixture stops the device.
}
