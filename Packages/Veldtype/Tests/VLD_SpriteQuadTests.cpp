// Inline sprites through the layout pass: the quad's corners from the sprite's metrics scaled to the
// font's ascender, the pen after it, its sheet coordinates, its colour with and without tinting, the
// buffers of the sprite asset's material, sprites by character code, the sprite count, and the room a
// sprite takes in the preferred width.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Texture2D.h"

#include <gtest/gtest.h>

#include <string>

namespace VeldtypeTests
{
using QuarnEngine::Color32;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using Veldtype::VLD_CharacterInfo;
using Veldtype::VLD_SpriteAsset;
using Veldtype::VLD_Text;
using Veldtype::VLD_TextElementType;

namespace
{
// Letters 5 wide advancing 6 at the face's point size 12; sprites 16 x 20 cells of a 64 x 64 sheet,
// their top 18 above the baseline, advancing 20: drawn at half size, as tall as the ascender 10.
constexpr float kSheetSize = 64.0f;
// The sprites take codes 0xE100 to 0xE103. The font made below holds just 'a' and 'b', so a code
// in this range has to come from the sprite asset. The range also differs from the 0xE000 + index
// that a sprite tag writes, which lets the tests tell the two routes apart.
constexpr int32_t kFirstSpriteCode = 0xE100;

bool Same(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Text() joins a two-letter font and the sprite asset in one text, Build() runs conversion and
// layout on it, and R() reads the finished records. The expected numbers in the tests follow from
// the metrics set in these methods, so changing a metric here means working them out again.
class SpriteQuadTest : public VeldtypeTest
{
public:
    Ref<VLD_SpriteAsset> Sprites()
    {
        // Made on the first call and handed out again afterwards, so two texts of one test share
        // one asset and one material.
        if (!m_Sprites.IsNull())
            return m_Sprites;
        m_Sprites = ScriptRuntime::Cast<VLD_SpriteAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<VLD_SpriteAsset>()).Get());
        m_Sprites->set_material(MakeMaterial("sprites"));
        // The sheet coordinates expected below are pixel positions divided by this texture's size,
        // so it is built from the same constant as the expectations.
        m_Sprites->m_spriteSheet = ScriptRuntime::New<QuarnEngine::Texture2D>(
            static_cast<int32_t>(kSheetSize), static_cast<int32_t>(kSheetSize), QuarnEngine::TextureFormat::RGBA32, false);
        m_Assets.push_back(m_Sprites->m_spriteSheet);
        m_Sprites->m_spriteList = ScriptRuntime::New<System::Collections::Generic::List<Veldtype::VLD_Sprite>>();
        for (int32_t i = 0; i < 4; ++i)
        {
            Ref<Veldtype::VLD_Sprite> sprite = ScriptRuntime::New<Veldtype::VLD_Sprite>();
            // Cells start at x 0, 16, 32 and 48 and fill the sheet's width. Each index thus has
            // its own left edge, by which a wrong sprite shows up in the texture coordinates.
            sprite->m_x = 16.0f * static_cast<float>(i);
            sprite->m_y = 32.0f;
            sprite->m_width = 16.0f;
            sprite->m_height = 20.0f;
            // Drawn at half size, the offset of 2 puts the quad 1 to the right of the pen.
            sprite->m_xOffset = 2.0f;
            // The top lies 18 above the baseline and the cell is 20 high, so 2 of it hang below: 9
            // and -1 at half size.
            sprite->m_yOffset = 18.0f;
            sprite->m_xAdvance = 20.0f;
            sprite->m_scale = 1.0f;
            sprite->m_characterCode = kFirstSpriteCode + i;
            m_Sprites->m_spriteList->Add(sprite);
        }
        m_Assets.push_back(m_Sprites);
        return m_Sprites;
    }
    Ref<VLD_Text> Text(std::u16string_view units)
    {
        Ref<Veldtype::VLD_FontAsset> font = MakeFont("letters", {{'a', 5.0f, 6.0f}, {'b', 5.0f, 6.0f}});
        // The triples given to MakeFont hold no height, so the letters get theirs here, before any
        // text uses the font.
        for (int32_t i = 0; i < font->m_glyphList->Count(); ++i)
            (*font->m_glyphList)[i]->m_height = 10.0f;
        Ref<VLD_Text> text = Add<VLD_Text>("sprites");
        text->m_fontAsset = font;
        text->m_sharedMaterial = font->get_material();
        text->m_spriteAsset = Sprites();
        // Equal to the face's point size, which keeps the font's scale at 1 and lets the letters'
        // metrics be read directly as positions.
        text->m_fontSize = 12.0f;
        // Far wider than the 22 units the longest line here takes, so wrapping cannot disturb the
        // pen positions.
        text->m_marginWidth = 1000.0f;
        text->m_marginHeight = 1000.0f;
        // The length is passed along because a string view need not end in a zero.
        text->SetTextDirect(
            Ref<System::String>(ScriptRuntime::NewStringFromUtf16(units.data(), static_cast<int32_t>(units.size()))));
        return text;
    }
    static void Build(const Ref<VLD_Text>& text)
    {
        // The tags and characters must be turned into code points before the layout walks them.
        // The pass count is set back to 0 so that each build begins as a first pass.
        text->ConvertInputToCodePoints();
        text->m_autoSizePassCount = 0;
        text->BuildTextGeometry();
    }
    static const VLD_CharacterInfo& R(const Ref<VLD_Text>& text, int32_t i)
    {
        // The bounds check of at() makes a layout with too few records fail here instead of
        // reading past them. The reference belongs to the text's records, so take it after
        // Build().
        return text->m_textInfo->characterInfo.at(static_cast<size_t>(i));
    }

    Ref<VLD_SpriteAsset> m_Sprites;
};
} // namespace

// Follows one sprite tag between two letters through the whole layout: its record, the pen after
// it, and the vertices written for it.
TEST_F(SpriteQuadTest, ATaggedSpriteIsLaidOutAsTallAsTheAscenderAndWrittenToItsMaterialsBuffers)
{
    Ref<VLD_Text> text = Text(u"a<sprite=1>b");
    Build(text);
    // The whole tag counts as one character. The records 1 and 2 are read below, so a wrong count
    // has to end the test.
    ASSERT_EQ(text->m_textInfo->characterCount, 3);
    const VLD_CharacterInfo& sprite = R(text, 1);
    EXPECT_EQ(sprite.elementType, VLD_TextElementType::Sprite);
    EXPECT_EQ(static_cast<int32_t>(sprite.character), 0xE000 + 1) << "the tag's '<' stands as the sprite's code";
    EXPECT_TRUE(sprite.isVisible);
    EXPECT_FLOAT_EQ(sprite.scale, 1.0f) << "the font's scale at its point size";
    // Pen 6, element scale 10 / 20: left 6 + 2 / 2, right + 16 / 2; above the baseline top 18 / 2,
    // bottom 9 - 20 / 2.
    EXPECT_FLOAT_EQ(sprite.bottomLeft.x, 7.0f);
    EXPECT_FLOAT_EQ(sprite.topRight.x, 15.0f);
    // Heights are taken relative to the baseline, which leaves the line's own place in the margins
    // out of the test.
    EXPECT_FLOAT_EQ(sprite.topRight.y - sprite.baseLine, 9.0f);
    EXPECT_FLOAT_EQ(sprite.bottomLeft.y - sprite.baseLine, -1.0f);
    EXPECT_FLOAT_EQ(sprite.ascender - sprite.baseLine, 10.0f) << "the face's ascender at the sprite's record scale";
    // The pen stood at 6 after the 'a' and moves by 20 * 0.5 = 10.
    EXPECT_FLOAT_EQ(R(text, 2).origin, 16.0f) << "the sprite advances 20 at half size";
    EXPECT_EQ(text->m_textInfo->spriteCount, 1);

    // Index 0 is the font's material, whose buffers hold the letters. With that index the checks
    // below would read the letters' vertices, hence the assertion.
    ASSERT_NE(sprite.materialReferenceIndex, 0) << "the sprite asset's material";
    const Veldtype::VLD_MeshInfo& spriteMesh = text->m_textInfo->meshInfo.at(static_cast<size_t>(sprite.materialReferenceIndex));
    EXPECT_EQ(spriteMesh.usedVertexCount, 4);
    EXPECT_EQ(text->m_textInfo->meshInfo[0].usedVertexCount, 8) << "the two letters";
    // Vertex indices count within the buffers of one material. The 'a' before the sprite has used
    // four vertices, but in the other mesh, so the sprite starts at 0.
    EXPECT_EQ(sprite.vertexIndex, 0);
    // The vertices run from the bottom left over the top left and top right to the bottom right.
    // The array of sheet coordinates below must keep the same order.
    const Vector3 corners[4] = {sprite.bottomLeft, sprite.topLeft, sprite.topRight, sprite.bottomRight};
    // Cell 1 of the sheet's upper half: x 16..32, y 32..52 counted from the bottom.
    const Vector2 uvs[4] = {{16 / kSheetSize, 32 / kSheetSize},
                            {16 / kSheetSize, 52 / kSheetSize},
                            {32 / kSheetSize, 52 / kSheetSize},
                            {32 / kSheetSize, 32 / kSheetSize}};
    for (int32_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ((*spriteMesh.positions)[k], corners[k]);
        EXPECT_FLOAT_EQ((*spriteMesh.texCoords0)[k].x, uvs[k].x);
        EXPECT_FLOAT_EQ((*spriteMesh.texCoords0)[k].y, uvs[k].y);
        EXPECT_TRUE(Same((*spriteMesh.colors)[k], Color32{255, 255, 255, 255})) << "untinted: white";
    }
}

// Three things can colour a sprite: the tint attribute, the text's tint-all flag and the sprite
// tag's own colour. Without any of them it stays opaque white.
TEST_F(SpriteQuadTest, SpritesTakeTheTextColourOnlyWhenTinted)
{
    struct Row
    {
        std::u16string units;
        bool tintAll;
        Color32 expected;
    };
    // The fourth row shows that an untinted sprite ignores the alpha of the text's colour too. In
    // the last row the sprite's own alpha is 128 and the text's is 64; the lower one, 64, is
    // expected, where a product of the two would give 32.
    const Row rows[] = {
        {u"<color=#00FF00><sprite=2>", false, {255, 255, 255, 255}},
        {u"<color=#00FF00><sprite=2 tint>", false, {0, 255, 0, 255}},
        {u"<color=#00FF00><sprite=2>", true, {0, 255, 0, 255}},
        {u"<color=#00FF0080><sprite=2>", false, {255, 255, 255, 255}},
        {u"<color=#00FF0080><sprite=2 tint>", false, {0, 255, 0, 128}},
        {u"<alpha=#40><sprite=2 color=#FF000080>", false, {255, 0, 0, 64}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.units.begin(), row.units.end()) + (row.tintAll ? " tinting all" : ""));
        Ref<VLD_Text> text = Text(row.units);
        // Has to be set before Build(), as the colours are written during the layout.
        text->m_tintAllSprites = row.tintAll;
        Build(text);
        // Colour and alpha tags leave no record, so the sprite is the first one.
        const VLD_CharacterInfo& sprite = R(text, 0);
        ASSERT_EQ(sprite.elementType, VLD_TextElementType::Sprite);
        const Color32 c = sprite.vertexTopLeft.color;
        // The unary plus turns each channel into an int, so that a failure prints numbers and not
        // characters.
        EXPECT_TRUE(Same(c, row.expected)) << +c.r << " " << +c.g << " " << +c.b << " " << +c.a;
        EXPECT_TRUE(Same(sprite.vertexBottomRight.color, c)) << "one colour for the four vertices";
    }
}

// The second way to a sprite: a plain character in the text that the font lacks and the sprite
// asset holds, without any tag.
TEST_F(SpriteQuadTest, ACodeOnlyTheSpriteAssetHoldsDrawsItsSprite)
{
    // This is 0xE103, the code of the last of the four sprites.
    const std::u16string units = {u'a', static_cast<char16_t>(kFirstSpriteCode + 3), u'b'};
    Ref<VLD_Text> text = Text(units);
    Build(text);
    ASSERT_EQ(text->m_textInfo->characterCount, 3);
    const VLD_CharacterInfo& sprite = R(text, 1);
    EXPECT_EQ(sprite.elementType, VLD_TextElementType::Sprite);
    EXPECT_EQ(static_cast<int32_t>(sprite.character), kFirstSpriteCode + 3) << "a code keeps its own";
    EXPECT_EQ(sprite.spriteIndex, 3);
    const Veldtype::VLD_MeshInfo& spriteMesh = text->m_textInfo->meshInfo.at(static_cast<size_t>(sprite.materialReferenceIndex));
    EXPECT_EQ(spriteMesh.usedVertexCount, 4);
    // The left edge is 16 * 3 = 48 of 64, or 0.75.
    EXPECT_FLOAT_EQ((*spriteMesh.texCoords0)[0].x, 48 / kSheetSize) << "cell 3";
    // The same place as after a tagged sprite, 6 + 10, so both routes advance the pen alike.
    EXPECT_FLOAT_EQ(R(text, 2).origin, 16.0f);
    EXPECT_EQ(text->m_textInfo->spriteCount, 1);
}
} // namespace VeldtypeTests

namespace VeldtypeTests
{
// Measuring is asked for directly, without Build(), so the sprite's advance must be scaled on this
// path as well.
TEST_F(SpriteQuadTest, ThePreferredWidthCountsASpritesAdvanceAtItsScale)
{
    Ref<VLD_Text> text = Text(u"a<sprite=1>b");
    EXPECT_FLOAT_EQ(text->GetPreferredValues(1000.0f, 1000.0f).x, 22.01f) << "6 + 20 / 2 + 6, cut to hundredths";
    Ref<VLD_Text> plain = Text(u"ab");
    // Both results carry the same extra hundredth, so their difference of 10 is the sprite's
    // scaled advance alone.
    EXPECT_FLOAT_EQ(plain->GetPreferredValues(1000.0f, 1000.0f).x, 12.01f);
}
} // namespace VeldtypeTests
