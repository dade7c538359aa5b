// Texture2D's pixel access on CPU pixels, uploads going to the recording device.
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace Texture2DPixelsTestsCpp
{
// Counts the entries that both contain the text and carry the given instance ID. The tests can
// thus ask for exactly one message from one texture, even when another texture logs the same
// words.
size_t CountEntries(const LogCapture& capture, const char* text, int32_t instanceID)
{
    size_t count = 0;
    // The && binds tighter than the conditional, so 1 is added only when the text and the instance
    // ID both match.
    for (const CapturedLogEntry& entry : capture.GetEntries())
        count += entry.message.find(text) != core::string::npos && entry.instanceID == instanceID ? 1 : 0;
    return count;
}

// Records the rectangle each ReadPixels asks for and fills it with a marker byte; frames can be opened.
class ReadPixelsDevice : public RecordingGfxDevice
{
public:
    // The source rectangle as the device receives it, after Texture2D has clipped it, and the
    // destination corner dx, dy.
    struct Read
    {
        int32_t x, y, width, height, dx, dy;
    };
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dx,
                    int32_t dy) override
    {
        reads.push_back(Read{x, y, width, height, dx, dy});
        const int32_t bytes = GetTextureFormatBytesPerPixel(image.format);
        // Row r is filled with the value r + 1, so a later flip shows in the order of the values.
        // With a pitch of 256 bytes, dx 0 and dy 2, the first row lands at byte 512 and holds 1.
        // Nothing is clipped here, so the rectangle has to lie inside the image already.
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width * bytes; ++column)
                image.data[static_cast<size_t>(dy + row) * image.rowPitch + dx * bytes + column] =
                    static_cast<uint8_t>(row + 1);
        return true;
    }
    // Lets a test decide whether the device counts as inside a frame, the condition on which
    // ReadPixels reports reading the system frame buffer.
    void OpenFrame(bool open) { SetInsideFrame(open); }
    // In call order; the tests look at the front for the first read and at the back for the
    // latest.
    std::vector<Read> reads;
};
} // namespace Texture2DPixelsTestsCpp

// Tests that compare pixels before and after a call start from MakeFilled, whose bytes are known,
// and take snapshots with Bytes. Bytes returns a copy, so a later write to the texture does not
// alter a snapshot.
class Texture2DPixelsTest : public TextureTest
{
protected:
    Texture2D& MakeFilled(int32_t width, int32_t height, int32_t format, int32_t flags = 0)
    {
        Texture2D& texture = MakeLoose<Texture2D>();
        // EXPECT is used since ASSERT returns without a value, which does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(texture.InitTexture(width, height, format, flags, 1, -1));
        SharedTextureData* data = texture.GetTextureDataForWrite();
        // The bytes start 7, 36, 65. As 29 is odd, 256 bytes pass before the sequence repeats, so
        // neighbouring texels differ. The loop covers the whole data size and so fills the mip
        // levels too.
        for (size_t i = 0; i < data->GetDataSize(); ++i)
            data->GetData()[i] = static_cast<uint8_t>((i * 29 + 7) & 0xFF);
        return texture;
    }
    // Needs a texture that still has CPU data, because the pointer is used without a check.
    static std::vector<uint8_t> Bytes(const Texture2D& texture)
    {
        const SharedTextureData* data = texture.GetTextureData();
        return std::vector<uint8_t>(data->GetData(), data->GetData() + data->GetDataSize());
    }
};

TEST_F(Texture2DPixelsTest, EdgeCasesReportWhatTheyShouldWhenPixelsAreAddressed)
{
    using namespace Texture2DPixelsTestsCpp;
    struct Case
    {
        const char* name;
        int32_t width, height, format;
        std::function<bool(Texture2D&)> run; // the operation's result (true for void operations)
        const char* message;                 // null: no error
        bool expected;
    };
    // Enough colours for a full 64 x 64 level, so the counts of 63 and 15 below are too small only
    // as arguments, and the real buffer is never the limit.
    std::vector<ColorRGBA32> colors(64 * 64, ColorRGBA32(10, 20, 30, 40));
    // The buffer sizes are each one short. Level 3 of 64 x 64 is 8 x 8, so 64 pixels are needed
    // and 63 given. Level 5 would be 2 x 2, but DXT5 stores whole 4 x 4 blocks, so 16 are needed
    // and 15 given.
    const Case cases[] = {
        {"SetPixel on image 1 of one image", 4, 4, kTexFormatRGBA32,
         [](Texture2D& t) {
             // The first argument is the image index, and a texture of one image accepts only 0.
             t.SetPixel(1, 0, 0, ColorRGBAf(1, 0, 0, 1));
             return true;
         },
         "SetPixel called on an undefined image (valid values are 0 - 0", true},
        {"GetPixels32 of level 3 of DXT5 64x64 wants 8x8", 64, 64, kTexFormatDXT5,
         [&](Texture2D& t) { return t.GetPixels32(3, colors.data(), 63); },
         "GetPixels32 failed: insufficent pixel buffer size (63), must be at least 8 x 8", false},
        {"GetPixels32 of level 5 of DXT5 64x64 wants 4x4, not 2x2", 64, 64, kTexFormatDXT5,
         [&](Texture2D& t) { return t.GetPixels32(5, colors.data(), 15); },
         "GetPixels32 failed: insufficent pixel buffer size (15), must be at least 4 x 4", false},
        {"SetPixels32 on RGB24", 4, 4, kTexFormatRGB24,
         [&](Texture2D& t) {
             t.SetPixels32(0, colors.data(), 16);
             // RGB24 drops the alpha, so 16 pixels take 48 bytes: byte 0 is the first pixel's red,
             // 10, and byte 47 the last pixel's blue, 30.
             return t.GetTextureData()->GetData()[0] == 10 && t.GetTextureData()->GetData()[47] == 30;
         },
         nullptr, true},
        {"SetPixels32 on RGBAHalf", 4, 4, kTexFormatRGBAHalf,
         [&](Texture2D& t) {
             t.SetPixels32(0, colors.data(), 16);
             return true;
         },
         "SetPixels32 can only be called on a RGBA32 or BGRA32 texture but is being called on GraphicsFormat RGBA16 "
         "SFloat (48)",
         true},
        {"SetPixel on ETC2_RGBA8", 4, 4, kTexFormatETC2_RGBA8,
         [](Texture2D& t) {
             t.SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
             return true;
         },
         "Unsupported TextureFormat(47) for SetPixel operations.", true},
        {"ReadPixels to destination x at the data width", 8, 8, kTexFormatRGBA32,
         [](Texture2D& t) {
             // The destination columns of this texture are 0 to 7, so 8 is the first one outside.
             t.ReadPixels(0, 0, 0, 4, 4, 8, 0, 0);
             return true;
         },
         "Trying to read pixels out of bounds", true},
        {"ReadPixels with a negative height", 8, 8, kTexFormatRGBA32,
         [](Texture2D& t) {
             t.ReadPixels(0, 0, 0, 4, -1, 0, 0, 0);
             return true;
         },
         "Negative read pixels rectangle height", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Opened before the texture is made, so for the case that expects no error, a message
        // logged while filling the texture would fail the test too.
        LogCapture capture;
        Texture2D& texture = MakeFilled(c.width, c.height, c.format, kTextureCreateMipmaps);
        // Taken after the fill, so that only the operation itself can move the count.
        const int32_t updates = texture.GetUpdateCount();
        EXPECT_EQ(c.run(texture), c.expected);
        if (c.message != nullptr)
        {
            EXPECT_EQ(CountEntries(capture, c.message, texture.GetInstanceID()), 1u)
                << (capture.GetEntries().empty() ? "" : capture.GetEntries()[0].message.c_str());
        }
        else
        {
            // The streamed text is evaluated only when the check fails, which means there is an
            // entry 0 to read.
            EXPECT_TRUE(capture.GetEntries().empty()) << capture.GetEntries()[0].message.c_str();
        }
        if (c.format == kTexFormatETC2_RGBA8)
        {
            // Image 0 is valid but the format cannot be written. The count still goes up by one,
            // so it is raised after the image index is checked and before the format is refused.
            EXPECT_EQ(texture.GetUpdateCount(), updates + 1) << "counted after the image check";
        }
    }
}

TEST_F(Texture2DPixelsTest, GetPixelsOfAnEmptyRectangleIsTrueWithoutTheReadabilityCheck)
{
    LogCapture capture;
    Texture2D& texture = MakeLoose<Texture2D>();
    texture.SetIsReadable(false);
    // One element is enough: the empty rectangle has no pixel to write and the second call fails.
    ColorRGBAf out[1];
    EXPECT_TRUE(texture.GetPixels(0, 0, 0, 5, 0, out, 0));
    EXPECT_TRUE(capture.GetEntries().empty());
    // The same texture, now asked for one pixel, has to fail and log. This shows that the first
    // call succeeded because its rectangle was empty and not because the texture could be read.
    EXPECT_FALSE(texture.GetPixels(0, 0, 1, 1, 0, out, 0));
    EXPECT_FALSE(capture.GetEntries().empty());
}

TEST_F(Texture2DPixelsTest, EachReadabilityMessageIsReportedOncePerTexture)
{
    using namespace Texture2DPixelsTestsCpp;
    // The texture can be refused for three reasons, chosen by two switches: marked unreadable,
    // readable but without data, or readable with data of width 0.
    struct Case
    {
        const char* name;
        bool readable;
        bool degenerate;
        const char* message;
    };
    const Case cases[] = {
        {"not readable", false, false,
         "is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in "
         "the Texture Import Settings."},
        {"no data", true, false, "has no data"},
        {"degenerate", true, true, "is degenerate (dimensions 0x4)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        Texture2D& texture = MakeLoose<Texture2D>();
        Texture2D& other = MakeLoose<Texture2D>();
        // Both textures get the same name and the same state, so their messages have the same text
        // and differ only in instance ID.
        for (Texture2D* t : {&texture, &other})
        {
            t->SetName("Pixels");
            t->SetIsReadable(c.readable);
            if (c.degenerate)
            {
                // A width of 0 is set up by sharing such data with the texture directly, without
                // going through InitTexture.
                SharedTextureData* empty = SharedTextureData::Create(kMemTexture, 0, 4, kTexFormatRGBA32, 0, 1, 1, false,
                                                                     false);
                ASSERT_NE(empty, nullptr);
                ASSERT_TRUE(t->ShareTextureData(empty));
                // Gives up the reference that came from Create. The texture keeps using the data
                // afterwards, so it has to hold a reference of its own.
                empty->Release();
            }
        }
        ColorRGBAf out[1];
        // This call and the two after it each run into the refusal on the same texture, yet only
        // one message may result.
        texture.SetPixel(0, 0, 0, ColorRGBAf(1, 1, 1, 1));
        EXPECT_FALSE(texture.GetPixels(0, 0, 1, 1, 0, out, 0));
        const ColorRGBAf white = texture.GetPixelBilinear(0, 0.5f, 0.5f);
        // A refused bilinear read gives opaque white, so its four channels add up to exactly 4.
        EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
        EXPECT_FALSE(other.CheckReadable());
        EXPECT_EQ(CountEntries(capture, c.message, texture.GetInstanceID()), 1u);
        EXPECT_EQ(CountEntries(capture, c.message, other.GetInstanceID()), 1u) << "once per instance, not per text";
        // Searches for the name instead of the reason, so a second message with different wording
        // would be counted as well.
        EXPECT_EQ(CountEntries(capture, "Texture 'Pixels'", texture.GetInstanceID()), 1u);
    }
}

TEST_F(Texture2DPixelsTest, SetPixelsOnSharedDataLeavesTheCopyUnchanged)
{
    Texture2D& texture = MakeFilled(4, 4, kTexFormatRGBA32);
    Texture2D& copy = MakeLoose<Texture2D>();
    ASSERT_TRUE(copy.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
    // GetTextureData returns a const pointer while sharing takes a mutable one, hence the cast.
    // From here both textures refer to one block of pixels.
    ASSERT_TRUE(copy.ShareTextureData(const_cast<SharedTextureData*>(texture.GetTextureData())));
    const std::vector<uint8_t> before = Bytes(copy);
    const int32_t updates = texture.GetUpdateCount();
    std::vector<ColorRGBAf> red(4, ColorRGBAf(1, 0, 0, 1));
    // Writing while the data is shared must first give this texture pixels of its own. Without
    // that step the red would appear in the copy too.
    texture.SetPixels(1, 1, 2, 2, red.data(), 4, 0, 0);
    EXPECT_NE(texture.GetTextureData(), copy.GetTextureData());
    EXPECT_EQ(Bytes(copy), before);
    ColorRGBA32 read[4];
    // Reads back the same 2 x 2 rectangle, this time as 8-bit colours, where a red of 1.0 is 255.
    ASSERT_TRUE(texture.GetPixels(1, 1, 2, 2, 0, read, 0));
    for (const ColorRGBA32& c : read)
        EXPECT_TRUE(c.r == 255 && c.g == 0 && c.b == 0 && c.a == 255);
    EXPECT_GT(texture.GetUpdateCount(), updates);
}

TEST_F(Texture2DPixelsTest, BadInputLogsWithTheInstanceAndLeavesThePixelsAsTheyWere)
{
    using namespace Texture2DPixelsTestsCpp;
    struct Case
    {
        const char* name;
        std::function<void(Texture2D&)> run;
        const char* message;
    };
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(0, 1, 0, 1));
    std::vector<ColorRGBA32> colors32(16, ColorRGBA32(1, 2, 3, 4));
    // The texture is 8 x 8 with levels 0 to 3. A 4 x 4 rectangle needs 16 colours, so 15 is one
    // short, and one starting at x 6 would reach column 10. Level 1 is 4 x 4, so SetPixels32 also
    // needs 16 there.
    const Case cases[] = {
        {"colours shorter than the rectangle", [&](Texture2D& t) { t.SetPixels(0, 0, 4, 4, colors.data(), 15, 0, 0); },
         "SetPixels called with 15 colours"},
        {"rectangle past the level", [&](Texture2D& t) { t.SetPixels(6, 0, 4, 4, colors.data(), 16, 0, 0); },
         "lies outside the 8 x 8 mip level"},
        {"SetPixels at mip level -1", [&](Texture2D& t) { t.SetPixels(0, 0, 2, 2, colors.data(), 16, -1, 0); },
         "Invalid mip level"},
        {"GetPixels at mip level -1",
         [&](Texture2D& t) { EXPECT_FALSE(t.GetPixels(0, 0, 2, 2, -1, colors.data(), 0)); }, "Invalid mip level"},
        {"GetPixels32 at mip level -1", [&](Texture2D& t) { EXPECT_FALSE(t.GetPixels32(-1, colors32.data(), 16)); },
         "GetPixels32 failed: invalid miplevel, must be between 0 and 3"},
        {"SetPixels32 with too few colours", [&](Texture2D& t) { t.SetPixels32(1, colors32.data(), 15); },
         "SetPixels32 called with invalid number of pixels in the array"},
        {"Resize to a compressed format", [&](Texture2D& t) { EXPECT_FALSE(t.Resize(4, 4, kTexFormatDXT1, false)); },
         "Can't resize to a compressed texture format"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D& texture = MakeFilled(8, 8, kTexFormatRGBA32, kTextureCreateMipmaps);
        // The snapshot includes the mip levels, so a write to any level by a refused call would be
        // noticed.
        const std::vector<uint8_t> before = Bytes(texture);
        LogCapture capture;
        c.run(texture);
        EXPECT_EQ(CountEntries(capture, c.message, texture.GetInstanceID()), 1u);
        EXPECT_EQ(Bytes(texture), before);
        // Mainly for the Resize case: a refusal must leave the old size in place as well as the
        // old bytes.
        EXPECT_EQ(texture.GetDataWidth(), 8);
    }
}

TEST_F(Texture2DPixelsTest, ResizeGivesNewFilledStorageOrRefusesAnUnreadableTexture)
{
    LogCapture capture;
    Texture2D& texture = MakeFilled(8, 8, kTexFormatRGBA32);
    ASSERT_TRUE(texture.Resize(3, 5, kTexFormatRGB24, true));
    EXPECT_EQ(texture.GetDataWidth(), 3);
    EXPECT_EQ(texture.GetDataHeight(), 5);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
    // The old pixels are not carried over; the new storage starts out with the fill byte.
    EXPECT_EQ(texture.GetTextureData()->GetData()[0], SharedTextureData::kUnfilledByte);
    EXPECT_GT(texture.GetMipmapCount(), 1);
    // The refusal must come before anything is replaced, which is why the width is still 3 after
    // the failed call.
    texture.SetIsReadable(false);
    EXPECT_FALSE(texture.Resize(4, 4, kTexFormatRGBA32, false));
    EXPECT_TRUE(capture.HasEntryContaining("Texture is not readable."));
    EXPECT_EQ(texture.GetDataWidth(), 3);
}

TEST_F(Texture2DPixelsTest, ReadPixelsClipsANegativeSourceAndFlipsAndRebuildsWhenAsked)
{
    using namespace Texture2DPixelsTestsCpp;
    ReadPixelsDevice device;
    // The device lives on this function's stack, so the earlier one is remembered here and put
    // back before the function ends.
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    device.OpenFrame(true);
    {
        LogCapture capture;
        Texture2D& texture = MakeFilled(64, 8, kTexFormatRGBA32, kTextureCreateMipmaps);
        // The source starts 10 pixels left of the target, so x becomes 0 and the width 100 - 10 =
        // 90. Only then does the texture's own width limit it to 64.
        texture.ReadPixels(0, -10, 0, 100, 4, 0, 0, 0);
        ASSERT_EQ(device.reads.size(), 1u);
        EXPECT_EQ(device.reads[0].x, 0);
        EXPECT_EQ(device.reads[0].width, 64) << "90 pixels, cut to the 64 of the texture";
        texture.ReadPixels(0, -10, 0, 100, 4, 0, 0, 0);
        // At 128 pixels wide the texture no longer limits the read, which leaves the 90 produced
        // by clipping the source alone. The empty log shows that clipping reports nothing.
        Texture2D& wide = MakeFilled(128, 8, kTexFormatRGBA32);
        wide.ReadPixels(0, -10, 0, 100, 4, 0, 0, 0);
        EXPECT_EQ(device.reads.back().width, 90);
        EXPECT_EQ(device.reads.back().x, 0);
        EXPECT_TRUE(capture.GetEntries().empty());

        // Rows 1 to 3 written bottom-up by the device, flipped in place; the mips follow level 0.
        texture.ReadPixels(0, 0, 0, 64, 3, 0, 2, Texture2D::kReadPixelsFlipMask | Texture2D::kReadPixelsRebuildMipsMask);
        // The device filled rows 2, 3 and 4 with 1, 2 and 3, and the flip reverses them within
        // that band. Reading column 5 upwards from row 2 therefore gives 3, 2, 1.
        ColorRGBA32 row[3];
        ASSERT_TRUE(texture.GetPixels(5, 2, 1, 3, 0, row, 0));
        EXPECT_EQ(row[0].r, 3);
        EXPECT_EQ(row[1].r, 2);
        EXPECT_EQ(row[2].r, 1);
        std::vector<ColorRGBA32> level1(32 * 4);
        ASSERT_TRUE(texture.GetPixels32(1, level1.data(), static_cast<int32_t>(level1.size())));
        // Level 1 is 32 x 4, and its row 1 comes from level 0 rows 2 and 3, which hold 3 and 2.
        // The average is 2.5, so a result rounded either way is accepted.
        EXPECT_TRUE(level1[32 * 1 + 3].r == 2 || level1[32 * 1 + 3].r == 3) << "level 1 row 1 averages rows 2 and 3";
    }
    device.OpenFrame(false);
    {
        LogCapture capture;
        Texture2D& texture = MakeFilled(8, 8, kTexFormatRGBA32);
        texture.ReadPixels(0, 0, 0, 4, 4, 0, 0, 0);
        EXPECT_TRUE(capture.HasEntryContaining(
            "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."));
        EXPECT_EQ(device.reads.back().width, 4) << "the read still goes ahead";
        // Clears the single usage bit that says this format can be used with ReadPixels and leaves
        // its other usages as they were.
        GetGraphicsCaps().m_FormatUsages[GetGraphicsFormatOfTextureFormat(kTexFormatRGBA32, false)] &=
            ~(1u << kFormatUsageReadPixels);
        // The frame is opened again so that the call meets the unsupported format and not the
        // frame condition tested just before.
        device.OpenFrame(true);
        texture.ReadPixels(0, 0, 0, 4, 4, 0, 0, 0);
        EXPECT_TRUE(capture.HasEntryContaining(
            Format("Texture2D: Unsupported texture format for ReadPixels (%s, 4). Use SystemInfo.IsFormatSupported",
                   GetFormatString(GetGraphicsFormatOfTextureFormat(kTexFormatRGBA32, false)))
                .c_str()));
    }
    SetGfxDevice(previous);
}

TEST_F(Texture2DPixelsTest, GetPixelBilinearMatchesADoublePrecisionOracleAtCentresAndHalfwayPoints)
{
    const int32_t width = 5, height = 3;
    for (int32_t wrap : {kTexWrapRepeat, kTexWrapClamp})
    {
        SCOPED_TRACE(testing::Message() << "wrap " << wrap);
        Texture2D& texture = MakeFilled(width, height, kTexFormatRGBA32);
        texture.SetWrapModeU(wrap);
        texture.SetWrapModeV(wrap);
        const uint8_t* pixels = texture.GetTextureData()->GetData();
        // The reference texel lookup: it applies the wrap mode to each coordinate and returns the
        // channel as a double from 0 to 1.
        auto texel = [&](int32_t x, int32_t y, int32_t channel) {
            auto place = [wrap](int32_t v, int32_t size) {
                // In C++ the remainder of a negative number is negative, so size is added before
                // the second modulo. With size 5, -1 repeats to 4 and 5 to 0; clamping gives 0 and
                // 4.
                return wrap == kTexWrapClamp ? std::clamp(v, 0, size - 1) : ((v % size) + size) % size;
            };
            return pixels[(place(y, height) * width + place(x, width)) * 4 + channel] / 255.0;
        };
        // Steps of half a texel that also go past the edges, so wrapping is exercised. For width
        // 5, step -1 gives u 0, step 0 gives 0.1 (the centre of texel 0), step 1 gives 0.2, and
        // step 11 gives 1.2.
        for (int32_t step = -1; step <= 2 * width + 1; ++step)
            for (int32_t vstep = 0; vstep <= 2 * height; ++vstep)
            {
                // Every texel centre ((i + 0.5) / size) and every point halfway between two.
                const double u = (step * 0.5 + 0.5) / width;
                const double v = (vstep * 0.5 + 0.5) / height;
                const ColorRGBAf sample = texture.GetPixelBilinear(0, static_cast<float>(u), static_cast<float>(v));
                // Undoes the half-texel offset, so a whole number means a texel centre. Step 1
                // gives 0.5, an equal mix of texels 0 and 1.
                const double fx = u * width - 0.5, fy = v * height - 0.5;
                // Floor is needed because a cast alone rounds towards zero. At u 0, fx is -0.5:
                // floor gives texel -1 and a weight of 0.5, while truncation would give texel 0
                // and a weight of -0.5.
                const int32_t x0 = static_cast<int32_t>(std::floor(fx)), y0 = static_cast<int32_t>(std::floor(fy));
                const double tx = fx - x0, ty = fy - y0;
                const float got[4] = {sample.r, sample.g, sample.b, sample.a};
                for (int32_t channel = 0; channel < 4; ++channel)
                {
                    // Blends along x in two neighbouring rows and then along y between the
                    // results.
                    const double top = texel(x0, y0, channel) * (1 - tx) + texel(x0 + 1, y0, channel) * tx;
                    const double bottom = texel(x0, y0 + 1, channel) * (1 - tx) + texel(x0 + 1, y0 + 1, channel) * tx;
                    // The tolerance covers the float arithmetic of the sampler. A centre that
                    // rounds to just below a whole number does no harm, because the weight is then
                    // almost 1 and the blend gives nearly the same value.
                    EXPECT_NEAR(got[channel], top * (1 - ty) + bottom * ty, 1e-5)
                        << "u " << u << " v " << v << " channel " << channel;
                }
            }
    }
}
