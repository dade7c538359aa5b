// Character set-up: every character bound to a glyph and a material, the fallbacks and replacements,
// which characters count as quads, the split of a material past its quad limit and the sizing.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/core/VLD_Text.h"

#include <gtest/gtest.h>

#include <string>

namespace VeldtypeTests
{
using ScriptRuntime::Ref;
using Veldtype::VLD_FontAsset;
using Veldtype::VLD_Text;

namespace
{
class CharacterSetupTest : public VeldtypeTest
{
public:
    // Font and material are set before the conversion, because the conversion also runs the
    // character set-up whose records the tests read afterwards.
    Ref<VLD_Text> TextWith(Ref<VLD_FontAsset> font, std::u16string_view units)
    {
        Ref<VLD_Text> text = Add<VLD_Text>("setup");
        text->m_fontAsset = font;
        text->m_sharedMaterial = font->get_material();
        text->SetTextDirect(Ref<System::String>(
            ScriptRuntime::NewStringFromUtf16(units.data(), static_cast<int32_t>(units.size()))));
        text->ConvertInputToCodePoints();
        return text;
    }
    // Reads the laid-out characters back from the records, up to the total count only, so
    // replacements and case changes show in the result.
    static std::u16string Characters(const VLD_Text& text)
    {
        std::u16string out;
        for (int32_t i = 0; i < text.m_totalCharacterCount; ++i)
            out.push_back(text.m_textInfo->characterInfo[static_cast<size_t>(i)].character);
        return out;
    }
};
} // namespace

TEST_F(CharacterSetupTest, EveryCharacterIsBoundAndOnlyDrawnOnesAreCounted)
{
    Ref<VLD_FontAsset> font = MakeFont("latin", {{'a', 5, 6}, {'b', 5, 6}, {'<', 5, 6}, {' ', 0, 3}, {0x200B, 0, 0}});
    Ref<VLD_Text> text = TextWith(font, u"a<b \u200B");
    EXPECT_EQ(text->m_totalCharacterCount, 5);
    EXPECT_EQ(Characters(*text), u"a<b \u200B") << "a rejected tag is laid out whole";
    // The three are a, the bracket and b.
    EXPECT_EQ(text->m_materialReferences[0].referenceCount, 3) << "space and zero-width space draw nothing";
    EXPECT_EQ(text->m_textInfo->materialCount, 1);
    EXPECT_EQ(text->m_textInfo->characterInfo[1].textElement->m_id, '<');
    EXPECT_EQ(text->m_textInfo->characterInfo[0].material.Get(), font->get_material().Get());
    ASSERT_FALSE(text->m_textInfo->meshInfo[0].positions.IsNull());
    // Three quads of four vertices each need at least 12 positions.
    EXPECT_GE(text->m_textInfo->meshInfo[0].positions->Length(), 12);

    // Written straight into the buffer to skip parsing. Only b comes before the first 0, so the
    // three entries after it must not be counted.
    text->m_charBuffer = {'b', 0, 'a', 'a', 0};
    EXPECT_EQ(text->PrepareCharacters(text->m_charBuffer), 1) << "code 0 ends the text";

    // The flag is lowered and the mesh infos emptied first, so that the checks below can only pass
    // through what the measuring pass itself does or leaves alone.
    text->m_isCalculatingPreferredValues = true;
    text->m_inputParsingRequired = false;
    text->m_textInfo->meshInfo.clear();
    EXPECT_EQ(text->PrepareCharacters(text->m_charBuffer), 1);
    EXPECT_TRUE(text->m_inputParsingRequired) << "the measuring pass leaves the input to parse";
    EXPECT_TRUE(text->m_textInfo->meshInfo.empty()) << "and sizes nothing";
}

TEST_F(CharacterSetupTest, AFallbackFontsCharacterUsesItsOwnMaterialAndTheSwitchIsUndone)
{
    Ref<VLD_FontAsset> fallback = MakeFont("greek", {{0x3B1, 5, 6}});
    Ref<VLD_FontAsset> font = MakeFont("latin", {{'a', 5, 6}});
    font->set_fallbackFontAssets(ScriptRuntime::New<System::Collections::Generic::List<VLD_FontAsset>>());
    font->get_fallbackFontAssets()->Add(fallback);
    // The fallback's character stands between two of the text's own, which shows both the switch
    // to the other font and the way back.
    Ref<VLD_Text> text = TextWith(font, u"a\u03B1a");
    const auto& records = text->m_textInfo->characterInfo;
    EXPECT_EQ(records[1].fontAsset.Get(), fallback.Get());
    EXPECT_EQ(records[1].material.Get(), fallback->get_material().Get());
    // Reference 0 belongs to the text's own material; the fallback's material takes the next free
    // one.
    EXPECT_EQ(records[1].materialReferenceIndex, 1);
    EXPECT_FALSE(records[1].usesAlternateTypeface);
    EXPECT_EQ(records[2].fontAsset.Get(), font.Get()) << "the next character is back on the text's font";
    EXPECT_EQ(records[2].materialReferenceIndex, 0);
    EXPECT_TRUE(text->m_materialReferences[1].isFallbackMaterial);
    // The reference also remembers the material it stands in for, here that of the text's font.
    EXPECT_EQ(text->m_materialReferences[1].fallbackMaterial.Get(), font->get_material().Get());
    EXPECT_EQ(text->m_textInfo->materialCount, 2);
    ASSERT_EQ(text->m_textInfo->meshInfo.size(), 2u);
    EXPECT_FALSE(text->m_textInfo->meshInfo[1].positions.IsNull()) << "a further material's mesh info is sized";
    EXPECT_EQ(text->m_currentFontAsset.Get(), font.Get());
}

TEST_F(CharacterSetupTest, ARepeatedCodeTakesTheGlyphOfTheFontItIsDrawnWith)
{
    // 'a' from the text's font and from its bold weight's, 'b' from the fallback every time.
    Ref<VLD_FontAsset> fallback = MakeFont("extra", {{'b', 5, 6}});
    Ref<VLD_FontAsset> bold = MakeFont("bold", {{'a', 7, 8}});
    Ref<VLD_FontAsset> font = MakeFont("regular", {{'a', 5, 6}});
    font->set_fallbackFontAssets(ScriptRuntime::New<System::Collections::Generic::List<VLD_FontAsset>>());
    font->get_fallbackFontAssets()->Add(fallback);
    // Entry 7 is the one the bold tag resolves to, as the third expected record shows.
    font->m_fontWeightTable = System::Array<Veldtype::VLD_FontWeights>::New(VLD_FontAsset::kWeightClasses);
    (*font->m_fontWeightTable)[7].regularTypeface = bold;
    // The tags are consumed, which leaves the six characters a, b, a, a, b, a, the third of them
    // bold.
    Ref<VLD_Text> text = TextWith(font, u"ab<b>a</b>aba");
    ASSERT_EQ(text->m_totalCharacterCount, 6);
    const auto& records = text->m_textInfo->characterInfo;
    const struct
    {
        VLD_FontAsset* font;
        int32_t code;
        bool alternate;
    } expected[] = {{font.Get(), 'a', false}, {fallback.Get(), 'b', false}, {bold.Get(), 'a', true},
                    {font.Get(), 'a', false}, {fallback.Get(), 'b', false}, {font.Get(), 'a', false}};
    // The same code a has to give two different glyphs here, so a glyph remembered by its code
    // alone, without its font, would fail. The material has to follow the font as well.
    for (size_t k = 0; k < std::size(expected); ++k)
    {
        EXPECT_EQ(records[k].fontAsset.Get(), expected[k].font) << "character " << k;
        EXPECT_EQ(records[k].textElement.Get(), expected[k].font->FindCharacter(expected[k].code).Get()) << "character " << k;
        EXPECT_EQ(records[k].usesAlternateTypeface, expected[k].alternate) << "character " << k;
        EXPECT_EQ(records[k].material.Get(), expected[k].font->get_material().Get()) << "character " << k;
    }
}

TEST_F(CharacterSetupTest, AMissingCharacterBecomesTheSquareThenASpaceWithOneWarningEach)
{
    Ref<VLD_FontAsset> withSquare = MakeFont("square", {{'a', 5, 6}, {0x25A1, 5, 6}, {' ', 0, 3}});
    // The font has a glyph for U+25A1, the first replacement tried, so the missing character is
    // shown as a square.
    Ref<VLD_Text> text = TextWith(withSquare, u"a\u4E00");
    EXPECT_EQ(Characters(*text), u"a\u25A1");
    EXPECT_EQ(text->m_charBuffer[1], 0x25A1) << "replaced in the buffer";
    // The warnings give codes in decimal: U+4E00 is 19968 and U+4E01 is 19969. A character
    // replaced by the square logs none.
    EXPECT_FALSE(m_Log.HasEntryContaining("19968"));

    // This font lacks the square too, so the set-up falls through to the space.
    Ref<VLD_FontAsset> plain = MakeFont("plain", {{'a', 5, 6}, {' ', 0, 3}});
    Ref<VLD_Text> spaced = TextWith(plain, u"\u4E00a\u4E01");
    EXPECT_EQ(Characters(*spaced), u" a ");
    // Only the a counts; the two replacement spaces draw nothing.
    EXPECT_EQ(spaced->m_materialReferences[0].referenceCount, 1);
    EXPECT_TRUE(m_Log.HasEntryContaining("19968"));
    EXPECT_TRUE(m_Log.HasEntryContaining("19969"));
    int32_t warnings = 0;
    for (const auto& entry : m_Log.GetEntries())
        warnings += std::string(entry.message.c_str()).find("was not found") != std::string::npos ? 1 : 0;
    // Two different characters are missing, so exactly two entries are expected, one for each.
    EXPECT_EQ(warnings, 2);
    m_Log.Clear();
}

TEST_F(CharacterSetupTest, AMaterialPastItsQuadLimitHandsTheRestToACopy)
{
    Ref<VLD_FontAsset> font = MakeFont("many", {{'x', 5, 6}});
    // Long enough to pass the limit once but not twice: 16383 characters stay on the first
    // reference and 3617 go to the second.
    Ref<VLD_Text> text = TextWith(font, std::u16string(20000, u'x'));
    const auto& records = text->m_textInfo->characterInfo;
    EXPECT_EQ(text->m_textInfo->materialCount, 2);
    // Indices start at 0, so 16382 is the last character within the limit and 16383 the first
    // beyond it.
    EXPECT_EQ(records[16382].materialReferenceIndex, 0);
    EXPECT_EQ(records[16383].materialReferenceIndex, 1) << "the first 16383 on reference 0";
    EXPECT_EQ(records[19999].materialReferenceIndex, 1);
    EXPECT_EQ(records[19999].material.Get(), font->get_material().Get()) << "records keep the source material";
    EXPECT_EQ(text->m_materialReferences[0].referenceCount, 16383);
    EXPECT_EQ(text->m_materialReferences[1].referenceCount, 20000 - 16383);
    // The copy lives in the material reference only; the character records go on naming the font's
    // material.
    Ref<QuarnEngine::Material> copy = text->m_materialReferences[1].material;
    ASSERT_FALSE(copy.IsNull());
    EXPECT_NE(copy.Get(), font->get_material().Get());
}
TEST_F(CharacterSetupTest, CaseStylesMapLettersByTheirUnicodeCategory)
{
    // The font holds both cases of each letter, the digit and the numeral, so no missing-glyph
    // replacement can blur the result.
    Ref<VLD_FontAsset> font = MakeFont("cases", {{'A', 5, 6}, {'a', 5, 6}, {0xC9, 5, 6}, {0xE9, 5, 6}, {0x391, 5, 6},
                                                 {0x3B1, 5, 6}, {'1', 5, 6}, {0x2160, 5, 6}});
    const struct
    {
        Veldtype::VLD_FontStyles style;
        const char16_t* laidOut;
    } cases[] = {
        {Veldtype::VLD_FontStyles::UpperCase, u"A\u00C9\u03911A\u00C9\u0391\u2160"},
        {Veldtype::VLD_FontStyles::LowerCase, u"a\u00E9\u03B11a\u00E9\u03B1\u2160"},
        {Veldtype::VLD_FontStyles::SmallCaps, u"A\u00C9\u03911A\u00C9\u0391\u2160"},
        {Veldtype::VLD_FontStyles::Normal, u"a\u00E9\u03B11A\u00C9\u0391\u2160"},
    };
    // Small capitals are expected to store the same characters as upper case. U+2160 has a
    // lower-case partner in Unicode but is a letter number by category, so a plain case mapping
    // would change it where the category rule does not.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.style));
        Ref<VLD_Text> text = Add<VLD_Text>("case");
        text->m_fontAsset = font;
        text->m_fontStyle = c.style;
        // The literal is split after \xB1 because a hex escape takes in every hex digit that
        // follows; joined, the 1A would become part of it. The bytes are the UTF-8 form of the
        // text in the Normal row.
        text->SetTextDirect(S("a\xC3\xA9\xCE\xB1" "1A\xC3\x89\xCE\x91\xE2\x85\xA0"));
        text->ConvertInputToCodePoints();
        EXPECT_EQ(Characters(*text), c.laidOut) << "the numeral letter U+2160 is no cased letter";
    }
}
} // namespace VeldtypeTests
