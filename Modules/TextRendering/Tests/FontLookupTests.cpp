/*
 * Checks how a font finds a character in its table and what it reports for one it lacks. Most
 * tests fill m_CharacterRects by hand, through Glyph and MakeFixed, so no font file is needed. The
 * entries must be in place before AwakeFromLoad, which completes fresh entries and rescales grid
 * fonts; lookups come after it. Glyphs get distinct advances where a test must tell which entry
 * was found. The last test pins down the values a new font starts with.
 */
#include "Modules/TextRendering/Tests/FontTestSupport.h"

#include "Runtime/Graphics/Texture2D.h"

using namespace FontTests;
using namespace TextRendering;

namespace FontLookupTests
{
// The advance also sets the quad, so Glyph(65, 7.0f) has the quad (0, 0, 7, -7) and both results
// identify the entry. Size 0 stands for the font's own size.
CharacterInfo Glyph(uint32_t index, float advance, int32_t size = 0)
{
    CharacterInfo info;
    info.index = index;
    info.advance = advance;
    info.size = size;
    info.vert = Rectf(0.0f, 0.0f, advance, -advance);
    return info;
}
} // namespace FontLookupTests

using namespace FontLookupTests;

class FontLookup : public FontTest
{
protected:
    // A fixed font of the size whose table holds the given glyphs, awakened.
    Font& MakeFixed(int32_t fontSize, std::initializer_list<CharacterInfo> glyphs, int32_t convertCase = 0,
                    int32_t asciiStart = 0)
    {
        Font& font = MakeFont();
        font.m_FontSize = fontSize;
        font.GetImpl().m_ConvertCase = convertCase;
        font.GetImpl().m_AsciiStartOffset = asciiStart;
        for (const CharacterInfo& glyph : glyphs)
            font.GetImpl().m_CharacterRects.push_back(glyph);
        font.AwakeFromLoad(AwakeFromLoadMode::Default);
        return font;
    }
};

TEST_F(FontLookup, FixedFontKeysFollowSizeStyleAndCaseRules)
{
    struct Case
    {
        const char* name;
        int32_t fontSize;
        int32_t convertCase;
        int32_t asciiStart;
        int32_t code;
        int32_t size;
        int32_t style;
        bool found;
        uint32_t flags;
        float advance; // of the glyph found
    };
    // Conversion comes before the start offset: 97 becomes 65, and less 32 it is 33, the entry
    // with advance 3. For 0x141 the low byte 0x41 is A, lowered to 97 and advance 9. The byte 0xE9
    // is 233 - 256 = -23, which no case rule changes. A size or style that cannot be served sets
    // its flag; an unavailable style still finds the glyph, an unavailable size does not.
    const Case cases[] = {
        {"size 0 is the font's size", 16, 0, 0, 65, 0, 0, true, 0, 7.0f},
        {"size 16 is the font's size", 16, 0, 0, 65, 16, 0, true, 0, 7.0f},
        {"size 20 sets bit 0", 16, 0, 0, 65, 20, 0, false, kFontLookupSizeUnavailable, 0.0f},
        {"size 20 with style sets both", 16, 0, 0, 65, 20, 1, false,
         kFontLookupSizeUnavailable | kFontLookupStyleUnavailable, 0.0f},
        {"style 1 at 16 looks up style 0", 16, 0, 0, 65, 16, 1, true, kFontLookupStyleUnavailable, 7.0f},
        {"font size above 500 finds nothing", 501, 0, 0, 65, 0, 0, false, kFontLookupSizeUnavailable, 0.0f},
        {"upper case: 97 finds 65", 16, kFontConvertCaseUpper, 0, 97, 0, 0, true, 0, 7.0f},
        {"upper case with start offset 32", 16, kFontConvertCaseUpper, 32, 97, 0, 0, true, 0, 3.0f},
        {"lower case: 0x141 has low byte A, finds a", 16, kFontConvertCaseLower, 0, 0x141, 0, 0, true, 0, 9.0f},
        {"upper case: 0xE9 is the signed byte -23", 16, kFontConvertCaseUpper, 0, 0xE9, 0, 0, true, 0, 5.0f},
        {"lower case: 0xE9 is the signed byte -23", 16, kFontConvertCaseLower, 0, 0xE9, 0, 0, true, 0, 5.0f},
        {"no conversion: 0x141 stays", 16, 0, 0, 0x141, 0, 0, false, 0, 0.0f},
        {"missing character", 16, 0, 0, 66, 0, 0, false, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The four advances differ, so the number returned tells which entry was hit.
        // uint32_t(-23) is 4294967273, the index a negative byte turns into.
        Font& font = MakeFixed(c.fontSize,
                               {Glyph(65, 7.0f), Glyph(97, 9.0f), Glyph(65 - 32, 3.0f), Glyph(uint32_t(-23), 5.0f)},
                               c.convertCase, c.asciiStart);
        uint32_t flags = 0;
        EXPECT_EQ(font.GetImpl().HasCharacterInTexture(c.code, c.size, c.style, &flags, 1.0f), c.found);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(font.GetImpl().GetCharacterAdvance(c.code, c.size, c.style, nullptr, 1.0f), c.advance);
        // Starts from values that are wrong for every case, so the checks show that the call
        // writes all three outputs, even when the character is missing and the quad must be empty.
        Rectf vert(1, 1, 1, 1), uv(1, 1, 1, 1);
        bool flipped = true;
        font.GetImpl().GetCharacterRenderInfo(c.code, c.size, c.style, vert, uv, flipped, nullptr, 1.0f);
        EXPECT_EQ(vert, c.found ? Rectf(0, 0, c.advance, -c.advance) : Rectf());
        EXPECT_FALSE(flipped);
    }
}

TEST_F(FontLookup, FirstEntryOfADuplicateKeyWinsAndFreshEntriesTakeTheirPosition)
{
    CharacterInfo fresh;
    fresh.advance = 4.0f;
    Font& font = MakeFixed(16, {Glyph(65, 7.0f), Glyph(65, 11.0f), fresh});
    // Both entries have index 65 and the same size; 7 rather than 11 shows that the later one does
    // not replace the first.
    EXPECT_EQ(font.GetImpl().GetCharacterAdvance(65, 0, 0, nullptr, 1.0f), 7.0f);
    // The fresh entry (index all bits set) took its position, 2, and the font's size.
    EXPECT_EQ(font.GetImpl().m_CharacterRects[2].index, 2u);
    EXPECT_EQ(font.GetImpl().m_CharacterRects[2].size, 16);
    EXPECT_EQ(font.GetImpl().GetCharacterAdvance(2, 0, 0, nullptr, 1.0f), 4.0f);
    font.GetImpl().m_Tracking = 1.5f;
    // Tracking multiplies the advance at lookup: 7 * 1.5 = 10.5. The table entry need not be
    // rebuilt for it.
    EXPECT_EQ(font.GetImpl().GetCharacterAdvance(65, 0, 0, nullptr, 1.0f), 10.5f);
}

TEST_F(FontLookup, HasCharacterOfADynamicFontIsEveryCodeFrom32)
{
    // The name is meant to match no face, so the answer depends on the code alone.
    Font& font = MakeDynamicFont(16, {"Nothing Installed"});
    struct Case
    {
        int32_t code;
        bool has;
    };
    // -1 counts as present, as it does when read as the unsigned value 4294967295; 31 and 0 lie
    // below the limit.
    for (const Case& c : {Case{31, false}, Case{32, true}, Case{-1, true}, Case{0, false}})
        EXPECT_EQ(font.HasCharacter(c.code), c.has) << c.code;
}

TEST_F(FontLookup, CharacterIndexAtWidthWalksTheAdvances)
{
    Font& font = MakeFixed(16, {Glyph('a', 10.0f), Glyph('b', 10.0f), Glyph('c', 10.0f)});
    const uint16_t text[] = {'a', 'b', 'c'};
    const uint16_t missing[] = {'a', 'x', 'c'};
    struct Case
    {
        const uint16_t* characters;
        float width;
        int32_t index;
    };
    // The advances add up to 10, 20 and 30. Width 25 has room for two characters and gives 2, 30
    // fits exactly and gives 3, and 5 gives 0. A character missing on the way gives -1, however
    // large the width.
    const Case cases[] = {{text, 25.0f, 2}, {text, 30.0f, 3}, {text, 5.0f, 0}, {missing, 100.0f, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(font.GetCharacterIndexAtWidth(c.characters, 3, 0, 0, c.width), c.index) << c.width;
}

TEST_F(FontLookup, GridPixelScaleUpgradesByTheTextureWidth)
{
    Font& font = MakeFont();
    Texture2D& texture = MakeTexture();
    // The texture needs its width before AwakeFromLoad, where the cell size is worked out from it.
    ASSERT_TRUE(texture.InitTexture(256, 64, 1, 0, 1, 1));
    font.SetTexture(&texture);
    font.m_FontSize = 16;
    font.m_LineSpacing = 1.0f;
    // A negative scale marks a grid, here of 16 columns: 256 / 16 makes cells of 16 pixels, and
    // the scale becomes 1 / 16 = 0.0625. Advances and line spacing are multiplied by 16, so 0.5
    // becomes 8, while both quads become a full cell whatever they were before. The height of 64
    // plays no part.
    font.GetImpl().m_PixelScale = -16.0f;
    font.GetImpl().m_CharacterRects.push_back(Glyph(65, 0.5f));
    font.GetImpl().m_CharacterRects.push_back(Glyph(66, 1.0f));
    font.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(font.GetImpl().m_PixelScale, 0.0625f);
    EXPECT_EQ(font.GetImpl().m_CharacterRects[0].vert, Rectf(0, 0, 16, -16));
    EXPECT_EQ(font.GetImpl().m_CharacterRects[1].vert, Rectf(0, 0, 16, -16));
    EXPECT_EQ(font.GetImpl().m_CharacterRects[0].advance, 8.0f);
    EXPECT_EQ(font.GetImpl().m_CharacterRects[1].advance, 16.0f);
    EXPECT_EQ(font.m_LineSpacing, 16.0f);

    Font& bare = MakeFont();
    // Without a texture there is no width to divide, so the scale falls back to 1 instead of
    // staying negative.
    bare.GetImpl().m_PixelScale = -16.0f;
    bare.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(bare.GetImpl().m_PixelScale, 1.0f); // no texture
}

TEST_F(FontLookup, ResetGivesTheDefaultsOfAFontMadeInCode)
{
    Font& font = MakeFont();
    // The lookup tests build on this value: with a tracking of 1 the advances come back as they
    // were stored.
    EXPECT_EQ(font.GetImpl().m_Tracking, 1.0f);
    EXPECT_EQ(font.GetImpl().m_AsciiStartOffset, 0);
    EXPECT_EQ(font.GetImpl().m_ConvertCase, 0);
    EXPECT_EQ(font.m_LineSpacing, 0.1f);
    EXPECT_EQ(font.GetImpl().m_CharacterPadding, 1);
    EXPECT_EQ(font.GetImpl().m_PixelScale, 0.1f);
    EXPECT_TRUE(font.GetImpl().m_ShouldRoundAdvanceValue);
    EXPECT_EQ(font.m_FontSize, 0);
    EXPECT_FALSE(font.IsDynamic());
    // 0 is the id for no texture; a font gets its atlas through SetTexture.
    EXPECT_EQ(font.GetTexture(), 0);
}
