/*
 * Renders glyphs through dynamic fonts and compares atlas bytes, quads and advances with
 * references made from the same font files. A typical test makes a font, caches a text, looks the
 * glyph up with Find, copies its padded region with AtlasRegion and strips the border with Inner;
 * where a glyph may be stored flipped, Unflip turns it back before the comparison. Caching must
 * come before the lookup, because it is what places the glyphs. Further tests cover how a face is
 * chosen when bytes or names are missing or bad, and that a font's memory goes back when it is
 * destroyed.
 */
#include "Modules/TextRendering/Tests/FontTestSupport.h"

#include "Modules/TextRendering/FontFaces.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Texture2D.h"

#include <cmath>

using namespace FontTests;
using namespace TextRendering;

namespace FontGlyphTests
{
// The atlas region of a placed glyph, undone from its transposed storage when flipped: the rows of
// the stored rectangle are source columns from the right, its columns source rows from the bottom.
std::vector<uint8_t> Unflip(const std::vector<uint8_t>& stored, uint32_t storedWidth, uint32_t storedRows)
{
    // stored is storedRows rows of storedWidth; source is storedRows wide and storedWidth high.
    const uint32_t width = storedRows, rows = storedWidth;
    std::vector<uint8_t> source(stored.size());
    // Worked through for storedWidth 2 and storedRows 3: the source is 3 wide and 2 high, and
    // stored bytes 0 1 2 3 4 5 become 5 3 1 for the first row and 4 2 0 for the second.
    for (uint32_t i = 0; i < width; ++i)
        for (uint32_t j = 0; j < rows; ++j)
            source[j * width + i] = stored[(width - 1 - i) * rows + (rows - 1 - j)];
    return source;
}

// The glyph's bytes inside its padded atlas region, and whether the padding is all zero.
std::vector<uint8_t> Inner(const std::vector<uint8_t>& region, uint32_t width, uint32_t rows, bool& paddingZero)
{
    std::vector<uint8_t> inner;
    paddingZero = true;
    for (uint32_t j = 0; j < rows; ++j)
        for (uint32_t i = 0; i < width; ++i)
        {
            // width and rows are the padded sizes, and the border is one texel on each side. A
            // region 4 wide and 3 high yields an inner glyph of 2 by 1, from bytes 5 and 6; a
            // region under 3 in either direction yields nothing.
            const bool border = i == 0 || j == 0 || i + 1 == width || j + 1 == rows;
            if (border)
                paddingZero = paddingZero && region[j * width + i] == 0;
            else
                inner.push_back(region[j * width + i]);
        }
    return inner;
}

// The uv height is negative, so y plus height is the smaller edge and y the larger. The
// comparisons are strict: regions that merely share an edge, such as x 0 to 0.125 and 0.125 to
// 0.25, do not overlap.
bool Overlap(const CharacterInfo& a, const CharacterInfo& b)
{
    const float ax0 = a.uv.x, ax1 = a.uv.x + a.uv.width, ay0 = a.uv.y + a.uv.height, ay1 = a.uv.y;
    const float bx0 = b.uv.x, bx1 = b.uv.x + b.uv.width, by0 = b.uv.y + b.uv.height, by1 = b.uv.y;
    return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}
} // namespace FontGlyphTests

using namespace FontGlyphTests;

class FontGlyph : public FontTest
{
};

TEST_F(FontGlyph, QuadAdvanceAndAtlasBytesEqualFreeTypeWhenCachedFromDejaVuSans)
{
    const std::string path = DejaVuPath("DejaVuSans.ttf");
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty());
    // The set mixes tall letters, descenders and two codes beyond ASCII. The hyphen is wider than
    // it is high, so the flipped branch below is exercised too.
    const uint16_t text[] = {'A', 'V', 'g', 'j', 0xE9, 0xDF, '1', '-'};
    for (int32_t size : {12, 16, 32})
    {
        Font& font = MakeDynamicFont(size, {"DejaVu Sans"}, bytes);
        ASSERT_TRUE(font.GetImpl().CacheFontForText(text, 8, 0, 0, 1.0f));
        // Keeps the table entries for the overlap check after the loop. The whole text is cached
        // before the first lookup, so no caching happens while these pointers are held.
        std::vector<const CharacterInfo*> placed;
        for (uint16_t code : text)
        {
            SCOPED_TRACE(testing::Message() << "size " << size << " code " << code);
            const ReferenceGlyph expected = RenderReference(path, code, size, ReferenceStyle::Plain);
            const CharacterInfo* info = Find(font, code, size);
            ASSERT_NE(info, nullptr);
            // The quad includes the border: one unit further left and up, two more in width and
            // height, with the height negative. A bitmap of 10 by 12 at left 1 and top 12 gives
            // (0, 13, 12, -14).
            EXPECT_EQ(info->vert, Rectf(float(expected.left - 1), float(expected.top + 1), float(expected.width + 2),
                                        -float(expected.rows + 2)));
            // Advances are rounded to whole pixels, halves upwards: 7.5 becomes 8 and 7.4 becomes
            // 7.
            EXPECT_EQ(info->advance, std::floor(expected.advance + 0.5f));
            // The comparison is strict, so a square bitmap stays upright.
            EXPECT_EQ(info->flipped, expected.width > expected.rows);
            uint32_t width = 0, rows = 0;
            std::vector<uint8_t> region = AtlasRegion(font, *info, width, rows);
            bool paddingZero = false;
            std::vector<uint8_t> inner = Inner(region, width, rows, paddingZero);
            EXPECT_TRUE(paddingZero);
            // Inner has already dropped the border, so the sizes passed on must be 2 smaller than
            // those of the region.
            if (info->flipped)
                inner = Unflip(inner, width - 2, rows - 2);
            EXPECT_EQ(inner, expected.bytes);
            placed.push_back(info);
        }
        // Compares each pair once, 28 pairs for the 8 glyphs, so one glyph written over another's
        // region is caught even if its own bytes are right.
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(Overlap(*placed[i], *placed[j])) << i << " and " << j;
        float ascent = 0.0f, lineSpacing = 0.0f;
        ReferenceMetrics(path, size, ascent, lineSpacing);
        EXPECT_EQ(font.GetImpl().m_Ascent, ascent);
        EXPECT_EQ(font.m_LineSpacing, lineSpacing);
    }
}

TEST_F(FontGlyph, SyntheticStylesAndModesMatchFreeTypeWhenTheFaceLacksThem)
{
    const std::string path = DejaVuPath("DejaVuSans.ttf");
    const std::vector<uint8_t> bytes = ReadBytes(path);
    struct Case
    {
        const char* name;
        int32_t style;
        int32_t mode;
        ReferenceStyle reference;
    };
    // Bold and italic have to be synthesised here, because the font is given the bytes of the
    // regular face alone. Mode 3 shares the Plain reference, while mode 2 needs one of its own.
    const Case cases[] = {
        {"bold of the regular face", kFontStyleBold, 0, ReferenceStyle::Embolden},
        {"italic of the regular face", kFontStyleItalic, 0, ReferenceStyle::Shear},
        {"mode 2 monochrome", 0, 2, ReferenceStyle::Mono},
        {"mode 3 unhinted", 0, 3, ReferenceStyle::Plain},
    };
    for (const Case& c : cases)
        for (int32_t size : {16, 32})
        {
            SCOPED_TRACE(testing::Message() << c.name << " size " << size);
            Font& font = MakeDynamicFont(size, {"DejaVu Sans"}, bytes);
            // Set before the first caching, since the glyph is rendered at that point.
            font.GetImpl().m_FontRenderingMode = c.mode;
            const uint16_t text[] = {'R'};
            ASSERT_TRUE(font.GetImpl().CacheFontForText(text, 1, 0, c.style, 1.0f));
            const ReferenceGlyph expected = RenderReference(path, 'R', size, c.reference);
            const CharacterInfo* info = Find(font, 'R', size, c.style);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->vert.y, float(expected.top + 1));
            uint32_t width = 0, rows = 0;
            bool paddingZero = false;
            // The region first: it sets width and rows, which Inner takes by value.
            const std::vector<uint8_t> region = AtlasRegion(font, *info, width, rows);
            std::vector<uint8_t> inner = Inner(region, width, rows, paddingZero);
            if (info->flipped)
                inner = Unflip(inner, width - 2, rows - 2);
            EXPECT_EQ(inner, expected.bytes);
            // A monochrome glyph has no grey levels: its texels are either 0 or 255 once in the
            // atlas. The assertion ends the test at the first other value.
            if (c.mode == 2)
                for (uint8_t v : inner)
                    ASSERT_TRUE(v == 0 || v == 255) << int(v);
        }
}

TEST_F(FontGlyph, BoldFaceOfTheCatalogueIsUsedUnchangedWhenItExists)
{
    AddToCatalogue("DejaVuSans.ttf");
    AddToCatalogue("DejaVuSans-Bold.ttf");
    // No bytes are passed, so the faces come from the catalogue by family name, where a regular
    // and a bold one are both present.
    Font& font = MakeDynamicFont(32, {"DejaVu Sans"});
    const uint16_t text[] = {'R'};
    ASSERT_TRUE(font.GetImpl().CacheFontForText(text, 1, 0, kFontStyleBold, 1.0f));
    // The reference is the bold file rendered Plain. Emboldening that face a second time would
    // change the bytes and fail the comparison.
    const ReferenceGlyph expected = RenderReference(DejaVuPath("DejaVuSans-Bold.ttf"), 'R', 32, ReferenceStyle::Plain);
    const CharacterInfo* info = Find(font, 'R', 32, kFontStyleBold);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->vert.y, float(expected.top + 1));
    uint32_t width = 0, rows = 0;
    bool paddingZero = false;
    const std::vector<uint8_t> region = AtlasRegion(font, *info, width, rows);
    // Compared without Unflip, which relies on this R being no wider than it is high and so stored
    // upright.
    EXPECT_EQ(Inner(region, width, rows, paddingZero), expected.bytes);
}

TEST_F(FontGlyph, UnknownModeLogsAndRendersUnhinted)
{
    const std::string path = DejaVuPath("DejaVuSans.ttf");
    Font& font = MakeDynamicFont(16, {"DejaVu Sans"}, ReadBytes(path));
    // The cases elsewhere use modes 0, 2 and 3; 7 stands for a value the renderer does not know.
    // Caching must still succeed, with the Plain reference as the result.
    font.GetImpl().m_FontRenderingMode = 7;
    const uint16_t text[] = {'a'};
    ASSERT_TRUE(font.GetImpl().CacheFontForText(text, 1, 0, 0, 1.0f));
    EXPECT_TRUE(m_Log.HasEntryContaining("Unknown font rendering mode."));
    const CharacterInfo* info = Find(font, 'a', 16);
    ASSERT_NE(info, nullptr);
    uint32_t width = 0, rows = 0;
    bool paddingZero = false;
    const std::vector<uint8_t> region = AtlasRegion(font, *info, width, rows);
    EXPECT_EQ(Inner(region, width, rows, paddingZero), RenderReference(path, 'a', 16, ReferenceStyle::Plain).bytes);
}

TEST_F(FontGlyph, BadBytesLogAndFacesByNameStillServe)
{
    AddToCatalogue("DejaVuSans.ttf");
    const std::vector<uint8_t> junk(64, 0x5A);
    Font& font = MakeDynamicFont(16, {"DejaVu Sans"}, junk);
    // The message is there before any text is cached, so the bytes are tried while the font is
    // being set up. The glyph then has to come from the catalogue face of the same name.
    EXPECT_TRUE(m_Log.HasEntryContaining("Failed to load font from memory"));
    const uint16_t text[] = {'A'};
    ASSERT_TRUE(font.GetImpl().CacheFontForText(text, 1, 0, 0, 1.0f));
    const CharacterInfo* info = Find(font, 'A', 16);
    ASSERT_NE(info, nullptr);
    EXPECT_GT(info->advance, 0.0f);
    EXPECT_GT(font.GetImpl().m_Ascent, 0.0f);
}

TEST_F(FontGlyph, DynamicFontWithoutNamesLogsAndUsesArial)
{
    Font& font = MakeDynamicFont(16, {});
    EXPECT_TRUE(m_Log.HasEntryContaining("Font does not contain font names!"));
    // The empty name list is replaced by exactly one entry, without any text having been cached.
    ASSERT_EQ(font.GetImpl().m_FontNames.size(), 1u);
    EXPECT_EQ(font.GetImpl().m_FontNames[0], core::string("Arial"));
}

TEST_F(FontGlyph, FaceMemoryRisesUnderTheFontLabelAndGoesWithItsFont)
{
    AddToCatalogue("DejaVuSans.ttf");
    BaseAllocator& memory = *GetMemoryManager().GetAllocator(kMemFont);
    const uint16_t text[] = {'A', 'g'};
    // Opens a face for the text (unless asked not to), then destroys the font and its atlas (made
    // here, so that the fixture's own lists do not grow meanwhile).
    auto openAndDestroy = [&](size_t& afterOpening, bool open = true) {
        Font& font = *Object::Produce<Font>();
        font.Reset();
        font.m_FontSize = 16;
        font.GetImpl().m_ConvertCase = kFontConvertCaseDynamic;
        font.GetImpl().m_FontNames.push_back(core::string("DejaVu Sans", kMemFont));
        Texture2D& atlas = *Object::Produce<Texture2D>();
        atlas.Reset();
        font.SetTexture(&atlas);
        // Size, case mode, name and atlas are all set before this call, which is what makes the
        // font ready for caching.
        font.AwakeFromLoad(AwakeFromLoadMode::Default);
        // Read after the font is awake, so the growth checked below belongs to the caching alone.
        const size_t beforeOpening = memory.GetAllocatedMemorySize();
        if (open)
        {
            EXPECT_TRUE(font.GetImpl().CacheFontForText(text, 2, 0, 0, 1.0f));
            EXPECT_GT(memory.GetAllocatedMemorySize(), beforeOpening) << "the face and its glyphs";
        }
        // Taken before the font is destroyed, so the caller sees the memory while the face is
        // still open.
        afterOpening = memory.GetAllocatedMemorySize();
        DestroySingleObject(&font);
        DestroySingleObject(&atlas);
    };
    // The label shares its allocator with the rest of the process: the recording device's call list
    // is emptied before each reading.
    auto settled = [&] {
        m_Device.calls.clear();
        // clear() alone keeps the vector's capacity, which would still count in the reading.
        m_Device.calls.shrink_to_fit();
        return memory.GetAllocatedMemorySize();
    };
    // The first font fills what every font shares once (the installed-font registry, the tables);
    // the object system's own records of made objects grow by doubling, so they are grown first past
    // what the rounds below add.
    size_t opened = 0;
    openAndDestroy(opened);
    // Together with the first call this makes 82 objects, against 8 in the four measured rounds.
    // No face is opened here, as only the object records need to grow.
    for (int warmUp = 0; warmUp < 40; ++warmUp)
        openAndDestroy(opened, false);
    const size_t before = settled();
    for (int round = 0; round < 4; ++round)
    {
        openAndDestroy(opened);
        EXPECT_GT(opened, before);
        EXPECT_EQ(settled(), before) << "everything the font's face took is given back";
    }
}
