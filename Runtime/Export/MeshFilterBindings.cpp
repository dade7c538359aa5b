// The natives of the script class QuarnEngine.MeshFilter: the shared mesh and the filter's own copy. A
// null receiver or a destroyed filter raises NullReferenceException; a null or destroyed mesh argument
// clears the mesh. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace MeshFilterBindingsCpp
{
Mesh* MeshOf(ScriptingObjectPtr mesh)
{
    return mesh == nullptr ? nullptr : ScriptingObjectWithIntPtrField<Mesh>(mesh).GetPtr();
}
} // namespace MeshFilterBindingsCpp

namespace MeshFilterBindings
{
using MeshFilterBindingsCpp::MeshOf;

ScriptingObjectPtr get_sharedMesh(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(GetNativeOfScriptObject<MeshFilter>(self).GetSharedMesh().Resolve());
}

void set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    GetNativeOfScriptObject<MeshFilter>(self).SetSharedMesh(PPtr<Mesh>(MeshOf(value)));
}

ScriptingObjectPtr get_mesh(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(GetNativeOfScriptObject<MeshFilter>(self).GetInstantiatedMesh());
}

void set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    GetNativeOfScriptObject<MeshFilter>(self).SetInstantiatedMesh(MeshOf(value));
}
} // namespace MeshFilterBindings
