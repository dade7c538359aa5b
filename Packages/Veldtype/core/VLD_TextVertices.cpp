// The vertex writers: a character's or a sprite's quad from its record, and the underline, strikethrough and
// highlight quads appended to the first material's buffers.
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_CompareExtensions.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"
#include "ScriptAPI/Core/Debug.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Veldtype
{
using QuarnEngine::Color;
using QuarnEngine::Color32;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace VLD_TextVerticesDetail
{
constexpr int32_t kUnderlineVertices = 12;
constexpr int32_t kQuadVertices = 4;

// The argument order picks the overload: with the corner first, the product is taken in float
// colours and converted to bytes once. With the Color32 first, the corner is reduced to bytes
// before MultiplyColor32. Swapping the arguments still compiles but takes the other route, which
// can round differently.
Color32 Tinted(Color corner, Color32 color)
{
    return Color32::op_Implicit(corner * Color32::op_Implicit(color));
}
Color32 Tinted(Color32 color, Color corner)
{
    return VLD_CompareExtensions::MultiplyColor32(color, Color32::op_Implicit(corner));
}
// The corners as the vertices take them: bottom-left, top-left, top-right, bottom-right.
std::array<Color, 4> CornersOf(const VLD_VertexGradient& g)
{
    return {g.bottomLeft, g.topLeft, g.topRight, g.bottomRight};
}
std::array<Color, 4> CornersOf(const VLD_ColorGradient& g)
{
    return {g.m_bottomLeft, g.m_topLeft, g.m_topRight, g.m_bottomRight};
}
// Pointers into the record itself, in the corner order of CornersOf, so one index k pairs a vertex
// with its gradient colour.
std::array<VLD_Vertex*, 4> QuadOf(VLD_CharacterInfo& r)
{
    return {&r.vertexBottomLeft, &r.vertexTopLeft, &r.vertexTopRight, &r.vertexBottomRight};
}
// The record's four vertices take its four corner positions.
void PlaceQuad(VLD_CharacterInfo& r)
{
    r.vertexBottomLeft.position = r.bottomLeft;
    r.vertexTopLeft.position = r.topLeft;
    r.vertexTopRight.position = r.topRight;
    r.vertexBottomRight.position = r.bottomRight;
}
// Mesh info 0 with room for `vertices` vertices.
VLD_MeshInfo& FirstMeshWithRoom(VLD_TextInfo& info, int32_t vertices)
{
    VLD_MeshInfo& mesh = info.meshInfo.at(0);
    // Resize is given a count of quads, hence the division: an underline at index 40 needs 52
    // vertices and asks for 13. The division drops any remainder, so index has to be a multiple of
    // four.
    if (mesh.positions.IsNull() || mesh.positions->Length() < vertices)
        mesh.Resize(vertices / kQuadVertices);
    return mesh;
}
} // namespace VLD_TextVerticesDetail

using namespace VLD_TextVerticesDetail;

// Packs two coordinates in 0..1 into one float: each is truncated to 0..511, and x is moved up by
// 4096 so the two cannot overlap. (0.5, 1) gives 255 * 4096 + 511 = 1044991. The largest result,
// 2093567, is below 2^24, so a float holds each packed integer exactly.
float VLD_Text::PackUV(float x, float y)
{
    return static_cast<float>(static_cast<int32_t>(x * 511.0f) * 4096 + static_cast<int32_t>(y * 511.0f));
}

Vector2 VLD_Text::PackUV(float x, float y, float scale)
{
    return Vector2{PackUV(x, y), scale};
}

// Colours come back in the order SaveGlyphVertices stores them. The text's own gradient is applied
// first and a gradient tag's second, each multiplying what is there, so with both active a corner
// carries the product of the two.
std::array<Color32, 4> VLD_Text::GlyphQuadColors(Color32 vertexColor) const
{
    vertexColor.a = std::min(vertexColor.a, m_fontColor32.a);
    // An index of 1 or less counts as no open colour tag. Above that, the tag's plain colour holds
    // back the text's gradient unless m_overrideColorTags is set.
    const bool colorTagOpen = m_colorStack.Index() > 1;
    std::array<Color32, 4> colors{vertexColor, vertexColor, vertexColor, vertexColor};
    if (m_enableVertexGradient && (m_overrideColorTags || !colorTagOpen))
    {
        const std::array<Color, 4> corners =
            m_fontColorGradientPreset ? CornersOf(*m_fontColorGradientPreset) : CornersOf(m_fontColorGradient);
        for (size_t k = 0; k < colors.size(); ++k)
            colors[k] = Tinted(corners[k], vertexColor);
    }
    // This step does not depend on m_enableVertexGradient: a gradient tag tints the glyph even
    // when the text's own gradient is off.
    if (Ref<VLD_ColorGradient> tag = ScriptRuntime::As<VLD_ColorGradient>(m_currentColorGradient); tag)
    {
        const std::array<Color, 4> corners = CornersOf(*tag);
        for (size_t k = 0; k < colors.size(); ++k)
            colors[k] = Tinted(corners[k], colors[k]);
    }
    return colors;
}

void VLD_Text::SaveGlyphVertices(VLD_CharacterInfo& r, const VLD_ElementMetrics& glyph, const VLD_FaceInfo& face,
                                 float padding, float stylePadding, const std::array<Color32, 4>& colors)
{
    PlaceQuad(r);
    r.vertexBottomLeft.color = colors[0];
    r.vertexTopLeft.color = colors[1];
    r.vertexTopRight.color = colors[2];
    r.vertexBottomRight.color = colors[3];
    const float w = face.m_atlasWidth;
    const float h = face.m_atlasHeight;
    const float sp = stylePadding;
    const float left = (glyph.m_x - padding - sp) / w;
    const float right = (glyph.m_x + padding + sp + glyph.m_width) / w;
    // Glyph rows count from the atlas top while v counts from the bottom, so v is flipped. With a
    // height of 1000, m_y 100, glyph height 20, padding 5 and style padding 1, top is 1 - 94/1000
    // = 0.906 and bottom is 1 - 126/1000 = 0.874.
    const float top = 1.0f - (glyph.m_y - padding - sp) / h;
    const float bottom = 1.0f - (glyph.m_y + padding + sp + glyph.m_height) / h;
    r.vertexBottomLeft.uv = Vector2{left, bottom};
    r.vertexTopLeft.uv = Vector2{left, top};
    r.vertexTopRight.uv = Vector2{right, top};
    r.vertexBottomRight.uv = Vector2{right, bottom};
}

// Writes the record at m_characterCount, so the cached element and current font must already be
// those of that character. Without an SDF shader the style padding becomes zero, while the plain
// padding still widens the sampled area.
void VLD_Text::SaveGlyphVertexInfo(float padding, float stylePadding, Color32 vertexColor)
{
    // Read in place: a copy of the record's reference at every glyph moved two counts.
    SaveGlyphVertices(m_textInfo->characterInfo.at(static_cast<size_t>(m_characterCount)), *m_cachedTextElement,
                      *m_currentFontAsset->m_faceInfo, padding, m_isSdfShader ? stylePadding : 0.0f,
                      GlyphQuadColors(vertexColor));
}

void VLD_Text::SaveSpriteVertexInfo(Color32 vertexColor)
{
    VLD_CharacterInfo& r = m_textInfo->characterInfo.at(static_cast<size_t>(m_characterCount));
    PlaceQuad(r);

    // This sets the member, not a local, so m_tintSprite is still on after the call.
    if (m_tintAllSprites)
        m_tintSprite = true;
    Color32 c = m_tintSprite ? VLD_CompareExtensions::MultiplyColor32(m_spriteColor, vertexColor) : m_spriteColor;
    // Both branches keep the alpha at or below m_fontColor32.a. A sprite alpha of 200 under a font
    // alpha of 255 and a vertex alpha of 128 ends as 128.
    c.a = c.a < m_fontColor32.a ? std::min(c.a, vertexColor.a) : m_fontColor32.a;
    const std::array<VLD_Vertex*, 4> quad = QuadOf(r);
    for (VLD_Vertex* v : quad)
        v->color = c;
    if (m_tintSprite)
    {
        // Unlike in GlyphQuadColors, an open colour tag does not hold back the gradient here;
        // m_tintSprite is the condition instead.
        if (m_enableVertexGradient)
        {
            const std::array<Color, 4> corners =
                m_fontColorGradientPreset ? CornersOf(*m_fontColorGradientPreset) : CornersOf(m_fontColorGradient);
            for (size_t k = 0; k < quad.size(); ++k)
                quad[k]->color = Tinted(c, corners[k]);
        }
        if (Ref<VLD_ColorGradient> tag = ScriptRuntime::As<VLD_ColorGradient>(m_currentColorGradient); tag)
        {
            const std::array<Color, 4> corners = CornersOf(*tag);
            // Starts from the colour already stored in the vertex, not from c, so the tag's
            // gradient multiplies the text's gradient and does not replace it.
            for (size_t k = 0; k < quad.size(); ++k)
                quad[k]->color = Tinted(quad[k]->color, corners[k]);
        }
    }

    const VLD_ElementMetrics& sprite = *m_cachedTextElement;
    Ref<QuarnEngine::Texture2D> sheet = m_currentSpriteAsset.IsNull() ? nullptr : m_currentSpriteAsset->m_spriteSheet;
    // Without a sheet the divisor is 1, so the UVs below are the plain pixel values and nothing is
    // read through a null reference.
    const float w = sheet.IsNull() ? 1.0f : static_cast<float>(sheet->get_width());
    const float h = sheet.IsNull() ? 1.0f : static_cast<float>(sheet->get_height());
    // Sprite rows count from the sheet's bottom.
    const float left = sprite.m_x / w;
    const float right = (sprite.m_x + sprite.m_width) / w;
    const float bottom = sprite.m_y / h;
    const float top = (sprite.m_y + sprite.m_height) / h;
    r.vertexBottomLeft.uv = Vector2{left, bottom};
    r.vertexTopLeft.uv = Vector2{left, top};
    r.vertexTopRight.uv = Vector2{right, top};
    r.vertexBottomRight.uv = Vector2{right, bottom};
}

// Sprites and characters share the three-argument overload, so a change there affects both.
void VLD_Text::FillSpriteVertexBuffers(int32_t index, int32_t vertexIndex)
{
    FillCharacterVertexBuffers(index, vertexIndex, false);
}

void VLD_Text::FillCharacterVertexBuffers(int32_t index, int32_t vertexIndex)
{
    FillCharacterVertexBuffers(index, vertexIndex, false);
}

// Returns true when the caller has to stop, because the glyph is about to be dereferenced. The
// message is logged again at each such call; missing settings count as warnings being on.
bool VLD_Text::WarnWithoutUnderlineGlyph()
{
    if (!m_cachedUnderlineGlyph.IsNull())
        return false;
    Ref<VLD_Settings> settings = VLD_Settings::GetSettings();
    if (settings.IsNull() || !settings->m_suppressWarnings)
        QuarnEngine::Debug::LogWarning(
            System::String::FromUtf8("The font asset has no underscore glyph: underline, strikethrough and highlight "
                                     "are not drawn."),
            Ref<QuarnEngine::Object>(this));
    return true;
}

// Draws the line as three quads, a start cap, a stretched middle and an end cap, so that the
// glyph's ends keep their shape at any length. Appends 12 vertices at index and moves it on;
// without the glyph, index stays as it was.
void VLD_Text::DrawUnderlineMesh(Vector3 start, Vector3 end, int32_t& index, float startScale, float endScale,
                                 float maxScale, float sdfScale, Color32 underlineColor)
{
    if (WarnWithoutUnderlineGlyph())
        return;
    const VLD_Glyph& g = *m_cachedUnderlineGlyph;
    VLD_MeshInfo& mesh = FirstMeshWithRoom(*m_textInfo, index + kUnderlineVertices);
    const float p = m_padding;

    // Both ends take the lower height, which keeps the line level when its ends were measured at
    // different heights.
    start.y = end.y = std::min(start.y, end.y);
    const float width = end.x - start.x;
    // Each cap is half the scaled glyph, or half the line when the line is shorter than the whole
    // glyph, so caps never overlap. For a glyph 20 wide at scale 0.5, a line of 50 gets caps of 5;
    // a line of 6 gets caps of 3 and a middle of zero width.
    const float segment = width < g.m_width * maxScale ? width / 2.0f : g.m_width / 2.0f * maxScale;
    Vector3 pos[12];
    pos[0] = start + Vector3{0.0f, -(p + g.m_height) * maxScale, 0.0f};
    pos[1] = start + Vector3{0.0f, p * maxScale, 0.0f};
    pos[2] = pos[1] + Vector3{segment, 0.0f, 0.0f};
    pos[3] = pos[0] + Vector3{segment, 0.0f, 0.0f};
    // Positions repeat at the seams because neighbouring quads need different UVs there.
    pos[4] = pos[3];
    pos[5] = pos[2];
    pos[6] = end + Vector3{-segment, p * maxScale, 0.0f};
    pos[7] = end + Vector3{-segment, -(g.m_height + p) * maxScale, 0.0f};
    pos[8] = pos[7];
    pos[9] = pos[6];
    pos[10] = end + Vector3{0.0f, p * maxScale, 0.0f};
    pos[11] = end + Vector3{0.0f, -(g.m_height + p) * maxScale, 0.0f};

    // The underline glyph's metrics are divided by m_fontAsset's atlas size, not
    // m_currentFontAsset's, so the cached glyph has to come from m_fontAsset.
    const VLD_FaceInfo& face = *m_fontAsset->get_faceInfo();
    const float w = face.m_atlasWidth;
    const float h = face.m_atlasHeight;
    // The quads are sized at maxScale, so each end's padding in the atlas is corrected by that
    // end's own scale. With p 6, startScale 1 and maxScale 2, ps is 3. maxScale must not be zero.
    const float ps = p * startScale / maxScale;
    const float pe = p * endScale / maxScale;
    const float bottom = 1.0f - (g.m_y + p + g.m_height) / h;
    const float top = 1.0f - (g.m_y - p) / h;
    const float a = (g.m_x - ps) / w;
    const float b = (g.m_x - ps + g.m_width / 2.0f) / w;
    const float c = (pe + g.m_x + g.m_width / 2.0f) / w;
    const float e = (pe + g.m_x + g.m_width) / w;
    // The middle quad samples only a sliver around b, from 0.999 to 1.001 of it, so stretching it
    // over a long line repeats nearly one column of the glyph.
    const Vector2 uv[12] = {{a, bottom},         {a, top},           {b, top},           {b, bottom},
                            {b * 0.999f, bottom}, {b * 0.999f, top}, {b * 1.001f, top}, {b * 1.001f, bottom},
                            {c, bottom},         {c, top},           {e, top},           {e, bottom}};
    // Bottom vertices pack v 0, top ones v 1; the end cap's two are f = 1 exactly.
    constexpr bool isTop[12] = {false, true, true, false, false, true, true, false, false, true, true, false};
    const float scale = std::fabs(sdfScale);
    const Color32 color = VLD_TextUtilities::WithAlphaAtMost(underlineColor, m_fontColor32.a);
    // The packed x is the fraction along the whole line, not along one quad, so it runs on across
    // the seams. For a line from 10 to 60 with caps of 5, vertex 2 gets 0.1, which PackUV stores
    // as 51.
    for (int32_t k = 0; k < kUnderlineVertices; ++k)
    {
        float packed = 0.0f;
        if (k == 10)
            packed = PackUV(1.0f, 1.0f);
        else if (k == 11)
            packed = PackUV(1.0f, 0.0f);
        else
            packed = PackUV((pos[k].x - start.x) / width, isTop[k] ? 1.0f : 0.0f);
        (*mesh.positions)[index + k] = pos[k];
        (*mesh.texCoords0)[index + k] = uv[k];
        (*mesh.texCoords1)[index + k] = Vector2{packed, scale};
        (*mesh.colors)[index + k] = color;
    }
    index += kUnderlineVertices;
}

// Appends one quad spanning the corners start and end, then moves index on by four. As with
// underlines, it goes to mesh info 0 whichever font the covered characters use.
void VLD_Text::DrawTextHighlight(Vector3 start, Vector3 end, int32_t& index, Color32 highlightColor)
{
    if (WarnWithoutUnderlineGlyph())
        return;
    const VLD_Glyph& g = *m_cachedUnderlineGlyph;
    VLD_MeshInfo& mesh = FirstMeshWithRoom(*m_textInfo, index + kQuadVertices);
    const VLD_FaceInfo& face = *m_fontAsset->get_faceInfo();
    // All four vertices share this one point in the middle of the underline glyph, so the quad
    // samples a single spot and fills evenly whatever its size.
    const Vector2 centre{(g.m_x + g.m_width / 2.0f) / face.m_atlasWidth,
                         1.0f - (g.m_y + g.m_height / 2.0f) / face.m_atlasHeight};
    const Vector3 pos[4] = {start, Vector3{start.x, end.y, 0.0f}, end, Vector3{end.x, start.y, 0.0f}};
    const Color32 color = VLD_TextUtilities::WithAlphaAtMost(highlightColor, m_fontColor32.a);
    for (int32_t k = 0; k < kQuadVertices; ++k)
    {
        (*mesh.positions)[index + k] = pos[k];
        (*mesh.texCoords0)[index + k] = centre;
        (*mesh.texCoords1)[index + k] = Vector2{0.0f, 1.0f};
        (*mesh.colors)[index + k] = color;
    }
    index += kQuadVertices;
}
} // namespace Veldtype
