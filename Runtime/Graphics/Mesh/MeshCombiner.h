#pragma once
// Mesh combining: meshes (or one sub-mesh of each) appended into one target, vertices optionally moved
// by each instance's matrix, indices offset to them (reversed under a mirroring matrix) into one
// sub-mesh or one per instance, skin data concatenated. Channels an instance lacks get fixed values
// (normal (0, 1, 0), tangent (1, 0, 0, 1), white, the nearest lower UV set); lightmap scale-offsets
// move UV1 and UV2. StaticBatching builds a static batch's mesh in two halves from records naming
// meshes by instance ID. Main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Mesh;

struct MeshCombineInstance
{
    Mesh* mesh = nullptr;
    // Same vertex count as mesh; its channels take the place of the mesh's, channel by channel.
    Mesh* secondMesh = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f transform;
    Vector4f lightmapScaleOffset{1, 1, 0, 0};         // scale x, scale y, offset x, offset y of UV1
    Vector4f realtimeLightmapScaleOffset{1, 1, 0, 0}; // the same of UV2
    int32_t vertexOffset = 0; // the instance's first vertex in the target, when the caller gives offsets
};

// The general combine into target (which keeps its name). Instances that cannot be combined are
// skipped with a warning; a target that is not readable, or one that is also an input, is refused
// with an error and left as it was.
void CombineMeshes(const dynamic_array<MeshCombineInstance>& instances, Mesh& target, bool mergeSubMeshes,
                   bool useMatrices);
// The vertex half over valid instances: the target is emptied (its layout kept), named, and gets every
// instance's whole vertex range (useWholeMeshes) or its sub-mesh's.
void CombineMeshVertices(const dynamic_array<MeshCombineInstance>& instances, const char* name, Mesh& target,
                         bool useMatrices, bool useWholeMeshes);
// The index half over valid instances whose vertices are in the target already.
void CombineMeshIndices(const dynamic_array<MeshCombineInstance>& instances, Mesh& target, bool mergeSubMeshes,
                        bool useVertexOffsets);

// The script side's records of a static batch, read in place from script arrays.
struct StaticBatchMeshRecord
{
    int32_t meshID = 0;
    int32_t rendererID = 0;                // not read here
    int32_t additionalVertexStreamsID = 0; // 0 for none
    Matrix4x4f transform;
    Vector4f lightmapScaleOffset;
    Vector4f realtimeLightmapScaleOffset;
};
static_assert(sizeof(StaticBatchMeshRecord) == 108, "the script's mesh record is 108 bytes");

struct StaticBatchSubMeshRecord
{
    int32_t meshID = 0;
    int32_t vertexOffset = 0;
    int32_t gameObjectID = 0; // not read here
    int32_t subMeshIndex = 0;
    Matrix4x4f transform;
};
static_assert(sizeof(StaticBatchSubMeshRecord) == 80, "the script's sub-mesh record is 80 bytes");

namespace StaticBatching
{
// A new mesh of that name holding every record's whole mesh transformed to world space; records whose
// mesh is gone contribute nothing.
Mesh* CombineVertices(const dynamic_array<StaticBatchMeshRecord>& records, const core::string& name);
// One sub-mesh of the combined mesh per record: the record's sub-mesh indices moved by its vertex offset.
void CombineIndices(const dynamic_array<StaticBatchSubMeshRecord>& records, Mesh& combined);
} // namespace StaticBatching
