/*
 * Rewrites the vertices of a graphic's mesh to add shadows, outlines or position-based texture
 * coordinates. Shadow and Outline pull the mesh out as a triangle list, let ApplyShadowZeroAlloc
 * add offset copies and put the result back, while PositionAsUV1 edits the vertices in place. The
 * Shadow setters mark the graphic's vertices dirty so that the mesh is built again with the new
 * values.
 */
#include "ScriptAPI/UI/MeshEffects.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Utility/ListStash.h"

namespace QuarnEngine::UI
{
namespace
{
using ScriptRuntime::Ref;
using VertexList = System::Collections::Generic::List<UIVertex>;

constexpr float kMaxEffectDistance = 600.0f;

// The builder's triangle stream through a pooled list the rewrite works on, then back into the builder.
template <class Rewrite> void RewriteStream(const Ref<VertexHelper>& vh, Rewrite&& rewrite)
{
    StashedList<UIVertex> stashed;
    const Ref<VertexList>& stream = stashed.Get();
    vh->GetUIVertexStream(stream);
    rewrite(stream);
    // The stream now holds the full mesh; without this the old vertices would stay beside the new
    // ones.
    vh->Clear();
    vh->AddUIVertexTriangleStream(stream);
}
} // namespace

void Shadow::MarkVerticesDirty()
{
    if (Ref<Graphic> target = get_graphic())
        target->SetVerticesDirty();
}

void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    MarkVerticesDirty();
}

void Shadow::set_effectDistance(Vector2 value)
{
    const Vector2 clamped{Mathf::Clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance),
                          Mathf::Clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance)};
    // Compared after clamping: asking for 700 while 600 is set marks nothing.
    if (Vector2::op_Equality(m_EffectDistance, clamped))
        return;
    m_EffectDistance = clamped;
    MarkVerticesDirty();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    MarkVerticesDirty();
}

void Shadow::ApplyShadowZeroAlloc(Ref<VertexList> verts, Color32 color, int32_t start, int32_t end, float x, float y)
{
    verts->EnsureCapacity(verts->Count() + end - start);
    for (int32_t i = start; i < end; ++i)
    {
        // The untouched vertex goes to the end and its old slot takes the shadow, so the shadow
        // comes earlier in the stream and is drawn underneath.
        UIVertex vertex = (*verts)[i];
        verts->Add(vertex);
        const uint8_t sourceAlpha = vertex.color.a;
        vertex.position.x += x;
        vertex.position.y += y;
        vertex.color = color;
        // With a colour alpha of 128 and a vertex alpha of 128 the shadow gets 128 * 128 / 255 =
        // 64, so a faded graphic casts a fainter shadow.
        if (m_UseGraphicAlpha)
            vertex.color.a = static_cast<uint8_t>(color.a * sourceAlpha / 255);
        (*verts)[i] = vertex;
    }
}

void Shadow::ApplyShadow(Ref<VertexList> verts, Color32 color, int32_t start, int32_t end, float x, float y)
{
    ApplyShadowZeroAlloc(verts, color, start, end, x, y);
}

void Shadow::ModifyMesh(Ref<VertexHelper> vh)
{
    if (!IsActive())
        return;
    RewriteStream(vh, [this](const Ref<VertexList>& stream) {
        ApplyShadowZeroAlloc(stream, Color32::op_Implicit(m_EffectColor), 0, stream->Count(), m_EffectDistance.x,
                             m_EffectDistance.y);
    });
}

void Outline::ModifyMesh(Ref<VertexHelper> vh)
{
    if (!IsActive())
        return;
    RewriteStream(vh, [this](const Ref<VertexList>& stream) {
        const int32_t n = stream->Count();
        stream->EnsureCapacity(5 * n);
        const Color32 color = Color32::op_Implicit(m_EffectColor);
        const float dx = m_EffectDistance.x, dy = m_EffectDistance.y;
        const float offsets[4][2] = {{dx, dy}, {dx, -dy}, {-dx, dy}, {-dx, -dy}};
        // Each pass shadows the originals where the previous pass appended them. With n = 6, pass
        // 0 works on 0 to 5 and moves the originals to 6 to 11; after pass 3 they sit at 24 to 29,
        // behind all four copies.
        for (int32_t pass = 0; pass < 4; ++pass)
            ApplyShadowZeroAlloc(stream, color, pass * n, (pass + 1) * n, offsets[pass][0], offsets[pass][1]);
    });
}

void PositionAsUV1::ModifyMesh(Ref<VertexHelper> vh)
{
    UIVertex vertex{};
    for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
    {
        vh->PopulateUIVertex(vertex, i);
        vertex.uv1 = Vector2{vertex.position.x, vertex.position.y};
        vh->SetUIVertex(vertex, i);
    }
}
} // namespace QuarnEngine::UI
