#pragma once
// QuarnEngine.StaticBatchingHelper and its records: script code that batches renderers that never move
// fills one record per mesh (with its world matrix and lightmap scale-offsets) and one per sub-mesh (with
// the mesh's first vertex in the batch), then builds the batch's mesh from the vertex records and adds
// the sub-meshes' indices to it. Main thread.
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Vector4.h"

#include <cstdint>

namespace QuarnEngine
{
class MeshSubsetCombineUtility final : public System::Object
{
    SCRIPT_CLASS(MeshSubsetCombineUtility, System::Object)

public:
    struct MeshInstance
    {
        SCRIPT_STRUCT(MeshInstance)
        int32_t meshInstanceID;
        int32_t rendererInstanceID;
        int32_t additionalVertexStreamsMeshInstanceID; // 0 for none
        Matrix4x4 transform;
        Vector4 lightmapScaleOffset;
        Vector4 realtimeLightmapScaleOffset;
    };

    struct SubMeshInstance
    {
        SCRIPT_STRUCT(SubMeshInstance)
        int32_t meshInstanceID;
        int32_t vertexOffset;
        int32_t gameObjectInstanceID;
        int32_t subMeshIndex;
        Matrix4x4 transform;
    };
};

class StaticBatchingHelper final : public System::Object
{
    SCRIPT_CLASS(StaticBatchingHelper, System::Object)

public:
    // A new mesh named so, holding every record's mesh moved to world space; null when no record's
    // mesh exists. A null array counts as empty.
    static ScriptRuntime::Ref<Mesh> InternalCombineVertices(
        ScriptRuntime::Ref<System::Array<MeshSubsetCombineUtility::MeshInstance>> meshes,
        ScriptRuntime::Ref<System::String> meshName);
    // One sub-mesh of the combined mesh per record; the mesh then keeps only its device copy.
    static void InternalCombineIndices(
        ScriptRuntime::Ref<System::Array<MeshSubsetCombineUtility::SubMeshInstance>> subMeshes,
        ScriptRuntime::Ref<Mesh> combinedMesh);
};
} // namespace QuarnEngine
