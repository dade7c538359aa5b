// A 2D texture that keeps no CPU pixels and whose pixels lie in a resource file loads them through
// the asynchronous upload: queued when it awakes, made on the device by the upload callback, and, when
// the texture is destroyed first, deleted (IDs and all) only after the upload completed.
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Tests/TestFolders.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

using Call = RecordingGfxDevice::Call;

namespace Texture2DStreamingTestsCpp
{
// Reads from disk when the test says, so a test sees the texture between queuing and upload.
class HeldFileReader final : public AsyncUploadReader
{
public:
    // Only stores the pointer, so the request must stay alive until CompleteAll has called its
    // callback.
    void Request(AsyncReadRequest& request) override { pending.push_back(&request); }
    // Nothing is cached: CompleteAll opens and closes the file for each request.
    void CloseCachedFile(const core::string&) override {}
    // Serves the requests in the order they came, including any that a callback adds, since the
    // queue is tested again after each one. The callback runs for a failed read too, so no request
    // is left without an answer.
    void CompleteAll()
    {
        while (!pending.empty())
        {
            // Removed from the queue before the callback runs, so the pointer is not used again
            // once the callback has had the request.
            AsyncReadRequest* request = pending.front();
            pending.pop_front();
            bool done = false;
            if (FILE* file = fopen(request->m_Path.c_str(), "rb"))
            {
                // A read counts as done only when the seek works and every byte asked for arrives.
                // A file that cannot be opened, or one that ends early, is reported as failed.
                done = fseek(file, static_cast<long>(request->m_Offset), SEEK_SET) == 0 &&
                       fread(request->m_Buffer, 1, request->m_Size, file) == request->m_Size;
                fclose(file);
            }
            request->m_Callback(*request, done ? AsyncReadStatus::Done : AsyncReadStatus::Failed);
        }
    }
    std::deque<AsyncReadRequest*> pending;
};

// The pixels do not begin at the start of the file. A loader that ignored the stream offset would
// pick up 16 zero bytes first and fail the comparison.
constexpr uint32_t kHeader = 16;
constexpr int32_t kSlice = 60000;
} // namespace Texture2DStreamingTestsCpp

// SetUp writes a resource file of known pixels and installs an upload manager that reads through
// m_Reader. A test then loads a texture whose stored fields point into that file, and RunUploads
// moves the upload forward when the test wants it.
class Texture2DStreamingTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        InitializeAsyncReadManager();
        // Any manager already in place is removed first, so that the new one takes its reads from
        // m_Reader.
        CleanupAsyncUploadManager();
        InitializeAsyncUploadManager(&m_Reader);
        ASSERT_FALSE(m_Folder.Path().empty());
        m_Path = m_Folder / "pixels.resS";
        // The levels of 8 x 8 are 64, 16, 4 and 1 texels, so the chain takes 85 * 4 = 340 bytes
        // and the file 356 with its header.
        m_Pixels.resize(CalculateImageMipMapSize(8, 8, kTexFormatRGBA32, 4));
        for (size_t i = 0; i < m_Pixels.size(); ++i)
            m_Pixels[i] = static_cast<uint8_t>(i * 11 + 5);
        std::vector<uint8_t> file(Texture2DStreamingTestsCpp::kHeader, 0);
        file.insert(file.end(), m_Pixels.begin(), m_Pixels.end());
        FILE* out = fopen(m_Path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        fwrite(file.data(), 1, file.size(), out);
        fclose(out);
    }
    void TearDown() override
    {
        // The base teardown runs while the manager still exists. The manager that points to
        // m_Reader is then replaced by a default one, since m_Reader is destroyed with the
        // fixture.
        TextureTest::TearDown();
        CleanupAsyncUploadManager();
        InitializeAsyncUploadManager();
    }
    // An 8 x 8 RGBA32 texture of four mips, not readable, its pixels in the resource file.
    StoredTexture2D Stored() const
    {
        StoredTexture2D stored;
        stored.width = stored.height = 8;
        stored.mipCount = 4;
        // The size and the stream length both cover all four levels and leave out the header.
        stored.completeImageSize = static_cast<int32_t>(m_Pixels.size());
        stored.isReadable = false;
        stored.streamPath = m_Path;
        stored.streamOffset = Texture2DStreamingTestsCpp::kHeader;
        stored.streamSize = static_cast<uint32_t>(m_Pixels.size());
        return stored;
    }
    Texture2D& Load(const StoredTexture2D& stored)
    {
        Texture2D& texture = MakeLoose<Texture2D>();
        // ReadObject fills in the stored fields, and AwakeFromLoad then starts the upload or,
        // without a manager, performs it. A test that has to act between the two calls them
        // itself.
        ReadObject(texture, stored.Write());
        texture.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
        return texture;
    }
    void RunUploads()
    {
        AsyncUploadSettings settings;
        // Each pass lets the manager issue its reads and then completes them. The update after the
        // loop is needed to handle reads completed in the last pass.
        for (int pass = 0; pass < 4; ++pass)
        {
            GetAsyncUploadManager()->AsyncUploadTimeSlicedUpdate(m_Device, Texture2DStreamingTestsCpp::kSlice, settings);
            m_Reader.CompleteAll();
        }
        GetAsyncUploadManager()->AsyncUploadTimeSlicedUpdate(m_Device, Texture2DStreamingTestsCpp::kSlice, settings);
    }

    // The manager holds a pointer to this reader, so it must not outlive the fixture.
    Texture2DStreamingTestsCpp::HeldFileReader m_Reader;
    ScopedTestFolder m_Folder{"texture2d-streaming"};
    std::string m_Path;
    std::vector<uint8_t> m_Pixels;
};

TEST_F(Texture2DStreamingTest, ANonReadableTextureUploadsTheFilesPixelsAsynchronouslyAndKeepsNoneOnTheCpu)
{
    Texture2D& texture = Load(Stored());
    EXPECT_EQ(texture.GetTextureData(), nullptr);
    EXPECT_TRUE(texture.IsStreamedUploadPending());
    EXPECT_TRUE(Calls(Call::Kind::UploadTexture2D).empty()) << "nothing reaches the device before the read";
    // The texture can be found by its ID while its pixels are still on their way.
    EXPECT_EQ(Texture::FindTextureByID(texture.GetTextureID()), &texture);

    RunUploads();
    EXPECT_FALSE(texture.IsStreamedUploadPending());
    const auto uploads = Calls(Call::Kind::UploadTexture2D);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].texture, texture.GetTextureID());
    EXPECT_EQ(uploads[0].mipCount, 4);
    // All four levels arrive in one upload, and the bytes match without the header.
    EXPECT_EQ(uploads[0].bytes, m_Pixels);
    EXPECT_TRUE(texture.IsUploadedToGfxDevice());
}

TEST_F(Texture2DStreamingTest, ATextureDestroyedMidUploadLosesItsDeviceTextureAndIDOnlyAfterTheUpload)
{
    Texture2D& texture = Load(Stored());
    // The ID is copied because the reference must not be used after the texture is destroyed.
    const TextureID id = texture.GetTextureID();
    ASSERT_TRUE(texture.IsStreamedUploadPending());
    // Counted while the texture still exists, so the count has to stay the same while the upload
    // is pending and drop by one at the end.
    const uint32_t liveIDs = TextureIdMap::GetLiveCount();
    DestroySingleObject(&texture);
    EXPECT_TRUE(Calls(Call::Kind::DeleteTexture).empty()) << "the read is still pending";
    EXPECT_EQ(TextureIdMap::GetLiveCount(), liveIDs) << "the ID stays taken until the upload completed";
    // The lookup stops finding the texture at once, although its ID is not free yet.
    EXPECT_EQ(Texture::FindTextureByID(id), nullptr);

    RunUploads();
    std::vector<std::string> order;
    // Only calls that carry this ID are collected, so work on other textures does not disturb the
    // expected order.
    for (const Call& call : m_Device.calls)
    {
        if (call.kind == Call::Kind::UploadTexture2D && call.texture == id)
            order.push_back("upload");
        else if (call.kind == Call::Kind::DeleteTexture && call.texture == id)
            order.push_back("delete");
    }
    // The upload deletes what the ID held before it uploads; the destroyed texture's deletion follows.
    EXPECT_EQ(order, (std::vector<std::string>{"delete", "upload", "delete"}));
    EXPECT_EQ(TextureIdMap::GetLiveCount(), liveIDs - 1);
}

TEST_F(Texture2DStreamingTest, WithoutAnUploadManagerThePixelsAreReadAndUploadedAtOnce)
{
    CleanupAsyncUploadManager();
    Texture2D& texture = Load(Stored());
    EXPECT_FALSE(texture.IsStreamedUploadPending());
    const auto uploads = Calls(Call::Kind::UploadTexture2D);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].bytes, m_Pixels);
    EXPECT_EQ(texture.GetTextureData(), nullptr) << "a texture that is not readable drops its pixels after upload";
    // Puts a manager back, as SetUp had left it, before the teardown runs.
    InitializeAsyncUploadManager(&m_Reader);
}

// The file can go between the read and the upload: the texture says so, uploads nothing and keeps no pixels.
TEST_F(Texture2DStreamingTest, WithoutAnUploadManagerAFileGoneBeforeTheUploadIsReportedAndNothingIsHeld)
{
    CleanupAsyncUploadManager();
    Texture2D& texture = MakeLoose<Texture2D>();
    ReadObject(texture, Stored().Write());
    // The file is removed only after ReadObject, which refuses a stream whose file is missing. The
    // failure therefore has to come from the read made in AwakeFromLoad.
    ASSERT_EQ(std::remove(m_Path.c_str()), 0);
    LogCapture capture;
    texture.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    EXPECT_TRUE(capture.HasEntryContaining(("could not read its pixel data from '" + m_Path + "'").c_str()));
    EXPECT_TRUE(Calls(Call::Kind::UploadTexture2D).empty());
    EXPECT_EQ(texture.GetTextureData(), nullptr);
    InitializeAsyncUploadManager(&m_Reader);
}

// A bad stream is refused when the texture is read, with its instance ID, and leaves it as it was,
// whether or not the texture keeps its pixels.
TEST_F(Texture2DStreamingTest, ABadStreamIsRefusedWhenReadWithTheInstanceIDAndChangesNothing)
{
    struct Case
    {
        const char* what;
        void (*change)(StoredTexture2D&);
        const char* message;
    };
    // The first case moves the offset from 16 to 24, so 340 bytes would end at 364, past the 356
    // in the file. The last offers 10 bytes for an image of 340.
    const Case cases[] = {
        {"beyond its file", [](StoredTexture2D& s) { s.streamOffset += 8; }, "could not read its pixel data"},
        {"file missing", [](StoredTexture2D& s) { s.streamPath += ".missing"; }, "could not read its pixel data"},
        {"shorter than the image", [](StoredTexture2D& s) { s.streamSize = 10; }, "streams 10 bytes"},
    };
    for (const bool readable : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << (readable ? ", readable" : ", not readable"));
            Texture2D& texture = MakeLoose<Texture2D>();
            ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatAlpha8, 0, 1, 1));
            // Keeps the pointer and not the bytes: if it is unchanged afterwards, the texture
            // still has its old data object and not a rebuilt one.
            const SharedTextureData* before = texture.GetTextureData();
            // A fresh description for each case, so that one case's change does not carry over
            // into the next.
            StoredTexture2D stored = Stored();
            stored.isReadable = readable;
            c.change(stored);
            LogCapture capture;
            ReadObject(texture, stored.Write());
            bool logged = false;
            // The text and the instance ID must be found in the same entry, so a message without
            // the texture's ID does not count.
            for (const CapturedLogEntry& entry : capture.GetEntries())
                logged |= entry.message.find(c.message) != core::string::npos &&
                          entry.instanceID == texture.GetInstanceID();
            EXPECT_TRUE(logged);
            EXPECT_EQ(texture.GetTextureData(), before);
            EXPECT_EQ(texture.GetDataWidth(), 2);
            EXPECT_FALSE(texture.IsStreamedUploadPending());
        }
    }
}
