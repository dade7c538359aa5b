/*
 * Checks the PNG encoder for RGB and RGBA source images by decoding its output and comparing
 * pixels, by comparing whole files for equal input, and by feeding it images it must refuse. The
 * file writer is then checked against the in-memory encoder and on a path that cannot be opened.
 * Most tests start from a generated pattern, and log captures confirm that failures are reported.
 */
#include "Modules/ImageConversion/ImageConversion.h"

#include "Modules/ImageConversion/Tests/PNGTestDecoding.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

namespace ImageConversionTestsDetail
{
// An image whose every pixel differs from its neighbours, so a swapped channel, row or column shows.
std::vector<uint8_t> Pattern(int32_t width, int32_t height, int32_t channels)
{
    // The values wrap at 256: pixel (1, 0) starts at 7, pixel (0, 1) at 31, and the channels of
    // one pixel lie 85 apart.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * channels));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < channels; ++c)
                pixels[static_cast<size_t>((y * width + x) * channels + c)] =
                    static_cast<uint8_t>(x * 7 + y * 31 + c * 85);
    return pixels;
}

using PNGTestDecoding::Decode;
using PNGTestDecoding::Decoded;

// Drops every fourth byte. The size must be a multiple of 4, or the last copy would run past the
// end.
std::vector<uint8_t> ToRGB(const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                   rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
    return rgb;
}
} // namespace ImageConversionTestsDetail

using namespace ImageConversionTestsDetail;

TEST(EncodeToPNG, WritesRGB8ThatLibpngReadsBackPixelForPixel)
{
    struct Case
    {
        PNGSourceFormat format;
        int32_t channels;
        size_t padding; // bytes after each row
    };
    // The third case pads each row of 148 bytes to 160, so an encoder that ignored the row stride
    // would shear the image.
    const Case cases[] = {{PNGSourceFormat::RGBA8, 4, 0}, {PNGSourceFormat::RGB8, 3, 0}, {PNGSourceFormat::RGBA8, 4, 12}};
    const int32_t width = 37, height = 23;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "channels " << c.channels << ", padding " << c.padding);
        const std::vector<uint8_t> tight = Pattern(width, height, c.channels);
        const size_t row = static_cast<size_t>(width * c.channels);
        // The filler 0xEE stays only in the padding, so padding read as pixels shows up in the
        // comparison.
        std::vector<uint8_t> padded((row + c.padding) * height, 0xEE);
        for (int32_t y = 0; y < height; ++y)
            std::copy_n(tight.begin() + static_cast<std::ptrdiff_t>(row * y), row, padded.begin() + static_cast<std::ptrdiff_t>((row + c.padding) * y));
        PNGSourceImage image{padded.data(), width, height, row + c.padding, c.format};
        std::vector<uint8_t> png;
        ASSERT_TRUE(EncodeToPNG(image, png));
        const Decoded decoded = Decode(png);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
        EXPECT_EQ(decoded.colorType, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(decoded.bitDepth, 8);
        EXPECT_EQ(decoded.interlace, PNG_INTERLACE_NONE);
        EXPECT_FALSE(decoded.hasTime);
        EXPECT_FALSE(decoded.hasText);
        // RGBA input is expected back as RGB, its alpha dropped.
        EXPECT_EQ(decoded.rgb, c.channels == 4 ? ToRGB(tight) : tight);
    }
}

TEST(EncodeToPNG, EqualPixelsGiveEqualBytes)
{
    std::vector<uint8_t> pixels = Pattern(64, 48, 4);
    PNGSourceImage image{pixels.data(), 64, 48, 64 * 4, PNGSourceFormat::RGBA8};
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(EncodeToPNG(image, first));
    // The alpha channel is not part of the file.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(EncodeToPNG(image, second));
    EXPECT_EQ(first, second);
    // One bit of red must be enough to change the file, which shows that the equality above does
    // not come from ignored input.
    pixels[0] ^= 1;
    ASSERT_TRUE(EncodeToPNG(image, second));
    EXPECT_NE(first, second);
}

TEST(EncodeToPNG, RefusesImagesItCannotEncode)
{
    uint8_t pixel[16] = {};
    struct Case
    {
        const char* name;
        PNGSourceImage image;
    };
    // Each case breaks one rule and keeps the rest valid. Two RGBA pixels need 8 bytes a row and
    // get 7; two RGB pixels need 6 and get 5. The too-wide case claims far more pixels than the 16
    // bytes present, so it must be refused before any pixel is read.
    const Case cases[] = {
        {"no pixels", {nullptr, 1, 1, 4, PNGSourceFormat::RGBA8}},
        {"zero width", {pixel, 0, 1, 4, PNGSourceFormat::RGBA8}},
        {"negative height", {pixel, 1, -1, 4, PNGSourceFormat::RGBA8}},
        {"too wide", {pixel, kMaximumPNGSide + 1, 1, 4u * (kMaximumPNGSide + 1), PNGSourceFormat::RGBA8}},
        {"short rows", {pixel, 2, 1, 7, PNGSourceFormat::RGBA8}},
        {"short RGB rows", {pixel, 2, 1, 5, PNGSourceFormat::RGB8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // Starts with three bytes so that the test sees a refusal empty the output rather than
        // leave old data in it.
        std::vector<uint8_t> png(3, 1);
        EXPECT_FALSE(EncodeToPNG(c.image, png));
        EXPECT_TRUE(png.empty());
        EXPECT_TRUE(log.HasEntryContaining("EncodeToPNG"));
    }
}

TEST(WritePNGFile, WritesTheEncodedBytesAndNamesTheFileWhenTheWriteFails)
{
    // The process id in the name keeps test processes that run at the same time apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quarn-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> pixels = Pattern(8, 8, 4);
    PNGSourceImage image{pixels.data(), 8, 8, 32, PNGSourceFormat::RGBA8};
    const std::string path = (folder / "frame.png").string();
    ASSERT_TRUE(WritePNGFile(path.c_str(), image));
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(EncodeToPNG(image, encoded));
    EXPECT_EQ(written, encoded);

    // The parent folder is not created, so opening the file fails whatever the image holds.
    const std::string missing = (folder / "no-such-folder" / "frame.png").string();
    LogCapture log;
    EXPECT_FALSE(WritePNGFile(missing.c_str(), image));
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    // Exactly one entry is expected, so the encoding itself must log nothing and the write failure
    // must be logged once, with its path.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(std::string(entries[0].message.c_str()).find(missing), std::string::npos);
    std::filesystem::remove_all(folder);
}
