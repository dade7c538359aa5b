// The layout pass against FreeType: a DejaVu Sans label at size 36 from a 48-point asset has the
// origins, advances, glyph corners and baselines FreeType's unhinted metrics and kerning give, scaled
// by 36 / 48; without kerning the origins are the advances' running sums; in a narrow rectangle the
// breaks fall at the spaces where FreeType's widths pass the width; bold, size and colour tags change
// exactly the characters inside them.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Tools/FontAssetBuilder/FontAssetMaker.h"
#include "Tools/FontAssetBuilder/FontAtlasBuilder.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace VeldtypeTests::FreeTypeLayout
{
using ScriptRuntime::Ref;
using Veldtype::VLD_CharacterInfo;
using Veldtype::VLD_Text;

namespace
{
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kAssetPointSize = 48.0f;
constexpr float kFontSize = 36.0f;
// 36 / 48 is 0.75, so an advance of 32 pixels in the asset becomes 24 units in the label.
constexpr float kScale = kFontSize / kAssetPointSize;
constexpr float kTolerance = 1e-3f;
// Has close pairs such as AV and To for kerning, spaces, and a line feed that starts a second
// baseline.
const std::u16string kLabel = u"AVATAR To LT\nLoTa";

// A function-local static, so the atlas is rendered once and shared by all the tests that ask for
// a label.
const FontAssetBuilder::FontAtlas& Atlas()
{
    static const FontAssetBuilder::FontAtlas s_atlas = [] {
        FontAssetBuilder::FontAtlasRequest request;
        request.fontPath = kDejaVuSans;
        request.pointSize = kAssetPointSize;
        request.spread = 4;
        // Has to cover each character the tests lay out, tags aside: kLabel, the wrapping words,
        // "a bold word", "ooo" and "abda". A new text with another letter needs it added here.
        request.characters = U"AVTRoLa bldwr";
        FontAssetBuilder::FontAtlas atlas;
        std::string error;
        // EXPECT and not ASSERT, because the lambda returns a value; a failed build is reported
        // and the atlas is returned all the same.
        EXPECT_TRUE(FontAssetBuilder::BuildFontAtlas(request, atlas, error)) << error;
        return atlas;
    }();
    return s_atlas;
}

// FreeType's own numbers at the asset's point size, in its units (pixels at 72 dpi).
class Reference
{
public:
    Reference()
    {
        FT_Init_FreeType(&m_Library);
        FT_New_Face(m_Library, kDejaVuSans, 0, &m_Face);
        // FreeType takes sizes in 26.6 fixed point, so 48 points are passed as 3072. At 72 dpi a
        // point is a pixel, and the width of 0 means the same as the height.
        FT_Set_Char_Size(m_Face, 0, static_cast<FT_F26Dot6>(kAssetPointSize * 64), 72, 72);
    }
    ~Reference()
    {
        // The face goes first: FT_Done_FreeType also destroys the faces of its library, so the
        // other order would release this one twice.
        FT_Done_Face(m_Face);
        FT_Done_FreeType(m_Library);
    }
    // Returned by value because the face has one glyph slot, which the next FT_Load_Char
    // overwrites. Without hinting the metrics keep their fractions, and without bitmaps they come
    // from the outline.
    FT_Glyph_Metrics Metrics(char16_t code) const
    {
        FT_Load_Char(m_Face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        return m_Face->glyph->metrics;
    }
    float Advance(char16_t code) const { return Metrics(code).horiAdvance / 64.0f; }
    // Unfitted kerning is scaled to the size but not rounded to whole pixels, as the unhinted
    // advances are not; dividing by 64 turns 26.6 units into pixels.
    float Kerning(char16_t left, char16_t right) const
    {
        FT_Vector kerning{};
        FT_Get_Kerning(m_Face, FT_Get_Char_Index(m_Face, left), FT_Get_Char_Index(m_Face, right), FT_KERNING_UNFITTED,
                       &kerning);
        return kerning.x / 64.0f;
    }
    // This and the line height describe the whole face at the size the constructor set, so they
    // need no glyph loaded.
    float Ascender() const { return m_Face->size->metrics.ascender / 64.0f; }
    float LineHeight() const { return m_Face->size->metrics.height / 64.0f; }

private:
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

class FreeTypeLayoutTest : public VeldtypeTest
{
public:
    // Makes the font asset on the first call and uses it for the further labels of the same test.
    // Wrapping is on throughout, but the default width of 10000 is far wider than the texts, so
    // lines break only where a test passes a narrow width.
    Ref<VLD_Text> Label(bool kerning, float width = 10000.0f, std::u16string_view units = kLabel)
    {
        if (m_Font.IsNull())
        {
            m_Font = FontAssetBuilder::MakeFontAsset(Atlas(), "DejaVu Sans SDF");
            m_Assets.push_back(m_Font);
            m_Assets.push_back(m_Font->get_atlas());
            m_Assets.push_back(m_Font->get_material());
        }
        Ref<VLD_Text> text = Add<VLD_Text>("label");
        text->m_fontAsset = m_Font;
        text->m_sharedMaterial = m_Font->get_material();
        text->m_fontSize = kFontSize;
        text->m_enableKerning = kerning;
        text->m_enableWordWrapping = true;
        text->m_marginWidth = width;
        text->m_marginHeight = 10000.0f;
        text->SetTextDirect(Ref<System::String>(
            ScriptRuntime::NewStringFromUtf16(units.data(), static_cast<int32_t>(units.size()))));
        // The conversion fills the code-point buffer that the layout then reads, so it has to come
        // first.
        text->ConvertInputToCodePoints();
        text->BuildTextGeometry();
        return text;
    }
    static const VLD_CharacterInfo& R(const Ref<VLD_Text>& text, int32_t i)
    {
        return text->m_textInfo->characterInfo[static_cast<size_t>(i)];
    }

    Ref<Veldtype::VLD_FontAsset> m_Font;
};
} // namespace

TEST_F(FreeTypeLayoutTest, RecordsAndBaselinesEqualFreeTypesScaledMetrics)
{
    const Reference ft;
    for (bool kerning : {true, false})
    {
        SCOPED_TRACE(kerning ? "kerning on" : "kerning off");
        Ref<VLD_Text> text = Label(kerning);
        // The line feed has a record too: twelve units before it and four after it make 17.
        ASSERT_EQ(text->m_textInfo->characterCount, static_cast<int32_t>(kLabel.size()));
        ASSERT_EQ(text->m_textInfo->lineCount, 2);
        // The block's top-left anchor: x 0, the first baseline the scaled ascender below the top (0).
        const float firstBaseline = -ft.Ascender() * kScale;
        // The expected pen is kept apart from the records, so an error in one character is not
        // passed on into what is expected of the next.
        float pen = 0.0f;
        float baseline = firstBaseline;
        for (size_t i = 0; i < kLabel.size(); ++i)
        {
            const char16_t c = kLabel[i];
            SCOPED_TRACE(testing::Message() << "character " << i);
            const VLD_CharacterInfo& r = R(text, static_cast<int32_t>(i));
            // A line feed has no glyph to compare; it takes the pen back to 0 and the baseline
            // down one scaled line height.
            if (c == u'\n')
            {
                pen = 0.0f;
                baseline -= ft.LineHeight() * kScale;
                continue;
            }
            EXPECT_NEAR(r.origin, pen, kTolerance);
            EXPECT_NEAR(r.baseLine, baseline, kTolerance);
            const FT_Glyph_Metrics m = ft.Metrics(c);
            // A space has no outline, so its origin and baseline are checked but not its corners.
            if (c != u' ')
            {
                EXPECT_NEAR(r.bottomLeft.x, pen + m.horiBearingX / 64.0f * kScale, kTolerance);
                EXPECT_NEAR(r.topRight.x, pen + (m.horiBearingX + m.width) / 64.0f * kScale, kTolerance);
                // y grows upwards: the top is the baseline plus the vertical bearing, and the
                // bottom lies one glyph height under that.
                EXPECT_NEAR(r.topLeft.y, baseline + m.horiBearingY / 64.0f * kScale, kTolerance);
                EXPECT_NEAR(r.bottomLeft.y, baseline + (m.horiBearingY - m.height) / 64.0f * kScale, kTolerance);
            }
            // A pair's kerning goes into the advance of its left character. It is left out before
            // a line feed and after the last character, where no right-hand glyph follows on the
            // line.
            const bool pairs = kerning && i + 1 < kLabel.size() && kLabel[i + 1] != u'\n';
            pen += (m.horiAdvance / 64.0f + (pairs ? ft.Kerning(c, kLabel[i + 1]) : 0.0f)) * kScale;
            // Checked after the pen has moved, so xAdvance is the origin expected of the next
            // character on the line.
            EXPECT_NEAR(r.xAdvance, pen, kTolerance) << "the pen after the character";
        }
        EXPECT_NEAR(text->m_textInfo->lineInfo[1].baseline, text->m_textInfo->lineInfo[0].baseline - ft.LineHeight() * kScale,
                    kTolerance)
            << "the second baseline one scaled line height below the first";
    }
    // Had the font no kerning for A and V, the run with kerning could pass without testing any.
    EXPECT_NE(ft.Kerning(u'A', u'V'), 0.0f) << "the label exercises kerning";
}

TEST_F(FreeTypeLayoutTest, BreaksFallAtTheSpacesWhereFreeTypesWidthsPassTheWidth)
{
    const Reference ft;
    const std::u16string words = u"AVATAR To LT LoTa RAT";
    for (float width : {200.0f, 260.0f, 330.0f})
    {
        SCOPED_TRACE(width);
        // The expected lines, by FreeType's advances without kerning: a word goes to the next line once
        // the pen plus the advance of one of its characters passes the width.
        std::vector<std::u16string> expected(1);
        float pen = 0.0f;
        size_t lineStart = 0;
        size_t lastSpace = std::u16string::npos;
        for (size_t i = 0; i < words.size(); ++i)
        {
            const float advance = ft.Advance(words[i]) * kScale;
            // A space never starts a new line itself, even where it passes the width. The small
            // allowance keeps a word that fits exactly from being moved by rounding.
            if (words[i] != u' ' && pen + advance > width + 0.0001f && lastSpace != std::u16string::npos &&
                lastSpace >= lineStart)
            {
                // The space stays at the end of the line it breaks, so joining the expected lines
                // gives back the whole text.
                expected.back() = words.substr(lineStart, lastSpace + 1 - lineStart);
                expected.emplace_back();
                lineStart = lastSpace + 1;
                // The loop's own increment then moves on to the first character after the space,
                // and the moved word is measured again from pen 0.
                i = lastSpace;
                pen = 0.0f;
                lastSpace = std::u16string::npos;
                continue;
            }
            if (words[i] == u' ')
                lastSpace = i;
            pen += advance;
        }
        expected.back() = words.substr(lineStart);
        EXPECT_GE(expected.size(), 2u) << "the width breaks the text";

        // Kerning is off because the expected breaks add up plain advances.
        Ref<VLD_Text> text = Label(false, width, words);
        ASSERT_EQ(text->m_textInfo->lineCount, static_cast<int32_t>(expected.size()));
        for (int32_t l = 0; l < text->m_textInfo->lineCount; ++l)
        {
            const Veldtype::VLD_LineInfo& line = text->m_textInfo->lineInfo[static_cast<size_t>(l)];
            std::u16string got;
            // lastCharacterIndex is inclusive, so the trailing space is part of what is compared.
            for (int32_t i = line.firstCharacterIndex; i <= line.lastCharacterIndex; ++i)
                got += R(text, i).character;
            EXPECT_TRUE(got == expected[static_cast<size_t>(l)]) << "line " << l;
        }
    }
}

TEST_F(FreeTypeLayoutTest, TagsChangeExactlyTheCharactersInsideThem)
{
    const Reference ft;
    // A character's four corners follow one another from its vertexIndex, so k runs from 0 to 3.
    const auto vertexOf = [](const Ref<VLD_Text>& text, int32_t i, int32_t k) {
        return static_cast<size_t>(R(text, i).vertexIndex + k);
    };
    {
        SCOPED_TRACE("bold");
        Ref<VLD_Text> text = Label(false, 10000.0f, u"a <b>bold</b> word");
        ASSERT_EQ(text->m_textInfo->characterCount, 11) << "tags take no records";
        const Veldtype::VLD_MeshInfo& mesh = text->m_textInfo->meshInfo[0];
        // Bold spacing is a percentage of the advance: a value of 7 would make each bold step 1.07
        // times as wide.
        const float boldStep = 1.0f + m_Font->m_boldSpacing * 0.01f;
        float pen = 0.0f;
        const std::u16string shown = u"a bold word";
        for (int32_t i = 0; i < 11; ++i)
        {
            SCOPED_TRACE(i);
            // Positions 2 to 5 of "a bold word" are the word bold; the two spaces around it lie
            // outside the tag and keep their plain advance.
            const bool inside = i >= 2 && i <= 5;
            const char16_t c = shown[static_cast<size_t>(i)];
            EXPECT_EQ(R(text, i).character, c);
            if (c != u' ')
                for (int32_t k = 0; k < 4; ++k)
                    EXPECT_EQ((*mesh.texCoords1)[vertexOf(text, i, k)].y < 0.0f, inside) << "bold packs a negative scale";
            pen += ft.Advance(c) * kScale * (inside ? boldStep : 1.0f);
            EXPECT_NEAR(R(text, i).xAdvance, pen, kTolerance);
        }
    }
    {
        SCOPED_TRACE("half size");
        Ref<VLD_Text> text = Label(false, 10000.0f, u"o<size=50%>o</size>o");
        ASSERT_EQ(text->m_textInfo->characterCount, 3);
        const FT_Glyph_Metrics m = ft.Metrics(u'o');
        for (int32_t i = 0; i < 3; ++i)
        {
            // The middle letter is drawn at 0.75 times 0.5, that is 0.375 of the asset's size. The
            // third has to be back at 0.75, which shows that the closing tag restores the size.
            const float scale = kScale * (i == 1 ? 0.5f : 1.0f);
            EXPECT_NEAR(R(text, i).topRight.x - R(text, i).bottomLeft.x, m.width / 64.0f * scale, kTolerance) << i;
            EXPECT_NEAR(R(text, i).topLeft.y - R(text, i).bottomLeft.y, m.height / 64.0f * scale, kTolerance) << i;
        }
    }
    {
        SCOPED_TRACE("colour");
        Ref<VLD_Text> text = Label(false, 10000.0f, u"a<color=red>bd</color>a");
        ASSERT_EQ(text->m_textInfo->characterCount, 4);
        const Veldtype::VLD_MeshInfo& mesh = text->m_textInfo->meshInfo[0];
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t k = 0; k < 4; ++k)
            {
                const QuarnEngine::Color32 c = (*mesh.colors)[vertexOf(text, i, k)];
                const bool red = c.r == 255 && c.g == 0 && c.b == 0;
                // Compares two truths, so a red vertex outside the tag fails just as a vertex
                // inside it that is not red.
                EXPECT_EQ(red, i == 1 || i == 2) << "character " << i << " vertex " << k;
            }
    }
}
} // namespace VeldtypeTests::FreeTypeLayout
