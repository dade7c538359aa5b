/*
 * Drives Texture2D through creation, upload, sharing, loading and destruction, and checks the
 * outcome in the calls a recording device collected, the entries a LogCapture gathered and the
 * state left in the texture. The usual path is InitTexture or ReadObject, then a write to the
 * pixel data, then UploadTexture, after which the recorded width, format, level count and bytes
 * are compared. Graphics caps, the crunch decoder and the recorded calls are shared state, so the
 * order in which a test sets them and uploads matters. Two tests call CreateMipMap directly on
 * plain memory, without a texture or a device.
 */
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Image/CrunchUnpack.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Tests/TestFolders.h"

#include <cmath>
#include <cstdio>

using Call = RecordingGfxDevice::Call;

namespace Texture2DTestsCpp
{
// A pattern every pixel of which differs from its neighbours.
void FillPattern(uint8_t* pixels, size_t bytes)
{
    // The second term shifts the pattern every 64 bytes: byte 64 is (448 + 13) & 0xFF = 205
    // instead of 192. Without it the bytes would repeat after 256, and a copy from a wrong offset
    // could go unnoticed.
    for (size_t i = 0; i < bytes; ++i)
        pixels[i] = static_cast<uint8_t>((i * 7 + (i >> 6) * 13) & 0xFF);
}

// Text and instance ID must match in the same entry, so the right message logged for another
// object does not count. The text may be any part of the message.
bool HasEntryFor(const LogCapture& capture, const char* text, int32_t instanceID)
{
    for (const CapturedLogEntry& entry : capture.GetEntries())
        if (entry.message.find(text) != core::string::npos && entry.instanceID == instanceID)
            return true;
    return false;
}
} // namespace Texture2DTestsCpp

// Tests here never destroy what Make returns; the one test that destroys its texture produces it
// itself.
class Texture2DTest : public TextureTest
{
protected:
    Texture2D& Make() { return MakeLoose<Texture2D>(); }
};

// The three calls build on each other: the first refusal leaves a new texture at width 0, the
// accepted call sets 16384, and the bad format must then leave that width in place. A height of 1
// keeps the accepted limit case at 16384 * 4 = 65536 bytes.
TEST_F(Texture2DTest, InitTextureRefusesSizesAbove16384WithTheMessage)
{
    LogCapture capture;
    Texture2D& texture = Make();
    EXPECT_FALSE(texture.InitTexture(16385, 1, kTexFormatRGBA32, 0, 1, 1));
    EXPECT_TRUE(Texture2DTestsCpp::HasEntryFor(capture, "Texture has out of range width / height",
                                               texture.GetInstanceID()));
    EXPECT_EQ(texture.GetDataWidth(), 0);
    EXPECT_TRUE(texture.InitTexture(16384, 1, kTexFormatRGBA32, 0, 1, 1));
    EXPECT_EQ(texture.GetDataWidth(), 16384);
    EXPECT_FALSE(texture.InitTexture(4, 4, 99, 0, 1, 1));
    EXPECT_TRUE(Texture2DTestsCpp::HasEntryFor(capture, "Invalid texture format (99) for Texture2D",
                                               texture.GetInstanceID()));
    EXPECT_EQ(texture.GetDataWidth(), 16384); // unchanged by the refused call
}

TEST_F(Texture2DTest, InitTextureRefusesAnEmptySizeWithOneErrorNamingTheTexture)
{
    struct Case
    {
        int32_t width, height;
        const char* error; // null: accepted
    };
    // Either side being zero is enough for a refusal, and 1 x 1 marks the smallest accepted size.
    const Case cases[] = {
        {0, 4, "Texture 'Bricks' has out of range width / height (0 x 4)"},
        {4, 0, "Texture 'Bricks' has out of range width / height (4 x 0)"},
        {0, 0, "Texture 'Bricks' has out of range width / height (0 x 0)"},
        {1, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Texture2D& texture = Make();
        texture.SetName("Bricks");
        // A valid 2 x 2 start gives the refused call something to preserve. Against a new texture,
        // an overwritten size of 0 would look the same as an untouched one.
        ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 1));
        // Capturing starts after the setup call, so the entry count below covers the tested call
        // alone.
        LogCapture capture;
        EXPECT_EQ(texture.InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 1, 1), c.error == nullptr);
        if (c.error == nullptr)
        {
            EXPECT_TRUE(capture.GetEntries().empty());
            EXPECT_EQ(texture.GetDataWidth(), 1);
            EXPECT_EQ(texture.GetDataHeight(), 1);
            continue;
        }
        // This has to be an ASSERT, because the next lines index the first entry.
        ASSERT_EQ(capture.GetEntries().size(), 1u);
        EXPECT_EQ(capture.GetEntries()[0].message, c.error);
        EXPECT_EQ(capture.GetEntries()[0].instanceID, texture.GetInstanceID());
        EXPECT_EQ(texture.GetDataWidth(), 2) << "a refused call leaves the texture as it was";
        EXPECT_EQ(texture.GetDataHeight(), 2);
    }
}

// The full chain of 64 x 64 has seven levels: 64, 32, 16, 8, 4, 2, 1. A count of 0 asks for that
// chain, and 1 to 7 are candidates taken as given, here 3 and 7. A count beyond it, such as 8 or
// 20, falls back to one level and is not clamped to 7. Without the mipmap flag, a count of 0 gives
// one level.
TEST_F(Texture2DTest, MipCountsFollowTheRequestedCountAndTheFullChain)
{
    struct Case
    {
        int32_t flags, mipCount, expected;
    };
    const Case cases[] = {{kTextureCreateMipmaps, 20, 1}, {kTextureCreateMipmaps, 0, 7}, {0, 0, 1},
                          {kTextureCreateMipmaps, 3, 3}, {kTextureCreateMipmaps, 7, 7}, {kTextureCreateMipmaps, 8, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " mips " << c.mipCount);
        Texture2D& texture = Make();
        ASSERT_TRUE(texture.InitTexture(64, 64, kTexFormatRGBA32, c.flags, 1, c.mipCount));
        EXPECT_EQ(texture.GetMipmapCount(), c.expected);
    }
}

TEST_F(Texture2DTest, DeviceExtentsPadToBlocksAndToPowersOfTwoWithoutFullNPOT)
{
    // This part runs before the caps change below. A width of 6 becomes 8 both by padding to 4 x 4
    // blocks and by rounding to a power of two, so the order keeps the two causes apart.
    Texture2D& dxt = Make();
    ASSERT_TRUE(dxt.InitTexture(6, 6, kTexFormatDXT5, 0, 1, 1));
    EXPECT_EQ(dxt.GetGLWidth(), 8);
    EXPECT_EQ(dxt.GetGLHeight(), 8);

    // Must be set before the texture is made and uploaded, since both the extents and the number
    // of uploads depend on it: 100 x 60 becomes 128 x 64.
    GetGraphicsCaps().m_NPOTSupport = 1;
    Texture2D& texture = Make();
    ASSERT_TRUE(texture.InitTexture(100, 60, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
    EXPECT_EQ(texture.GetGLWidth(), 128);
    EXPECT_EQ(texture.GetGLHeight(), 64);
    texture.UploadTexture();
    const auto uploads = Calls(Call::Kind::UploadTexture2D);
    // Also guards the two indexed reads that follow.
    ASSERT_EQ(uploads.size(), 2u); // the scaled main texture and the padded one at the data's size
    EXPECT_EQ(uploads[0].texture, texture.GetTextureID());
    EXPECT_EQ(uploads[0].width, 128);
    EXPECT_EQ(uploads[0].height, 64);
    EXPECT_EQ(uploads[1].texture, texture.GetUnscaledTextureID());
    // The scaled and the padded picture need separate device textures, so their IDs must differ.
    EXPECT_NE(texture.GetUnscaledTextureID(), texture.GetTextureID());
    EXPECT_EQ(uploads[1].width, 128);
    // The texel size follows the data's 100 x 60 and not the padded 128 x 64.
    EXPECT_FLOAT_EQ(texture.GetTexelSize().x, 1.0f / 100.0f);
    EXPECT_FLOAT_EQ(texture.GetTexelSize().y, 1.0f / 60.0f);
    // The padded copy keeps the pixels in its top-left corner and repeats the last column.
    const uint8_t* pixels = texture.GetTextureData()->GetData();
    // Compares the first row only: 100 pixels fill bytes 0 to 399, and the padding pixel at bytes
    // 400 to 403 must equal pixel 99.
    EXPECT_EQ(0, memcmp(uploads[1].bytes.data(), pixels, 100 * 4));
    EXPECT_EQ(0, memcmp(uploads[1].bytes.data() + 100 * 4, pixels + 99 * 4, 4));
}

TEST_F(Texture2DTest, UploadHandsTheWholeChainToTheDeviceAndAppliesItsSettings)
{
    // A count of -1 together with the mipmap flag yields the full chain, seven levels and 5461
    // pixels for 64 x 64.
    Texture2D& texture = Make();
    ASSERT_TRUE(texture.InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateMipmaps, 1, -1));
    SharedTextureData* data = texture.GetTextureDataForWrite();
    Texture2DTestsCpp::FillPattern(data->GetData(), data->GetImageSize());
    texture.UploadTexture();
    const auto uploads = Calls(Call::Kind::UploadTexture2D);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].mipCount, 7);
    EXPECT_EQ(uploads[0].format, 8); // R8G8B8A8_UNorm
    EXPECT_EQ(uploads[0].uploadFlags, kUploadTextureDefault | kUploadTextureReadable);
    ASSERT_EQ(uploads[0].bytes.size(), data->GetImageSize());
    // Comparing the whole image size covers the smaller levels too, not just level 0.
    EXPECT_EQ(0, memcmp(uploads[0].bytes.data(), data->GetData(), data->GetImageSize()));
    const auto params = Calls(Call::Kind::SetTextureParams);
    ASSERT_FALSE(params.empty());
    EXPECT_TRUE(params.back().params.hasMipMap);
    // The upload is also what this lookup relies on: the device's texture ID must lead back to the
    // object.
    EXPECT_EQ(Texture::FindTextureByID(texture.GetTextureID()), &texture);

    // The master texture limit skips the top levels, never below 8 pixels.
    m_Device.calls.clear();
    // Five skipped levels would give 64 >> 5 = 2 pixels. The floor stops at 8 after three, which
    // leaves the levels 8, 4, 2 and 1, hence the mip count of 4.
    Texture::SetMasterTextureLimit(5, false);
    texture.UploadTexture();
    const auto skipped = Calls(Call::Kind::UploadTexture2D);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].width, 8);
    EXPECT_EQ(skipped[0].mipCount, 4);
}

TEST_F(Texture2DTest, DestroyedTextureIsNoLongerFoundByItsID)
{
    // Produced directly and not through Make, because this test destroys the object itself.
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
    texture->UploadTexture();
    // The ID is kept in a local, since the texture can't be asked for it once it is destroyed.
    const TextureID id = texture->GetTextureID();
    ASSERT_EQ(Texture::FindTextureByID(id), texture);
    DestroySingleObject(texture);
    EXPECT_EQ(Texture::FindTextureByID(id), nullptr);
    // Destruction has to release the device's texture as well as the lookup entry.
    EXPECT_FALSE(Calls(Call::Kind::DeleteTexture).empty());
}

// Sharing is copy on write: both textures point at one block until one of them asks for write
// access, which gives that texture its own copy.
TEST_F(Texture2DTest, CopySharingThePixelsWritesIntoItsOwnCopy)
{
    Texture2D& a = Make();
    Texture2D& b = Make();
    ASSERT_TRUE(a.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
    // 64 bytes are the whole 4 x 4 picture at four bytes a pixel.
    memset(a.GetTextureDataForWrite()->GetData(), 10, 64);
    // GetTextureData returns a const pointer while sharing takes a mutable one, because the
    // reference count changes. The pixels are not written through this cast.
    ASSERT_TRUE(b.ShareTextureData(const_cast<SharedTextureData*>(a.GetTextureData())));
    EXPECT_EQ(a.GetTextureData(), b.GetTextureData());
    // The write access alone separates the two. If it did not, this fill would also change the
    // first texture's bytes from 10 to 99.
    memset(b.GetTextureDataForWrite()->GetData(), 99, 64);
    EXPECT_NE(a.GetTextureData(), b.GetTextureData());
    EXPECT_EQ(a.GetTextureData()->GetData()[0], 10);
    EXPECT_EQ(b.GetTextureData()->GetData()[63], 99);
    // A count of 1 shows that the second texture gave up its reference to the shared block when it
    // got its own.
    EXPECT_EQ(a.GetTextureData()->GetRefCount(), 1);

    Texture2D& other = Make();
    // The shape must match for sharing: an 8 x 4 texture refuses data made for 4 x 4.
    ASSERT_TRUE(other.InitTexture(8, 4, kTexFormatRGBA32, 0, 1, 1));
    EXPECT_FALSE(other.ShareTextureData(const_cast<SharedTextureData*>(a.GetTextureData())));
}

TEST_F(Texture2DTest, LoadedTextureKeepsItsPixelsOnlyWhenReadable)
{
    for (bool readable : {false, true})
    {
        SCOPED_TRACE(testing::Message() << "readable " << readable);
        StoredTexture2D stored;
        stored.isReadable = readable;
        stored.imageData.assign(64, 0);
        Texture2DTestsCpp::FillPattern(stored.imageData.data(), 64);
        Texture2D& texture = Make();
        const auto bytes = stored.Write();
        // Equal sizes prove that the reader consumed exactly the stored layout, with nothing left
        // over.
        EXPECT_EQ(ReadObject(texture, bytes), bytes.size());
        // The pixels must still be there between reading and AwakeFromLoad, even when not
        // readable, because the upload takes them from here.
        ASSERT_NE(texture.GetTextureData(), nullptr);
        texture.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
        // After the upload, the memory copy survives only in a readable texture.
        EXPECT_EQ(texture.GetTextureData() != nullptr, readable);
        // Calls of both rounds accumulate in the device, so the last one is the upload of this
        // round.
        const auto uploads = Calls(Call::Kind::UploadTexture2D);
        ASSERT_FALSE(uploads.empty());
        EXPECT_EQ(std::vector<uint8_t>(uploads.back().bytes.begin(), uploads.back().bytes.end()), stored.imageData);
    }
}

TEST_F(Texture2DTest, StoredLegacyASTCNumberLoadsAsTheCurrentOne)
{
    StoredTexture2D stored;
    // The number as stored, which loading translates; the texture must report the current
    // enumerator afterwards and not 54.
    stored.format = 54;
    stored.width = stored.height = 8;
    stored.imageData.assign(64, 1); // 2 x 2 blocks of 16 bytes
    Texture2D& texture = Make();
    ReadObject(texture, stored.Write());
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatASTC_4x4);
}

TEST_F(Texture2DTest, RoundTripKeepsSizeFormatChainAndPixels)
{
    Texture2D& source = Make();
    // The sides differ and halve at different rates: 8 x 4, 4 x 2, 2 x 1, 1 x 1. That makes four
    // levels, with the height held at 1 in the last step.
    ASSERT_TRUE(source.InitTexture(8, 4, kTexFormatRGB565, kTextureCreateMipmaps, 1, -1));
    SharedTextureData* data = source.GetTextureDataForWrite();
    Texture2DTestsCpp::FillPattern(data->GetData(), data->GetImageSize());
    // Set so that a sampler setting makes the trip along with the pixels.
    source.SetFilterMode(kTexFilterTrilinear);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    Texture2D& read = Make();
    EXPECT_EQ(ReadObject(read, bytes), bytes.size());
    EXPECT_EQ(read.GetDataWidth(), 8);
    EXPECT_EQ(read.GetMipmapCount(), 4);
    EXPECT_EQ(read.GetTextureFormat(), kTexFormatRGB565);
    EXPECT_EQ(read.GetFilterMode(), kTexFilterTrilinear);
    EXPECT_EQ(0, memcmp(read.GetTextureData()->GetData(), data->GetData(), data->GetImageSize()));
}

// Each case spoils one thing in a loadable record and reads it into a texture that already holds
// data. A refusal must log the cause with the instance ID and leave data pointer, size and format
// as they were.
TEST_F(Texture2DTest, BadStoredDataIsRefusedWithTheInstanceIDAndChangesNothing)
{
    // The streamed cases read their pixels from a file through this manager, so it has to run
    // before the first ReadObject and is shut down after the last.
    InitializeAsyncReadManager();
    const ScopedTestFolder folder("texture2d");
    ASSERT_FALSE(folder.Path().empty());
    const std::string resource = folder / "pixels.resS";
    {
        FILE* file = fopen(resource.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // One hundred bytes of value 7 fix the file's end, against which the stream offsets below
        // are chosen.
        const std::vector<uint8_t> bytes(100, 7);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture; the resource path
        // is passed in instead.
        void (*change)(StoredTexture2D&, const std::string& resource);
        const char* message;
    };
    // The first cases break the inline record: resizing to 63 leaves it one byte short of the 64
    // set in the loop, and clearing it leaves no source of pixels at all.
    const Case cases[] = {
        {"zero width", [](StoredTexture2D& s, const std::string&) { s.width = 0; }, "out of range width / height"},
        {"negative height", [](StoredTexture2D& s, const std::string&) { s.height = -4; },
         "out of range width / height"},
        {"too few bytes", [](StoredTexture2D& s, const std::string&) { s.imageData.resize(63); }, "bytes of image data"},
        {"unknown format", [](StoredTexture2D& s, const std::string&) { s.format = 99; },
         "Invalid texture format (99)"},
        {"no bytes and no stream", [](StoredTexture2D& s, const std::string&) { s.imageData.clear(); },
         "holds 0 bytes of image data"},
        // The largest shape, its pixels claimed past the data's end: refused before memory is set
        // aside for them (a gigabyte each time a damaged file says so).
        {"a byte count past the data",
         [](StoredTexture2D& s, const std::string&) {
             s.width = s.height = Texture2D::kMaxTextureSize;
             s.imageByteCount = 0x7FFFFFF0;
         },
         "holds 0 bytes of image data"},
        {"stream beyond its file",
         [](StoredTexture2D& s, const std::string& path) {
             // Inline bytes are removed so that the stream is the only source. It would need bytes
             // 60 to 123, but the file ends after 100.
             s.imageData.clear();
             s.streamPath = path;
             s.streamOffset = 60;
             s.streamSize = 64;
         },
         "could not read its pixel data"},
        {"resource file missing",
         [](StoredTexture2D& s, const std::string& path) {
             s.imageData.clear();
             s.streamPath = path + ".missing";
             s.streamSize = 64;
         },
         "could not read its pixel data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D& texture = Make();
        // The starting size and format are unlike the record's, so a refusal that had already
        // changed part of the texture would show.
        ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatAlpha8, 0, 1, 1));
        // Kept to compare the pointer itself: a new block of equal shape would also count as a
        // change.
        const SharedTextureData* before = texture.GetTextureData();
        StoredTexture2D stored;
        stored.imageData.assign(64, 3);
        c.change(stored, resource);
        LogCapture capture;
        ReadObject(texture, stored.Write());
        EXPECT_TRUE(Texture2DTestsCpp::HasEntryFor(capture, c.message, texture.GetInstanceID()));
        EXPECT_EQ(texture.GetTextureData(), before);
        EXPECT_EQ(texture.GetDataWidth(), 2);
        EXPECT_EQ(texture.GetTextureFormat(), kTexFormatAlpha8);
    }
    // The same stream inside its file loads.
    StoredTexture2D stored;
    stored.streamPath = resource;
    // 36 + 64 = 100, so the range ends exactly at the file's end, which must still be accepted.
    stored.streamOffset = 36;
    stored.streamSize = 64;
    Texture2D& texture = Make();
    ReadObject(texture, stored.Write());
    ASSERT_NE(texture.GetTextureData(), nullptr);
    // Byte 63 is the last one of the range, so it also shows that the read was not cut short.
    EXPECT_EQ(texture.GetTextureData()->GetData()[63], 7);
    CleanupAsyncReadManager();
}

TEST_F(Texture2DTest, PVRTCUploadIsRefusedWithoutAGLTextureForCrunchedData)
{
    LogCapture capture;
    Texture2D& texture = Make();
    // The texture is DXT1Crunched, and its container must be opened before there is anything to
    // upload. When that fails, the upload ends with the log entry and no upload call reaches the
    // device.
    ASSERT_TRUE(texture.InitTexture(16, 16, kTexFormatDXT1Crunched, 0, 1, 1));
    texture.UploadTexture();
    // The product decoder opens no container.
    EXPECT_TRUE(capture.HasEntryContaining("Failed getting crunch texture info."));
    EXPECT_TRUE(Calls(Call::Kind::UploadTexture2D).empty());
}

TEST(Image, MipChainOfSevenByFiveFollowsTheBilinearBoxRule)
{
    // Level 0 of RGBA32 7 x 5, then 3 x 2 and 1 x 1, each made from the level above.
    const int32_t sizes[][2] = {{7, 5}, {3, 2}, {1, 1}};
    // The levels lie back to back: 140 bytes, then 24, then 4. The last 4 bytes lie beyond the
    // third level and are not compared.
    std::vector<uint8_t> chain(7 * 5 * 4 + 3 * 2 * 4 + 4 + 4, 0);
    for (int32_t i = 0; i < 7 * 5 * 4; ++i)
        chain[i] = static_cast<uint8_t>((i * 37) % 251);
    CreateMipMap(chain.data(), 7, 5, 1, kTexFormatRGBA32, 3);

    // The oracle: each destination pixel centre mapped into the source, bilinear in doubles.
    std::vector<double> previous(chain.begin(), chain.begin() + 7 * 5 * 4);
    size_t offset = 7 * 5 * 4;
    for (int32_t level = 1; level < 3; ++level)
    {
        const int32_t sw = sizes[level - 1][0], sh = sizes[level - 1][1];
        const int32_t dw = sizes[level][0], dh = sizes[level][1];
        std::vector<double> next(static_cast<size_t>(dw) * dh * 4);
        for (int32_t y = 0; y < dh; ++y)
            for (int32_t x = 0; x < dw; ++x)
            {
                // Going from 7 to 3 pixels, x = 0, 1, 2 map to 0.667, 3.0 and 5.333. Going from 5
                // to 2 rows, y = 0, 1 map to 0.75 and 3.25.
                const double fx = std::clamp((x + 0.5) * sw / dw - 0.5, 0.0, sw - 1.0);
                const double fy = std::clamp((y + 0.5) * sh / dh - 0.5, 0.0, sh - 1.0);
                const int32_t x0 = static_cast<int32_t>(fx), y0 = static_cast<int32_t>(fy);
                // The neighbour stops at the last column or row, so a source one pixel wide would
                // blend that pixel with itself and not read outside the picture.
                const int32_t x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
                const double tx = fx - x0, ty = fy - y0;
                for (int32_t ch = 0; ch < 4; ++ch)
                {
                    auto at = [&](int32_t px, int32_t py) { return previous[(static_cast<size_t>(py) * sw + px) * 4 + ch]; };
                    const double top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
                    const double bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
                    next[(static_cast<size_t>(y) * dw + x) * 4 + ch] = top * (1 - ty) + bottom * ty;
                }
            }
        for (size_t i = 0; i < next.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "level " << level << " byte " << i);
            // The blitter weighs in 16.16 fixed point and truncates each of its two passes.
            EXPECT_LE(chain[offset + i], next[i] + 0.5);
            // Truncation can only lower a value, so the band reaches further down than up: an
            // exact 100.0 accepts a stored 99 or 100.
            EXPECT_GE(chain[offset + i], next[i] - 1.5);
            next[i] = chain[offset + i]; // the next level is made from the stored bytes
        }
        // Carries the stored, truncated bytes on. With the exact doubles, the error of level 1
        // would add to that of level 2 and leave the band.
        previous = next;
        offset += next.size();
    }
}

TEST(Image, MipChainOfAnEmptyImageWarnsAndWritesNothing)
{
    LogCapture capture;
    uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Zero width must be caught before any level is computed; byte 4, just past one RGBA32 pixel,
    // shows that nothing was written there.
    CreateMipMap(pixels, 0, 1, 1, kTexFormatRGBA32, 2);
    EXPECT_TRUE(capture.HasEntryContaining("Invalid width (0) or height (1) used for creating mipmaps."));
    EXPECT_EQ(pixels[4], 5);
}

TEST_F(Texture2DTest, ETC2TextureIsDecodedUploadedAsRGBA32AndWarnedOnceWhenTheDeviceLacksETC2)
{
    const int32_t etc2 = GetGraphicsFormatOfTextureFormat(kTexFormatETC2_RGBA8, false);
    // Clearing the usages for this one format makes the device lack ETC2. It comes before the
    // upload, which decides from the caps whether to decode.
    GetGraphicsCaps().m_FormatUsages[etc2] = 0;
    LogCapture capture;
    Texture2D& texture = Make();
    ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatETC2_RGBA8, 0, 1, 1));
    uint8_t* blocks = texture.GetTextureDataForWrite()->GetData();
    // 8 x 8 pixels are four 4 x 4 blocks of 16 bytes, 64 bytes in all, and decode to 256 bytes of
    // RGBA32.
    Texture2DTestsCpp::FillPattern(blocks, CalculateImageSize(8, 8, kTexFormatETC2_RGBA8));
    std::vector<uint8_t> expected(8 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kTexFormatRGBA32, 8, 8, blocks, 8, 8,
                                              expected.data()));
    texture.UploadTexture();
    // The second upload has to decode and reach the device again, but must not repeat the warning.
    texture.UploadTexture();
    const std::vector<Call> uploads = Calls(Call::Kind::UploadTexture2D);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].format, GetGraphicsFormatOfTextureFormat(kTexFormatRGBA32, false));
    EXPECT_EQ(uploads[0].bytes, expected);
    size_t warnings = 0;
    for (const CapturedLogEntry& entry : capture.GetEntries())
        warnings += entry.message.find(Format("WARNING: %s format is not supported, decompressing texture",
                                              GetFormatString(etc2))
                                           .c_str()) != core::string::npos
                        ? 1
                        : 0;
    EXPECT_EQ(warnings, 1u);
}

namespace Texture2DTestsCpp
{
// Unpacks a container that is its block bytes after one version word; refuses shorter data.
class PassThroughCrunchDecoder final : public CrunchDecoder
{
public:
    // Bytes of level 0 without the version word. The test must set it before an upload, since
    // UnpackLevel checks and copies by it.
    uint32_t blockBytes = 0;
    // The returned pair is owned by the caller until EndUnpack. It points into the container
    // without copying, so the container must stay alive that long. Null means the data is refused.
    void* BeginUnpack(const uint8_t* data, uint32_t size) override
    {
        return size >= 4 ? new std::pair<const uint8_t*, uint32_t>(data, size) : nullptr;
    }
    bool GetTextureInfo(const uint8_t* data, uint32_t size, CrunchTextureInfo& info) override
    {
        if (size < 4)
            return false;
        info.userData0 = data[0];
        info.format = 0; // DXT1
        return true;
    }
    bool UnpackLevel(void* context, uint8_t* const* destinations, uint32_t, uint32_t, uint32_t rowPitch,
                     uint32_t level) override
    {
        auto* c = static_cast<std::pair<const uint8_t*, uint32_t>*>(context);
        // For 32 block bytes the container needs 36. One of 8 bytes passes the two checks for 4
        // above and fails only here, which is how the test reaches the unpacking error and not the
        // info error.
        if (level != 0 || c->second < 4 + blockBytes)
            return false; // cut short
        memcpy(destinations[0], c->first + 4, blockBytes);
        return rowPitch > 0;
    }
    bool EndUnpack(void* context) override
    {
        // The cast must name the type that BeginUnpack allocated, as deleting through a void
        // pointer is undefined.
        delete static_cast<std::pair<const uint8_t*, uint32_t>*>(context);
        return true;
    }
};
} // namespace Texture2DTestsCpp

TEST_F(Texture2DTest, CrunchedTextureUploadsItsUnpackedBlocksOrNothingWhenTheContainerIsCutShort)
{
    Texture2DTestsCpp::PassThroughCrunchDecoder decoder;
    // 8 x 8 in DXT1 is four blocks of 8 bytes, so 32.
    decoder.blockBytes = CalculateImageSize(8, 8, kTexFormatDXT1);
    SetCrunchDecoder(&decoder);
    for (bool cut : {false, true})
    {
        SCOPED_TRACE(cut ? "cut short" : "whole");
        LogCapture capture;
        // Uploads of the earlier round stay recorded; this count is used to drop them below.
        const size_t before = Calls(Call::Kind::UploadTexture2D).size();
        Texture2D& texture = Make();
        ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatDXT1Crunched, 0, 1, 1));
        ASSERT_EQ(texture.GetTextureFormat(), kTexFormatDXT1Crunched);
        // A crunched texture made in code holds no bytes of its own: give it a container.
        const std::vector<uint8_t> container = [&] {
            std::vector<uint8_t> bytes(4 + decoder.blockBytes, 0);
            bytes[0] = 1;
            for (uint32_t i = 0; i < decoder.blockBytes; ++i)
                bytes[4 + i] = static_cast<uint8_t>(i * 5 + 3);
            return bytes;
        }();
        // The cut container has 8 bytes and the whole one 36, while the declared size and format
        // are the same for both.
        SharedTextureData* packed = SharedTextureData::Create(kMemTexture, 8, 8, kTexFormatDXT1Crunched,
                                                              cut ? 8 : container.size(), 1, 1, true, false);
        ASSERT_NE(packed, nullptr);
        // The smaller of the two sizes bounds the copy, so the cut case takes 8 bytes and does not
        // write past its block.
        memcpy(packed->GetData(), container.data(), std::min(packed->GetDataSize(), container.size()));
        texture.ReleaseTextureData();
        ASSERT_TRUE(texture.ShareTextureData(packed));
        // Gives up the reference from Create; the texture holds its own since the call above.
        packed->Release();
        texture.UploadTexture();
        std::vector<Call> uploads = Calls(Call::Kind::UploadTexture2D);
        uploads.erase(uploads.begin(), uploads.begin() + static_cast<std::ptrdiff_t>(before));
        if (cut)
        {
            EXPECT_TRUE(uploads.empty());
            EXPECT_TRUE(capture.HasEntryContaining("Failed unpacking crunch mip level."));
            continue;
        }
        ASSERT_EQ(uploads.size(), 1u);
        // The device gets the plain DXT1 format, matching the blocks, and not the crunched one.
        EXPECT_EQ(uploads[0].format, GetGraphicsFormatOfTextureFormat(kTexFormatDXT1, false));
        // The unpacked buffer holds the whole chain from level 0; the one level uploaded comes first.
        ASSERT_GE(uploads[0].bytes.size(), decoder.blockBytes);
        EXPECT_TRUE(std::equal(container.begin() + 4, container.end(), uploads[0].bytes.begin()));
    }
    // The decoder is a local registered by address, so it is unregistered before it goes out of
    // scope.
    SetCrunchDecoder(nullptr);
}
