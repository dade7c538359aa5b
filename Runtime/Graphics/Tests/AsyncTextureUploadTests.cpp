/*
 * Drives the asynchronous texture upload with files in memory and a device that only records, so
 * the tests can check which bytes, IDs and order of calls reach the device. The fixture restarts
 * the upload manager on its own reader, and a test then fills a pooled request, queues it and
 * alternates updates with completed reads. No read completes until the test asks for it, which
 * lets a test look at an upload whose data is still pending. The deferred resource test calls the
 * read and upload callbacks itself instead of going through the manager, and the layout test only
 * computes sizes. The manager, the devices, the caps and the request pool are shared by the whole
 * process, so the fixture puts back what it changes and pool counts are compared with one taken
 * earlier.
 */
#include "Runtime/Graphics/AsyncTextureUpload.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Image/CrunchUnpack.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace AsyncTextureUploadTestsCpp
{
// Files in memory; reads wait until the test completes them.
class FileReader final : public AsyncUploadReader
{
public:
    // Keeps only the pointer, so the request has to stay alive until CompleteAll has run its
    // callback.
    void Request(AsyncReadRequest& request) override
    {
        request.m_Status.store(AsyncReadStatus::InProgress);
        pending.push_back(&request);
    }
    void CloseCachedFile(const core::string&) override {}
    // Each request leaves the queue before its callback runs, so a callback that asks for another
    // read just appends to the queue and the same loop serves it.
    void CompleteAll()
    {
        while (!pending.empty())
        {
            AsyncReadRequest* request = pending.front();
            pending.pop_front();
            // Failure is the starting answer: an unknown path or a range past the end of the file
            // copies nothing, and there are no partial reads. A 64-byte image behind the 16-byte
            // prefix makes an 80-byte file, and 16 + 64 <= 80 just fits.
            AsyncReadStatus status = AsyncReadStatus::Failed;
            auto file = files.find(request->m_Path.c_str());
            if (file != files.end() && request->m_Offset + request->m_Size <= file->second.size())
            {
                memcpy(request->m_Buffer, file->second.data() + request->m_Offset, request->m_Size);
                status = AsyncReadStatus::Done;
            }
            request->m_Callback(*request, status);
        }
    }
    std::map<std::string, std::vector<uint8_t>> files;
    std::deque<AsyncReadRequest*> pending;
};

// The recording device with the cube, 3D and array uploads, names and async resources recorded.
class UploadDevice final : public RecordingGfxDevice
{
public:
    struct Upload
    {
        std::string kind;
        uint32_t texture = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t depth = 0;
        int32_t mipCount = 0;
        uint64_t stride = 0; // face or slice bytes
        std::vector<uint8_t> bytes;
    };
    // The six faces are recorded as the depth, and the bytes of one face as the stride.
    void UploadTextureCube(TextureID texture, const void* data, uint32_t dataSize, uint32_t faceDataSize,
                           int32_t size, int32_t format, int32_t mipCount, uint32_t) override
    {
        Record("cube", texture, data, dataSize, size, size, 6, mipCount, faceDataSize);
    }
    void UploadTexture3D(TextureID texture, const void* data, uint32_t dataSize, int32_t width, int32_t height,
                         int32_t depth, int32_t, uint64_t mipCountAndFlags) override
    {
        // The cast keeps the low 32 bits as the mip count; whatever the upper half carries is not
        // recorded.
        Record("3d", texture, data, dataSize, width, height, depth, static_cast<int32_t>(mipCountAndFlags), 0);
    }
    void SetTextureName(TextureID texture, const char* name) override { names[texture.m_ID] = name; }
    bool SupportsAsyncTextureResources() const override { return asyncResources; }
    // The resource is the texture ID cast to a pointer, with no object behind it, so it must never
    // be dereferenced. The same value comes back as the upload handle, which is how the ended list
    // can be compared with plain IDs: 11 goes in as an ID and comes out as 11.
    TextureAsyncResource* CreateTextureAsyncResource(const TextureUploadItem& item) override
    {
        createdFor.push_back(item.textureID);
        return reinterpret_cast<TextureAsyncResource*>(static_cast<uintptr_t>(item.textureID));
    }
    // Succeeds either way; a null handle with a true result means the copy cannot start yet. With
    // a count of 1 the first call gives null and the second gives the handle, after which the
    // counter simply runs below zero.
    bool BeginTextureAsyncResourceUpload(TextureAsyncResource* resource, TextureAsyncUploadHandle** handle) override
    {
        *handle = beginsWithoutHandle-- > 0 ? nullptr : reinterpret_cast<TextureAsyncUploadHandle*>(resource);
        return true;
    }
    void UploadTextureAsyncResource(TextureAsyncUploadHandle* handle, const TextureUploadItem& item) override
    {
        copied.push_back(item.textureID);
    }
    void EndTextureAsyncResourceUpload(TextureAsyncUploadHandle* handle) override
    {
        ended.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
    }
    void CommitAsyncResourceUpload(TextureID texture, TextureAsyncResource*) override
    {
        committed.push_back(texture.m_ID);
    }
    // Stored as old, then new.
    void ReplaceTexture(TextureID oldTexture, TextureID newTexture) override
    {
        replaced.push_back({oldTexture.m_ID, newTexture.m_ID});
    }

    std::vector<Upload> uploads;
    std::map<uint32_t, std::string> names;
    // Off by default, so a test that wants the device's asynchronous resources has to turn them
    // on.
    bool asyncResources = false;
    int beginsWithoutHandle = 0;
    // Separate lists: each keeps the order within one kind of call, but not whether, say, a copy
    // came before a commit.
    std::vector<uint32_t> createdFor, copied, ended, committed;
    std::vector<std::pair<uint32_t, uint32_t>> replaced;

private:
    // Copies the data, because the pointer belongs to the upload's own buffer and the test looks
    // at the bytes after the upload has ended.
    void Record(const char* kind, TextureID texture, const void* data, uint64_t size, int32_t width, int32_t height,
                int32_t depth, int32_t mipCount, uint64_t stride)
    {
        Upload upload{kind, texture.m_ID, width, height, depth, mipCount, stride, {}};
        const auto* bytes = static_cast<const uint8_t*>(data);
        upload.bytes.assign(bytes, bytes + size);
        uploads.push_back(upload);
    }
};

// Unpacks any container into 4x4 blocks of 0x42 (one 8 x 4 ETC level).
class FixedCrunchDecoder final : public CrunchDecoder
{
public:
    // Any non-null value serves as the context, since the decoder has no state of its own.
    void* BeginUnpack(const uint8_t*, uint32_t) override { return this; }
    // Describes the same texture whatever the container holds: 8 x 4 pixels are two 4x4 blocks of
    // 8 bytes, 16 bytes in all.
    bool GetTextureInfo(const uint8_t*, uint32_t, CrunchTextureInfo& info) override
    {
        info.width = 8;
        info.height = 4;
        info.levels = 1;
        info.faces = 1;
        info.format = 10;
        info.bytesPerBlock = 8;
        info.userData0 = 1;
        return true;
    }
    // One row pitch covers a whole level only because the level is 4 pixels high, a single row of
    // blocks. A taller level would need the pitch times its rows of blocks.
    bool UnpackLevel(void*, uint8_t* const* destinations, uint32_t count, uint32_t, uint32_t rowPitch, uint32_t) override
    {
        for (uint32_t i = 0; i < count; ++i)
            memset(destinations[i], 0x42, rowPitch);
        return true;
    }
    bool EndUnpack(void*) override { return true; }
};

constexpr int32_t kTextureTestSlice = 60000;
} // namespace AsyncTextureUploadTestsCpp



// The members are public because the lambdas in the table of edge cases reach them through a
// reference to this class, which protected access would refuse even inside a derived test.
class AsyncTextureUploadTest : public testing::Test
{
public:
    // The manager already running is shut down first, so that the new one reads through m_Reader.
    void SetUp() override
    {
        CleanupAsyncUploadManager();
        InitializeAsyncUploadManager(&m_Reader);
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        // The whole struct is saved because the 3D cases flip one of its flags in the global caps.
        m_Caps = GetGraphicsCaps().m_RenderTextures;
        m_MaxSize = GetGraphicsCaps().m_MaxTextureSize;
        GetGraphicsCaps().m_MaxTextureSize = 2048;
    }
    // The global device pointers and the manager's reader point into this fixture, so they have to
    // be replaced before it is destroyed. The last call leaves a manager with the default reader
    // for whatever test runs next.
    void TearDown() override
    {
        GetGraphicsCaps().m_RenderTextures = m_Caps;
        GetGraphicsCaps().m_MaxTextureSize = m_MaxSize;
        SetCrunchDecoder(nullptr);
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        CleanupAsyncUploadManager();
        InitializeAsyncUploadManager();
    }
    // A 2D RGBA32 request over "tex.resS" at offset 16.
    AsyncTextureUploadRequest& Make2D(int32_t width, int32_t height, int32_t mipCount, int32_t format = kTexFormatRGBA32)
    {
        // The request comes out of the pool and goes back when its upload ends, so the test does
        // not release it. A pool count meant for comparison has to be taken before this call.
        AsyncTextureUploadRequest& request = *AsyncTextureUpload::AcquireUploadRequest();
        // Equal IDs mean that the texture made is the final one; a different target makes the
        // upload replace the target's device texture.
        request.textureID = request.targetTextureID = 11;
        request.width = request.dataWidth = width;
        request.height = request.dataHeight = height;
        request.depth = 1;
        request.imageCount = 1;
        request.format = format;
        // Computed from the arguments, so a case that later changes the size, depth or format has
        // to set the image size again.
        request.imageSize = CalculateImageMipMapSize(width, height, format, mipCount);
        request.Pack(mipCount, 1, kTexDim2D, 0, kTexFilterBilinear, kTexWrapClamp, kTexWrapClamp, kTexWrapClamp);
        // Matches the 16 zero bytes that File puts in front of the pixels.
        request.readOffset = 16;
        request.path = "tex.resS";
        request.name = "Bricks";
        return request;
    }
    // The prefix shows whether the read offset is honoured: a read from 0 would deliver the pixels
    // shifted by 16 bytes. A second call replaces the file, which lets an edge case override the
    // default pixels.
    void File(const std::vector<uint8_t>& bytes)
    {
        std::vector<uint8_t> file(16, 0);
        file.insert(file.end(), bytes.begin(), bytes.end());
        m_Reader.files["tex.resS"] = file;
    }
    // An update issues the reads and CompleteAll delivers them, so only the following update can
    // use the data; that is why one more update follows the loop. Nothing here checks that the
    // work is done, so callers look at the handle or at the recorded calls.
    void Run()
    {
        AsyncUploadSettings settings;
        for (int pass = 0; pass < 4; ++pass)
        {
            GetAsyncUploadManager()->AsyncUploadTimeSlicedUpdate(m_Device, AsyncTextureUploadTestsCpp::kTextureTestSlice, settings);
            m_Reader.CompleteAll();
        }
        GetAsyncUploadManager()->AsyncUploadTimeSlicedUpdate(m_Device, AsyncTextureUploadTestsCpp::kTextureTestSlice, settings);
    }
    // Returns copies in call order, which stay valid after the device's list is cleared.
    std::vector<RecordingGfxDevice::Call> CallsOf(RecordingGfxDevice::Call::Kind kind) const
    {
        std::vector<RecordingGfxDevice::Call> out;
        for (const auto& call : m_Device.calls)
            if (call.kind == kind)
                out.push_back(call);
        return out;
    }

    AsyncTextureUploadTestsCpp::FileReader m_Reader;
    AsyncTextureUploadTestsCpp::UploadDevice m_Device;
    RenderTextureCaps m_Caps;
    int32_t m_MaxSize = 0;
};

// Bytes step by 13 and wrap at 256: seed 3 gives 3, 16, 29, and index 20 gives 263, stored as 7.
// The step is odd, so the pattern repeats only after 256 bytes.
static std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 13);
    return bytes;
}

TEST_F(AsyncTextureUploadTest, UploadsTheReadPixelsAndRecyclesTheRequestWhenA2DTextureFinishes)
{
    const std::vector<uint8_t> pixels = Pattern(CalculateImageMipMapSize(8, 8, kTexFormatRGBA32, 4), 3);
    File(pixels);
    const int32_t pooled = AsyncTextureUpload::GetPooledUploadRequestCount();
    AsyncTextureUploadRequest& request = Make2D(8, 8, 4);
    const AsyncUploadRequestHandle handle = AsyncTextureUpload::QueueFilledAsyncTextureUpload(request);
    ASSERT_TRUE(handle.IsValid());
    Run();
    EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
    const auto uploads = CallsOf(RecordingGfxDevice::Call::Kind::UploadTexture2D);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].texture.m_ID, 11u);
    EXPECT_EQ(uploads[0].mipCount, 4);
    // Equality of the whole vector also shows that neither the file prefix nor padding behind the
    // image is handed to the device: the four levels are 256 + 64 + 16 + 4 = 340 bytes.
    EXPECT_EQ(uploads[0].bytes, pixels);
    EXPECT_EQ(m_Device.names[11], "Bricks");
    EXPECT_EQ(AsyncTextureUpload::GetPooledUploadRequestCount(), pooled);
}

// The edge cases of one upload each: what is set up, then what the device and the log must show.
TEST_F(AsyncTextureUploadTest, HandlesEachEdgeCaseWhenTheUploadRuns)
{
    // The first function changes the ready-made 8 x 8 request before it is queued; the second runs
    // after the upload, with the log still captured.
    struct Case
    {
        const char* name;
        std::function<void(AsyncTextureUploadTest&, AsyncTextureUploadRequest&)> setUp;
        std::function<void(AsyncTextureUploadTest&, LogCapture&)> check;
    };
    using Kind = RecordingGfxDevice::Call::Kind;
    // Static, so that the lambdas can name it without a capture.
    static AsyncTextureUploadTestsCpp::FixedCrunchDecoder decoder;
    const Case cases[] = {
        {"a failed read logs the name then the path and makes nothing",
         [](AsyncTextureUploadTest& t, AsyncTextureUploadRequest& r) { r.path = "missing.resS"; },
         [](AsyncTextureUploadTest& t, LogCapture& log) {
             EXPECT_TRUE(log.HasEntryContaining("async texture load: failed to load Bricks from missing.resS"));
             EXPECT_TRUE(t.CallsOf(Kind::UploadTexture2D).empty());
             EXPECT_TRUE(t.m_Device.names.empty());
         }},
        {"a crunched texture uploads its unpacked blocks",
         [](AsyncTextureUploadTest& t, AsyncTextureUploadRequest& r) {
             SetCrunchDecoder(&decoder);
             r.format = kTexFormatETC_RGB4Crunched;
             r.width = r.dataWidth = 8;
             r.height = r.dataHeight = 4;
             // The size of the packed container in the file, not of the blocks it unpacks to.
             r.imageSize = 64;
             r.SetMipCount(1);
             t.File(std::vector<uint8_t>(64, 7));
         },
         [](AsyncTextureUploadTest& t, LogCapture& log) {
             const auto uploads = t.CallsOf(Kind::UploadTexture2D);
             ASSERT_EQ(uploads.size(), 1u);
             // The device has to be given the plain ETC format, because it receives unpacked
             // blocks.
             EXPECT_EQ(uploads[0].format, GetGraphicsFormatOfTextureFormat(kTexFormatETC_RGB4, false));
             // The two blocks take 16 bytes; the check allows a longer upload and looks only at
             // those.
             ASSERT_GE(uploads[0].bytes.size(), 16u);
             EXPECT_TRUE(std::all_of(uploads[0].bytes.begin(), uploads[0].bytes.begin() + 16,
                                     [](uint8_t b) { return b == 0x42; }));
             EXPECT_FALSE(log.HasEntryContaining("failed"));
         }},
        {"a padded texture uploads the main one first, then the padded one",
         [](AsyncTextureUploadTest& t, AsyncTextureUploadRequest& r) {
             r.flags |= kAsyncTextureHasPaddedTexture;
             r.paddedTextureID = r.targetPaddedTextureID = 12;
         },
         [](AsyncTextureUploadTest& t, LogCapture&) {
             const auto uploads = t.CallsOf(Kind::UploadTexture2D);
             ASSERT_EQ(uploads.size(), 2u);
             EXPECT_EQ(uploads[0].texture.m_ID, 11u);
             EXPECT_EQ(uploads[1].texture.m_ID, 12u);
         }},
        {"a failed main upload skips the padded one but still sets its sampler",
         [](AsyncTextureUploadTest& t, AsyncTextureUploadRequest& r) {
             r.flags |= kAsyncTextureHasPaddedTexture;
             r.paddedTextureID = r.targetPaddedTextureID = 12;
             r.format = kTexFormatDXT1Crunched; // the product decoder cannot unpack it
             r.imageSize = 64;
             t.File(std::vector<uint8_t>(64, 7));
         },
         [](AsyncTextureUploadTest& t, LogCapture& log) {
             EXPECT_TRUE(t.CallsOf(Kind::UploadTexture2D).empty());
             // The main texture's sampler may be set in the same list, so every call is searched
             // for ID 12.
             bool paddedSampler = false;
             for (const auto& call : t.CallsOf(Kind::SetTextureParams))
                 paddedSampler |= call.texture.m_ID == 12u;
             EXPECT_TRUE(paddedSampler);
             EXPECT_TRUE(log.HasEntryContaining("AsyncResourceUpload failed."));
         }},
        {"usage mode 6 uploads only the padded image under the main ID",
         [](AsyncTextureUploadTest& t, AsyncTextureUploadRequest& r) {
             r.width = r.dataWidth = 6;
             r.height = r.dataHeight = 6;
             r.imageSize = CalculateImageSize(6, 6, kTexFormatRGBA32);
             r.Pack(1, 1, kTexDim2D, kTextureUsagePaddedOnly, kTexFilterBilinear, 1, 1, 1);
             r.flags |= kAsyncTextureNeedsConversion | kAsyncTextureHasPaddedTexture;
             r.paddedTextureID = 12;
             // The views carry sizes and no data pointer: 8 x 8 x 4 = 256 bytes for the padded
             // image and 6 x 6 x 4 = 144 for the converted one.
             r.paddedView = {nullptr, CalculateImageSize(8, 8, kTexFormatRGBA32), 8, 8, 1, kTexFormatRGBA32, 1};
             r.convertedView = {nullptr, CalculateImageSize(6, 6, kTexFormatRGBA32), 6, 6, 1, kTexFormatRGBA32, 1};
             t.File(Pattern(r.imageSize, 9));
         },
         [](AsyncTextureUploadTest& t, LogCapture&) {
             const auto uploads = t.CallsOf(Kind::UploadTexture2D);
             ASSERT_EQ(uploads.size(), 1u);
             EXPECT_EQ(uploads[0].texture.m_ID, 11u);
             EXPECT_EQ(uploads[0].width, 8);
             // Source rows are 24 bytes and padded rows 32. Source bytes 20 to 23, the sixth
             // pixel, must show up again at 28 to 31, the eighth; the last padded row starts at 7
             // * 32 = 224 and must equal the source row at 5 * 24 = 120.
             const std::vector<uint8_t> source = Pattern(6 * 6 * 4, 9);
             // Row 0 copies the source row and repeats its last pixel; row 7 repeats row 5.
             EXPECT_TRUE(std::equal(source.begin(), source.begin() + 24, uploads[0].bytes.begin()));
             EXPECT_TRUE(std::equal(source.begin() + 20, source.begin() + 24, uploads[0].bytes.begin() + 28));
             EXPECT_TRUE(std::equal(source.begin() + 5 * 24, source.begin() + 6 * 24, uploads[0].bytes.begin() + 7 * 32));
         }},
        {"a 3D texture on a device without 3D finishes without error or texture",
         [](AsyncTextureUploadTest& t, AsyncTextureUploadRequest& r) {
             // Changes the global caps, and the value stays for the cases that follow, so the next
             // 3D case sets its own.
             GetGraphicsCaps().m_RenderTextures.has3DTextures = false;
             r.depth = 2;
             r.imageSize = CalculateImageSize(8, 8, kTexFormatRGBA32) * 2;
             r.Pack(1, 1, kTexDim3D, 0, kTexFilterBilinear, 1, 1, 1);
             t.File(Pattern(r.imageSize, 1));
         },
         [](AsyncTextureUploadTest& t, LogCapture& log) {
             // A missing capability is not an error: nothing is uploaded or logged as failed, and
             // the request still finishes.
             EXPECT_TRUE(t.m_Device.uploads.empty());
             EXPECT_FALSE(log.HasEntryContaining("failed"));
         }},
        {"a 3D texture on a device with 3D uploads its slices in one call",
         [](AsyncTextureUploadTest& t, AsyncTextureUploadRequest& r) {
             GetGraphicsCaps().m_RenderTextures.has3DTextures = true;
             r.depth = 2;
             r.imageSize = CalculateImageSize(8, 8, kTexFormatRGBA32) * 2;
             r.Pack(1, 1, kTexDim3D, 0, kTexFilterBilinear, 1, 1, 1);
             t.File(Pattern(r.imageSize, 1));
         },
         [](AsyncTextureUploadTest& t, LogCapture&) {
             ASSERT_EQ(t.m_Device.uploads.size(), 1u);
             EXPECT_EQ(t.m_Device.uploads[0].kind, "3d");
             EXPECT_EQ(t.m_Device.uploads[0].depth, 2);
             EXPECT_EQ(t.m_Device.uploads[0].bytes, Pattern(8 * 8 * 4 * 2, 1));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One device serves all the cases, so what the previous case recorded has to go first. The
        // default file is written before the case's own setup, which may replace it.
        m_Device.calls.clear();
        m_Device.uploads.clear();
        m_Device.names.clear();
        File(Pattern(CalculateImageMipMapSize(8, 8, kTexFormatRGBA32, 4), 3));
        const int32_t pooled = AsyncTextureUpload::GetPooledUploadRequestCount();
        AsyncTextureUploadRequest& request = Make2D(8, 8, 4);
        c.setUp(*this, request);
        // Starts after the setup, so the log holds only what the upload itself reports.
        LogCapture log;
        const AsyncUploadRequestHandle handle = AsyncTextureUpload::QueueFilledAsyncTextureUpload(request);
        Run();
        EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
        c.check(*this, log);
        // Holds for the failing cases too: a failed read or unpack must not lose the request.
        EXPECT_EQ(AsyncTextureUpload::GetPooledUploadRequestCount(), pooled) << "the request is back in its pool";
        // The case that expects a failed unpack relies on the fixed decoder being gone by then.
        SetCrunchDecoder(nullptr);
    }
}

TEST_F(AsyncTextureUploadTest, UploadsEachFacesLastMipsWhenACubemapSkipsMips)
{
    // Six full 32 x 32 chains (6 mips); a skip of one keeps the 16 x 16 tail of each face.
    const uint64_t face = CalculateImageChainSize(32, 32, kTexFormatRGBA32);
    // At 4 bytes a pixel a full face is 5460 bytes and the tail 1364; the 4096 bytes between them
    // are the skipped 32 x 32 level.
    const uint64_t tail = CalculateImageChainSize(16, 16, kTexFormatRGBA32);
    std::vector<uint8_t> faces;
    for (uint8_t k = 0; k < 6; ++k)
    {
        // Each face has its own seed, 0, 40 and on to 200, so faces swapped in the upload would
        // not match.
        const std::vector<uint8_t> bytes = Pattern(face, static_cast<uint8_t>(k * 40));
        faces.insert(faces.end(), bytes.begin(), bytes.end());
    }
    File(faces);
    AsyncTextureUploadRequest& request = Make2D(32, 32, 6);
    request.Pack(6, 1, kTexDimCube, 0, kTexFilterBilinear, 1, 1, 1);
    // Sizes describe the full chains in the file, even though the first level of each face is
    // skipped.
    request.imageSize = face * 6;
    request.faceSize = face;
    request.mipSkip = 1;
    AsyncTextureUpload::QueueFilledAsyncTextureUpload(request);
    Run();
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    const AsyncTextureUploadTestsCpp::UploadDevice::Upload& cube = m_Device.uploads[0];
    EXPECT_EQ(cube.kind, "cube");
    EXPECT_EQ(cube.width, 16);
    EXPECT_EQ(cube.mipCount, 5);
    EXPECT_EQ(cube.stride, tail);
    ASSERT_EQ(cube.bytes.size(), tail * 6);
    // The tails lie packed in the upload but apart in the file: face 2 starts at 2 * 1364 = 2728
    // in the upload and comes from 2 * 5460 + 4096 = 15016 in the source.
    for (size_t k = 0; k < 6; ++k)
        EXPECT_TRUE(std::equal(cube.bytes.begin() + tail * k, cube.bytes.begin() + tail * (k + 1),
                               faces.begin() + face * k + (face - tail)))
            << "face " << k;
}

TEST_F(AsyncTextureUploadTest, StepsDeferredItemsOneByOneWhenResourcesAreMadeAsynchronously)
{
    m_Device.asyncResources = true;
    m_Device.beginsWithoutHandle = 1; // the device asks once to be called later
    const std::vector<uint8_t> pixels = Pattern(CalculateImageSize(8, 8, kTexFormatRGBA32), 5);
    std::vector<uint8_t> buffer = pixels;
    AsyncTextureUploadRequest& request = Make2D(8, 8, 1);
    request.flags |= kAsyncTextureResourceUpload | kAsyncTextureDeferredResourceCopy | kAsyncTextureHasPaddedTexture;
    request.paddedTextureID = request.targetPaddedTextureID = 12;
    request.targetTextureID = 21; // the texture already had a device texture: this one takes its place
    AsyncUploadCallbackData info;
    info.userData = &request;
    info.buffer = buffer.data();
    info.readSize = static_cast<uint32_t>(buffer.size());
    // The read callback may leave the making of the resources to a job, so the fence has to be
    // waited for before the created list is read.
    JobFence fence = AsyncTextureUpload::OnTextureDataRead(true, info);
    SyncFence(fence);
    EXPECT_EQ(m_Device.createdFor, (std::vector<uint32_t>{11, 12}));
    std::vector<int32_t> answers;
    // Bounded, so an upload that never finishes fails the comparison below instead of hanging.
    for (int call = 0; call < 6; ++call)
    {
        answers.push_back(AsyncTextureUpload::UploadTextureCallback(m_Device, info));
        if (answers.back() == kAsyncUploadFinished)
            break;
    }
    // The first call gets no handle and asks for the next update, the second copies texture 11 and
    // asks to be called again, and the third copies the padded 12 and finishes.
    EXPECT_EQ(answers, (std::vector<int32_t>{kAsyncUploadAtNextUpdate, kAsyncUploadAgainNow, kAsyncUploadFinished}));
    EXPECT_EQ(m_Device.copied, (std::vector<uint32_t>{11, 12}));
    EXPECT_EQ(m_Device.ended, (std::vector<uint32_t>{11, 12})) << "each item's upload ends once";
    EXPECT_EQ(m_Device.committed, (std::vector<uint32_t>{11, 12}));
    // Only the main texture has a target other than itself; the padded one targets its own ID, 12,
    // and is not replaced.
    ASSERT_EQ(m_Device.replaced.size(), 1u);
    EXPECT_EQ(m_Device.replaced[0], (std::pair<uint32_t, uint32_t>{21, 11}));
    // The name goes to the target ID, the one that stands for the texture after the replacement.
    EXPECT_EQ(m_Device.names[21], "Bricks");
}

TEST_F(AsyncTextureUploadTest, DeletesTheIDsOnlyAfterThePendingUploadCompletesWhenDestroyedMidUpload)
{
    File(Pattern(CalculateImageSize(8, 8, kTexFormatRGBA32), 2));
    AsyncTextureUploadRequest& request = Make2D(8, 8, 1);
    const AsyncUploadRequestHandle upload = AsyncTextureUpload::QueueFilledAsyncTextureUpload(request);
    // Passing the upload's handle makes the deletion wait for it; both are queued before the first
    // update.
    const AsyncUploadRequestHandle deletion = AsyncTextureUpload::QueueAsyncTextureDelete(11, 12, upload);
    AsyncUploadSettings settings;
    // A single update without CompleteAll issues the read and leaves it pending, so neither the
    // upload nor the deletion may act yet.
    GetAsyncUploadManager()->AsyncUploadTimeSlicedUpdate(m_Device, AsyncTextureUploadTestsCpp::kTextureTestSlice, settings);
    EXPECT_TRUE(CallsOf(RecordingGfxDevice::Call::Kind::DeleteTexture).empty()) << "the read is still pending";
    EXPECT_FALSE(AsyncUploadManager::IsDone(deletion));
    Run();
    EXPECT_TRUE(AsyncUploadManager::IsDone(deletion));
    // An upload is noted as 0, which cannot be mistaken for a delete here because the deleted IDs
    // are 11 and 12.
    std::vector<uint32_t> order;
    for (const auto& call : m_Device.calls)
    {
        if (call.kind == RecordingGfxDevice::Call::Kind::UploadTexture2D)
            order.push_back(0);
        else if (call.kind == RecordingGfxDevice::Call::Kind::DeleteTexture)
            order.push_back(call.texture.m_ID);
    }
    // The upload deletes its own ID before uploading; the delete request follows it.
    EXPECT_EQ(order, (std::vector<uint32_t>{11, 0, 11, 12}));

    // With no pending upload the IDs go at the first call.
    m_Device.calls.clear();
    // The second ID is 0, meaning no padded texture, so exactly one delete is expected; the empty
    // handle gives the request nothing to wait for.
    AsyncTextureUpload::QueueAsyncTextureDelete(13, 0, AsyncUploadRequestHandle());
    GetAsyncUploadManager()->AsyncUploadTimeSlicedUpdate(m_Device, AsyncTextureUploadTestsCpp::kTextureTestSlice, settings);
    ASSERT_EQ(CallsOf(RecordingGfxDevice::Call::Kind::DeleteTexture).size(), 1u);
    EXPECT_EQ(CallsOf(RecordingGfxDevice::Call::Kind::DeleteTexture)[0].texture.m_ID, 13u);
}

TEST_F(AsyncTextureUploadTest, AllocatesRequestsBeyondThePoolAndKeepsThemWhenReleased)
{
    const int32_t pooled = AsyncTextureUpload::GetPooledUploadRequestCount();
    // A lower bound only, as released extra requests stay in the pool and an earlier test may have
    // enlarged it.
    EXPECT_GE(pooled, AsyncTextureUpload::kPreallocatedRequests);
    std::vector<AsyncTextureUploadRequest*> taken;
    // Takes three more than the pool holds, so the last three have to be newly allocated.
    for (int32_t i = 0; i < pooled + 3; ++i)
        taken.push_back(AsyncTextureUpload::AcquireUploadRequest());
    EXPECT_EQ(AsyncTextureUpload::GetPooledUploadRequestCount(), 0);
    for (AsyncTextureUploadRequest* request : taken)
        EXPECT_NE(request, nullptr);
    for (AsyncTextureUploadRequest* request : taken)
        AsyncTextureUpload::ReleaseUploadRequest(request);
    // The extra requests are kept, not freed, so the pool is larger by three for the rest of the
    // process.
    EXPECT_EQ(AsyncTextureUpload::GetPooledUploadRequestCount(), pooled + 3);
}

TEST(AsyncTextureUploadLayout, ReservesReadConvertedAndPaddedSpaceRoundedToFour)
{
    // Lives on the stack and never enters the pool, since only its sizes are read.
    AsyncTextureUploadRequest request;
    request.format = kTexFormatRGB24;
    request.imageSize = 27; // 3 x 3 RGB24
    request.imageCount = 1;
    request.Pack(1, 1, kTexDim2D, 0, 1, 0, 0, 0);
    TextureUploadLayout plain = AsyncTextureUpload::ComputeTextureUploadLayout(request);
    EXPECT_EQ(plain.readSize, 27u);
    // 27 + 3 = 30, and rounding up to a multiple of 4 gives (30 + 3) & ~3 = 32.
    EXPECT_EQ(plain.totalSize, 32u); // 27 + 3 pad bytes, rounded up
    request.flags = kAsyncTextureNeedsConversion;
    request.convertedView = {nullptr, 36, 3, 3, 1, kTexFormatRGBA32, 1};
    // The size of this view counts in the total although only the conversion flag is set.
    request.paddedView = {nullptr, 48, 4, 4, 1, kTexFormatRGB24, 1};
    TextureUploadLayout converted = AsyncTextureUpload::ComputeTextureUploadLayout(request);
    // The padded image starts at 70, after the read bytes, the converted ones and a gap behind
    // each. With its 48 bytes and 3 more that makes 121, and (121 + 3) & ~3 = 124 in all.
    EXPECT_EQ(converted.paddedOffset, 27u + 3u + 36u + 4u);
    EXPECT_EQ(converted.totalSize, (70u + 48u + 3u + 3u) & ~3u);
}
