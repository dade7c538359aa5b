/*
 * Checks 2D arrays, cube arrays and 3D textures through their common life: creation, upload, pixel
 * reads, storing and loading, and image extraction. The fixture switches on the device caps for
 * these kinds, and a test turns one off or lowers a limit to provoke a refusal. Refusals are
 * recognised by message text together with the instance ID of the texture that was refused. For
 * damaged stored data a small writer builds the byte stream by hand, since a texture that passed
 * creation could not be made to write it. Several tests depend on whether the pixels are still
 * held, which the readable flag decides at upload.
 */
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace TextureElementKindsTestsCpp
{
// Turns the 8 bit RGBA texture format into the graphics format number that InitTexture and the
// stored form take here. It is linear by default, so a byte of 150 is expected to read back as 150
// / 255.
int32_t RGBA8(bool srgb = false)
{
    return GetGraphicsFormatOfTextureFormat(kTexFormatRGBA32, srgb);
}

// Text and instance ID must match in the same entry, so the right message logged for another
// object does not count. Other entries in the capture are ignored.
bool HasErrorFor(const LogCapture& capture, const std::string& text, int32_t instanceID)
{
    for (const CapturedLogEntry& entry : capture.GetEntries())
        if (entry.message.find(text.c_str()) != core::string::npos && entry.instanceID == instanceID)
            return true;
    return false;
}

// The stored form after Texture's fields: the kind's fields, image data and an empty stream.
struct StoredElements
{
    // Decides the layout as well as the kind: Write leaves the height out for cubes.
    bool cubes = false;
    bool volume = false;
    // The defaults describe one 4 x 4 element with one mip and no data, so a case sets just the
    // fields it is about.
    int32_t colorSpace = 0, format = 0, width = 4, height = 4, depth = 1, mipCount = 1;
    std::vector<uint8_t> data;
    uint32_t streamOffset = 0, streamSize = 0;
    std::string streamPath;

    // The order, widths and padding must follow what the textures read, because the stream has no
    // field names: one value too many or too few shifts everything after it.
    dynamic_array<uint8_t> Write() const
    {
        dynamic_array<uint8_t> out(kMemTempAlloc);
        // Least significant byte first, so 999 goes out as E7 03 00 00.
        auto i32 = [&](int32_t v) {
            for (int b = 0; b < 4; ++b)
                out.push_back(static_cast<uint8_t>(v >> (8 * b)));
        };
        // Pads to 4 bytes counted from the start of the stream. The name shows it: 4 bytes of
        // length and 6 characters make 10, so 2 zero bytes bring it to 12.
        auto align = [&] {
            while (out.size() % 4 != 0)
                out.push_back(0);
        };
        i32(6); // name "stored"
        for (char c : std::string("stored"))
            out.push_back(static_cast<uint8_t>(c));
        align();
        i32(4);            // m_ForcedFallbackFormat
        out.push_back(0);  // m_DownscaleFallback
        align();
        i32(colorSpace);
        i32(format);
        i32(width);
        // Cube faces are square, so their stored form has a width and no height; writing one here
        // would be read as the count that follows.
        if (!cubes)
        {
            i32(height);
        }
        i32(depth);
        i32(mipCount);
        // The data size appears twice: here as a field of its own, and again after the settings as
        // the length in front of the bytes.
        i32(static_cast<int32_t>(data.size()));
        // The mip bias is a float, but 0.0f has the same four zero bytes as the integer 0, so it
        // can go through i32.
        for (int32_t s : {1, 1, 0, 1, 1, 1})
            i32(s); // filter, aniso, mip bias (0.0f), wrap U, V, W
        out.push_back(1); // m_IsReadable
        align();
        i32(static_cast<int32_t>(data.size()));
        for (uint8_t b : data)
            out.push_back(b);
        align();
        // Offset, size and path of an external file. With the defaults this is an empty reference,
        // and the pixels are the bytes written above.
        i32(static_cast<int32_t>(streamOffset));
        i32(static_cast<int32_t>(streamSize));
        i32(static_cast<int32_t>(streamPath.size()));
        for (char c : streamPath)
            out.push_back(static_cast<uint8_t>(c));
        align();
        return out;
    }
};
} // namespace TextureElementKindsTestsCpp

class TextureElementKindsTest : public TextureTest
{
public:
    // A public way in for the captureless lambdas of the case tables, which are handed the fixture
    // as a reference.
    template <class T> T& Make() { return MakeLoose<T>(); }

protected:
    void SetUp() override
    {
        // The base set-up runs first, so the caps below are applied on top of whatever it sets.
        TextureTest::SetUp();
        RenderTextureCaps& kinds = GetGraphicsCaps().m_RenderTextures;
        kinds.has3DTextures = kinds.has2DArrayTextures = kinds.hasCubeArrayTextures = true;
        // High enough for the arrays made here to pass; cases that test the limit lower it
        // themselves.
        GetGraphicsCaps().m_MaxTextureArraySlices = 2048;
    }
};

// Covers sizes, mip counts and first contents of valid textures, then a table of requests that
// InitTexture must refuse.
TEST_F(TextureElementKindsTest, CreationSizesTheBufferAndChecksTheDeviceLimits)
{
    using namespace TextureElementKindsTestsCpp;
    Texture2DArray& array = MakeLoose<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(256, 256, 3, RGBA8(), 1, -1));
    // 256 halves down to 1 in nine levels. Together they hold 87381 texels per slice, which at 4
    // bytes is 349524, and three slices make 1048572.
    EXPECT_EQ(array.GetMipmapCount(), 9);
    EXPECT_EQ(array.GetSliceDataSize(), 349524u);
    EXPECT_EQ(array.GetDataSize(), 1048572u);
    // A new array is filled with 0xFF; the new volume further down starts with 0xCD instead.
    EXPECT_TRUE(std::all_of(array.GetPixelData(), array.GetPixelData() + array.GetDataSize(),
                            [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(array.GetElementCount(), 3);
    EXPECT_EQ(array.GetDimension(), kTexDim2DArray);

    Texture2DArray& clamped = MakeLoose<Texture2DArray>();
    ASSERT_TRUE(clamped.InitTexture(16, 16, 4, RGBA8(), 1, 20));
    // 20 levels are asked for, but 16 x 16 has five (16, 8, 4, 2, 1), so the count is cut to that.
    EXPECT_EQ(clamped.GetMipmapCount(), 5);

    CubemapArray& cubes = MakeLoose<CubemapArray>();
    ASSERT_TRUE(cubes.InitTexture(8, 8, 2, RGBA8(), 0, 1));
    // Created with a count of cubemaps but addressed by face: 2 cubemaps give 12 elements, each 8
    // * 8 * 4 = 256 bytes.
    EXPECT_EQ(cubes.GetElementCount(), 12);
    EXPECT_EQ(cubes.GetCubemapCount(), 2);
    EXPECT_EQ(cubes.GetDataSize(), 12u * 256u);
    EXPECT_EQ(cubes.GetDimension(), kTexDimCubeArray);

    Texture3D& volume = MakeLoose<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(4, 4, 4, RGBA8(), 1, -1));
    EXPECT_EQ(volume.GetMipmapCount(), 3);
    // A volume halves in depth too, so its levels hold 64, 8 and 1 texels. An array keeps its
    // slice count at every level.
    EXPECT_EQ(volume.GetDataSize(), 4u * (64 + 8 + 1));
    EXPECT_EQ(volume.GetPixelData()[0], 0xCD);
    EXPECT_EQ(volume.GetDimension(), kTexDim3D);

    struct Case
    {
        const char* what;
        // Writes the instance ID out before calling InitTexture, as the caller needs it to find
        // the error of a texture it cannot otherwise reach.
        bool (*make)(TextureElementKindsTest&, LogCapture&, int32_t& id);
        const char* message;
    };
    const Case cases[] = {
        {"3D 2049 wide",
         [](TextureElementKindsTest& t, LogCapture&, int32_t& id) {
             // One texel past the allowed 2048 in one dimension is enough; the other two are
             // small.
             Texture3D& v = t.Make<Texture3D>();
             id = v.GetInstanceID();
             return v.InitTexture(2049, 4, 4, RGBA8(), 0, 1);
         },
         "Texture3D has out of range width / height / depth (2049x4x4, max allowed 2048)"},
        {"3D 3 x 4 x 4 with mips without full NPOT",
         [](TextureElementKindsTest& t, LogCapture&, int32_t& id) {
             // Lowered for this case, as a width of 3 with mips is refused when non-power-of-two
             // support is partial.
             GetGraphicsCaps().m_NPOTSupport = 1;
             Texture3D& v = t.Make<Texture3D>();
             id = v.GetInstanceID();
             return v.InitTexture(3, 4, 4, RGBA8(), 1, -1);
         },
         "NPOT Texture3D is not supported (3x4x4)"},
        {"3D compressed",
         [](TextureElementKindsTest& t, LogCapture&, int32_t& id) {
             Texture3D& v = t.Make<Texture3D>();
             id = v.GetInstanceID();
             return v.InitTexture(4, 4, 4, GetGraphicsFormatOfTextureFormat(kTexFormatDXT1, false), 0, 1);
         },
         "Texture3D does not support compressed formats"},
        {"array without device support",
         [](TextureElementKindsTest& t, LogCapture&, int32_t& id) {
             // The cap is cleared inside the lambda and set again by the loop after the checks.
             GetGraphicsCaps().m_RenderTextures.has2DArrayTextures = false;
             Texture2DArray& a = t.Make<Texture2DArray>();
             id = a.GetInstanceID();
             return a.InitTexture(4, 4, 2, RGBA8(), 0, 1);
         },
         "Texture2DArray is not supported on this platform/GPU"},
        {"array depth past the slice limit",
         [](TextureElementKindsTest& t, LogCapture&, int32_t& id) {
             GetGraphicsCaps().m_MaxTextureArraySlices = 8;
             Texture2DArray& a = t.Make<Texture2DArray>();
             id = a.GetInstanceID();
             return a.InitTexture(4, 4, 9, RGBA8(), 0, 1);
         },
         "Texture2DArray has out of range depth (got 9 max supported 8)"},
        {"cube array count past the slice limit",
         [](TextureElementKindsTest& t, LogCapture&, int32_t& id) {
             // The device limit counts faces: 12 slices hold 12 / 6 = 2 cubemaps, so 3 cubemaps
             // with their 18 faces are refused, and the message speaks in cubemaps.
             GetGraphicsCaps().m_MaxTextureArraySlices = 12;
             CubemapArray& c = t.Make<CubemapArray>();
             id = c.GetInstanceID();
             return c.InitTexture(4, 4, 3, RGBA8(), 0, 1);
         },
         "TextureCubeArray has out of range cubemap count (got 3 max supported 2)"},
        {"array invalid format",
         [](TextureElementKindsTest& t, LogCapture&, int32_t& id) {
             Texture2DArray& a = t.Make<Texture2DArray>();
             id = a.GetInstanceID();
             return a.InitTexture(4, 4, 2, 200, 0, 1);
         },
         "Invalid texture format (200) for Texture2DArray"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        int32_t id = 0;
        EXPECT_FALSE(c.make(*this, capture, id));
        EXPECT_TRUE(HasErrorFor(capture, c.message, id));
        // The lambdas change global caps, so all three values are put back after every case.
        // Otherwise the limit of 8 slices, for example, would still hold for the cases that
        // follow.
        GetGraphicsCaps().m_NPOTSupport = 2;
        GetGraphicsCaps().m_RenderTextures.has2DArrayTextures = true;
        GetGraphicsCaps().m_MaxTextureArraySlices = 2048;
    }
}

TEST_F(TextureElementKindsTest, UploadDropsThePixelsUnlessReadableAndAKindTheDeviceLacksMakesNoTexture)
{
    using namespace TextureElementKindsTestsCpp;
    Texture2DArray& array = MakeLoose<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(4, 4, 2, RGBA8(), 0, 1));
    array.SetIsReadable(false);
    array.UploadTexture();
    EXPECT_TRUE(array.IsUploadedToGfxDevice());
    EXPECT_EQ(array.GetPixelData(), nullptr);
    // The held size falls to zero with the pixels, while the slice size still gives 4 * 4 * 4 =
    // 64, so it does not depend on the buffer being there.
    EXPECT_EQ(array.GetDataSize(), 0u);
    EXPECT_EQ(array.GetSliceDataSize(), 64u);

    Texture3D& volume = MakeLoose<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(4, 4, 4, RGBA8(), 0, 1));
    // Cleared after creation, so that it is the upload which meets a device without 3D textures.
    // It must do nothing and log nothing.
    GetGraphicsCaps().m_RenderTextures.has3DTextures = false;
    LogCapture capture;
    volume.UploadTexture();
    EXPECT_FALSE(volume.IsUploadedToGfxDevice());
    EXPECT_TRUE(capture.GetEntries().empty());
}

// Fills texels of known red directly in the buffer and reads them back as colours, level by level.
TEST_F(TextureElementKindsTest, Texture3DGetPixelsReadsAMipSliceAfterSliceAndRefusesBadRequests)
{
    using namespace TextureElementKindsTestsCpp;
    Texture3D& volume = MakeLoose<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(2, 2, 2, RGBA8(), 1, -1));
    uint8_t* pixels = volume.GetPixelData();
    for (int i = 0; i < 8; ++i)
        pixels[i * 4] = static_cast<uint8_t>(i * 30); // red of each texel of mip 0
    // Mip 0 takes 2 * 2 * 2 * 4 = 32 bytes, so the single texel of mip 1 starts at byte 32.
    pixels[32] = 255;                                 // mip 1: one texel
    std::vector<ColorRGBAf> colors(8);
    ASSERT_TRUE(volume.GetPixels(colors.data(), 0));
    // Index 5 is x 1, y 0 in the second slice (1 + 0 * 2 + 1 * 4), so this also checks that slices
    // follow one another. Its red was set to 5 * 30 = 150.
    EXPECT_NEAR(colors[5].r, 150.0f / 255.0f, 1e-5f);
    ASSERT_TRUE(volume.GetPixels(colors.data(), 1));
    // The first read left red 0 here, from texel 0, so a 1 must come from mip 1.
    EXPECT_NEAR(colors[0].r, 1.0f, 1e-5f);
    LogCapture capture;
    // The chain has levels 0 and 1, which makes 2 the first invalid one.
    EXPECT_FALSE(volume.GetPixels(colors.data(), 2));
    EXPECT_TRUE(HasErrorFor(capture, "Invalid mip level", volume.GetInstanceID()));
    EXPECT_FALSE(volume.GetPixels(nullptr, 0));
}

// First writes an array and reads it into a fresh one, then feeds hand-made streams that a texture
// must refuse while loading.
TEST_F(TextureElementKindsTest, StoredFormsRoundTripAndBadInputIsRefusedWithTheInstanceID)
{
    using namespace TextureElementKindsTestsCpp;
    Texture2DArray& source = MakeLoose<Texture2DArray>();
    ASSERT_TRUE(source.InitTexture(4, 4, 3, RGBA8(), 1, -1));
    for (uint64_t i = 0; i < source.GetDataSize(); ++i)
        source.GetPixelData()[i] = static_cast<uint8_t>(i * 11);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    Texture2DArray& read = MakeLoose<Texture2DArray>();
    // The count of bytes read must equal the stream's length, so the reader neither stops early
    // nor misses a field.
    EXPECT_EQ(ReadObject(read, bytes), bytes.size());
    EXPECT_EQ(read.GetElementCount(), 3);
    EXPECT_EQ(read.GetMipmapCount(), 3);
    // Fatal, because the comparison below walks both buffers by the size of the one that was read.
    ASSERT_EQ(read.GetDataSize(), source.GetDataSize());
    EXPECT_TRUE(std::equal(read.GetPixelData(), read.GetPixelData() + read.GetDataSize(), source.GetPixelData()));

    struct Case
    {
        const char* what;
        StoredElements stored;
        int kind; // 0 array, 1 cube array, 2 volume
        const char* message;
    };
    StoredElements depthZero;
    depthZero.format = RGBA8();
    depthZero.depth = 0;
    StoredElements volumeShort;
    volumeShort.volume = true;
    volumeShort.format = RGBA8();
    volumeShort.depth = 4;
    // Fewer bytes than the dimensions call for, so accepting them would leave a buffer shorter
    // than its texels.
    volumeShort.data.assign(100, 1); // 4 x 4 x 4 RGBA8 needs 256
    StoredElements streamBeyond;
    streamBeyond.format = RGBA8();
    // No inline data but 64 bytes promised from a file that is not there, so the read has to fail.
    streamBeyond.streamPath = "/nonexistent/texture.resS";
    streamBeyond.streamSize = 64;
    StoredElements badFormat;
    badFormat.format = 999;
    const Case cases[] = {
        {"an array depth of 0", depthZero, 0, "Texture2DArray has out of range depth (0)"},
        {"a 3D texture larger than its data", volumeShort, 2, "Texture3D holds 100 bytes of pixel data"},
        {"a stream beyond its file", streamBeyond, 0, "Texture2DArray could not read its pixel data"},
        {"an unknown format", badFormat, 1, "Invalid texture format (999) for CubemapArray"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoredElements stored = c.stored;
        // Derived from the kind, so the height is left out exactly when a CubemapArray reads the
        // stream.
        stored.cubes = c.kind == 1;
        Texture* texture = nullptr;
        if (c.kind == 0)
            texture = &MakeLoose<Texture2DArray>();
        else if (c.kind == 1)
            texture = &MakeLoose<CubemapArray>();
        else
            texture = &MakeLoose<Texture3D>();
        LogCapture capture;
        ReadObject(*texture, stored.Write());
        EXPECT_TRUE(HasErrorFor(capture, c.message, texture->GetInstanceID()));
        // A refused load must leave the dimensions unset as well as log the error.
        EXPECT_EQ(texture->GetDataWidth(), 0) << "nothing half-made";
    }
}

// Extracts mip 0 of each kind into a plain 2 x 2 image and expects the first element's bytes
// unchanged.
TEST_F(TextureElementKindsTest, ExtractImageBlitsElementZeroOfWhatIsHeld)
{
    using namespace TextureElementKindsTestsCpp;
    Texture2DArray& array = MakeLoose<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(2, 2, 2, RGBA8(), 0, 1));
    CubemapArray& cubes = MakeLoose<CubemapArray>();
    ASSERT_TRUE(cubes.InitTexture(2, 2, 1, RGBA8(), 0, 1));
    Texture3D& volume = MakeLoose<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(2, 2, 2, RGBA8(), 0, 1));
    struct Case
    {
        const char* what;
        Texture* texture;
        uint8_t* pixels;
    };
    // The pointers are taken while all three textures still hold their pixels; the volume gives
    // them up after the loop.
    const Case cases[] = {{"2D array", &array, array.GetPixelData()},
                          {"cube array", &cubes, cubes.GetPixelData()},
                          {"3D", &volume, volume.GetPixelData()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Element 0 holds 1, 2, 3 ...; the next element 200 and up, which must not be read.
        for (int32_t i = 0; i < 32; ++i)
            c.pixels[i] = static_cast<uint8_t>(i < 16 ? i + 1 : 200 + i);
        // 2 x 2 texels of 4 bytes, with 8 bytes to a row, so the copy fits without padding.
        uint8_t out[16] = {};
        EXPECT_TRUE(c.texture->ExtractImage(ImageReference{kTexFormatRGBA32, 2, 2, 8, out}, 0));
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(out[i], i + 1) << "byte " << i;
    }
    volume.SetIsReadable(false);
    volume.UploadTexture();
    uint8_t out[16] = {};
    EXPECT_FALSE(volume.ExtractImage(ImageReference{kTexFormatRGBA32, 2, 2, 8, out}, 0)) << "the pixels were dropped";
}

// Compares a texture that still holds its pixels with one that dropped them, each unloaded from
// the device and then asked to upload again.
TEST_F(TextureElementKindsTest, AnUploadAfterThePixelsWereDroppedKeepsTheSettingsAndOnlyAnAssetCanReupload)
{
    using namespace TextureElementKindsTestsCpp;
    Texture2DArray& readable = MakeLoose<Texture2DArray>();
    ASSERT_TRUE(readable.InitTexture(4, 4, 2, RGBA8(), 0, 1));
    EXPECT_TRUE(readable.IsReloadable());
    readable.UploadTexture();
    readable.UnloadFromGfxDevice(true);
    EXPECT_FALSE(readable.IsUploadedToGfxDevice());
    readable.UploadToGfxDevice();
    EXPECT_TRUE(readable.IsUploadedToGfxDevice()) << "held pixels upload again";

    Texture2DArray& dropped = MakeLoose<Texture2DArray>();
    ASSERT_TRUE(dropped.InitTexture(4, 4, 2, RGBA8(), 0, 1));
    // Must come before the upload, since that is the point at which an unreadable texture lets its
    // pixels go.
    dropped.SetIsReadable(false);
    dropped.UploadTexture();
    ASSERT_EQ(dropped.GetPixelData(), nullptr);
    EXPECT_FALSE(dropped.IsReloadable()) << "no pixels and no asset file to read them from";
    // Changed after the pixels are gone, to show that the failed upload below does not reset it.
    dropped.SetWrapModeU(kTexWrapClamp);
    dropped.UnloadFromGfxDevice(true);
    LogCapture capture;
    dropped.UploadToGfxDevice();
    EXPECT_FALSE(dropped.IsUploadedToGfxDevice()) << "nothing to upload from";
    EXPECT_EQ(dropped.GetWrapModeU(), kTexWrapClamp) << "the sampler settings survive";
    EXPECT_TRUE(capture.GetEntries().empty());
    // No file is read here; the flag alone changes the answer of IsReloadable.
    dropped.SetIsPersistent(true);
    EXPECT_TRUE(dropped.IsReloadable()) << "an asset's object reads its pixels again";
    // Cleared again before the test ends, so the texture is torn down as the loose object it was
    // made as.
    dropped.SetIsPersistent(false);
}
