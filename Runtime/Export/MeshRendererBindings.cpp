// The natives of the script class QuarnEngine.MeshRenderer: the mesh of additional vertex streams
// (a null or destroyed mesh clears it). A null receiver or a destroyed renderer raises
// NullReferenceException. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace MeshRendererBindings
{
ScriptingObjectPtr get_additionalVertexStreams(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(GetNativeOfScriptObject<MeshRenderer>(self).GetAdditionalVertexStreams());
}

void set_additionalVertexStreams(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    Mesh* mesh = value == nullptr ? nullptr : ScriptingObjectWithIntPtrField<Mesh>(value).GetPtr();
    GetNativeOfScriptObject<MeshRenderer>(self).SetAdditionalVertexStreams(mesh);
}
} // namespace MeshRendererBindings
