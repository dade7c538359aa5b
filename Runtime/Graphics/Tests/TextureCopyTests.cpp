/*
 * Drives the texture copy and conversion calls with good and bad arguments, then checks the return
 * value, the log and the pixels held in memory. Most cases sit in tables whose lambdas make their
 * own textures through the fixture, so nothing is created until a case runs. A LogCapture opened
 * before the lambda collects what it logs, and the expected message is matched as a substring. The
 * conversion cases also depend on global state, the device caps and a replaceable draw function,
 * which is set before a case runs.
 */
#include "Runtime/Graphics/TextureCopy.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The helpers are public because the table lambdas reach them through a TextureCopyTest&, while
// the code of a TEST_F belongs to a class derived from it, which could not call protected members
// through that reference.
class TextureCopyTest : public TextureTest
{
public:
    using TextureTest::MakeLoose;
    // With mips, a count of -1 asks for the full chain; without, the texture has one level. The
    // fill depends on the width: a 16 wide texture starts 16, 19, 22 and wraps at 256.
    Texture2D& Make2D(int32_t width, int32_t height, int32_t format = kTexFormatRGBA32, bool mips = false)
    {
        Texture2D& texture = MakeLoose<Texture2D>();
        // EXPECT rather than ASSERT, since a fatal assertion returns void and this function must
        // return a reference.
        EXPECT_TRUE(texture.InitTexture(width, height, format, mips ? kTextureCreateMipmaps : 0, 1, mips ? -1 : 1));
        SharedTextureData* data = texture.GetTextureDataForWrite();
        for (uint64_t i = 0; i < data->GetImageSize(); ++i)
            data->GetData()[i] = static_cast<uint8_t>(i * 3 + width);
        return texture;
    }
    Cubemap& MakeCube(int32_t edge)
    {
        Cubemap& cubemap = MakeLoose<Cubemap>();
        EXPECT_TRUE(cubemap.InitTexture(edge, edge, kTexFormatRGBA32, 0, 6, 1));
        return cubemap;
    }
};

// A case without a message must return true and log nothing; a case with one must log it, and
// returns false unless it is marked as a warning.
TEST_F(TextureCopyTest, ValidatesEachFormAndCopiesWhatFits)
{
    struct Case
    {
        const char* what;
        std::function<bool(TextureCopyTest&)> copy;
        const char* message; // null: succeeds without an error
        // Set where the call logs the message but still reports success.
        bool warning = false;
    };
    const Case cases[] = {
        {"onto itself",
         [](TextureCopyTest& t) {
             // Held in a local so that the same object is passed on both sides; two Make2D calls
             // would give two textures.
             Texture2D& a = t.Make2D(8, 8);
             return CopyTexture(&a, &a);
         },
         "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture."},
        {"face 1 to face 2 of one cubemap",
         [](TextureCopyTest& t) {
             // Same texture but different elements, so this is a valid copy, unlike the next case,
             // where element and mip match too.
             Cubemap& c = t.MakeCube(8);
             return CopyTexture(&c, 1, 0, &c, 2, 0);
         },
         nullptr},
        {"one face onto itself",
         [](TextureCopyTest& t) {
             Cubemap& c = t.MakeCube(8);
             return CopyTexture(&c, 1, 0, &c, 1, 0);
         },
         "called with identical source and destination element (srcElement 1, srcMip 0, dstElement 1, dstMip 0)."},
        {"sizes differ",
         [](TextureCopyTest& t) { return CopyTexture(&t.Make2D(256, 256), &t.Make2D(256, 128)); },
         "Graphics.CopyTexture called with mismatching texture sizes (src 256x256x1 dst 256x128x1)"},
        {"mip 2 of 64 x 64 into a 16 x 16",
         [](TextureCopyTest& t) { return CopyTexture(&t.Make2D(64, 64, kTexFormatRGBA32, true), 0, 2, &t.Make2D(16, 16), 0, 0); },
         nullptr},
        {"a zero-width region",
         [](TextureCopyTest& t) { return CopyTexture(&t.Make2D(64, 64), 0, 0, 0, 0, 0, 8, &t.Make2D(64, 64), 0, 0, 0, 0); },
         nullptr},
        {"srcX 60 with width 8 on 64",
         [](TextureCopyTest& t) { return CopyTexture(&t.Make2D(64, 64), 0, 0, 60, 0, 8, 8, &t.Make2D(64, 64), 0, 0, 0, 0); },
         "region not fitting in source element (srcX 60, srcY 0, srcWidth 8, srcHeight 8, srcMip 0)"},
        {"an element past the end",
         [](TextureCopyTest& t) { return CopyTexture(&t.Make2D(8, 8), 0, 0, &t.MakeCube(8), 6, 0); },
         "invalid destination element index (got 6, have 6 elements/layers)"},
        {"a compressed readable source with a region",
         [](TextureCopyTest& t) {
             // The 4 x 4 region lies inside both 8 x 8 textures, so the formats are what the
             // message is about and not the bounds.
             return CopyTexture(&t.Make2D(8, 8, kTexFormatDXT1), 0, 0, 0, 0, 4, 4, &t.Make2D(8, 8), 0, 0, 0, 0);
         },
         "will not copy readable texture data for compressed formats (source texture format", true},
        {"a null source", [](TextureCopyTest& t) { return CopyTexture(nullptr, &t.Make2D(8, 8)); },
         "Graphics.CopyTexture called with null source texture"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Opened before the lambda makes its textures, so in the succeeding cases their creation
        // has to be silent as well.
        LogCapture capture;
        const bool copied = c.copy(*this);
        if (c.message == nullptr)
        {
            EXPECT_TRUE(copied);
            EXPECT_TRUE(capture.GetEntries().empty());
            continue;
        }
        EXPECT_EQ(copied, c.warning) << "a region still copies on the device after the warning";
        EXPECT_TRUE(capture.HasEntryContaining(c.message));
    }
}

// Compares the CPU side pixels after a whole copy and after a region copy.
TEST_F(TextureCopyTest, KeepsTheReadableCPUCopiesInStep)
{
    Texture2D& src = Make2D(16, 16);
    Texture2D& dst = MakeLoose<Texture2D>();
    ASSERT_TRUE(dst.InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1));
    ASSERT_TRUE(CopyTexture(&src, &dst));
    EXPECT_EQ(0, memcmp(src.GetTextureData()->GetData(), dst.GetTextureData()->GetData(), 16 * 16 * 4));

    // A 4 x 2 rectangle from (3, 5) lands at (8, 1); the rest of the destination stays as it was.
    Texture2D& into = MakeLoose<Texture2D>();
    ASSERT_TRUE(into.InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1));
    SharedTextureData* intoData = into.GetTextureDataForWrite();
    // A constant background makes a write outside the rectangle visible.
    memset(intoData->GetData(), 0x11, 16 * 16 * 4);
    ASSERT_TRUE(CopyTexture(&src, 0, 0, 3, 5, 4, 2, &into, 0, 0, 8, 1));
    // Both pointers are fetched again after the copy rather than kept from before it.
    const uint8_t* from = src.GetTextureData()->GetData();
    const uint8_t* to = into.GetTextureData()->GetData();
    // Rows are 16 texels of 4 bytes. For row 0 the destination offset is (16 + 8) * 4 = 96 and the
    // source offset (80 + 3) * 4 = 332; 16 bytes are the 4 texels of the region's width.
    for (int32_t row = 0; row < 2; ++row)
        EXPECT_EQ(0, memcmp(to + ((1 + row) * 16 + 8) * 4, from + ((5 + row) * 16 + 3) * 4, 16));
    EXPECT_EQ(to[0], 0x11);
    // Texel (12, 1) is the first one right of the rectangle, which covers x 8 to 11, so a row
    // copied too wide shows here.
    EXPECT_EQ(to[(1 * 16 + 12) * 4], 0x11);
}

namespace TextureCopyTestsCpp
{
// Counted outside the fixture because the draw hook is a plain function and carries no state of
// its own.
int s_Draws = 0;
void CountDraw(Texture&, RenderTexture&, int32_t)
{
    ++s_Draws;
}
} // namespace TextureCopyTestsCpp

// Each case must return false, log exactly one entry and leave the draw count at zero, so the
// refusal comes before the draw function is called.
TEST_F(TextureCopyTest, ConvertTextureRefusesBeforeDrawing)
{
    using TextureCopyTestsCpp::s_Draws;
    struct Case
    {
        const char* what;
        uint32_t copySupport;
        std::function<bool(TextureCopyTest&)> convert;
        const char* message;
        bool sourceID; // the entry names the source's instance ID, else none
    };
    const Case cases[] = {
        {"a device without render-texture copies", kCopyTextureAll & ~kCopyRenderTextureToTexture,
         [](TextureCopyTest& t) { return ConvertTexture(&t.Make2D(8, 8), 0, &t.Make2D(8, 8, kTexFormatRGB565), 0); },
         "Graphics.ConvertTexture is not supported on the target device.", false},
        {"a render-texture destination", kCopyTextureAll,
         [](TextureCopyTest& t) { return ConvertTexture(&t.Make2D(8, 8), 0, &t.MakeLoose<RenderTexture>(), 0); },
         "Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit instead.", true},
        {"a destination format the device cannot render to", kCopyTextureAll,
         [](TextureCopyTest& t) {
             // The cleared bit stays cleared for the rest of the loop; the two cases after this
             // one use no RGB565 texture.
             GetGraphicsCaps().m_FormatUsages[GetGraphicsFormatOfTextureFormat(kTexFormatRGB565, false)] &=
                 ~(1u << kFormatUsageRender);
             return ConvertTexture(&t.Make2D(8, 8), 0, &t.Make2D(8, 8, kTexFormatRGB565), 0);
         },
         "Unsupported destination format in Graphics.ConvertTexture (", true},
        {"a cube source into a 2D texture", kCopyTextureAll,
         [](TextureCopyTest& t) { return ConvertTexture(&t.MakeCube(8), 0, &t.Make2D(8, 8), 0); },
         "Graphics.ConvertTexture called with unsupported source and destination texture types (src=4 dst=2)", true},
        {"a source element past the end", kCopyTextureAll,
         [](TextureCopyTest& t) { return ConvertTexture(&t.MakeCube(8), 6, &t.MakeCube(8), 0); },
         "invalid source element index (got 6, have 6 elements/layers)", true},
    };
    SetTextureConversionDraw(&TextureCopyTestsCpp::CountDraw);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set for each case, so the bit removed for the first one does not carry over.
        GetGraphicsCaps().m_CopyTextureSupport = c.copySupport;
        s_Draws = 0;
        LogCapture capture;
        EXPECT_FALSE(c.convert(*this));
        EXPECT_EQ(s_Draws, 0);
        const auto entries = capture.GetEntries();
        // Fatal, because entries[0] is read next. One entry also means that making the textures
        // logged nothing.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(std::string(entries[0].message.c_str()).find(c.message), std::string::npos) << entries[0].message.c_str();
        EXPECT_EQ(entries[0].instanceID != 0, c.sourceID);
    }
    // The hook is not part of the fixture, so it is replaced here before other tests could draw
    // through CountDraw.
    SetTextureConversionDraw(nullptr);
}
