// A character's quad as the vertex writers lay it into the buffers (order, colours, atlas coordinates,
// the volumetric back face) and the underline and highlight quads.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/core/VLD_Text.h"

#include <gtest/gtest.h>

namespace VeldtypeTests
{
using QuarnEngine::Color32;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using Veldtype::VLD_Text;

namespace
{
// Fills in by hand the state that a layout would leave behind (fonts, character record, mesh info,
// cached glyphs), so each vertex writer can be called on its own with known numbers.
class TextVerticesTest : public VeldtypeTest
{
public:
    // A text with one glyph record and a mesh info of two quads; the atlas is 100 x 50.
    Ref<VLD_Text> MakeText()
    {
        Ref<VLD_Text> text = Add<VLD_Text>("vertices");
        Ref<Veldtype::VLD_FontAsset> font = MakeFont("atlas", {{'_', 10.0f, 10.0f}});
        font->get_faceInfo()->m_atlasWidth = 100.0f;
        font->get_faceInfo()->m_atlasHeight = 50.0f;
        text->m_fontAsset = font;
        text->m_currentFontAsset = font;
        text->m_textInfo = std::make_shared<Veldtype::VLD_TextInfo>();
        text->m_textInfo->characterInfo.resize(2);
        text->m_textInfo->meshInfo.resize(1);
        // Two quads are eight vertices. The underline test depends on this being too small for
        // what it draws.
        text->m_textInfo->meshInfo[0] = Veldtype::VLD_MeshInfo(nullptr, 2);
        Veldtype::VLD_CharacterInfo& r = text->m_textInfo->characterInfo[0];
        r.bottomLeft = Vector3{0, 0, 0};
        r.topLeft = Vector3{0, 10, 0};
        r.topRight = Vector3{8, 10, 0};
        r.bottomRight = Vector3{8, 0, 0};
        // One glyph serves as both character and underline. On the 100 x 50 atlas it covers x 20
        // to 30 and y 10 to 15, so its horizontal centre is 25 / 100 = 0.25.
        Ref<Veldtype::VLD_Glyph> glyph = ScriptRuntime::New<Veldtype::VLD_Glyph>();
        glyph->m_x = 20.0f;
        glyph->m_y = 10.0f;
        glyph->m_width = 10.0f;
        glyph->m_height = 5.0f;
        text->m_cachedTextElement = glyph;
        text->m_cachedUnderlineGlyph = glyph;
        return text;
    }
};
} // namespace

// Each value is scaled to 511 and truncated, then combined as x * 4096 + y: (1, 1) gives 511 *
// 4096 + 511 = 2093567, and 0.5 becomes 255, giving 255 * 4096 = 1044480. The results stay below
// 2^24, so a float holds them exactly. The overload with a third argument passes it through as y.
TEST(VLD_TextPackUV, TwoUnitValuesPackIntoOneFloat)
{
    EXPECT_EQ(VLD_Text::PackUV(1.0f, 1.0f), 2093567.0f);
    EXPECT_EQ(VLD_Text::PackUV(0.0f, 1.0f), 511.0f);
    EXPECT_EQ(VLD_Text::PackUV(0.5f, 0.0f), 1044480.0f);
    EXPECT_EQ(VLD_Text::PackUV(0.5f, 0.0f, 2.0f).y, 2.0f);
}

TEST_F(TextVerticesTest, AQuadLandsBottomLeftTopLeftTopRightBottomRight)
{
    Ref<VLD_Text> text = MakeText();
    text->m_characterCount = 0;
    text->m_fontColor32 = Color32{255, 255, 255, 100};
    // The padding of 1 widens the glyph's atlas rectangle on every side: x runs from 20 - 1 to 20
    // + 10 + 1, and y from 10 - 1 to 10 + 5 + 1, before dividing by the atlas size and flipping y.
    text->SaveGlyphVertexInfo(1.0f, 0.0f, Color32{10, 20, 30, 255});
    // Held by reference because the fill below writes vertexIndex into this same record.
    const Veldtype::VLD_CharacterInfo& r = text->m_textInfo->characterInfo[0];
    EXPECT_EQ(r.vertexTopLeft.color.a, 100) << "alpha at most the font colour's";
    EXPECT_FLOAT_EQ(r.vertexBottomLeft.uv.x, 19.0f / 100.0f);
    EXPECT_FLOAT_EQ(r.vertexTopRight.uv.x, 31.0f / 100.0f);
    EXPECT_FLOAT_EQ(r.vertexTopRight.uv.y, 1.0f - 9.0f / 50.0f);
    EXPECT_FLOAT_EQ(r.vertexBottomRight.uv.y, 1.0f - 16.0f / 50.0f) << "atlas y counts down from the top";

    // Pretends one quad is already in the buffer, so the fill has to append at vertex 4 and move
    // the count on to 8 rather than start at 0.
    text->m_textInfo->meshInfo[0].usedVertexCount = 4;
    text->FillCharacterVertexBuffers(0, 0);
    const Veldtype::VLD_MeshInfo& mesh = text->m_textInfo->meshInfo[0];
    EXPECT_EQ(r.vertexIndex, 4);
    EXPECT_EQ(mesh.usedVertexCount, 8);
    const Vector3 expected[4] = {{0, 0, 0}, {0, 10, 0}, {8, 10, 0}, {8, 0, 0}};
    for (int32_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ((*mesh.positions)[4 + k].x, expected[k].x) << k;
        EXPECT_EQ((*mesh.positions)[4 + k].y, expected[k].y) << k;
    }
    EXPECT_EQ((*mesh.colors)[5].r, 10);

    Ref<VLD_Text> volumetric = MakeText();
    // A volumetric character takes eight vertices, the front face in 0 to 3 and the back face in 4
    // to 7. The back face's depth is font size times font scale, 10 * 0.5 = 5.
    volumetric->m_textInfo->meshInfo[0] = Veldtype::VLD_MeshInfo(nullptr, 2, true);
    volumetric->m_fontSize = 10.0f;
    volumetric->m_fontScale = 0.5f;
    volumetric->FillCharacterVertexBuffers(0, 0, true);
    const Veldtype::VLD_MeshInfo& deep = volumetric->m_textInfo->meshInfo[0];
    EXPECT_EQ(deep.usedVertexCount, 8);
    EXPECT_EQ((*deep.positions)[6].z, 5.0f);
    EXPECT_EQ((*deep.colors)[7].b, 128) << "the back face's fixed colour";
}

TEST_F(TextVerticesTest, AnOpenColourTagSuppressesTheGradientUnlessOverridden)
{
    Ref<VLD_Text> text = MakeText();
    text->m_enableVertexGradient = true;
    text->m_fontColorGradient.topLeft = QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f};
    text->m_colorStack.SetDefault(Color32{255, 255, 255, 255});
    // An entry on top of the default is what an open colour tag looks like to the writer. The red
    // itself reaches no vertex, since the character's colour is passed in as an argument.
    text->m_colorStack.Add(Color32{255, 0, 0, 255});
    // With the override the gradient multiplies the colour, so the black top left corner gives 200
    // * 0 = 0. The bottom left keeps its default white and stays at 200 either way.
    const struct
    {
        bool overrideTags;
        uint8_t topLeftRed;
    } cases[] = {{false, 200}, {true, 0}};
    for (const auto& c : cases)
    {
        text->m_overrideColorTags = c.overrideTags;
        text->SaveGlyphVertexInfo(0.0f, 0.0f, Color32{200, 200, 200, 255});
        EXPECT_EQ(text->m_textInfo->characterInfo[0].vertexTopLeft.color.r, c.topLeftRed) << c.overrideTags;
        EXPECT_EQ(text->m_textInfo->characterInfo[0].vertexBottomLeft.color.r, 200) << c.overrideTags;
    }
}

TEST_F(TextVerticesTest, DecorationsGrowTheFirstMeshAndNeedTheUnderlineGlyph)
{
    Ref<VLD_Text> text = MakeText();
    int32_t index = 4;
    text->DrawUnderlineMesh(Vector3{0, 2, 0}, Vector3{6, 3, 0}, index, 1.0f, 1.0f, 1.0f, -0.5f, Color32{1, 2, 3, 255});
    // Twelve vertices, three quads, follow index 4: the left cap, the middle and the right cap.
    // This check and the next are fatal because the reads below would run past the arrays if the
    // mesh had not grown.
    ASSERT_EQ(index, 16);
    const Veldtype::VLD_MeshInfo& mesh = text->m_textInfo->meshInfo[0];
    ASSERT_GE(mesh.positions->Length(), 16);
    EXPECT_EQ((*mesh.positions)[4 + 3].x, 3.0f) << "a short line: caps of half its width";
    EXPECT_EQ((*mesh.positions)[4 + 6].x, 3.0f) << "and a middle of none";
    // The lower of the two y values is 2, and the glyph is 5 high at scale 1, so the bottom edge
    // lies at 2 - 5 = -3.
    EXPECT_EQ((*mesh.positions)[4 + 0].y, -3.0f) << "both ends on the lower y, one glyph height down";
    // The packed coordinates run from 0 to 1 over the whole line, not over each quad: 511 is (0,
    // 1) at its left end, 2093567 is (1, 1) and 2093056 is (1, 0) at its right end. The y holds
    // the magnitude of the scale passed in as -0.5.
    EXPECT_EQ((*mesh.texCoords1)[4 + 1].x, 511.0f);
    EXPECT_EQ((*mesh.texCoords1)[4 + 10].x, 2093567.0f);
    EXPECT_EQ((*mesh.texCoords1)[4 + 11].x, 2093056.0f);
    EXPECT_EQ((*mesh.texCoords1)[4 + 5].y, 0.5f);

    text->DrawTextHighlight(Vector3{0, 0, 0}, Vector3{6, 4, 0}, index, Color32{9, 9, 9, 255});
    EXPECT_EQ(index, 20);
    EXPECT_EQ((*mesh.positions)[17].y, 4.0f);
    EXPECT_EQ((*mesh.positions)[19].x, 6.0f);
    EXPECT_FLOAT_EQ((*mesh.texCoords0)[18].x, 0.25f) << "the underline glyph's centre";

    // Without the glyph there are no atlas coordinates to write, so both calls must leave the
    // index where it was.
    text->m_cachedUnderlineGlyph = nullptr;
    text->DrawUnderlineMesh(Vector3{0, 0, 0}, Vector3{6, 0, 0}, index, 1.0f, 1.0f, 1.0f, 1.0f, Color32{});
    text->DrawTextHighlight(Vector3{0, 0, 0}, Vector3{6, 4, 0}, index, Color32{});
    EXPECT_EQ(index, 20) << "nothing written without the glyph";
}
} // namespace VeldtypeTests
