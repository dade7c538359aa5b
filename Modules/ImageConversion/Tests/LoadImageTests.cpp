// PNG and JPEG bytes loaded into textures: the size and format they take, the PNG transforms, the
// placeholder for other data, readability, DXT requests, reuse of the pixel memory, data cut before
// its end marker, and random images through PNG and TGA back into textures.
#include "Modules/ImageConversion/ImageConversion.h"
#include "Modules/ImageConversion/Texture2D_EncodeTo.h"

#include "Modules/ImageConversion/Tests/ImageTestFiles.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace LoadImageTestsCpp
{
// The C++ standard fixes the sequence of std::mt19937, so a seed yields the same bytes on each run
// and platform and a failing image can be reproduced. Each byte keeps the low eight bits of one
// 32-bit draw.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// The fourth argument, the DXT request, stays false here; tests that ask for DXT, or pass a raw
// pointer and size, call LoadImageIntoTexture2D directly.
bool Load(Texture2D& texture, const std::vector<uint8_t>& bytes, bool markNonReadable = false)
{
    return LoadImageIntoTexture2D(texture, bytes.data(), bytes.size(), false, markNonReadable);
}
} // namespace LoadImageTestsCpp

class LoadImageTest : public TextureTest
{
protected:
    // The check is EXPECT and not ASSERT because gtest's fatal assertions need a function
    // returning void. Most callers pick a starting size or format unlike the image's, so that a
    // load which changed nothing would show.
    Texture2D& Make(int32_t width, int32_t height, int32_t format, int32_t flags = 0)
    {
        Texture2D& texture = MakeLoose<Texture2D>();
        EXPECT_TRUE(texture.InitTexture(width, height, format, flags, 1, -1));
        return texture;
    }
    // Stored pixels of level 0, bottom row first.
    static std::vector<uint8_t> Pixels(Texture2D& texture)
    {
        // Copies row by row because rowPitch may exceed the bytes a row's pixels take. The result
        // is tight and compares directly with other tight rows; it is empty when level 0 gives no
        // image reference.
        ImageReference image;
        if (!texture.GetImageReference(0, 0, image))
            return {};
        std::vector<uint8_t> pixels;
        for (int32_t y = 0; y < image.height; ++y)
        {
            const uint8_t* row = image.data + static_cast<ptrdiff_t>(y) * image.rowPitch;
            pixels.insert(pixels.end(), row, row + GetTextureFormatRowBytes(image.width, image.format));
        }
        return pixels;
    }
    // Tight rows top first in the file's order, turned into stored rows bottom first.
    static std::vector<uint8_t> Flipped(const std::vector<uint8_t>& rows, size_t rowBytes)
    {
        std::vector<uint8_t> flipped;
        // Testing before decrementing lets the unsigned index reach row 0 and stop without
        // wrapping. For 64 by 32 ARGB, 8192 / 256 gives 32 rows, so the first copied is row 31,
        // bytes 7936 up to 8192.
        for (size_t y = rows.size() / rowBytes; y-- > 0;)
            flipped.insert(flipped.end(), rows.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                           rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
        return flipped;
    }
    // Compares against the module's own pixel array, so this tells that the placeholder was
    // loaded, not what it looks like; ThePlaceholderIsARedQuestionMarkOnWhite checks the picture
    // itself.
    static void ExpectPlaceholder(Texture2D& texture)
    {
        EXPECT_EQ(texture.GetDataWidth(), kImagePlaceholderSize);
        EXPECT_EQ(texture.GetDataHeight(), kImagePlaceholderSize);
        EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
        const uint8_t* placeholder = GetImagePlaceholderPixels();
        EXPECT_EQ(Pixels(texture), std::vector<uint8_t>(placeholder, placeholder + 8 * 8 * 3));
    }
};

TEST_F(LoadImageTest, ThePlaceholderIsARedQuestionMarkOnWhite)
{
    // Stored rows, bottom first.
    const char* rows[8] = {"...RR...", "...RR...", "........", "...RR...",
                           "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR.."};
    const uint8_t* pixels = GetImagePlaceholderPixels();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            // Three bytes a pixel with no row padding: x 3 in row 1 starts at byte (8 + 3) * 3 =
            // 33.
            const uint8_t* p = pixels + (y * 8 + x) * 3;
            const bool red = rows[y][x] == 'R';
            EXPECT_EQ((std::vector<uint8_t>{p[0], p[1], p[2]}),
                      (red ? std::vector<uint8_t>{255, 0, 0} : std::vector<uint8_t>{255, 255, 255}))
                << x << ", " << y;
        }
}

TEST_F(LoadImageTest, PNGGivesARGB32AndJPEGRGB24OfTheImagesSizeTopRowLast)
{
    using namespace LoadImageTestsCpp;
    const std::vector<uint8_t> rgb = RandomBytes(64 * 32 * 3, 1);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        int32_t format;
    };
    const Case cases[] = {{"PNG", ImageTestFiles::WritePng8(64, 32, 3, rgb), kTexFormatARGB32},
                          {"JPEG", ImageTestFiles::WriteJpeg(64, 32, rgb, 90), kTexFormatRGB24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Neither case starts at the right size, and the PNG case must change the format as well,
        // from RGB24 to ARGB32.
        Texture2D& texture = Make(4, 4, kTexFormatRGB24);
        LogCapture log;
        ASSERT_TRUE(Load(texture, c.file));
        EXPECT_TRUE(log.GetEntries().empty());
        EXPECT_EQ(texture.GetDataWidth(), 64);
        EXPECT_EQ(texture.GetDataHeight(), 32);
        EXPECT_EQ(texture.GetTextureFormat(), c.format);
        EXPECT_TRUE(texture.GetIsReadable());
        const std::vector<uint8_t> pixels = Pixels(texture);
        if (c.format == kTexFormatARGB32)
        {
            std::vector<uint8_t> argb;
            // The file has no alpha, so each pixel gains a leading 255: ARGB32 lies in memory as
            // A, R, G, B.
            for (size_t i = 0; i < rgb.size(); i += 3)
                argb.insert(argb.end(), {255, rgb[i], rgb[i + 1], rgb[i + 2]});
            EXPECT_EQ(pixels, Flipped(argb, 64 * 4));
        }
        else
        {
            // JPEG is lossy, so the random input cannot serve as the expected value. The same file
            // decoded by libjpeg does, and exact equality means the loader must match that
            // decoder's rounding and chroma upsampling.
            const ImageTestFiles::DecodedJpeg jpeg = ImageTestFiles::ReadJpeg(c.file);
            EXPECT_EQ(pixels, Flipped(jpeg.rgb, 64 * 3)) << "libjpeg's own pixels";
        }
    }
}

TEST_F(LoadImageTest, PNGTransformsGiveOpaqueOrTransparentEightBitColour)
{
    // The low byte of 0x12FF tells dropping it from rounding: dropping gives the expected 0x12,
    // while scaling to eight bits gives 4863 / 257 = 18.9, rounded to 0x13.
    ImageTestFiles::PngOptions grey16;
    grey16.colorType = PNG_COLOR_TYPE_GRAY;
    grey16.bitDepth = 16;
    // Two pixels: 0x12FF and 0xAB00, big-endian.
    const std::vector<uint8_t> grey16Png = ImageTestFiles::WritePng(2, 1, {{0x12, 0xFF, 0xAB, 0x00}}, grey16);

    // One alpha for two colours is valid: PNG treats palette entries beyond the end of tRNS as
    // opaque. Index 0 therefore expects alpha 128 and index 1 expects 255.
    ImageTestFiles::PngOptions palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{10, 20, 30}, {40, 50, 60}};
    palette.alphas = {128}; // entry 1 opaque
    const std::vector<uint8_t> palettePng = ImageTestFiles::WritePng(2, 1, {{0, 1}}, palette);

    // Samples are packed from the high bits down, so 0b00011011 holds 0, 1, 2, 3, and a width of 3
    // leaves the last as padding. Two-bit values widen by a factor of 0x55, giving 0, 0x55 and
    // 0xAA. Adam7 spreads even this single row over passes: pixel 0 in the first, pixel 2 in the
    // fourth, pixel 1 in the sixth.
    ImageTestFiles::PngOptions grey2;
    grey2.colorType = PNG_COLOR_TYPE_GRAY;
    grey2.bitDepth = 2;
    grey2.interlaced = true;
    const std::vector<uint8_t> grey2Png = ImageTestFiles::WritePng(3, 1, {{0b00011011}}, grey2);

    struct Case
    {
        const char* name;
        // A reference suffices because the vectors above outlive the array.
        const std::vector<uint8_t>& file;
        std::vector<uint8_t> argb;
    };
    const Case cases[] = {
        {"grey 16-bit", grey16Png, {255, 0x12, 0x12, 0x12, 255, 0xAB, 0xAB, 0xAB}},
        {"palette with tRNS", palettePng, {128, 10, 20, 30, 255, 40, 50, 60}},
        {"grey 2-bit interlaced", grey2Png, {255, 0, 0, 0, 255, 0x55, 0x55, 0x55, 255, 0xAA, 0xAA, 0xAA}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D& texture = Make(4, 4, kTexFormatRGB24);
        ASSERT_TRUE(LoadImageTestsCpp::Load(texture, c.file));
        EXPECT_EQ(texture.GetTextureFormat(), kTexFormatARGB32);
        EXPECT_EQ(Pixels(texture), c.argb);
    }
}

TEST_F(LoadImageTest, DataThatIsNeitherGivesThePlaceholderAndTrue)
{
    using namespace LoadImageTestsCpp;
    // Only the first byte is set to match a JPEG's opening 0xFF; the rest stays random.
    std::vector<uint8_t> notJpeg = RandomBytes(300, 2);
    notJpeg[0] = 0xFF;
    std::vector<uint8_t> brokenPng = ImageTestFiles::WritePng8(4, 4, 3, RandomBytes(48, 3));
    // The remaining half still opens with the PNG signature, so this case passes for a PNG at
    // first sight and fails later in the data.
    brokenPng.resize(brokenPng.size() / 2);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {{"0xFF and no JPEG", notJpeg}, {"empty", {}}, {"a PNG cut in half", brokenPng},
                          {"text", {'h', 'e', 'l', 'l', 'o'}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D& texture = Make(16, 16, kTexFormatRGBA32);
        LogCapture log;
        // An empty vector's data() need not be null, so the empty case passes nullptr explicitly.
        // The result is true and the log stays empty for unusable data too: only the texture's
        // content tells a caller that decoding failed.
        EXPECT_TRUE(LoadImageIntoTexture2D(texture, c.data.empty() ? nullptr : c.data.data(), c.data.size(), false, false));
        EXPECT_TRUE(log.GetEntries().empty());
        ExpectPlaceholder(texture);
    }
}

TEST_F(LoadImageTest, MarkNonReadableLeavesATextureEncodeToRefuses)
{
    const std::vector<uint8_t> png = ImageTestFiles::WritePng8(2, 2, 4, LoadImageTestsCpp::RandomBytes(16, 4));
    // The same file is loaded with the flag off and then on, so differences between the two
    // textures come from the flag alone.
    Texture2D& kept = Make(4, 4, kTexFormatRGB24);
    ASSERT_TRUE(LoadImageTestsCpp::Load(kept, png, false));
    EXPECT_TRUE(kept.GetIsReadable());
    ImageOutput output(kMemTempAlloc);
    EXPECT_TRUE(EncodeTextureTo(kept, output, TextureEncodeFormat::PNG, 0));

    Texture2D& marked = Make(4, 4, kTexFormatRGB24);
    ASSERT_TRUE(LoadImageTestsCpp::Load(marked, png, true));
    EXPECT_FALSE(marked.GetIsReadable());
    EXPECT_EQ(marked.GetTextureData(), nullptr) << "the pixels left memory with the upload";
    // A texture made unreadable takes a new image all the same, and is readable again.
    ASSERT_TRUE(LoadImageTestsCpp::Load(marked, png, false));
    EXPECT_TRUE(marked.GetIsReadable());
    EXPECT_EQ(marked.GetDataWidth(), 2);
}

TEST_F(LoadImageTest, ADXTRequestEndsFalseWithTheTextureReinitialisedAsDXT5)
{
    const std::vector<uint8_t> png = ImageTestFiles::WritePng8(8, 8, 3, LoadImageTestsCpp::RandomBytes(192, 5));
    Texture2D& texture = Make(4, 4, kTexFormatDXT1);
    // False does not mean the texture was left alone: by then it already has the image's width and
    // the DXT5 format, and its old 4 by 4 content is gone.
    EXPECT_FALSE(LoadImageIntoTexture2D(texture, png.data(), png.size(), true, false));
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatDXT5);
    EXPECT_EQ(texture.GetDataWidth(), 8);
    // A device that cannot sample DXT5 gets the image as it is.
    GetGraphicsCaps().m_FormatUsages[GetGraphicsFormatOfTextureFormat(kTexFormatDXT5, false)] = 0;
    // This half must come after the first load, which needs DXT5 still marked as usable. With its
    // usages at 0 the same request succeeds and leaves plain ARGB32.
    Texture2D& other = Make(4, 4, kTexFormatDXT1);
    EXPECT_TRUE(LoadImageIntoTexture2D(other, png.data(), png.size(), true, false));
    EXPECT_EQ(other.GetTextureFormat(), kTexFormatARGB32);
}

TEST_F(LoadImageTest, MatchingSizeAndFormatReuseThePixelMemory)
{
    const std::vector<uint8_t> rgb = LoadImageTestsCpp::RandomBytes(6 * 5 * 3, 6);
    const std::vector<uint8_t> png = ImageTestFiles::WritePng8(6, 5, 3, rgb);
    // ARGB32 is what a PNG loads as, so size and format both match already. The data address taken
    // before the load must then still hold after it.
    Texture2D& texture = Make(6, 5, kTexFormatARGB32);
    const uint8_t* before = texture.GetTextureData()->GetData();
    ASSERT_TRUE(LoadImageTestsCpp::Load(texture, png));
    EXPECT_EQ(texture.GetTextureData()->GetData(), before);
    // Same size as the image, so only the format differs.
    Texture2D& other = Make(6, 5, kTexFormatRGB24);
    ASSERT_TRUE(LoadImageTestsCpp::Load(other, png));
    EXPECT_EQ(other.GetTextureFormat(), kTexFormatARGB32) << "another format is reinitialised";
}

TEST_F(LoadImageTest, AJPEGWithoutItsEndMarkerReadsAsIfItFollowed)
{
    // Neither side is a multiple of 8, so the last blocks across and down are only partly filled,
    // and they are what a decoder reaches last before the missing marker.
    const std::vector<uint8_t> jpeg =
        ImageTestFiles::WriteJpeg(70, 90, LoadImageTestsCpp::RandomBytes(70 * 90 * 3, 7), 80);
    // These two asserts prove that the file ends in the marker 0xFF 0xD9, so that dropping two
    // bytes removes it and no image data.
    ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    const std::vector<uint8_t> cut(jpeg.begin(), jpeg.end() - 2);
    Texture2D& whole = Make(1, 1, kTexFormatRGB24);
    Texture2D& uncut = Make(1, 1, kTexFormatRGB24);
    ASSERT_TRUE(LoadImageTestsCpp::Load(whole, jpeg));
    // The texture named uncut takes the shortened bytes; whole takes the full file.
    ASSERT_TRUE(LoadImageTestsCpp::Load(uncut, cut));
    EXPECT_EQ(uncut.GetDataWidth(), 70);
    EXPECT_EQ(Pixels(uncut), Pixels(whole));
}

TEST_F(LoadImageTest, RandomImagesComeBackThroughPNGAndTGAExactly)
{
    for (const int32_t format : {kTexFormatRGB24, kTexFormatRGBA32})
    {
        SCOPED_TRACE(format);
        const int32_t channels = format == kTexFormatRGB24 ? 3 : 4;
        Texture2D& source = Make(33, 17, format);
        ImageReference image;
        ASSERT_TRUE(source.GetImageReference(0, 0, image));
        // Four bytes a pixel are drawn for both formats, 2244 in all, and RGB24 uses the first
        // 1683. Adding the format to the seed gives each pass its own image.
        const std::vector<uint8_t> random = LoadImageTestsCpp::RandomBytes(33 * 17 * 4, 8 + format);
        // One copy for the whole image relies on the rows of level 0 lying end to end, 33 *
        // channels bytes apart.
        std::memcpy(image.data, random.data(), static_cast<size_t>(33 * 17 * channels));
        const std::vector<uint8_t> stored = Pixels(source);

        ImageOutput png(kMemTempAlloc);
        ASSERT_TRUE(EncodeTextureTo(source, png, TextureEncodeFormat::PNG, 0));
        Texture2D& back = Make(1, 1, kTexFormatRGB24);
        ASSERT_TRUE(LoadImageIntoTexture2D(back, png.data(), png.size(), false, false));
        const std::vector<uint8_t> argb = Pixels(back);
        ASSERT_EQ(argb.size(), 33u * 17u * 4u);
        // Both sides are stored bottom row first, so pixel i matches pixel i without a flip. For
        // RGB24, pixel 2 is bytes 6 to 8 of stored and bytes 9 to 11 of argb, after its alpha at
        // 8.
        for (size_t i = 0; i < 33u * 17u; ++i)
        {
            const uint8_t* p = &stored[i * channels];
            ASSERT_EQ((std::vector<uint8_t>{argb[i * 4 + 1], argb[i * 4 + 2], argb[i * 4 + 3]}),
                      (std::vector<uint8_t>{p[0], p[1], p[2]}));
            // RGBA32 keeps its alpha in the fourth byte; RGB24 has none and must come back opaque.
            ASSERT_EQ(argb[i * 4], channels == 4 ? p[3] : 255);
        }

        // TGA keeps the stored rows: its pixels are the texture's, channels swapped.
        ImageOutput tga(kMemTempAlloc);
        ASSERT_TRUE(EncodeTextureTo(source, tga, TextureEncodeFormat::TGA, 0));
        // An 18-byte TGA header followed by exactly the raw pixels leaves no room for compression,
        // row padding or a footer: 18 + 1683 = 1701 bytes for RGB24.
        ASSERT_EQ(tga.size(), 18u + stored.size());
        for (size_t i = 0; i < stored.size(); i += static_cast<size_t>(channels))
        {
            // TGA orders colour as blue, green, red, so the first and third bytes trade places and
            // green stays.
            ASSERT_EQ(tga[18 + i], stored[i + 2]);
            ASSERT_EQ(tga[18 + i + 1], stored[i + 1]);
            ASSERT_EQ(tga[18 + i + 2], stored[i]);
        }
    }
}
