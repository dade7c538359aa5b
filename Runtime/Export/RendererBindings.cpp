// The natives of the script class QuarnEngine.Renderer: the enabled switch, the renderer's own
// material and its first material slot (a null or destroyed material empties the slot). A null receiver
// or a destroyed renderer raises NullReferenceException. Main thread.
#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Graphics/Renderers/RendererScripting.h"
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

ScriptingObjectPtr GetSharedMaterial(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(GetNativeOfScriptObject<Renderer>(self).GetMaterial(0).Resolve());
}

void SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Material* native = material == nullptr ? nullptr : ScriptingObjectWithIntPtrField<Material>(material).GetPtr();
    GetNativeOfScriptObject<Renderer>(self).SetMaterial(PPtr<Material>(native), 0);
}
} // namespace RendererBindings
