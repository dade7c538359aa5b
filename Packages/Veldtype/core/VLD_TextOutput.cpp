// The layout pass's second phase: the text block anchored in its rectangle, every line aligned or
// justified, the face-texture coordinates packed with the glyph scale, the visibility limits, the
// quads copied into the mesh infos, word records and decoration runs, the totals, and the hand-over of
// the buffers to the meshes.
#include "Packages/Veldtype/core/VLD_ChangeEvents.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_CharacterCodes.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Char.h"

#include <algorithm>
#include <cmath>

namespace Veldtype
{
using QuarnEngine::Color32;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace VLD_TextOutputDetail
{
using namespace VLD_CharacterCodes;
// Baselines go through float additions when the text is anchored, so two characters of one line
// may differ by rounding. A strikethrough treats a difference below this as the same baseline and
// ends its run at a larger one, such as a raised or lowered character.
constexpr float kBaselineSlack = 0.0001f;
constexpr Color32 kVolumetricBackColor{255, 255, 128, 255};

constexpr int32_t kLeft = static_cast<int32_t>(VLD_HorizontalAlignment::Left);
constexpr int32_t kCenter = static_cast<int32_t>(VLD_HorizontalAlignment::Center);
constexpr int32_t kRight = static_cast<int32_t>(VLD_HorizontalAlignment::Right);
constexpr int32_t kJustified = static_cast<int32_t>(VLD_HorizontalAlignment::Justified);
constexpr int32_t kFlush = static_cast<int32_t>(VLD_HorizontalAlignment::Flush);
constexpr int32_t kGeometry = static_cast<int32_t>(VLD_HorizontalAlignment::Geometry);

// The vertical group of a recognised alignment, or 0.
int32_t VerticalGroup(VLD_TextAlignment alignment)
{
    // An alignment is read as the sum of one vertical group and one horizontal value. Each group
    // is subtracted in turn, and the match counts only when exactly one known horizontal value is
    // left. A combination outside the table gives 0, which callers must treat as no alignment.
    const int32_t value = static_cast<int32_t>(alignment);
    for (VLD_VerticalAlignment group : {VLD_VerticalAlignment::Top, VLD_VerticalAlignment::Middle,
                                        VLD_VerticalAlignment::Bottom, VLD_VerticalAlignment::Baseline,
                                        VLD_VerticalAlignment::Geometry, VLD_VerticalAlignment::Capline})
    {
        const int32_t horizontal = value - static_cast<int32_t>(group);
        if (horizontal == kLeft || horizontal == kCenter || horizontal == kRight || horizontal == kJustified ||
            horizontal == kFlush || horizontal == kGeometry)
            return static_cast<int32_t>(group);
    }
    return 0;
}
int32_t HorizontalBit(VLD_TextAlignment alignment)
{
    // Without a recognised group there is nothing to subtract, so 0 is passed on. In the layout
    // loop 0 matches none of the horizontal cases, and the justification then stays at the value
    // it already had.
    const int32_t group = VerticalGroup(alignment);
    return group == 0 ? 0 : static_cast<int32_t>(alignment) - group;
}
bool IsWordCharacter(int32_t c)
{
    // Hyphens count as part of a word, so "re-use" is one word of six characters and not two.
    // Apostrophes are not included here, because whether they join depends on their neighbours,
    // which the word step of the layout loop examines.
    return System::Char::IsLetterOrDigit(static_cast<char16_t>(c)) || c == kHyphenMinus || c == kSoftHyphen ||
           c == kHyphen || c == kNoBreakHyphen;
}
float Pack(float u, float v)
{
    // Each axis is cut to a whole step from 0 to 511 and the two share one float, u in multiples
    // of 4096 and v below it. Pack(0, 1) is 511, Pack(1, 0) is 2093056 and Pack(1, 1) is 2093567,
    // all exact in a float. Both inputs should lie in 0 to 1; a larger v could run into the part
    // that holds u.
    return static_cast<float>(std::trunc(static_cast<double>(u) * 511.0) * 4096.0 +
                              std::trunc(static_cast<double>(v) * 511.0));
}
// How a text maps the second texture coordinates of its characters: each axis by character, line, the
// whole mesh or the other axis's aspect.
struct UV2Mapping
{
    VLD_TextureMapping horizontal;
    VLD_TextureMapping vertical;
    bool justified; // middle-justified lines map horizontally as the paragraph
    // Held by reference, so a mapping must not outlive the extents it was built from. The layout
    // builds one for the length of a single call.
    const VLD_Extents& mesh;
    float justification;
};

// A character's corners' second coordinates before they are packed.
void MapCharacterUV2(const UV2Mapping& how, const VLD_LineInfo& line, float uvOffset, VLD_CharacterInfo& r)
{
    VLD_Vertex& bl = r.vertexBottomLeft;
    VLD_Vertex& tl = r.vertexTopLeft;
    VLD_Vertex& tr = r.vertexTopRight;
    VLD_Vertex& br = r.vertexBottomRight;
    // The share of the line's width at which the vertex stands, moved by the line's texture
    // offset. With extents from 10 to 50, a vertex at 20 gives 0.25. Vertex and extents must be in
    // the same frame, which holds only while neither has been moved by the anchor.
    const auto lineU = [&](const VLD_Vertex& v) {
        return (v.position.x - line.lineExtents.min.x) / (line.lineExtents.max.x - line.lineExtents.min.x) +
               uvOffset;
    };
    // Lines are aligned separately, so the line's own shift is added before measuring against the
    // whole mesh. The vertex position does not contain that shift yet; mapping after the quad has
    // been moved would count it twice.
    const auto paragraphU = [&](const VLD_Vertex& v) {
        return (v.position.x + how.justification - how.mesh.min.x) /
                   (how.mesh.max.x - how.mesh.min.x) +
               uvOffset;
    };
    // The horizontal axis is settled first. When it matches the aspect it needs the vertical
    // values, so that case works out both axes itself and the vertical switch further down is
    // skipped.
    switch (how.horizontal)
    {
    case VLD_TextureMapping::Character:
        bl.uv2.x = tl.uv2.x = 0.0f;
        tr.uv2.x = br.uv2.x = 1.0f;
        break;
    case VLD_TextureMapping::Line:
        // For a middle-justified text the line mapping gives way to the paragraph formula, with
        // this character's justification included.
        if (how.justified)
            for (VLD_Vertex* v : {&bl, &tl, &tr, &br})
                v->uv2.x = paragraphU(*v);
        else
            for (VLD_Vertex* v : {&bl, &tl, &tr, &br})
                v->uv2.x = lineU(*v);
        break;
    case VLD_TextureMapping::Paragraph:
        for (VLD_Vertex* v : {&bl, &tl, &tr, &br})
            v->uv2.x = paragraphU(*v);
        break;
    case VLD_TextureMapping::MatchAspect:
    {
        switch (how.vertical)
        {
        case VLD_TextureMapping::Character:
            bl.uv2.y = 0.0f;
            tl.uv2.y = 1.0f;
            tr.uv2.y = 0.0f;
            br.uv2.y = 1.0f;
            break;
        case VLD_TextureMapping::Line:
        case VLD_TextureMapping::Paragraph:
        {
            const bool byLine = how.vertical == VLD_TextureMapping::Line;
            const float low = byLine ? line.lineExtents.min.y : how.mesh.min.y;
            const float high = byLine ? line.lineExtents.max.y : how.mesh.max.y;
            bl.uv2.y = (bl.position.y - low) / (high - low) + uvOffset;
            tl.uv2.y = (tl.position.y - low) / (high - low) + uvOffset;
            tr.uv2.y = bl.uv2.y;
            br.uv2.y = tl.uv2.y;
            break;
        }
        case VLD_TextureMapping::MatchAspect:
            QuarnEngine::Debug::LogError(System::String::FromUtf8(
                "A text can't match the aspect both horizontally and vertically: the vertical "
                "texture coordinates are left as they were."));
            break;
        }
        // The width is the height times the aspect ratio, centred in the 0 to 1 range. With y from
        // 0 to 1 and a ratio of 0.5, xd is (1 - 0.5) / 2 = 0.25, so x runs from 0.25 to 0.75
        // before the line's offset is added.
        const float xd = (1.0f - (bl.uv2.y + tl.uv2.y) * r.aspectRatio) / 2.0f;
        bl.uv2.x = tl.uv2.x = bl.uv2.y * r.aspectRatio + xd + uvOffset;
        tr.uv2.x = br.uv2.x = tl.uv2.y * r.aspectRatio + xd + uvOffset;
        break;
    }
    }
    // This runs after the horizontal switch because matching the aspect vertically reads the x
    // values just written.
    if (how.horizontal != VLD_TextureMapping::MatchAspect)
    {
        switch (how.vertical)
        {
        case VLD_TextureMapping::Character:
            bl.uv2.y = br.uv2.y = 0.0f;
            tl.uv2.y = tr.uv2.y = 1.0f;
            break;
        case VLD_TextureMapping::Line:
        case VLD_TextureMapping::Paragraph:
        {
            const bool byLine = how.vertical == VLD_TextureMapping::Line;
            // The line case measures from descender to ascender, so letters of different height in
            // a line share one scale. The paragraph case measures against the whole mesh. Neither
            // adds the line's texture offset, which moves only the horizontal axis here.
            const float low = byLine ? line.descender : how.mesh.min.y;
            const float high = byLine ? line.ascender : how.mesh.max.y;
            bl.uv2.y = (bl.position.y - low) / (high - low);
            tl.uv2.y = (tl.position.y - low) / (high - low);
            tr.uv2.y = tl.uv2.y;
            br.uv2.y = bl.uv2.y;
            break;
        }
        case VLD_TextureMapping::MatchAspect:
        {
            // The mirror of the horizontal case: the height is the width divided by the aspect
            // ratio, centred in 0 to 1. With x from 0 to 1 and a ratio of 2, yd is (1 - 0.5) / 2 =
            // 0.25, so y runs from 0.25 to 0.75.
            const float yd = (1.0f - (bl.uv2.x + tr.uv2.x) / r.aspectRatio) / 2.0f;
            bl.uv2.y = br.uv2.y = bl.uv2.x / r.aspectRatio + yd;
            tl.uv2.y = tr.uv2.y = tr.uv2.x / r.aspectRatio + yd;
            break;
        }
        }
    }
}
} // namespace VLD_TextOutputDetail

using namespace VLD_TextOutputDetail;

namespace
{
// The four trackers of one output run: words, underline, strikethrough and highlight; and the line
// reached.
struct Trackers
{
    // The line's alignment and texture offset, worked out when the run reaches its first character (no
    // pass changes a line's alignment): the horizontal alignment's bit.
    int32_t ReachLine(int32_t number, VLD_TextAlignment alignment, float uvLineOffset)
    {
        // Characters arrive line by line, so the alignment is decoded once per line and the stored
        // bit is returned for the rest of it.
        if (number != line)
        {
            line = number;
            lineBit = HorizontalBit(alignment);
            lineUVOffset = std::fmod(uvLineOffset * static_cast<float>(number), 1.0f);
        }
        return lineBit;
    }
    int32_t line = -1;
    int32_t lineBit = 0;
    float lineUVOffset = 0.0f;

    bool inWord = false;
    int32_t wordStart = 0;
    int32_t wordCount = 0;

    bool underlineStarted = false;
    Vector3 underlineStart{};
    float underlineStartScale = 0.0f;
    float underlineMaxScale = 0.0f;
    // Starts high so that the first real underline height replaces it when the minimum is taken.
    // It returns to this value at the end of a run and when the page changes.
    float underlineY = 32767.0f;
    int32_t underlineLastPage = 0;
    Color32 underlineColor{};

    bool strikethroughStarted = false;
    Vector3 strikethroughStart{};
    float strikethroughPointSize = 0.0f;
    float strikethroughScale = 0.0f;
    float strikethroughBaseline = 0.0f;
    Color32 strikethroughColor{};

    bool highlightStarted = false;
    Vector3 highlightStart{};
    Vector3 highlightEnd{};
    Color32 highlightColor{};
};

// A record's four vertices copied to the channels' first four (bottom-left, top-left, top-right,
// bottom-right).
void CopyQuadVertices(const VLD_CharacterInfo& r, Vector3* positions, Vector2* uvs, Vector2* uvs2, Color32* colors)
{
    // The order of the corners is part of the mesh layout: FillCharacterVertexBuffers and the
    // packed coordinates of the layout loop use the same one, so a change here has to be made
    // there too.
    const VLD_Vertex* quad[4] = {&r.vertexBottomLeft, &r.vertexTopLeft, &r.vertexTopRight, &r.vertexBottomRight};
    for (int32_t k = 0; k < 4; ++k)
    {
        positions[k] = quad[k]->position;
        uvs[k] = quad[k]->uv;
        uvs2[k] = quad[k]->uv2;
        colors[k] = quad[k]->color;
    }
}

// A mesh info's four channels read once for the glyph quads written into it, so that each quad is
// copied where the mesh will read it without looking the channels up again.
struct QuadChannels
{
    VLD_MeshInfo* mesh = nullptr;
    int32_t materialIndex = -1;
    // The length of the shortest of the four channels, so one comparison covers all of them.
    int32_t room = 0;
    // The decorations' vertex count when the channels were read.
    int32_t decorationIndex = 0;
    Vector3* positions = nullptr;
    Vector2* uvs = nullptr;
    Vector2* uvs2 = nullptr;
    Color32* colors = nullptr;

    // False, writing nothing, when the quad does not fit the channels of its mesh info.
    bool Write(VLD_TextInfo& info, VLD_CharacterInfo& r)
    {
        // Consecutive characters mostly share a material, so the channels are looked up again only
        // when the index changes or after Forget.
        if (r.materialReferenceIndex != materialIndex)
            Take(info, r.materialReferenceIndex);
        if (mesh == nullptr)
            return false;
        // The count is read from the mesh info for each quad and not kept here, because
        // FillCharacterVertexBuffers advances the same count when it takes over a quad.
        const int32_t v = mesh->usedVertexCount;
        // All four vertices must fit. With room for 12, a quad may start at 8 and fill 8 to 11,
        // but not at 9. With room below 4 the limit is negative and every start is refused.
        if (v < 0 || v > room - 4)
            return false;
        r.vertexIndex = v;
        CopyQuadVertices(r, positions + v, uvs + v, uvs2 + v, colors + v);
        // The count moves on only after the quad has been written, so a refused quad leaves both
        // the record and the mesh info untouched for the slower path.
        mesh->usedVertexCount = v + 4;
        return true;
    }

    void Take(VLD_TextInfo& info, int32_t index)
    {
        // The index is stored before the checks, so a material without usable channels is
        // remembered as such: mesh stays null and later quads of that material are refused without
        // another lookup.
        materialIndex = index;
        mesh = nullptr;
        if (index < 0 || index >= static_cast<int32_t>(info.meshInfo.size()))
            return;
        // The pointer kept from this refers into the meshInfo vector, and the channel pointers
        // into its arrays. They hold only until one of these is resized or replaced, which is why
        // Forget exists.
        VLD_MeshInfo& m = info.meshInfo[static_cast<size_t>(index)];
        if (m.positions.IsNull() || m.texCoords0.IsNull() || m.texCoords1.IsNull() || m.colors.IsNull())
            return;
        room = std::min(std::min(m.positions->Length(), m.texCoords0->Length()),
                        std::min(m.texCoords1->Length(), m.colors->Length()));
        positions = m.positions->Data();
        uvs = m.texCoords0->Data();
        uvs2 = m.texCoords1->Data();
        colors = m.colors->Data();
        mesh = &m;
    }

    // Drawn decorations may grow or replace the channels.
    void Forget()
    {
        materialIndex = -1;
        mesh = nullptr;
    }
};

bool SameColor(Color32 a, Color32 b)
{
    // Alpha is compared as well, so two colours that differ only in opacity end a decoration run
    // and are converted separately at upload.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

void VLD_Text::FillCharacterVertexBuffers(int32_t index, int32_t, bool isVolumetric)
{
    // Both lookups are bounds-checked and throw on a bad index, unlike QuadChannels::Write, which
    // reports failure by returning false.
    VLD_CharacterInfo& r = m_textInfo->characterInfo.at(static_cast<size_t>(index));
    VLD_MeshInfo& mesh = m_textInfo->meshInfo.at(static_cast<size_t>(r.materialReferenceIndex));
    const int32_t v = mesh.usedVertexCount;
    // The record keeps the first vertex of its quad. For a volumetric character that is the front
    // quad, and the back one follows four vertices later.
    r.vertexIndex = v;
    const VLD_Vertex* quad[4] = {&r.vertexBottomLeft, &r.vertexTopLeft, &r.vertexTopRight, &r.vertexBottomRight};
    // A quad fits when its last vertex, v + 3, is inside the channel. Asking for a length of at
    // least 4 first keeps the subtraction from going below zero.
    const auto fits = [v](const auto& channel) { return channel->Length() >= 4 && v >= 0 && v <= channel->Length() - 4; };
    if (fits(mesh.positions) && fits(mesh.texCoords0) && fits(mesh.texCoords1) && fits(mesh.colors))
    {
        // The quad's range checked once for the four channels, then written in place.
        CopyQuadVertices(r, mesh.positions->Data() + v, mesh.texCoords0->Data() + v, mesh.texCoords1->Data() + v,
                         mesh.colors->Data() + v);
    }
    else
        for (int32_t k = 0; k < 4; ++k)
        {
            (*mesh.positions)[v + k] = quad[k]->position;
            (*mesh.texCoords0)[v + k] = quad[k]->uv;
            (*mesh.texCoords1)[v + k] = quad[k]->uv2;
            (*mesh.colors)[v + k] = quad[k]->color;
        }
    if (!isVolumetric)
    {
        mesh.usedVertexCount = v + 4;
        return;
    }
    // The back face is the front one moved along z by the font size times the font scale, so the
    // depth grows with the text.
    const Vector3 depth{0.0f, 0.0f, m_fontSize * m_fontScale};
    for (int32_t k = 0; k < 4; ++k)
    {
        (*mesh.positions)[v + 4 + k] = quad[k]->position + depth;
        (*mesh.texCoords0)[v + 4 + k] = quad[k]->uv;
        (*mesh.texCoords1)[v + 4 + k] = quad[k]->uv2;
        (*mesh.colors)[v + 4 + k] = kVolumetricBackColor;
    }
    // A volumetric character takes eight vertices, front at v to v + 3 and back at v + 4 to v + 7.
    // VerticesPerCharacter has to agree with this, because the decorations' first vertex is worked
    // out from it.
    mesh.usedVertexCount = v + 8;
}

void VLD_Text::UploadMeshInfo(VLD_MeshInfo& info, Ref<QuarnEngine::Mesh> mesh, int32_t channels)
{
    // Without a mesh or positions there is nothing to hand over, and the positions' length is
    // needed for every later size check.
    if (mesh.IsNull() || info.positions.IsNull())
        return;
    const auto has = [channels](VLD_VertexDataUpdateFlags flag) { return (channels & static_cast<int32_t>(flag)) != 0; };
    // The four channels a rebuild changes go to the mesh in one pass when the mesh holds them for as
    // many vertices; otherwise each by its setter.
    const int32_t vertexCount = info.positions->Length();
    // A channel that is null or of another length rules out the single pass, since that pass
    // describes all four channels by one vertex count.
    const auto holdsAll = [vertexCount](const auto& channel) { return !channel.IsNull() && channel->Length() == vertexCount; };
    if (has(VLD_VertexDataUpdateFlags::Vertices) && has(VLD_VertexDataUpdateFlags::Uv0) &&
        has(VLD_VertexDataUpdateFlags::Uv2) && has(VLD_VertexDataUpdateFlags::Colors32) && vertexCount > 0 &&
        holdsAll(info.texCoords0) && holdsAll(info.texCoords1) && holdsAll(info.colors))
    {
        ScriptBindingRecords::MeshLaidOutChannels laidOut{};
        // Each pointer is to the first component of the first vertex and stands for the whole
        // contiguous array. The earlier test for a vertex count above zero makes sure that this
        // first element exists.
        laidOut.positions = &info.positions->Data()->x;
        laidOut.colors = &info.colors->Data()->r;
        laidOut.texCoords0 = &info.texCoords0->Data()->x;
        laidOut.texCoords1 = &info.texCoords1->Data()->x;
        laidOut.vertexCount = vertexCount;
        // A true result ends the upload, so the setters and the bounds call below belong to the
        // other path alone. On false, the requested channels are sent one by one.
        if (mesh->SetLaidOutChannels(laidOut))
            return;
    }
    if (has(VLD_VertexDataUpdateFlags::Vertices))
        mesh->set_vertices(info.positions);
    if (has(VLD_VertexDataUpdateFlags::Uv0))
        mesh->set_uv(info.texCoords0);
    if (has(VLD_VertexDataUpdateFlags::Uv2))
        mesh->set_uv2(info.texCoords1);
    if (has(VLD_VertexDataUpdateFlags::Colors32))
    {
        // The converted colours live in a member array that is reused between uploads and replaced
        // only when the number of vertices changes.
        const int32_t length = info.colors->Length();
        if (m_uploadColors.IsNull() || m_uploadColors->Length() != length)
            m_uploadColors = System::Array<QuarnEngine::Color>::New(length);
        // A text's vertices share a few colours, most often one: each run of one colour is converted
        // once, not four divisions a vertex.
        const Color32* from = info.colors->Data();
        QuarnEngine::Color* to = m_uploadColors->Data();
        // The remembered colour and its conversion start as a matching pair, so the first vertex
        // needs no special case. A mesh in one colour other than this default is converted twice
        // in all, however many vertices it has.
        Color32 last{};
        QuarnEngine::Color converted = Color32::op_Implicit(last);
        for (int32_t k = 0; k < length; ++k)
        {
            const Color32 c = from[k];
            if (!SameColor(c, last))
            {
                last = c;
                converted = Color32::op_Implicit(c);
            }
            to[k] = converted;
        }
        mesh->set_colors(m_uploadColors);
    }
    mesh->RecalculateBounds();
}

void VLD_Text::HandOverMeshes()
{
    // At least one mesh info must exist here. The first one is drawn through the component's own
    // mesh when that is set, and through the mesh info's mesh otherwise.
    VLD_MeshInfo& first = m_textInfo->meshInfo[0];
    if (m_vertexSortingOrder == VLD_VertexSortingOrder::Reverse)
        first.SortQuads(m_vertexSortingOrder);
    constexpr int32_t kAll = static_cast<int32_t>(VLD_VertexDataUpdateFlags::All);
    UploadMeshInfo(first, m_mesh.IsNull() ? first.mesh : m_mesh, kAll);
    // Starts at 1 because the first material has been dealt with above. Both limits are needed, as
    // materialCount and the size of the vector are kept separately.
    for (int32_t k = 1; k < m_textInfo->materialCount && k < static_cast<int32_t>(m_textInfo->meshInfo.size()); ++k)
    {
        VLD_MeshInfo& info = m_textInfo->meshInfo[static_cast<size_t>(k)];
        // Clearing and sorting come before the upload, because the mesh is given the channels as
        // they stand at that moment.
        info.ClearUnusedPositions();
        if (m_vertexSortingOrder == VLD_VertexSortingOrder::Reverse)
            info.SortQuads(m_vertexSortingOrder);
        // A further material draws through its mesh info's own mesh.
        UploadMeshInfo(info, info.mesh, kAll);
    }
}

void VLD_Text::WriteLaidOutText()
{
    std::vector<VLD_CharacterInfo>& records = m_textInfo->characterInfo;
    std::vector<VLD_LineInfo>& lines = m_textInfo->lineInfo;
    // Decorations start behind the space counted for the first material's characters. With a
    // reference count of 10 and 4 vertices each, the first underline begins at vertex 40. The
    // index is then passed to each decoration drawn.
    int32_t vertexIndex = m_materialReferences[0].referenceCount * VerticesPerCharacter();
    // Quads are appended at each mesh info's used vertex count, so the mesh infos are cleared
    // before the first quad of this layout is written.
    for (int32_t k = 0; k < m_textInfo->materialCount && k < static_cast<int32_t>(m_textInfo->meshInfo.size()); ++k)
        m_textInfo->meshInfo[static_cast<size_t>(k)].Clear(false);

    // Block anchor.
    const Vector3 c0 = m_textContainerLocalCorners[0];
    const Vector3 c1 = m_textContainerLocalCorners[1];
    const float ml = m_margin.x;
    const float mt = m_margin.y;
    const float mb = m_margin.w;
    const bool isPaged = m_overflowMode == VLD_TextOverflowMode::Page;
    // Set only in page mode and when the page to show exists. Otherwise the ascender and descender
    // of the whole text serve for the anchor.
    const VLD_PageInfo* page =
        isPaged && m_pageToShow < static_cast<int32_t>(m_textInfo->pageInfo.size())
            ? &m_textInfo->pageInfo[static_cast<size_t>(m_pageToShow)]
            : nullptr;
    const float ascender = page != nullptr ? page->ascender : m_maxAscender;
    const float descender = page != nullptr ? page->descender : m_visibleDescender;
    // Halfway between the corner used for the bottom and the one used for the top. It is therefore
    // a point on the side where the left margin is added, and each line's justification supplies
    // the horizontal part from there.
    const Vector3 centre = (c0 + c1) / 2.0f;
    Vector3 anchor{};
    // An unrecognised alignment gives 0. If no case matches, the anchor stays at the origin and
    // the text is not moved vertically.
    switch (static_cast<VLD_VerticalAlignment>(VerticalGroup(m_textAlignment)))
    {
    case VLD_VerticalAlignment::Top:
        anchor = c1 + Vector3{ml, -ascender - mt, 0.0f};
        break;
    case VLD_VerticalAlignment::Middle:
        // Puts the middle of the block at the middle of the rectangle. With an ascender of 10, a
        // descender of -30 and no margins the shift is 10, so the block runs from 20 to -20 around
        // the centre. The top margin pushes it down and the bottom one pushes it up, each by half.
        anchor = centre + Vector3{ml, -(ascender + mt + descender - mb) / 2.0f, 0.0f};
        break;
    case VLD_VerticalAlignment::Bottom:
        anchor = c0 + Vector3{ml, -descender + mb, 0.0f};
        break;
    case VLD_VerticalAlignment::Baseline:
        anchor = centre + Vector3{ml, 0.0f, 0.0f};
        break;
    case VLD_VerticalAlignment::Geometry:
        // The same centring as for the middle, but around the extents of the mesh instead of the
        // font's ascender and descender.
        anchor = centre + Vector3{ml, -(m_meshExtents.max.y + mt + m_meshExtents.min.y - mb) / 2.0f, 0.0f};
        break;
    case VLD_VerticalAlignment::Capline:
        // Lowers the baseline by half the capital height, so capitals sit centred: a height of 8
        // without margins moves the text down by 4.
        anchor = centre + Vector3{ml, -(m_maxCapHeight - mt - mb) / 2.0f, 0.0f};
        break;
    }

    const float lossyScale = get_transform()->get_lossyScale().y;
    m_lastLossyScaleY = lossyScale;

    Trackers t;
    // Declared outside the loop because a justified line builds it up character by character, each
    // step starting from the value left by the character before.
    float justification = 0.0f;
    bool firstIsSeparator = false;
    // Keeps the value of the last visible character glyph. Sprites do not change it, and the
    // decorations are drawn with whatever it holds when their run ends.
    float glyphScale = 0.0f;
    bool hasRenderScale = false;
    float renderScaleOf = 0.0f;
    float renderScale = 0.0f;
    // Mapped by character on both axes, a glyph's corners take 0 and 1: their packed values are fixed.
    const bool mapsByCharacter = m_horizontalMapping == VLD_TextureMapping::Character &&
                                 m_verticalMapping == VLD_TextureMapping::Character;
    // In corner order, bottom-left, top-left, top-right, bottom-right, the values are 0, 511,
    // 2093567 and 2093056.
    const float characterPacks[4] = {Pack(0.0f, 0.0f), Pack(0.0f, 1.0f), Pack(1.0f, 1.0f), Pack(1.0f, 0.0f)};
    const bool isVolumetric = VerticesPerCharacter() > 4;
    const int32_t count = m_characterCount;
    QuadChannels channels;
    for (int32_t i = 0; i < count; ++i)
    {
        // A changed index means decorations were drawn since the last character, which may have
        // moved the arrays. The stored pointers must be dropped before the next quad is written
        // through them.
        if (vertexIndex != channels.decorationIndex)
        {
            channels.Forget();
            channels.decorationIndex = vertexIndex;
        }
        VLD_CharacterInfo& r = records[static_cast<size_t>(i)];
        const int32_t lineNumber = r.lineNumber;
        VLD_LineInfo& line = lines[static_cast<size_t>(lineNumber)];
        const int32_t previousLine = i == 0 ? 0 : records[static_cast<size_t>(i - 1)].lineNumber;
        const int32_t c = r.character;

        const int32_t bit = t.ReachLine(lineNumber, line.alignment, m_uvLineOffset);
        // The left-to-right formulas place the leftover width: with a width of 100, an advance of
        // 60 and no margin, centre shifts by 20 and right by 40. In right-to-left text maxAdvance
        // counts as negative, so the left case negates it to bring the line back into the
        // rectangle.
        if (bit == kLeft)
            justification = m_isRightToLeft ? -line.maxAdvance : line.marginLeft;
        else if (bit == kCenter)
            justification = line.marginLeft + line.width / 2.0f - line.maxAdvance / 2.0f;
        else if (bit == kRight)
            justification = line.marginLeft + line.width - (m_isRightToLeft ? 0.0f : line.maxAdvance);
        else if (bit == kGeometry)
            justification = line.marginLeft + line.width / 2.0f - (line.lineExtents.min.x + line.lineExtents.max.x) / 2.0f;
        else if ((bit == kJustified || bit == kFlush) && c != kSoftHyphen && c != kZeroWidthSpace && c != kWordJoiner)
        {
            // A line ending in a control character, or the last line, is normally not stretched
            // and only starts at its edge. Flush stretches every line, and a line wider than its
            // space is always adjusted, which then makes the gap negative and draws the characters
            // together.
            const int32_t lastOfLine = records[static_cast<size_t>(line.lastCharacterIndex)].character;
            if ((!System::Char::IsControl(static_cast<char16_t>(lastOfLine)) && lineNumber < m_lineNumber) ||
                bit == kFlush || line.maxAdvance > line.width)
            {
                // The line's first character sets the starting edge and takes no share of the gap;
                // the steps of the characters after it add up from there. Whether it is a
                // separator is remembered, because that changes the number of gaps counted below.
                if (lineNumber != previousLine || i == 0 || i == m_firstVisibleCharacter)
                {
                    justification = m_isRightToLeft ? line.marginLeft + line.width : line.marginLeft;
                    firstIsSeparator = IsSeparator(c);
                }
                else
                {
                    // The space left to share out. For right-to-left text the advance is negative,
                    // so a width of 100 and an advance of -80 leave 20, as 100 and 80 do in the
                    // other direction.
                    const float gap = m_isRightToLeft ? line.width + line.maxAdvance : line.width - line.maxAdvance;
                    int32_t spaces = line.spaceCount - line.controlCharacterCount - 1 +
                                     (records[static_cast<size_t>(line.lastCharacterIndex)].isVisible ? 1 : 0) -
                                     (firstIsSeparator ? 1 : 0);
                    // The ratio is the part of the gap given to letters, the rest going to
                    // separators. A line without countable spaces gives everything to the letters.
                    // The space count is then raised to 1 so that it can be divided by.
                    const float ratio = spaces >= 1 ? m_wordWrappingRatio : 1.0f;
                    spaces = std::max(spaces, 1);
                    // A line of one letter and spaces has no gap between letters to share out.
                    const int32_t letters = std::max(
                        line.visibleCharacterCount + line.controlCharacterCount - 1 + (firstIsSeparator ? 1 : 0), 1);
                    const bool isGap = c == kTab || (IsSeparator(c) && c != kNoBreakSpace);
                    // With a gap of 20, a ratio of 0.4, 3 spaces and 10 letter gaps, each space
                    // adds 20 * 0.6 / 3 = 4 and each letter 20 * 0.4 / 10 = 0.8. That makes 12 +
                    // 8, the whole gap. A no-break space takes the letter's share.
                    const float step = isGap ? gap * (1.0f - ratio) / static_cast<float>(spaces)
                                             : gap * ratio / static_cast<float>(letters);
                    justification += m_isRightToLeft ? -step : step;
                }
            }
            else
                justification = m_isRightToLeft ? line.marginLeft + line.width : line.marginLeft;
        }
        // Only x differs between characters. The y part is the anchor's for the whole text, which
        // lets a line be settled with the offset of a character from the next one.
        const Vector3 offset = anchor + Vector3{justification, 0.0f, 0.0f};

        if (r.isVisible)
        {
            VLD_Vertex& bl = r.vertexBottomLeft;
            VLD_Vertex& tl = r.vertexTopLeft;
            VLD_Vertex& tr = r.vertexTopRight;
            VLD_Vertex& br = r.vertexBottomRight;
            if (r.elementType == VLD_TextElementType::Character)
            {
                // The render scale is asked once a run of one glyph scale (a component's asks its transform).
                if (!hasRenderScale || r.scale != renderScaleOf)
                {
                    renderScaleOf = r.scale;
                    renderScale = GlyphRenderScale(r.scale);
                    hasRenderScale = true;
                }
                // The sign carries the bold style beside the size: a bold glyph gets a negative
                // scale unless an alternate typeface already supplies the weight.
                glyphScale = !r.usesAlternateTypeface && HasStyle(r.style, VLD_FontStyles::Bold) ? -renderScale : renderScale;
                if (mapsByCharacter)
                {
                    bl.uv2 = Vector2{characterPacks[0], glyphScale};
                    tl.uv2 = Vector2{characterPacks[1], glyphScale};
                    tr.uv2 = Vector2{characterPacks[2], glyphScale};
                    br.uv2 = Vector2{characterPacks[3], glyphScale};
                }
                else
                {
                    // Must come before the quad is moved by the offset, because the mapping
                    // compares positions with line and mesh extents that have not been moved
                    // either.
                    MapCharacterUV2({m_horizontalMapping, m_verticalMapping,
                                     m_textAlignment == VLD_TextAlignment::MiddleJustified, m_meshExtents,
                                     justification},
                                    line, t.lineUVOffset, r);
                    // Two opposite corners are enough, as the four packed values are put together
                    // again from these two x and two y values.
                    const float x0 = bl.uv2.x;
                    const float y0 = bl.uv2.y;
                    const float x1 = tr.uv2.x;
                    const float y1 = tr.uv2.y;
                    // The whole part of the bottom-left corner is taken from both corners, which
                    // keeps their distance while bringing the start into the packed range. An x
                    // from 2.25 to 2.5 becomes 0.25 to 0.5.
                    const float dx = std::trunc(x0);
                    const float dy = std::trunc(y0);
                    bl.uv2 = Vector2{Pack(x0 - dx, y0 - dy), glyphScale};
                    tl.uv2 = Vector2{Pack(x0 - dx, y1 - dy), glyphScale};
                    tr.uv2 = Vector2{Pack(x1 - dx, y1 - dy), glyphScale};
                    br.uv2 = Vector2{Pack(x1 - dx, y0 - dy), glyphScale};
                }
            }

            // wordCount holds only finished words, so while the third word is being read it is 2.
            // A limit of 2 therefore shows the first two words and hides everything from the
            // moment the second is recorded. The page numbers compared here both count from 0.
            const bool shown = i < m_maxVisibleCharacters && t.wordCount < m_maxVisibleWords &&
                               lineNumber < m_maxVisibleLines && (!isPaged || r.pageNumber == m_pageToShow);
            if (shown)
            {
                for (VLD_Vertex* v : {&bl, &tl, &tr, &br})
                    v->position = v->position + offset;
                // Sprites have their own writer. Plain glyphs try the stored channels first, and a
                // refusal or a volumetric text goes to the general method. A volumetric quad must
                // not use Write, which would store only its front.
                if (r.elementType == VLD_TextElementType::Sprite)
                    FillSpriteVertexBuffers(i, 0);
                else if (isVolumetric || !channels.Write(*m_textInfo, r))
                    FillCharacterVertexBuffers(i, 0, isVolumetric);
            }
            else
            {
                // A hidden glyph writes no quad and takes no vertices. Its record is collapsed to
                // zero and marked invisible, so readers of the records see what was drawn.
                for (VLD_Vertex* v : {&bl, &tl, &tr, &br})
                    v->position = Vector3{};
                r.isVisible = false;
            }
        }

        // Moved for every character, visible or not, and before the decorations below, which read
        // these values as final positions.
        r.bottomLeft = r.bottomLeft + offset;
        r.topLeft = r.topLeft + offset;
        r.topRight = r.topRight + offset;
        r.bottomRight = r.bottomRight + offset;
        r.origin += offset.x;
        r.xAdvance += offset.x;
        r.ascender += offset.y;
        r.baseLine += offset.y;
        r.descender += offset.y;

        // Runs once a line's characters have all been moved, since it takes the new extents from
        // their corners. Doing it earlier would spoil the alignment and mapping of the remaining
        // characters, which still measure against the unmoved extents.
        const auto settleLine = [&](VLD_LineInfo& q) {
            q.ascender += offset.y;
            q.baseline += offset.y;
            q.descender += offset.y;
            q.lineExtents.min = Vector2{records[static_cast<size_t>(q.firstCharacterIndex)].bottomLeft.x, q.descender};
            q.lineExtents.max = Vector2{records[static_cast<size_t>(q.lastVisibleCharacterIndex)].topRight.x, q.ascender};
        };
        if (lineNumber != previousLine)
            settleLine(lines[static_cast<size_t>(previousLine)]);
        // No later character will report a change of line, so the last one settles its own. If it
        // stands alone on its line, the line before has just been settled as well.
        if (i == count - 1)
            settleLine(line);

        // Words.
        const auto appendWord = [&](int32_t first, int32_t last) {
            std::vector<VLD_WordInfo>& words = m_textInfo->wordInfo;
            // The list grows by one when it is full and is otherwise reused, so entries past the
            // word count may be left from an earlier, longer text.
            if (t.wordCount >= static_cast<int32_t>(words.size()))
                VLD_TextInfo::Resize(words, t.wordCount + 1);
            VLD_WordInfo& word = words[static_cast<size_t>(t.wordCount)];
            word.textComponent = this;
            word.firstCharacterIndex = first;
            word.lastCharacterIndex = last;
            word.characterCount = last - first + 1;
            ++t.wordCount;
            // This total and the line's are added to and not set, so they must hold their starting
            // values before the layout runs.
            ++m_textInfo->wordCount;
            ++line.wordCount;
        };
        if (IsWordCharacter(c))
        {
            if (!t.inWord)
            {
                t.inWord = true;
                t.wordStart = i;
            }
            // The last character has no successor to end the word, so the word is closed here and
            // includes it.
            if (i == count - 1)
                appendWord(t.wordStart, i);
        }
        else if (t.inWord)
        {
            // An apostrophe between two letters or digits does not end the word: "don't" stays one
            // word, while the closing quote in "dogs' " ends it at the s. The index tests come
            // first because both neighbours are read.
            const bool joins = i > 0 && i < static_cast<int32_t>(records.size()) - 1 && i < count &&
                               (c == kApostrophe || c == kRightSingleQuote) &&
                               System::Char::IsLetterOrDigit(records[static_cast<size_t>(i - 1)].character) &&
                               System::Char::IsLetterOrDigit(records[static_cast<size_t>(i + 1)].character);
            if (!joins)
            {
                appendWord(t.wordStart, i - 1);
                t.inWord = false;
            }
        }
        else if (i == 0 && (!System::Char::IsPunctuation(static_cast<char16_t>(c)) || IsWhiteSpace(c) ||
                            c == kZeroWidthSpace || count == 1))
            appendWord(t.wordStart, i - 1);

        // Decides for decorations what the earlier test decides for glyphs, but without the word
        // limit. The page to display counts from 1 here, so page number 0 matches 1.
        const bool isShown = i < m_maxVisibleCharacters && lineNumber < m_maxVisibleLines &&
                             (!isPaged || r.pageNumber + 1 == m_pageToDisplay);
        // A decoration may not begin on a line break, after the last visible character or on a
        // separator in that last place, so no run starts in a line's trailing blanks.
        const bool mayBegin = isShown && i <= line.lastVisibleCharacterIndex && c != kLineFeed &&
                              c != kCarriageReturn && !(i == line.lastVisibleCharacterIndex && IsSeparator(c));
        const bool isBlank = c == kZeroWidthSpace || IsWhiteSpace(c);

        // Underline.
        const auto endUnderline = [&](const VLD_CharacterInfo& e) {
            // The end takes the height reached by the whole run, not that of its last character.
            // Resetting the height and the largest scale keeps this run from affecting the next.
            const Vector3 end{e.topRight.x, t.underlineY, 0.0f};
            DrawUnderlineMesh(t.underlineStart, end, vertexIndex, t.underlineStartScale, e.scale, t.underlineMaxScale,
                              glyphScale, t.underlineColor);
            t.underlineStarted = false;
            t.underlineY = 32767.0f;
            t.underlineMaxScale = 0.0f;
        };
        if (HasStyle(r.style, VLD_FontStyles::Underline))
        {
            // Blanks do not influence the height or the thickness, so a large space between small
            // words leaves the line where it was.
            if (!isBlank)
            {
                t.underlineMaxScale = std::max(t.underlineMaxScale, r.scale);
                // Heights from another page have nothing to do with this one, and a lower value
                // kept from there would win the minimum.
                if (r.pageNumber != t.underlineLastPage)
                    t.underlineY = 32767.0f;
                // The lowest position wins, and it falls as the largest scale grows. On a baseline
                // of 0 with an offset of -2, a scale of 1 gives -2, and a later scale of 1.5 takes
                // the line to -3.
                t.underlineY = std::min(t.underlineY, r.baseLine + m_fontAsset->m_faceInfo->m_underlineOffset *
                                                                       t.underlineMaxScale);
                t.underlineLastPage = r.pageNumber;
            }
            bool handled = false;
            if (!t.underlineStarted)
            {
                if (mayBegin)
                {
                    t.underlineStarted = true;
                    t.underlineStartScale = r.scale;
                    // The largest scale is still 0 when the run begins on a blank, so the starting
                    // scale is used instead.
                    if (t.underlineMaxScale == 0.0f)
                        t.underlineMaxScale = t.underlineStartScale;
                    t.underlineStart = Vector3{r.bottomLeft.x, t.underlineY, 0.0f};
                    t.underlineColor = r.underlineColor;
                }
                else
                    handled = true;
            }
            if (!handled && t.underlineStarted)
            {
                // The order matters. The end of the line comes first and falls back to the last
                // visible character when this one is blank. A hidden character closes the run at
                // its predecessor. A new colour on the next character closes it here, so that
                // character can begin its own.
                if (count == 1)
                    endUnderline(r);
                else if (i == line.lastCharacterIndex || i >= line.lastVisibleCharacterIndex)
                    endUnderline(isBlank ? records[static_cast<size_t>(line.lastVisibleCharacterIndex)] : r);
                else if (!isShown)
                    endUnderline(records[static_cast<size_t>(i - 1)]);
                else if (i < count - 1 &&
                         !SameColor(records[static_cast<size_t>(i + 1)].underlineColor, t.underlineColor))
                    endUnderline(r);
            }
        }
        else if (t.underlineStarted)
            endUnderline(records[static_cast<size_t>(i - 1)]);

        // Strikethrough.
        // Read only where a strikethrough is drawn or closed.
        const bool strikes = HasStyle(r.style, VLD_FontStyles::Strikethrough) || t.strikethroughStarted;
        const float strikeOffset =
            !strikes || r.fontAsset.IsNull() ? 0.0f : r.fontAsset->m_faceInfo->m_strikethroughOffset;
        const auto endStrikethrough = [&](const VLD_CharacterInfo& e) {
            // Unlike the underline, the end follows the baseline of the character it is given,
            // with the scale stored at the start of the run.
            const Vector3 end{e.topRight.x, e.baseLine + strikeOffset * t.strikethroughScale, 0.0f};
            DrawUnderlineMesh(t.strikethroughStart, end, vertexIndex, t.strikethroughScale, t.strikethroughScale,
                              t.strikethroughScale, glyphScale, t.strikethroughColor);
            t.strikethroughStarted = false;
        };
        if (HasStyle(r.style, VLD_FontStyles::Strikethrough))
        {
            if (isShown && !t.strikethroughStarted && mayBegin)
            {
                t.strikethroughStarted = true;
                t.strikethroughPointSize = r.pointSize;
                t.strikethroughScale = r.scale;
                t.strikethroughStart = Vector3{r.bottomLeft.x, r.baseLine + strikeOffset * r.scale, 0.0f};
                t.strikethroughColor = r.strikethroughColor;
                t.strikethroughBaseline = r.baseLine;
            }
            if (t.strikethroughStarted)
            {
                // The next record has not been moved yet, while the run's stored baseline has.
                // That is why the offset's y is added before the two are compared. A change of
                // point size, baseline or font asset on the next character ends the run.
                const VLD_CharacterInfo* next = i + 1 < count ? &records[static_cast<size_t>(i + 1)] : nullptr;
                const VLD_CharacterInfo& lastVisible = records[static_cast<size_t>(line.lastVisibleCharacterIndex)];
                if (count == 1)
                    endStrikethrough(r);
                else if (i == line.lastCharacterIndex)
                    endStrikethrough(isBlank ? lastVisible : r);
                else if (next != nullptr &&
                         (next->pointSize != t.strikethroughPointSize ||
                          std::fabs(next->baseLine + offset.y - t.strikethroughBaseline) >= kBaselineSlack))
                    endStrikethrough(i > line.lastVisibleCharacterIndex ? lastVisible : r);
                else if (next != nullptr && !next->fontAsset.IsNull() && !r.fontAsset.IsNull() &&
                         next->fontAsset->GetInstanceID() != r.fontAsset->GetInstanceID())
                    endStrikethrough(r);
                else if (!isShown)
                    endStrikethrough(records[static_cast<size_t>(i - 1)]);
            }
        }
        else if (t.strikethroughStarted)
            endStrikethrough(records[static_cast<size_t>(i - 1)]);

        // Highlight.
        if (HasStyle(r.style, VLD_FontStyles::Highlight))
        {
            bool goesOn = true;
            if (isShown)
            {
                if (!t.highlightStarted)
                {
                    if (mayBegin)
                    {
                        t.highlightStarted = true;
                        // The box starts inside out, with its low corner very high and its high
                        // corner very low, so the first character's minimum and maximum replace
                        // both.
                        t.highlightStart = Vector3{s_largePositiveVector2.x, s_largePositiveVector2.y, 0.0f};
                        t.highlightEnd = Vector3{s_largeNegativeVector2.x, s_largeNegativeVector2.y, 0.0f};
                        t.highlightColor = r.highlightColor;
                    }
                    else
                        goesOn = false;
                }
            }
            else if (!t.highlightStarted)
                goesOn = false;
            if (goesOn && t.highlightStarted)
            {
                if (SameColor(t.highlightColor, r.highlightColor))
                {
                    t.highlightStart.x = std::min(t.highlightStart.x, r.bottomLeft.x);
                    t.highlightStart.y = std::min(t.highlightStart.y, r.descender);
                    t.highlightEnd.x = std::max(t.highlightEnd.x, r.topRight.x);
                    t.highlightEnd.y = std::max(t.highlightEnd.y, r.ascender);
                }
                else
                {
                    // On a change of colour the border is put midway between the two characters,
                    // so the highlights meet without a gap. An old end at 10 and a new left edge
                    // at 12 meet at 11.
                    t.highlightEnd.x = (t.highlightEnd.x + r.bottomLeft.x) / 2.0f;
                    t.highlightEnd.y = std::max(t.highlightEnd.y, r.ascender);
                    Vector3 start = t.highlightStart;
                    start.y = std::min(start.y, r.descender);
                    DrawTextHighlight(start, t.highlightEnd, vertexIndex, t.highlightColor);
                    // The new run starts at the shared border and the old top, and ends at this
                    // character's right edge and descender. A further character in the same colour
                    // then widens the box through the minimum and maximum above.
                    t.highlightStart = t.highlightEnd;
                    t.highlightEnd = Vector3{r.topRight.x, r.descender, 0.0f};
                    t.highlightColor = r.highlightColor;
                }
                const bool runGoesOn = count != 1 && i != line.lastCharacterIndex &&
                                       i < line.lastVisibleCharacterIndex && isShown;
                if (!runGoesOn)
                {
                    // The run is closed at the end of the line, at the last visible character or
                    // where text stops being shown, so one box never spans two lines.
                    DrawTextHighlight(t.highlightStart, t.highlightEnd, vertexIndex, t.highlightColor);
                    t.highlightStarted = false;
                }
            }
        }
        else if (t.highlightStarted)
        {
            // This character is not highlighted, so the box is drawn as it stood after the one
            // before.
            DrawTextHighlight(t.highlightStart, t.highlightEnd, vertexIndex, t.highlightColor);
            t.highlightStarted = false;
        }
    }

    m_textInfo->characterCount = m_characterCount;
    m_textInfo->spriteCount = m_spriteCount;
    // Reads the last record, so the text must have at least one character when this method is
    // called. Line numbers count from 0, hence the added 1.
    m_textInfo->lineCount = records[static_cast<size_t>(count - 1)].lineNumber + 1;
    // A text in which no word was recorded, such as one of punctuation alone, still reports one
    // word.
    m_textInfo->wordCount = t.wordCount == 0 ? 1 : m_textInfo->wordCount;
    m_textInfo->pageCount = m_pageNumber + 1;

    // The records, extents and totals are filled in either way; only the upload depends on the
    // render mode and on the component being active.
    if (m_renderMode == VLD_TextRenderFlags::Render && IsActive())
        HandOverMeshes();
    // Raised last and regardless of the upload, so listeners find the totals and buffers of this
    // layout complete.
    VLD_ChangeEvents::RaiseTextChanged(this);
}
} // namespace Veldtype
