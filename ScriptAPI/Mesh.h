#pragma once
// QuarnEngine.Mesh: the script face of an engine mesh: a new empty mesh, its vertex count, and its vertex
// positions and per-vertex colours as arrays (each read makes a new one; a channel the mesh lacks reads
// as an empty array). A mesh that is not readable
// logs the channel it was asked for and reads empty, writes nothing. Channels other than positions and
// colours are not kept: reading one gives zeros, writing one logs an error. A destroyed mesh raises
// NullReferenceException. Sub-mesh indices are set with their topology and read back as stored or as
// triangles (sub-mesh -1: every sub-mesh's in order); a sub-mesh out of range logs and reads empty.
// Main thread.
#include "ScriptAPI/Color.h"
#include "ScriptAPI/Object.h"
#include "ScriptAPI/Vector3.h"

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
    ScriptRuntime::Ref<System::Array<Color>> get_colors();
    void set_colors(ScriptRuntime::Ref<System::Array<Color>> colors);

    int32_t get_subMeshCount();
    // A negative count raises ArgumentException.
    void set_subMeshCount(int32_t value);
    // Sub-mesh -1 first leaves the mesh one sub-mesh and sets that one. Indices at or past the vertex
    // count are refused with an error and change nothing.
    void SetIndices(ScriptRuntime::Ref<System::Array<int32_t>> indices, MeshTopology topology, int32_t submesh);
    void SetTriangles(ScriptRuntime::Ref<System::Array<int32_t>> triangles, int32_t submesh);
    ScriptRuntime::Ref<System::Array<int32_t>> GetIndices(int32_t submesh);
    ScriptRuntime::Ref<System::Array<int32_t>> GetTriangles(int32_t submesh);
    MeshTopology GetTopology(int32_t submesh);

private:
    SCRIPT_HIDDEN bool CanAccess(Rendering::VertexAttribute channel);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::Rendering::VertexAttribute)
SCRIPT_ENUM(QuarnEngine::MeshTopology)
