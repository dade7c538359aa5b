// Textures encoded as PNG, JPEG, EXR and TGA, each output read back by the format's own library (TGA
// by its bytes): colour types and depths, the row order, the conversions, the failures with their
// messages and context objects, the output's growth and the file write.
#include "Modules/ImageConversion/ImageConversion.h"
#include "Modules/ImageConversion/Texture2D_EncodeTo.h"

#include "Modules/ImageConversion/Tests/ImageTestFiles.h"
#include "Modules/ImageConversion/Tests/PNGTestDecoding.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyexr.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace ImageEncodingTestsCpp
{
// Copies the output into the vector type that the decoding helpers take and gtest can compare and
// print.
std::vector<uint8_t> Bytes(const ImageOutput& output)
{
    return std::vector<uint8_t>(output.begin(), output.end());
}

// Stored row y of a tight image, as a vector.
std::vector<uint8_t> StoredRow(const ImageReference& image, int32_t y)
{
    // Steps by the row pitch but copies only the bytes the pixels need, so any padding stays out
    // of comparisons. Row 0 is the image's bottom row.
    const uint8_t* row = image.data + static_cast<ptrdiff_t>(y) * image.rowPitch;
    return std::vector<uint8_t>(row, row + GetTextureFormatRowBytes(image.width, image.format));
}

// Holds its own copy of the text, so the errors stay readable independently of the capture they
// came from.
struct LoggedError
{
    std::string message;
    int32_t instanceID;
};

std::vector<LoggedError> Errors(const LogCapture& log)
{
    std::vector<LoggedError> errors;
    for (const CapturedLogEntry& entry : log.GetEntries())
        errors.push_back(LoggedError{entry.message.c_str(), entry.instanceID});
    return errors;
}

// What ReadEXR found. ok turns true only after the last step, and the compression starts at -1 so
// that an unread file cannot pass for an uncompressed one, whose constant is 0.
struct EXRFile
{
    bool ok = false;
    int compression = -1;
    std::vector<std::string> names;
    std::vector<int> types;
    std::vector<std::vector<float>> planes; // rows top first, as requested float
    int width = 0, height = 0;
};

// Parses in the order tinyexr needs: the version for the header, then the header for the image.
// Each failure returns the file with ok still false, after releasing what the earlier steps
// allocated.
EXRFile ReadEXR(const std::vector<uint8_t>& bytes)
{
    EXRFile file;
    EXRVersion version;
    if (ParseEXRVersionFromMemory(&version, bytes.data(), bytes.size()) != TINYEXR_SUCCESS)
        return file;
    EXRHeader header;
    InitEXRHeader(&header);
    const char* error = nullptr;
    if (ParseEXRHeaderFromMemory(&header, &version, bytes.data(), bytes.size(), &error) != TINYEXR_SUCCESS)
    {
        FreeEXRErrorMessage(error);
        return file;
    }
    file.compression = header.compression_type;
    for (int c = 0; c < header.num_channels; ++c)
    {
        file.names.push_back(header.channels[c].name);
        // pixel_types tells how the file stores the channel and is recorded for the tests. Asking
        // for float must happen between parsing the header and loading the image; it makes tinyexr
        // widen half channels, so the planes can be read as float below.
        file.types.push_back(header.pixel_types[c]);
        header.requested_pixel_types[c] = TINYEXR_PIXELTYPE_FLOAT;
    }
    EXRImage image;
    InitEXRImage(&image);
    if (LoadEXRImageFromMemory(&image, &header, bytes.data(), bytes.size(), &error) != TINYEXR_SUCCESS)
    {
        FreeEXRErrorMessage(error);
        // The header was parsed successfully before this point, so it must be freed even though
        // the image failed to load.
        FreeEXRHeader(&header);
        return file;
    }
    file.width = image.width;
    file.height = image.height;
    for (int c = 0; c < image.num_channels; ++c)
    {
        const float* plane = reinterpret_cast<const float*>(image.images[c]);
        // Copies width times height values per plane, so the result outlives the image freed
        // below.
        file.planes.emplace_back(plane, plane + static_cast<size_t>(image.width) * image.height);
    }
    FreeEXRImage(&image);
    FreeEXRHeader(&header);
    file.ok = true;
    return file;
}
} // namespace ImageEncodingTestsCpp

// Fixture for tests that need a texture with known pixels. The image references it hands out point
// at the texture's own pixels, so tests both fill textures and read expected values through them.
class ImageEncodingTest : public TextureTest
{
protected:
    // A texture whose every byte differs from its neighbours, so a swapped channel or row shows.
    Texture2D& MakePattern(int32_t width, int32_t height, int32_t format)
    {
        Texture2D& texture = MakeLoose<Texture2D>();
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns one. The fill below is skipped if the image cannot be had.
        EXPECT_TRUE(texture.InitTexture(width, height, format, 0, 1, -1));
        ImageReference image;
        if (texture.GetImageReference(0, 0, image))
            for (int32_t y = 0; y < height; ++y)
                for (int32_t i = 0; i < GetTextureFormatRowBytes(width, format); ++i)
                    image.data[y * image.rowPitch + i] = static_cast<uint8_t>(i * 7 + y * 31 + 3);
        return texture;
    }
    static ImageReference Reference(Texture2D& texture)
    {
        // Rows are found through the reference's pitch, so callers need not assume that the
        // texture stores them tightly.
        ImageReference image;
        EXPECT_TRUE(texture.GetImageReference(0, 0, image));
        return image;
    }
};

TEST_F(ImageEncodingTest, PNGKeepsAlphaWhenTheFormatHasItAndWritesTheTopRowFirst)
{
    using namespace ImageEncodingTestsCpp;
    using PNGTestDecoding::Decode;
    struct Case
    {
        int32_t format;
        png_byte colorType;
        int32_t channels;
    };
    // One format with and one without alpha in file order, then one of each whose stored channel
    // order differs and must be rearranged by the encoder.
    const Case cases[] = {{kTexFormatRGBA32, PNG_COLOR_TYPE_RGB_ALPHA, 4},
                          {kTexFormatRGB24, PNG_COLOR_TYPE_RGB, 3},
                          {kTexFormatARGB32, PNG_COLOR_TYPE_RGB_ALPHA, 4},
                          {kTexFormatBGR24, PNG_COLOR_TYPE_RGB, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        Texture2D& texture = MakePattern(5, 3, c.format);
        ImageOutput output(kMemTempAlloc);
        ASSERT_TRUE(EncodeTextureTo(texture, output, TextureEncodeFormat::PNG, 0));
        const PNGTestDecoding::Decoded png = Decode(Bytes(output));
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.colorType, c.colorType);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
        EXPECT_FALSE(png.hasTime || png.hasText);
        // The file's first pixel is the last stored row's first pixel, in R, G, B(, A) order.
        const ImageReference image = Reference(texture);
        // Row 2 is the last of three stored rows and so the image's top. Its first bytes in the
        // pattern are 65, 72, 79, 86, because each row adds 31 and each byte 7 to a start of 3.
        const uint8_t* top = image.data + 2 * image.rowPitch;
        const uint8_t* first = png.rgb.data();
        switch (c.format)
        {
            // Stored as A, R, G, B, so 65, 72, 79, 86 must come out of the file as 72, 79, 86, 65.
            case kTexFormatARGB32:
                EXPECT_EQ((std::vector<uint8_t>{first[0], first[1], first[2], first[3]}),
                          (std::vector<uint8_t>{top[1], top[2], top[3], top[0]}));
                break;
            case kTexFormatBGR24:
                EXPECT_EQ((std::vector<uint8_t>{first[0], first[1], first[2]}),
                          (std::vector<uint8_t>{top[2], top[1], top[0]}));
                break;
            default:
                // These formats already match the file's channel order, so whole rows are
                // compared. Checking both the first file row against stored row 2 and the last
                // against stored row 0 proves a full flip. The decoded bytes hold four channels
                // here when the file has alpha.
                EXPECT_EQ(std::vector<uint8_t>(first, first + 5 * c.channels), StoredRow(image, 2));
                EXPECT_EQ(std::vector<uint8_t>(png.rgb.end() - 5 * c.channels, png.rgb.end()), StoredRow(image, 0));
        }
    }
}

// Checks that a format the PNG writer cannot take directly is converted and keeps its alpha.
TEST_F(ImageEncodingTest, HalfFloatRGBAIsConvertedToEightBitRGBAFirst)
{
    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(2, 1, kTexFormatRGBAHalf, 0, 1, -1));
    const ImageReference image = Reference(texture);
    // Half floats 1.0, 0.5, 0.0, 1.0 then 0.0, 1.0, 1.0, 0.5.
    const uint16_t halves[8] = {0x3C00, 0x3800, 0x0000, 0x3C00, 0x0000, 0x3C00, 0x3C00, 0x3800};
    std::memcpy(image.data, halves, sizeof(halves));
    ImageOutput output(kMemTempAlloc);
    ASSERT_TRUE(EncodeTextureTo(texture, output, TextureEncodeFormat::PNG, 0));
    const PNGTestDecoding::Decoded png = PNGTestDecoding::Decode(ImageEncodingTestsCpp::Bytes(output));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    ASSERT_EQ(png.rgb.size(), 8u);
    EXPECT_EQ(png.rgb[0], 255);
    // 0.5 times 255 is 127.5, so the tolerance accepts either rounding.
    EXPECT_NEAR(png.rgb[1], 128, 1);
    EXPECT_EQ(png.rgb[2], 0);
    EXPECT_EQ(png.rgb[3], 255);
    // Byte 7 is the second pixel's alpha, which shows that alpha is converted like the colours and
    // not set to opaque.
    EXPECT_NEAR(png.rgb[7], 128, 1);
}

TEST_F(ImageEncodingTest, TGAStoresTheBottomRowFirstInBGROrderWithDepthByAlpha)
{
    for (const int32_t format : {kTexFormatRGBA32, kTexFormatRGB24})
    {
        SCOPED_TRACE(format);
        const int32_t channels = format == kTexFormatRGBA32 ? 4 : 3;
        // A width of 300 needs both bytes of the header's width field: 300 is 1 * 256 + 44, stored
        // low byte first as 44, 1.
        Texture2D& texture = MakePattern(300, 2, format);
        ImageOutput output(kMemTempAlloc);
        ASSERT_TRUE(EncodeTextureTo(texture, output, TextureEncodeFormat::TGA, 0));
        const std::vector<uint8_t> tga = ImageEncodingTestsCpp::Bytes(output);
        // With four channels this is 18 + 2400 = 2418 bytes, with three 1818, so nothing may
        // follow the pixels.
        ASSERT_EQ(tga.size(), 18u + 300u * 2u * channels);
        const std::vector<uint8_t> header(tga.begin(), tga.begin() + 18);
        // Type 2 is uncompressed true colour. After ten zero bytes of colour map and origin fields
        // come width, height, the depth of 32 or 24 bits, and the descriptor.
        EXPECT_EQ(header, (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 44, 1, 2, 0,
                                                 static_cast<uint8_t>(channels * 8), 0}));
        const ImageReference image = Reference(texture);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 300; ++x)
            {
                const uint8_t* stored = image.data + y * image.rowPitch + x * channels;
                // File row y is stored row y, with no flip, and the file rows are tight. In the
                // RGBA case pixel (1, 1) starts at 18 + 301 * 4 = 1222.
                const uint8_t* file = &tga[18 + (static_cast<size_t>(y) * 300 + x) * channels];
                ASSERT_EQ(file[0], stored[2]);
                ASSERT_EQ(file[1], stored[1]);
                ASSERT_EQ(file[2], stored[0]);
                if (channels == 4)
                    ASSERT_EQ(file[3], stored[3]);
            }
    }
}

TEST_F(ImageEncodingTest, JPGIsReadByLibjpegTopRowFirstAndGreyNoiseRoundTripsAtQuality100)
{
    // Random grey levels: the library's default chroma subsampling averages colour, not brightness.
    std::mt19937 random(7);
    // A fixed seed gives the same noise on every run, so the error limit below is tested on the
    // same pixels.
    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(40, 24, kTexFormatRGB24, 0, 1, -1));
    const ImageReference image = Reference(texture);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 40; ++x)
            std::memset(image.data + y * image.rowPitch + x * 3, static_cast<int>(random() % 256), 3);
    ImageOutput output(kMemTempAlloc);
    ASSERT_TRUE(EncodeTextureTo(texture, output, TextureEncodeFormat::JPG, 100));
    const ImageTestFiles::DecodedJpeg jpeg = ImageTestFiles::ReadJpeg(ImageEncodingTestsCpp::Bytes(output));
    ASSERT_TRUE(jpeg.ok);
    ASSERT_EQ(jpeg.width, 40);
    ASSERT_EQ(jpeg.height, 24);
    // The largest difference over all bytes is kept and checked once, instead of reporting every
    // byte.
    int32_t worst = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t i = 0; i < 40 * 3; ++i)
            worst = std::max(worst, std::abs(jpeg.rgb[static_cast<size_t>(y) * 120 + i] -
                                             image.data[(23 - y) * image.rowPitch + i]));
    // Even at quality 100 the colour conversion and the transform round, so the bytes need not
    // match exactly. Noise makes a wrong row order show as differences far above 2.
    EXPECT_LE(worst, 2) << "the file's first row is the texture's last stored row";
    // A quality outside 1..100 is limited by the library, not refused.
    ImageOutput clamped(kMemTempAlloc);
    // 1000 must act as 100, so the file has to match the one above byte for byte.
    EXPECT_TRUE(EncodeTextureTo(texture, clamped, TextureEncodeFormat::JPG, 1000));
    EXPECT_EQ(ImageEncodingTestsCpp::Bytes(clamped), ImageEncodingTestsCpp::Bytes(output));
}

TEST_F(ImageEncodingTest, EXRWritesFloatPlanesABGRWithTheCompressionTheBitsChoose)
{
    using namespace ImageEncodingTestsCpp;
    Texture2D& texture = MakeLoose<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(3, 2, kTexFormatRGBAFloat, 0, 1, -1));
    const ImageReference image = Reference(texture);
    float* pixels = reinterpret_cast<float*>(image.data);
    // The values run from 0.125 to 5.875 and are all different, so any exchanged pixel or channel
    // fails an exact comparison.
    for (int32_t i = 0; i < 3 * 2 * 4; ++i)
        pixels[i] = 0.25f * static_cast<float>(i) + 0.125f;
    struct Case
    {
        uint32_t flags;
        int compression;
        int type;
    };
    // The second case sets two compression bits to show that RLE wins over PIZ. The cases without
    // kEXRFlagFloat must store half floats, and flags of 0 mean no compression.
    const Case cases[] = {{kEXRFlagFloat | kEXRFlagZIP, TINYEXR_COMPRESSIONTYPE_ZIP, TINYEXR_PIXELTYPE_FLOAT},
                          {kEXRFlagRLE | kEXRFlagPIZ, TINYEXR_COMPRESSIONTYPE_RLE, TINYEXR_PIXELTYPE_HALF},
                          {kEXRFlagPIZ, TINYEXR_COMPRESSIONTYPE_PIZ, TINYEXR_PIXELTYPE_HALF},
                          {0, TINYEXR_COMPRESSIONTYPE_NONE, TINYEXR_PIXELTYPE_HALF}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        ImageOutput output(kMemTempAlloc);
        ASSERT_TRUE(EncodeTextureTo(texture, output, TextureEncodeFormat::EXR, c.flags));
        const EXRFile file = ReadEXR(Bytes(output));
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(file.compression, c.compression);
        // The channels are in name order, as OpenEXR lists them, which is why the comparison below
        // reverses the channel index.
        EXPECT_EQ(file.names, (std::vector<std::string>{"A", "B", "G", "R"}));
        EXPECT_EQ(file.types, std::vector<int>(4, c.type));
        ASSERT_EQ(file.width, 3);
        ASSERT_EQ(file.height, 2);
        // The quarter steps are exact in half floats too. The file's first row is stored row 1.
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                for (int32_t plane = 0; plane < 4; ++plane)
                    EXPECT_EQ(file.planes[plane][y * 3 + x], pixels[((1 - y) * 3 + x) * 4 + (3 - plane)]);
    }
}

TEST_F(ImageEncodingTest, EachFailureLogsItsMessageWithItsContext)
{
    using namespace ImageEncodingTestsCpp;
    // Three textures, one for each way a texture can be unfit: a compressed format, pixels no
    // longer in memory, and a format that is fine for PNG but not for EXR.
    Texture2D& compressed = MakeLoose<Texture2D>();
    ASSERT_TRUE(compressed.InitTexture(4, 4, kTexFormatDXT5, 0, 1, -1));
    Texture2D& gone = MakePattern(4, 4, kTexFormatRGBA32);
    gone.Apply(false, true); // the pixels leave memory with the upload
    Texture2D& eightBit = MakePattern(4, 4, kTexFormatRGBA32);
    struct Case
    {
        Texture2D* texture;
        int32_t format;
        const char* message;
        bool withContext;
    };
    // The numbers are TextureEncodeFormat values: 0 is PNG, 2 is EXR and 7 is none of the four.
    // The texture in the last case is fit to encode, so the failure comes from the format alone
    // and is logged without a context object.
    const Case cases[] = {
        {&compressed, 0,
         "Unsupported texture format - Texture2D::EncodeTo functions do not support compressed texture formats.", true},
        {&gone, 0, "Unable to retrieve image reference", true},
        {&eightBit, 2, "Unsupported texture format - Texture2D::EncodeToEXR needs an uncompressed HDR texture format.",
         true},
        {&eightBit, 7, "Failed to encode to <Unknown 'TextureEncodeFormat' value>", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        ImageOutput output(kMemTempAlloc);
        EXPECT_FALSE(EncodeTextureTo(*c.texture, output, static_cast<TextureEncodeFormat>(c.format), 0));
        const std::vector<LoggedError> errors = Errors(log);
        // One message per failure: a check that fails must stop the encoding before a later step
        // logs as well.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].message, c.message);
        // An instance ID of 0 stands for a message logged without an object.
        EXPECT_EQ(errors[0].instanceID, c.withContext ? c.texture->GetInstanceID() : 0);
        EXPECT_TRUE(output.empty());
    }
}

// Follows the capacity through a chain of appends, each starting from the state the previous one
// left, so the order of the calls matters.
TEST(ImageOutput, AppendsGrowByHalfTheCapacityOrToTheSizeNeeded)
{
    ImageOutput output(kMemTempAlloc);
    const std::vector<uint8_t> bytes(10000, 7);
    AppendToImageOutput(output, bytes.data(), 100);
    EXPECT_EQ(output.capacity(), 100u) << "an empty output grows to what is needed";
    // 110 bytes are needed and one and a half times 100 is 150, so the larger 150 is taken.
    AppendToImageOutput(output, bytes.data(), 10);
    EXPECT_EQ(output.capacity(), 150u);
    // 1110 bytes are needed, more than one and a half times 150, which is 225, so the capacity
    // becomes exactly the size needed.
    AppendToImageOutput(output, bytes.data(), 1000);
    EXPECT_EQ(output.capacity(), 1110u);
    // 1150 bytes are needed and one and a half times 1110 is 1665, so growth by half wins again.
    AppendToImageOutput(output, bytes.data(), 40);
    EXPECT_EQ(output.capacity(), 1665u);
    // The size reaches 100 + 10 + 1000 + 40 + 100 = 1250, still within 1665.
    AppendToImageOutput(output, bytes.data(), 100);
    EXPECT_EQ(output.capacity(), 1665u) << "a range that fits leaves the capacity";
    EXPECT_EQ(output.size(), 1250u);
    EXPECT_EQ(output[1249], 7);

    const uint8_t pixels[3] = {1, 2, 3};
    ImageOutput png(kMemTempAlloc);
    // The file of a single pixel is far smaller than the reserve, so the capacity checked below
    // can only come from reserving up front.
    ASSERT_TRUE(WritePNG(pixels, 1, 1, 3, 3, png, AppendToImageOutput));
    EXPECT_GE(png.capacity(), kImageOutputInitialReserve) << "the PNG and TGA writers reserve first";
    EXPECT_FALSE(WritePNG(pixels, 1, 1, 3, 2, png, AppendToImageOutput)) << "two channels";
    EXPECT_FALSE(WriteTGA(pixels, 1, 1, 3, 1, png, AppendToImageOutput)) << "one channel";
}

TEST_F(ImageEncodingTest, WriteImageFileWritesTheEncodedBytesAndNamesTheFileWhenTheWriteFails)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quarn-image-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Texture2D& texture = MakePattern(8, 8, kTexFormatRGB24);
    const ImageReference image = Reference(texture);
    // EXR is left out because it needs an HDR format. The value 90 passed below is the JPEG
    // quality.
    for (const TextureEncodeFormat format : {TextureEncodeFormat::PNG, TextureEncodeFormat::JPG, TextureEncodeFormat::TGA})
    {
        SCOPED_TRACE(GetTextureEncodeFormatName(format));
        // The three formats share one path, so each write must replace the previous file
        // completely; leftover bytes would break the comparison.
        const std::string path = (folder / "frame").string();
        ASSERT_TRUE(WriteImageFile(path.c_str(), image, format, 90));
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ImageOutput encoded(kMemTempAlloc);
        ASSERT_TRUE(EncodeImage(image, format, 90, encoded));
        EXPECT_EQ(written, ImageEncodingTestsCpp::Bytes(encoded)) << "equal pixels give equal bytes";
    }
    const std::string missing = (folder / "no-such-folder" / "frame.png").string();
    // Created after the successful writes, so the single error expected below belongs to the
    // failed one.
    LogCapture log;
    EXPECT_FALSE(WriteImageFile(missing.c_str(), image, TextureEncodeFormat::PNG, 0));
    const std::vector<ImageEncodingTestsCpp::LoggedError> errors = ImageEncodingTestsCpp::Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find(missing), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(WritePNG, TheFrameSettingsGiveLibpngsOwnBytesAtLevel6WithTheSubFilter)
{
    // The player's frames: the bytes libpng writes itself with these settings, so runs compare.
    std::vector<uint8_t> rgb(37 * 23 * 3);
    // The values rise by 1 or 2 from byte to byte and wrap at 256.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 13 / 7);
    ImageOutput output(kMemTempAlloc);
    ASSERT_TRUE(WritePNG(rgb.data(), 37, 23, 37 * 3, 3, output, AppendToImageOutput, PNGWriteSettings{6, PNGRowFilter::Sub}));
    // The reference is built here with libpng itself rather than stored, so both sides use the
    // same libpng and zlib and byte equality does not depend on their versions.
    std::vector<uint8_t> expected;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &expected, ImageTestFiles::AppendPng, ImageTestFiles::NoFlush);
    // Level and filter are set before anything is written, and they must match the settings passed
    // to WritePNG above, or the compressed bytes would differ.
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, 37, 23, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Rows go out from stored row 22 down to 0, the same flip that WritePNG makes.
    for (int32_t y = 22; y >= 0; --y)
        png_write_row(png, &rgb[static_cast<size_t>(y) * 37 * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    EXPECT_EQ(ImageEncodingTestsCpp::Bytes(output), expected);
}
