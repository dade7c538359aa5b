#include "ScriptAPI/UI/VertexHelper.h"

#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Utility/ListStash.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <algorithm>

namespace QuarnEngine::UI
{
namespace
{
using ScriptRuntime::Ref;
using System::Collections::Generic::List;

// Meshes index their vertices with 16 bits, less a margin the canvas keeps.
constexpr int32_t kMaxVertexCount = 65000;

template <class T> void AppendArray(const Ref<List<T>>& list, const Ref<System::Array<T>>& items)
{
    if (items.IsNull())
        return;
    for (const T& item : *items.Get())
        list->Add(item);
}

template <class T> void Give(Ref<List<T>>& list)
{
    ListStash<T>::Recycle(list);
    list = nullptr;
}

} // namespace

void VertexHelper::Ctor()
{
    Object::Ctor();
}

void VertexHelper::Ctor(Ref<Mesh> m)
{
    Object::Ctor();
    InitializeListIfRequired();
    AppendArray(m_Positions, m->get_vertices());
    if (Ref<System::Array<Color>> colors = m->get_colors(); !colors.IsNull())
        for (const Color& color : *colors.Get())
            m_Colors->Add(Color32::op_Implicit(color));
    AppendArray(m_Uv0S, m->get_uv());
    AppendArray(m_Uv1S, m->get_uv2());
    AppendArray(m_Uv2S, m->get_uv3());
    AppendArray(m_Uv3S, m->get_uv4());
    AppendArray(m_Normals, m->get_normals());
    AppendArray(m_Tangents, m->get_tangents());
    AppendArray(m_Indices, m->GetIndices(0));
}

void VertexHelper::InitializeListIfRequired()
{
    if (m_ListsInitalized)
        return;
    m_Positions = ListStash<Vector3>::Acquire();
    m_Colors = ListStash<Color32>::Acquire();
    m_Uv0S = ListStash<Vector2>::Acquire();
    m_Uv1S = ListStash<Vector2>::Acquire();
    m_Uv2S = ListStash<Vector2>::Acquire();
    m_Uv3S = ListStash<Vector2>::Acquire();
    m_Normals = ListStash<Vector3>::Acquire();
    m_Tangents = ListStash<Vector4>::Acquire();
    m_Indices = ListStash<int32_t>::Acquire();
    m_ListsInitalized = true;
}

void VertexHelper::Dispose()
{
    if (!m_ListsInitalized)
        return;
    Give(m_Positions);
    Give(m_Colors);
    Give(m_Uv0S);
    Give(m_Uv1S);
    Give(m_Uv2S);
    Give(m_Uv3S);
    Give(m_Normals);
    Give(m_Tangents);
    Give(m_Indices);
    m_ListsInitalized = false;
}

void VertexHelper::Clear()
{
    if (!m_ListsInitalized)
        return;
    m_Positions->Clear();
    m_Colors->Clear();
    m_Uv0S->Clear();
    m_Uv1S->Clear();
    m_Uv2S->Clear();
    m_Uv3S->Clear();
    m_Normals->Clear();
    m_Tangents->Clear();
    m_Indices->Clear();
}

int32_t VertexHelper::get_currentVertCount()
{
    return m_Positions.IsNull() ? 0 : m_Positions->Count();
}

int32_t VertexHelper::get_currentIndexCount()
{
    return m_Indices.IsNull() ? 0 : m_Indices->Count();
}

void VertexHelper::CheckVertexIndex(int32_t i)
{
    InitializeListIfRequired();
    if (i < 0 || i >= m_Positions->Count())
        ScriptRuntime::ThrowIndexOutOfRange();
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int32_t i)
{
    CheckVertexIndex(i);
    vertex.position = (*m_Positions)[i];
    vertex.color = (*m_Colors)[i];
    vertex.uv0 = (*m_Uv0S)[i];
    vertex.uv1 = (*m_Uv1S)[i];
    vertex.uv2 = (*m_Uv2S)[i];
    vertex.uv3 = (*m_Uv3S)[i];
    vertex.normal = (*m_Normals)[i];
    vertex.tangent = (*m_Tangents)[i];
}

void VertexHelper::SetUIVertex(UIVertex vertex, int32_t i)
{
    CheckVertexIndex(i);
    (*m_Positions)[i] = vertex.position;
    (*m_Colors)[i] = vertex.color;
    (*m_Uv0S)[i] = vertex.uv0;
    (*m_Uv1S)[i] = vertex.uv1;
    (*m_Uv2S)[i] = vertex.uv2;
    (*m_Uv3S)[i] = vertex.uv3;
    (*m_Normals)[i] = vertex.normal;
    (*m_Tangents)[i] = vertex.tangent;
}

void VertexHelper::FillMesh(Ref<Mesh> mesh)
{
    InitializeListIfRequired();
    const int32_t count = m_Positions->Count();
    if (count >= kMaxVertexCount)
    {
        mesh->Clear();
        ScriptRuntime::ThrowArgument("Mesh can not have more than 65000 vertices");
    }
    // Lists of one length (what the builder's own calls keep) go to the mesh in one pass, bounds taken
    // once; lists a mesh of fewer channels left uneven take the setters one by one, which refuse them.
    if (count > 0 && m_Colors->Count() == count && m_Uv0S->Count() == count && m_Uv1S->Count() == count &&
        m_Uv2S->Count() == count && m_Uv3S->Count() == count && m_Normals->Count() == count &&
        m_Tangents->Count() == count)
    {
        ScriptBindingRecords::MeshChannelArrays arrays{};
        arrays.positions = &m_Positions->ItemsArray().Get()->Data()->x;
        arrays.colors = &m_Colors->ItemsArray().Get()->Data()->r;
        const Ref<List<Vector2>>* sets[4] = {&m_Uv0S, &m_Uv1S, &m_Uv2S, &m_Uv3S};
        for (int32_t set = 0; set < 4; ++set)
            arrays.texCoords[set] = &(*sets[set])->ItemsArray().Get()->Data()->x;
        arrays.normals = &m_Normals->ItemsArray().Get()->Data()->x;
        arrays.tangents = &m_Tangents->ItemsArray().Get()->Data()->x;
        arrays.vertexCount = count;
        arrays.triangles = m_Indices->Count() != 0 ? m_Indices->ItemsArray().Get()->Data() : nullptr;
        arrays.indexCount = m_Indices->Count();
        mesh->SetChannelArrays(arrays);
        return;
    }
    mesh->Clear();
    // The lists' own storage goes to the setters (which copy it); only the colours are converted.
    mesh->SetVertices(m_Positions);
    const int32_t colorCount = m_Colors->Count();
    if (m_ColorArray.IsNull() || m_ColorArray->Length() != colorCount)
        m_ColorArray = System::Array<Color>::New(colorCount);
    Color* converted = m_ColorArray.Get()->Data();
    const Color32* colors = colorCount != 0 ? m_Colors->ItemsArray().Get()->Data() : nullptr;
    for (int32_t i = 0; i < colorCount; ++i)
        converted[i] = Color{colors[i].r / 255.0f, colors[i].g / 255.0f, colors[i].b / 255.0f, colors[i].a / 255.0f};
    mesh->set_colors(m_ColorArray);
    mesh->SetUVs(0, m_Uv0S);
    mesh->SetUVs(1, m_Uv1S);
    mesh->SetUVs(2, m_Uv2S);
    mesh->SetUVs(3, m_Uv3S);
    mesh->SetNormalsFromList(m_Normals);
    mesh->SetTangentsFromList(m_Tangents);
    // The bounds below cover the sub-mesh too: the triangles' setter need not work them out first.
    mesh->SetTrianglesWithoutBounds(m_Indices, 0);
    mesh->RecalculateBounds();
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector2 uv2, Vector2 uv3,
                           Vector3 normal, Vector4 tangent)
{
    InitializeListIfRequired();
    m_Positions->Add(position);
    m_Colors->Add(color);
    m_Uv0S->Add(uv0);
    m_Uv1S->Add(uv1);
    m_Uv2S->Add(uv2);
    m_Uv3S->Add(uv3);
    m_Normals->Add(normal);
    m_Tangents->Add(tangent);
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent)
{
    AddVert(position, color, uv0, uv1, Vector2{0.0f, 0.0f}, Vector2{0.0f, 0.0f}, normal, tangent);
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0)
{
    AddVert(position, color, uv0, Vector2{0.0f, 0.0f}, s_DefaultNormal, s_DefaultTangent);
}

void VertexHelper::AddVert(UIVertex v)
{
    AddVert(v.position, v.color, v.uv0, v.uv1, v.uv2, v.uv3, v.normal, v.tangent);
}

void VertexHelper::AddTriangle(int32_t idx0, int32_t idx1, int32_t idx2)
{
    InitializeListIfRequired();
    m_Indices->Add(idx0);
    m_Indices->Add(idx1);
    m_Indices->Add(idx2);
}

void VertexHelper::AddUIVertexQuad(Ref<System::Array<UIVertex>> verts)
{
    constexpr int32_t kCorners = 4;
    System::Array<UIVertex>& corners = *verts.Get();
    if (corners.Length() < kCorners)
    {
        // Appends what there is, then raises on the first corner missing.
        const int32_t start = get_currentVertCount();
        for (int32_t i = 0; i < kCorners; ++i)
        {
            const UIVertex& v = corners[i];
            AddVert(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent);
        }
        AddTriangle(start, start + 1, start + 2);
        AddTriangle(start + 2, start + 3, start);
        return;
    }
    AddUIVertexQuads(corners.Data(), kCorners);
}

void VertexHelper::AddUIVertexQuads(const UIVertex* vertices, int32_t count)
{
    AppendQuads(vertices, count, [](const Vector3& position) { return position; });
}

void VertexHelper::AddScaledUIVertexQuads(const UIVertex* vertices, int32_t count, float scale, Vector2 offset)
{
    AppendScaledQuads(vertices, count, scale, offset);
}

void VertexHelper::AddScaledUIVertexQuads(const PlacedTextVertex* vertices, int32_t count, float scale, Vector2 offset)
{
    AppendScaledQuads(vertices, count, scale, offset);
}

template <class Vertex> void VertexHelper::AppendScaledQuads(const Vertex* vertices, int32_t count, float scale, Vector2 offset)
{
    if (offset == Vector2{0.0f, 0.0f})
        AppendQuads(vertices, count, [scale](const Vector3& p) { return Vector3{p.x * scale, p.y * scale, p.z * scale}; });
    else
        AppendQuads(vertices, count, [scale, offset](const Vector3& p) {
            Vector3 placed{p.x * scale, p.y * scale, p.z * scale};
            placed.x += offset.x;
            placed.y += offset.y;
            return placed;
        });
}

namespace
{
// The channels a placed text vertex does not hold are the plain vertex's.
const UIVertex& PlainVertex()
{
    static const UIVertex s_Plain = UIVertex::get_simpleVert();
    return s_Plain;
}
Vector3 NormalOf(const UIVertex& v)
{
    return v.normal;
}
Vector3 NormalOf(const PlacedTextVertex&)
{
    return PlainVertex().normal;
}
Vector4 TangentOf(const UIVertex& v)
{
    return v.tangent;
}
Vector4 TangentOf(const PlacedTextVertex&)
{
    return PlainVertex().tangent;
}
Vector2 SecondCoordinatesOf(const UIVertex& v)
{
    return v.uv1;
}
Vector2 SecondCoordinatesOf(const PlacedTextVertex&)
{
    return PlainVertex().uv1;
}
} // namespace

template <class Vertex, class Place> void VertexHelper::AppendQuads(const Vertex* vertices, int32_t count, Place place)
{
    InitializeListIfRequired();
    count -= count % 4;
    if (count <= 0)
        return;
    const int32_t start = get_currentVertCount();
    // Each channel grows once and is written in the one pass over the vertices.
    Vector3* positions = m_Positions->AppendSlots(count);
    Color32* colors = m_Colors->AppendSlots(count);
    Vector2* uv0 = m_Uv0S->AppendSlots(count);
    Vector2* uv1 = m_Uv1S->AppendSlots(count);
    Vector2* uv2 = m_Uv2S->AppendSlots(count);
    Vector2* uv3 = m_Uv3S->AppendSlots(count);
    Vector3* normals = m_Normals->AppendSlots(count);
    Vector4* tangents = m_Tangents->AppendSlots(count);
    int32_t* indices = m_Indices->AppendSlots(count / 4 * 6);
    for (int32_t i = 0; i < count; ++i)
    {
        const Vertex& v = vertices[i];
        positions[i] = place(v.position);
        colors[i] = v.color;
        uv0[i] = v.uv0;
        uv1[i] = SecondCoordinatesOf(v);
        uv2[i] = Vector2{0.0f, 0.0f};
        uv3[i] = Vector2{0.0f, 0.0f};
        normals[i] = NormalOf(v);
        tangents[i] = TangentOf(v);
    }
    for (int32_t q = 0; q < count / 4; ++q)
    {
        const int32_t corner = start + 4 * q;
        int32_t* quad = indices + 6 * q;
        quad[0] = corner;
        quad[1] = corner + 1;
        quad[2] = corner + 2;
        quad[3] = corner + 2;
        quad[4] = corner + 3;
        quad[5] = corner;
    }
}

void VertexHelper::AddUIVertexStream(Ref<List<UIVertex>> verts, Ref<List<int32_t>> indices)
{
    InitializeListIfRequired();
    if (!verts.IsNull())
        CanvasRenderer::SplitUIVertexStreams(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals,
                                             m_Tangents);
    if (!indices.IsNull())
        for (int32_t i = 0; i < indices->Count(); ++i)
            m_Indices->Add((*indices)[i]);
}

void VertexHelper::AddUIVertexTriangleStream(Ref<List<UIVertex>> verts)
{
    if (verts.IsNull())
        return;
    InitializeListIfRequired();
    CanvasRenderer::SplitUIVertexStreams(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals,
                                         m_Tangents, m_Indices);
}

void VertexHelper::GetUIVertexStream(Ref<List<UIVertex>> stream)
{
    if (stream.IsNull())
        return;
    InitializeListIfRequired();
    CanvasRenderer::CreateUIVertexStream(stream, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals,
                                         m_Tangents, m_Indices);
}

Ref<Graphic> BaseMeshEffect::get_graphic()
{
    if (!m_Graphic)
        m_Graphic = get_gameObject()->GetComponent<Graphic>();
    return m_Graphic;
}

void BaseMeshEffect::MarkGraphicDirty()
{
    if (Ref<Graphic> target = get_graphic())
        target->SetVerticesDirty();
}

void BaseMeshEffect::OnEnable()
{
    MarkGraphicDirty();
}

void BaseMeshEffect::OnDisable()
{
    MarkGraphicDirty();
}

void BaseMeshEffect::OnDidApplyAnimationProperties()
{
    MarkGraphicDirty();
}

void BaseMeshEffect::ModifyMesh(Ref<Mesh> mesh)
{
    Ref<VertexHelper> vh = ScriptRuntime::New<VertexHelper>(mesh);
    struct DisposeOnExit
    {
        Ref<VertexHelper> helper;
        ~DisposeOnExit() { helper->Dispose(); }
    } guard{vh};
    ModifyMesh(vh);
    vh->FillMesh(mesh);
}
} // namespace QuarnEngine::UI
