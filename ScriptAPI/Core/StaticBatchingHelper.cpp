#include "ScriptAPI/Core/StaticBatchingHelper.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace StaticBatchingHelperCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

constinit InternalCall<Types::QuarnEngine_StaticBatchingHelper__InternalCombineVertices> s_CombineVertices(
    "QuarnEngine.StaticBatchingHelper::InternalCombineVertices(QuarnEngine.MeshSubsetCombineUtility/MeshInstance[],"
    "System.String)");
constinit InternalCall<Types::QuarnEngine_StaticBatchingHelper__InternalCombineIndices> s_CombineIndices(
    "QuarnEngine.StaticBatchingHelper::InternalCombineIndices(QuarnEngine.MeshSubsetCombineUtility/SubMeshInstance[],"
    "QuarnEngine.Mesh)");
} // namespace StaticBatchingHelperCpp

ScriptRuntime::Ref<Mesh> StaticBatchingHelper::InternalCombineVertices(
    ScriptRuntime::Ref<System::Array<MeshSubsetCombineUtility::MeshInstance>> meshes,
    ScriptRuntime::Ref<System::String> meshName)
{
    ScriptingObjectPtr made = StaticBatchingHelperCpp::s_CombineVertices.Get()(
        meshes.IsNull() ? nullptr : meshes->Object(), meshName.Get());
    return ScriptRuntime::Ref<Mesh>::FromObject(made);
}

void StaticBatchingHelper::InternalCombineIndices(
    ScriptRuntime::Ref<System::Array<MeshSubsetCombineUtility::SubMeshInstance>> subMeshes,
    ScriptRuntime::Ref<Mesh> combinedMesh)
{
    StaticBatchingHelperCpp::s_CombineIndices.Get()(subMeshes.IsNull() ? nullptr : subMeshes->Object(),
                                                    combinedMesh.Get());
}
} // namespace QuarnEngine
