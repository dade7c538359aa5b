#pragma once
// QuarnEngine.Mesh: the script face of an engine mesh: a new empty mesh, its vertex count, and its vertex
// positions, normals, tangents, colours and first four texture-coordinate sets as arrays (each read makes
// a new one; a channel the mesh lacks reads as an empty array, and writing an empty or null array removes
// the channel). A mesh that is not readable logs the channel it was asked for and reads empty, writes
// nothing. A destroyed mesh raises NullReferenceException. Sub-mesh indices are set with their topology and read back as stored or as
// triangles (sub-mesh -1: every sub-mesh's in order); a sub-mesh out of range logs and reads empty.
// Meshes (or one sub-mesh of each) combine into this one. Main thread.
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"

#include <cstdint>

namespace QuarnEngine
{
namespace Rendering
{
// The vertex channels, by the engine's channel numbers.
enum class VertexAttribute : int32_t
{
    Position = 0,
    Normal = 1,
    Tangent = 2,
    Color = 3,
    TexCoord0 = 4,
    TexCoord1 = 5,
    TexCoord2 = 6,
    TexCoord3 = 7,
    TexCoord4 = 8,
    TexCoord5 = 9,
    TexCoord6 = 10,
    TexCoord7 = 11,
    BlendWeight = 12,
    BlendIndices = 13,
};
} // namespace Rendering

// How a sub-mesh's indices make primitives, by the engine's numbers.
enum class MeshTopology : int32_t
{
    Triangles = 0,
    Quads = 2,
    Lines = 3,
    LineStrip = 4,
    Points = 5,
};

class Mesh;

// One input of a combine: the mesh (by instance ID), its sub-mesh, the matrix into the target's space
// and the lightmap scale-offsets of its second and third texture-coordinate sets.
struct CombineInstance
{
    SCRIPT_STRUCT(CombineInstance)
    int32_t m_MeshInstanceID;
    int32_t m_SubMeshIndex;
    Matrix4x4 m_Transform;
    Vector4 m_LightmapScaleOffset;
    Vector4 m_RealtimeLightmapScaleOffset;
};

class Mesh : public Object
{
    SCRIPT_CLASS(Mesh, Object)

public:
    // A new, empty mesh.
    void Ctor();

    int32_t get_vertexCount();
    bool get_canAccess();
    bool HasVertexAttribute(Rendering::VertexAttribute attribute);

    ScriptRuntime::Ref<System::Array<Vector3>> get_vertices();
    void set_vertices(ScriptRuntime::Ref<System::Array<Vector3>> vertices);
    // Replaces the list's contents with the positions.
    void GetVertices(ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> vertices);
    // The list's elements as the channel; an empty (or null) list removes it, as the array setters do.
    void SetVertices(ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> vertices);
    // Texture-coordinate set 0..7 (channels 4..11); another index logs an error and changes nothing.
    void SetUVs(int32_t channel, ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uvs);
    ScriptRuntime::Ref<System::Array<Vector3>> get_normals();
    void set_normals(ScriptRuntime::Ref<System::Array<Vector3>> normals);
    ScriptRuntime::Ref<System::Array<Vector4>> get_tangents();
    void set_tangents(ScriptRuntime::Ref<System::Array<Vector4>> tangents);
    ScriptRuntime::Ref<System::Array<Color>> get_colors();
    void set_colors(ScriptRuntime::Ref<System::Array<Color>> colors);
    // The first to fourth texture-coordinate sets, two components each.
    ScriptRuntime::Ref<System::Array<Vector2>> get_uv();
    void set_uv(ScriptRuntime::Ref<System::Array<Vector2>> uv);
    ScriptRuntime::Ref<System::Array<Vector2>> get_uv2();
    void set_uv2(ScriptRuntime::Ref<System::Array<Vector2>> uv);
    ScriptRuntime::Ref<System::Array<Vector2>> get_uv3();
    void set_uv3(ScriptRuntime::Ref<System::Array<Vector2>> uv);
    ScriptRuntime::Ref<System::Array<Vector2>> get_uv4();
    void set_uv4(ScriptRuntime::Ref<System::Array<Vector2>> uv);
    // Empties the geometry back to one empty sub-mesh; the layout of the channels stays when asked.
    void Clear();
    void Clear(bool keepVertexLayout);

    int32_t get_subMeshCount();
    // A negative count raises ArgumentException.
    void set_subMeshCount(int32_t value);
    // Sub-mesh -1 first leaves the mesh one sub-mesh and sets that one. Indices at or past the vertex
    // count are refused with an error and change nothing.
    void SetIndices(ScriptRuntime::Ref<System::Array<int32_t>> indices, MeshTopology topology, int32_t submesh);
    void SetTriangles(ScriptRuntime::Ref<System::Array<int32_t>> triangles, int32_t submesh);
    // The same without working out the bounds, for a caller that recalculates them next (the
    // sub-mesh's box and the mesh's bounds are stale until then).
    SCRIPT_HIDDEN void SetTrianglesWithoutBounds(ScriptRuntime::Ref<System::Array<int32_t>> triangles, int32_t submesh);
    // The list's triangles the same way, read from its storage.
    SCRIPT_HIDDEN void SetTrianglesWithoutBounds(ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> triangles,
                                                 int32_t submesh);
    // A geometry builder's whole hand-over (Color32 colours, texture coordinate sets 0 to 3 of two
    // floats): what Clear, the position, colour, texture coordinate, normal and tangent setters,
    // SetTrianglesWithoutBounds and RecalculateBounds leave, in one pass over the vertices. Each array
    // holds the record's vertex count (at least one) of elements.
    SCRIPT_HIDDEN void SetChannelArrays(const ScriptBindingRecords::MeshChannelArrays& arrays);
    // The same hand-over with float colours and no triangles, from bytes of no alignment (a stream's).
    SCRIPT_HIDDEN void SetChannelBytes(const ScriptBindingRecords::MeshChannelBytes& bytes);
    // The channel as its getter reads it (dimension floats a vertex, colours as floats), into the front of
    // floats, an array the caller keeps from one mesh to the next instead of taking a new one a channel;
    // it must hold the vertex count times dimension floats (ArgumentException otherwise). The elements
    // written: none when the mesh lacks the channel or cannot be read (logged, as the getter logs).
    SCRIPT_HIDDEN int32_t CopyChannel(Rendering::VertexAttribute channel, int32_t dimension,
                                      System::Array<float>& floats);
    // The record's channels as CopyChannel reads each, every one in one pass over the vertices, straight
    // into the record's destinations (a stream's bytes, say: no array between). False, with the mesh's
    // log line, when the mesh cannot be read (logged as for its positions) or lacks a channel named.
    SCRIPT_HIDDEN bool CopyChannels(const ScriptBindingRecords::MeshChannelCopy& copy);
    // A text's placed quads and their two triangles each, written from the placed vertices in one pass
    // (no channel lists between them): their three channels alone when the record's constant ones are
    // what a canvas reads for missing channels.
    SCRIPT_HIDDEN void SetQuadVertices(const ScriptBindingRecords::MeshQuadVertices& quads);
    // A laid-out text's positions, Color32 colours and first two texture coordinate sets: what their
    // array setters and RecalculateBounds leave, in one pass over the vertices, when the mesh can be read
    // and holds those channels (floats, colours too) for the record's vertex count. False, nothing
    // written, otherwise: the caller takes the setters.
    SCRIPT_HIDDEN bool SetLaidOutChannels(const ScriptBindingRecords::MeshLaidOutChannels& channels);
    // The list's elements as the channel, as the array setters take an array of them.
    SCRIPT_HIDDEN void SetNormalsFromList(ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> normals);
    SCRIPT_HIDDEN void SetTangentsFromList(ScriptRuntime::Ref<System::Collections::Generic::List<Vector4>> tangents);
    ScriptRuntime::Ref<System::Array<int32_t>> GetIndices(int32_t submesh);
    ScriptRuntime::Ref<System::Array<int32_t>> GetTriangles(int32_t submesh);
    // Every sub-mesh's primitives as one triangle list (a quad a, b, c, d as a, b, c and a, c, d).
    ScriptRuntime::Ref<System::Array<int32_t>> get_triangles();
    // Bounds from the positions; normals as each vertex's sum of its triangles' area-weighted normals,
    // normalised. A mesh that is not readable logs and keeps both.
    void RecalculateBounds();
    void RecalculateNormals();
    MeshTopology GetTopology(int32_t submesh);
    // Texture-coordinate set 0..7 as three components (missing components and a missing set read as
    // zeros) into the list, replacing its contents.
    void GetUVs(int32_t channel, ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> uvs);
    // The instances' vertices (moved by their matrices when asked) and indices, into one sub-mesh or one
    // per instance; the scale-offsets are read only with lightmap data.
    void CombineMeshes(ScriptRuntime::Ref<System::Array<CombineInstance>> combine, bool mergeSubMeshes,
                       bool useMatrices, bool hasLightmapData);

private:
    SCRIPT_HIDDEN void WriteIndices(ScriptRuntime::Ref<System::Array<int32_t>> indices, MeshTopology topology,
                                    int32_t submesh, bool calculateBounds);
    SCRIPT_HIDDEN bool CanAccess(Rendering::VertexAttribute channel);
    // The channel as a new array of dimension-component elements; empty when the mesh lacks it.
    SCRIPT_HIDDEN ScriptRuntime::ArrayObject* ReadChannel(Rendering::VertexAttribute channel, int32_t dimension,
                                                          ScriptRuntime::ArrayObject* empty);
    SCRIPT_HIDDEN void WriteChannel(Rendering::VertexAttribute channel, int32_t dimension,
                                    ScriptRuntime::ArrayObject* values);
    // The first count elements of values (a list's storage may be longer than the list).
    SCRIPT_HIDDEN void WriteChannel(Rendering::VertexAttribute channel, int32_t dimension,
                                    ScriptRuntime::ArrayObject* values, int32_t count);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::Rendering::VertexAttribute)
SCRIPT_ENUM(QuarnEngine::MeshTopology)
