// The font asset builder against FreeType itself: glyph metrics, size metrics and kerning equal
// FreeType's at the point size, each atlas region holds FreeType's distance field byte for byte, padded
// rectangles never overlap, a missing character is reported once and left out, a missing or unreadable
// file fails naming it; and the font asset made from the atlas.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Tools/FontAssetBuilder/FontAssetMaker.h"
#include "Tools/FontAssetBuilder/FontAtlasBuilder.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <cstdio>
#include <string>

namespace VeldtypeTests
{
using FontAssetBuilder::AtlasGlyph;
using FontAssetBuilder::FontAtlas;

namespace
{
// The tests need this font installed at this path; without it the shared atlas fails to build.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kPointSize = 24.0f;
// In atlas texels. The padding and gradient scale expected of the font asset follow from it.
constexpr int32_t kSpread = 6;
// Has to be a character the face does not contain, since the missing-character test rests on that.
constexpr char32_t kLacking = U'\u4E00';

// One atlas for the binary: distance fields take FreeType a while.
const FontAtlas& SmallAtlas(std::string* warnings = nullptr)
{
    // Declared before the atlas because the atlas's initialiser writes to it; having static
    // storage, it needs no lambda capture.
    static std::string s_warnings;
    // Runs on the first call only, from whichever test comes first. The warnings appear just then,
    // so they are stored for later callers.
    static const FontAtlas s_atlas = [] {
        FontAssetBuilder::FontAtlasRequest request;
        request.fontPath = kDejaVuSans;
        request.pointSize = kPointSize;
        request.spread = kSpread;
        // Eleven different characters the face has, counting the space, then a second A and the
        // lacking character twice. The repeats test that each code is handled once.
        request.characters = std::u32string(U"AVgj \u00E9\u00DFToLa") + kLacking + U"A" + kLacking;
        FontAtlas atlas;
        std::string error;
        LogCapture capture;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // lambda has to return an atlas.
        EXPECT_TRUE(FontAssetBuilder::BuildFontAtlas(request, atlas, error)) << error;
        // Copied out as a plain string, since the capture ends with the lambda.
        s_warnings = capture.GetConsoleText().c_str();
        return atlas;
    }();
    if (warnings != nullptr)
        *warnings = s_warnings;
    return s_atlas;
}

const AtlasGlyph* GlyphOf(const FontAtlas& atlas, char32_t code)
{
    // The result points into the atlas and lives only as long as it does; a code without a glyph
    // gives null.
    for (const AtlasGlyph& glyph : atlas.glyphs)
        if (glyph.code == code)
            return &glyph;
    return nullptr;
}

// FreeType opened on its own, beside the builder's layer.
class FreeTypeFace
{
public:
    FreeTypeFace()
    {
        FT_Init_FreeType(&m_Library);
        FT_New_Face(m_Library, kDejaVuSans, 0, &m_Face);
        // FreeType takes the size in 1/64 points: 24 * 64 = 1536. At 72 dpi a point is a pixel, so
        // the metrics come out at 24 pixels per em. The width of 0 means the same as the height.
        FT_Set_Char_Size(m_Face, 0, static_cast<FT_F26Dot6>(kPointSize * 64), 72, 72);
    }
    ~FreeTypeFace()
    {
        // The face belongs to the library, so it has to be released first.
        FT_Done_Face(m_Face);
        FT_Done_FreeType(m_Library);
    }
    FT_Face face() const { return m_Face; }
    bool Load(char32_t code) const
    {
        // Without hinting the metrics are not snapped to the pixel grid, and without embedded
        // bitmaps the slot holds an outline to render. Each load overwrites the face's single
        // glyph slot. A character the face lacks still loads, as glyph 0, so true does not prove
        // that it exists.
        return FT_Load_Char(m_Face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
    }

private:
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};
} // namespace

TEST(FontAtlasBuilder, GlyphSizeAndKerningMetricsEqualFreeTypesAtThePointSize)
{
    const FontAtlas& atlas = SmallAtlas();
    const FreeTypeFace reference;
    // FreeType's 26.6 values divide by 64 without rounding in a float at these sizes, for example
    // 1423 / 64 = 22.234375, so exact comparison is sound here and below.
    EXPECT_EQ(atlas.ascender, reference.face()->size->metrics.ascender / 64.0f);
    EXPECT_EQ(atlas.descender, reference.face()->size->metrics.descender / 64.0f);
    EXPECT_EQ(atlas.lineHeight, reference.face()->size->metrics.height / 64.0f);
    EXPECT_EQ(atlas.familyName, "DejaVu Sans");
    for (char32_t code : std::u32string(U"AVgj \u00E9\u00DF"))
    {
        SCOPED_TRACE(static_cast<uint32_t>(code));
        const AtlasGlyph* glyph = GlyphOf(atlas, code);
        ASSERT_NE(glyph, nullptr);
        ASSERT_TRUE(reference.Load(code));
        // Refers into the slot that the next Load overwrites, so it is read within this pass.
        const FT_Glyph_Metrics& metrics = reference.face()->glyph->metrics;
        EXPECT_EQ(glyph->xAdvance, metrics.horiAdvance / 64.0f);
        EXPECT_EQ(glyph->xOffset, metrics.horiBearingX / 64.0f);
        EXPECT_EQ(glyph->yOffset, metrics.horiBearingY / 64.0f);
        EXPECT_EQ(glyph->width, metrics.width / 64.0f);
        EXPECT_EQ(glyph->height, metrics.height / 64.0f);
    }
    // Both characters of each pair are among those requested for the atlas.
    const char32_t pairs[][2] = {{U'A', U'V'}, {U'T', U'o'}, {U'L', U'T'}, {U'T', U'a'}};
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(testing::Message() << static_cast<char>(pair[0]) << static_cast<char>(pair[1]));
        FT_Vector kerning{};
        // Unfitted kerning is scaled to the point size but not rounded to whole pixels, in line
        // with the unhinted metrics.
        FT_Get_Kerning(reference.face(), FT_Get_Char_Index(reference.face(), pair[0]),
                       FT_Get_Char_Index(reference.face(), pair[1]), FT_KERNING_UNFITTED, &kerning);
        // Stays 0 when the atlas has no such pair, which matches FreeType's answer for a pair
        // without kerning.
        float built = 0.0f;
        for (const FontAssetBuilder::AtlasKerningPair& each : atlas.kerning)
            if (each.first == pair[0] && each.second == pair[1])
                built = each.xAdvance;
        EXPECT_EQ(built, kerning.x / 64.0f);
    }
    // Pairs without an adjustment are to be left out of the list rather than stored as 0.
    for (const FontAssetBuilder::AtlasKerningPair& each : atlas.kerning)
        EXPECT_NE(each.xAdvance, 0.0f);
}

TEST(FontAtlasBuilder, EachAtlasRegionHoldsFreeTypesDistanceFieldAndRegionsNeverOverlap)
{
    const FontAtlas& atlas = SmallAtlas();
    // A power of two shares no bit with its predecessor: 512 & 511 is 0, while 768 & 767 is 512.
    EXPECT_EQ(atlas.atlasWidth & (atlas.atlasWidth - 1), 0) << "a power of two";
    const FreeTypeFace reference;
    for (const AtlasGlyph& glyph : atlas.glyphs)
    {
        SCOPED_TRACE(glyph.code);
        ASSERT_TRUE(reference.Load(glyph.code));
        FT_GlyphSlot slot = reference.face()->glyph;
        // A glyph without outline points, such as the space, has nothing to render and takes no
        // atlas area.
        if (slot->outline.n_points == 0)
        {
            EXPECT_EQ(glyph.bitmapWidth, 0);
            continue;
        }
        // The spread is a setting of the library's distance-field renderer, so it is set before
        // rendering. Another value would change both the bitmap's size and its bytes.
        FT_Int spread = kSpread;
        FT_Property_Set(slot->library, "sdf", "spread", &spread);
        ASSERT_EQ(FT_Render_Glyph(slot, FT_RENDER_MODE_SDF), 0);
        // Fatal checks, because the loops below index the atlas with FreeType's sizes.
        ASSERT_EQ(static_cast<uint32_t>(glyph.bitmapWidth), slot->bitmap.width);
        ASSERT_EQ(static_cast<uint32_t>(glyph.bitmapRows), slot->bitmap.rows);
        bool same = true;
        // The two buffers have different row strides: the atlas width and FreeType's pitch. In a
        // 512-wide atlas, a region at (10, 2) has its row 1, column 3 at (2 + 1) * 512 + 10 + 3 =
        // 1549. One flag gathers the result, so a bad glyph reports once and not per byte.
        for (uint32_t row = 0; row < slot->bitmap.rows; ++row)
            for (uint32_t column = 0; column < slot->bitmap.width; ++column)
                same = same && atlas.atlas[static_cast<size_t>(glyph.bitmapY + row) * atlas.atlasWidth + glyph.bitmapX + column] ==
                                   slot->bitmap.buffer[row * slot->bitmap.pitch + column];
        EXPECT_TRUE(same);
        // Both sides measure from the bitmap's left edge to the glyph box's left edge, once in the
        // atlas and once from the pen position. An offset of 1.5 with bitmap_left at -5 gives 6.5,
        // which also meets the padding check below.
        EXPECT_FLOAT_EQ(glyph.x - static_cast<float>(glyph.bitmapX), glyph.xOffset - static_cast<float>(slot->bitmap_left));
        EXPECT_GE(glyph.x - static_cast<float>(glyph.bitmapX), static_cast<float>(kSpread));
    }
    for (const AtlasGlyph& a : atlas.glyphs)
        for (const AtlasGlyph& b : atlas.glyphs)
        {
            // Compared by address, so a duplicated glyph record would still be tested against its
            // twin.
            if (&a == &b || a.bitmapWidth == 0 || b.bitmapWidth == 0)
                continue;
            // Regions that merely touch count as apart: one covering columns 0 to 9 ends at 10,
            // where the next may begin.
            const bool apart = a.bitmapX + a.bitmapWidth <= b.bitmapX || b.bitmapX + b.bitmapWidth <= a.bitmapX ||
                               a.bitmapY + a.bitmapRows <= b.bitmapY || b.bitmapY + b.bitmapRows <= a.bitmapY;
            EXPECT_TRUE(apart) << a.code << " and " << b.code;
        }
}

TEST(FontAtlasBuilder, ACharacterTheFaceLacksIsReportedOnceAndLeftOut)
{
    std::string warnings;
    const FontAtlas& atlas = SmallAtlas(&warnings);
    ASSERT_EQ(atlas.missing.size(), 1u);
    EXPECT_EQ(atlas.missing[0], static_cast<uint32_t>(kLacking));
    EXPECT_EQ(GlyphOf(atlas, kLacking), nullptr);
    const size_t first = warnings.find("U+4E00");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(warnings.find("U+4E00", first + 1), std::string::npos) << "once";
    EXPECT_EQ(atlas.glyphs.size(), 11u) << "the repeated A once";
}

TEST(FontAtlasBuilder, AMissingOrUnreadableFontFileFailsNamingIt)
{
    const std::string unreadable = testing::TempDir() + "not-a-font.ttf";
    if (FILE* file = std::fopen(unreadable.c_str(), "wb"))
    {
        std::fputs("plain text", file);
        std::fclose(file);
    }
    // Two kinds of failure: a file that cannot be opened, and one that opens but holds no font.
    for (const std::string& path : {std::string("/nonexistent/font.ttf"), unreadable})
    {
        SCOPED_TRACE(path);
        FontAssetBuilder::FontAtlasRequest request;
        request.fontPath = path;
        request.pointSize = 12.0f;
        request.spread = 4;
        request.characters = U"A";
        FontAtlas atlas;
        std::string error;
        EXPECT_FALSE(FontAssetBuilder::BuildFontAtlas(request, atlas, error));
        EXPECT_NE(error.find(path), std::string::npos);
        // A failed build has to leave the caller's atlas without glyphs or pixels.
        EXPECT_TRUE(atlas.glyphs.empty());
        EXPECT_TRUE(atlas.atlas.empty());
    }
    std::remove(unreadable.c_str());
}

TEST_F(VeldtypeTest, TheFontAssetMadeFromAnAtlasCarriesItsRecordsAndGradientScale)
{
    const FontAtlas& atlas = SmallAtlas();
    ScriptRuntime::Ref<Veldtype::VLD_FontAsset> asset = FontAssetBuilder::MakeFontAsset(atlas, "DejaVu Sans SDF");
    m_Assets.push_back(asset);
    m_Assets.push_back(asset->get_atlas());
    m_Assets.push_back(asset->get_material());
    EXPECT_EQ(asset->get_faceInfo()->m_ascender, atlas.ascender);
    EXPECT_EQ(asset->get_faceInfo()->m_padding, static_cast<float>(kSpread));
    EXPECT_EQ(asset->get_glyphList()->Count(), static_cast<int32_t>(atlas.glyphs.size()));
    EXPECT_EQ(asset->get_atlas()->get_width(), atlas.atlasWidth);
    EXPECT_EQ(asset->get_atlas()->get_format(), QuarnEngine::TextureFormat::Alpha8);
    Veldtype::VLD_ShaderUtilities::GetShaderPropertyIDs();
    // The gradient scale is the spread plus one, here 7; the distance-field shader subtracts the
    // one again to get back to 6 texels.
    EXPECT_EQ(asset->get_material()->GetFloat(
                  Veldtype::VLD_ShaderUtilities::s_propertyIds[Veldtype::VLD_ShaderUtilities::kGradientScale]),
              static_cast<float>(kSpread + 1));
    ScriptRuntime::Ref<Veldtype::VLD_Glyph> a = asset->FindCharacter('A');
    ASSERT_FALSE(a.IsNull());
    EXPECT_EQ(a->m_xAdvance, GlyphOf(atlas, U'A')->xAdvance);
    EXPECT_EQ(asset->get_kerningTable()->m_kerningPairs->Count(), static_cast<int32_t>(atlas.kerning.size()));
}
} // namespace VeldtypeTests
