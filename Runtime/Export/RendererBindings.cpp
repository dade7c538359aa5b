// The natives of the script class QuarnEngine.Renderer: the enabled switch and the renderer's own
// material. A null receiver or a destroyed renderer raises NullReferenceException. Main thread.
#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererScripting.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"

namespace RendererBindings
{
bool get_enabled(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Renderer>(self).GetEnabled();
}

void set_enabled(ScriptingObjectPtr self, bool value)
{
    GetNativeOfScriptObject<Renderer>(self).SetEnabled(value);
}

ScriptingObjectPtr GetMaterial(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(RendererScripting::GetMaterial(GetNativeOfScriptObject<Renderer>(self)));
}
} // namespace RendererBindings
