/*
 * Forwards the mesh properties of a filter to the engine, through bindings looked up by their full
 * script signatures. Getters wrap the object the engine returns in a Ref, setters hand over the
 * pointer held by theirs, and nothing is cached here, so each read asks the engine again.
 */
#include "ScriptAPI/Core/MeshFilter.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Mesh.h"

namespace QuarnEngine
{
namespace MeshFilterCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

// With constinit a binding that needed run-time construction would not compile, so static
// initialisation order cannot matter to them.
constinit InternalCall<Types::QuarnEngine_MeshFilter__get_sharedMesh> s_GetSharedMesh(
    "QuarnEngine.MeshFilter::get_sharedMesh()");
constinit InternalCall<Types::QuarnEngine_MeshFilter__set_sharedMesh> s_SetSharedMesh(
    "QuarnEngine.MeshFilter::set_sharedMesh(QuarnEngine.Mesh)");
constinit InternalCall<Types::QuarnEngine_MeshFilter__get_mesh> s_GetMesh("QuarnEngine.MeshFilter::get_mesh()");
constinit InternalCall<Types::QuarnEngine_MeshFilter__set_mesh> s_SetMesh("QuarnEngine.MeshFilter::set_mesh(QuarnEngine.Mesh)");
} // namespace MeshFilterCpp
using namespace MeshFilterCpp;

ScriptRuntime::Ref<Mesh> MeshFilter::get_sharedMesh()
{
    return ScriptRuntime::Ref<Mesh>::FromObject(s_GetSharedMesh.Get()(this));
}

void MeshFilter::set_sharedMesh(ScriptRuntime::Ref<Mesh> mesh)
{
    s_SetSharedMesh.Get()(this, mesh.Get());
}

ScriptRuntime::Ref<Mesh> MeshFilter::get_mesh()
{
    return ScriptRuntime::Ref<Mesh>::FromObject(s_GetMesh.Get()(this));
}

void MeshFilter::set_mesh(ScriptRuntime::Ref<Mesh> mesh)
{
    s_SetMesh.Get()(this, mesh.Get());
}
} // namespace QuarnEngine
