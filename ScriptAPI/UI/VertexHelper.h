#pragma once
// Where a graphic's geometry is assembled before it goes into a mesh for its canvas renderer: one list
// per vertex channel and a triangle index list, all taken from the shared list stash on first use and
// given back by Dispose. Mesh modifiers on the graphic's object rewrite the vertices in place. A mesh
// takes at most 64999 vertices from a builder. Main thread.
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/TextRendering/UIVertex.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace QuarnEngine::UI
{
class Graphic;

class VertexHelper : public System::Object
{
    SCRIPT_CLASS(VertexHelper, System::Object)

public:
    // An empty builder; no lists are taken until one is needed.
    void Ctor();
    // The mesh's channels and the indices of its first sub-mesh.
    void Ctor(ScriptRuntime::Ref<Mesh> m);

    void Dispose();
    // Empties the lists, keeping their capacity; a builder without lists stays without.
    void Clear();
    int32_t get_currentVertCount();
    int32_t get_currentIndexCount();
    void PopulateUIVertex(UIVertex& vertex, int32_t i);
    void SetUIVertex(UIVertex vertex, int32_t i);
    // Clears the mesh, then writes the channels and the triangles; 65000 vertices or more raise
    // ArgumentException and leave the mesh empty.
    void FillMesh(ScriptRuntime::Ref<Mesh> mesh);
    void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector2 uv2, Vector2 uv3, Vector3 normal,
                 Vector4 tangent);
    void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent);
    void AddVert(Vector3 position, Color32 color, Vector2 uv0);
    void AddVert(UIVertex v);
    void AddTriangle(int32_t idx0, int32_t idx1, int32_t idx2);
    // Four vertices (uv2 and uv3 dropped) and the quad's two triangles; a shorter array raises
    // IndexOutOfRangeException after appending what it has.
    void AddUIVertexQuad(ScriptRuntime::Ref<System::Array<UIVertex>> verts);
    // The quads of count vertices (a multiple of four) in a row, each added as AddUIVertexQuad adds
    // one, with one append a channel for a run of them (a text adds hundreds of quads a rebuild).
    SCRIPT_HIDDEN void AddUIVertexQuads(const UIVertex* vertices, int32_t count);
    // The same with each position scaled, then moved in x and y by offset (a text's quads in its units,
    // snapped to the pixel grid).
    SCRIPT_HIDDEN void AddScaledUIVertexQuads(const UIVertex* vertices, int32_t count, float scale, Vector2 offset);
    // The same from placed text vertices, whose normal, tangent and other coordinates are the plain
    // vertex's.
    SCRIPT_HIDDEN void AddScaledUIVertexQuads(const PlacedTextVertex* vertices, int32_t count, float scale, Vector2 offset);
    // The vertices' channels appended; the indices appended as they are (not offset).
    void AddUIVertexStream(ScriptRuntime::Ref<System::Collections::Generic::List<UIVertex>> verts,
                           ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> indices);
    // The vertices read as consecutive triangles.
    void AddUIVertexTriangleStream(ScriptRuntime::Ref<System::Collections::Generic::List<UIVertex>> verts);
    // One vertex per index: the triangle list expanded.
    void GetUIVertexStream(ScriptRuntime::Ref<System::Collections::Generic::List<UIVertex>> stream);

    static inline Vector3 s_DefaultNormal{0.0f, 0.0f, -1.0f};
    static inline Vector4 s_DefaultTangent{1.0f, 0.0f, 0.0f, -1.0f};

private:
    SCRIPT_HIDDEN void InitializeListIfRequired();
    SCRIPT_HIDDEN void CheckVertexIndex(int32_t i);
    template <class Vertex, class Place>
    SCRIPT_HIDDEN void AppendQuads(const Vertex* vertices, int32_t count, Place place);
    template <class Vertex>
    SCRIPT_HIDDEN void AppendScaledQuads(const Vertex* vertices, int32_t count, float scale, Vector2 offset);

    ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> m_Positions;
    ScriptRuntime::Ref<System::Collections::Generic::List<Color32>> m_Colors;
    ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> m_Uv0S;
    ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> m_Uv1S;
    ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> m_Uv2S;
    ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> m_Uv3S;
    ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> m_Normals;
    ScriptRuntime::Ref<System::Collections::Generic::List<Vector4>> m_Tangents;
    ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> m_Indices;
    bool m_ListsInitalized = false;
    // The float colours FillMesh hands to the mesh's colour setter (which copies them), kept while the
    // count stays, so that refilling meshes of one size allocates nothing.
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Array<Color>> m_ColorArray;
};

// A component that rewrites the geometry of the graphic on its object after the graphic built it.
class IMeshModifier
{
    SCRIPT_INTERFACE(IMeshModifier)

public:
    // The mesh form, called by the graphic's mesh-object generation only.
    virtual void ModifyMesh(ScriptRuntime::Ref<Mesh> mesh) = 0;
    virtual void ModifyMesh(ScriptRuntime::Ref<VertexHelper> vh) = 0;
};

// The base of mesh effects: turning on or off (or being animated) marks the graphic's vertices dirty.
// The graphic calls every modifier on its object, enabled or not, so an effect tests IsActive itself.
class BaseMeshEffect : public UIBehaviour, public IMeshModifier
{
    SCRIPT_CLASS(BaseMeshEffect, UIBehaviour)

public:
    // The graphic on this object, looked up again while the cached one is not alive.
    ScriptRuntime::Ref<Graphic> get_graphic();
    // Through a temporary builder made from the mesh, which goes back to the pool also when the
    // effect raises.
    void ModifyMesh(ScriptRuntime::Ref<Mesh> mesh) override;
    void ModifyMesh(ScriptRuntime::Ref<VertexHelper> vh) override = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;

private:
    SCRIPT_HIDDEN void MarkGraphicDirty();

    ScriptRuntime::Ref<Graphic> m_Graphic;
};
} // namespace QuarnEngine::UI
