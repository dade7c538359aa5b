/*
 * Forwards the renderer's properties to the engine, with one bound internal call for each
 * accessor. Materials cross as plain object pointers: FromObject wraps the ones that come back,
 * and the setter unwraps its Ref, so a null Ref reaches the engine as a null pointer.
 */
#include "ScriptAPI/Renderer.h"

#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Material.h"

namespace QuarnEngine
{
namespace RendererCpp
{
// The name string and the type in angle brackets must describe the same engine function,
// parameters included. constinit has these bindings initialised at compile time, ahead of any
// dynamic initialiser.
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__get_enabled>
    s_GetEnabled("QuarnEngine.Renderer::get_enabled()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__set_enabled>
    s_SetEnabled("QuarnEngine.Renderer::set_enabled(System.Boolean)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__GetMaterial>
    s_GetMaterial("QuarnEngine.Renderer::GetMaterial()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__GetSharedMaterial>
    s_GetSharedMaterial("QuarnEngine.Renderer::GetSharedMaterial()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__SetMaterial>
    s_SetMaterial("QuarnEngine.Renderer::SetMaterial(QuarnEngine.Material)");
} // namespace RendererCpp

bool Renderer::get_enabled()
{
    return RendererCpp::s_GetEnabled.Get()(this);
}

void Renderer::set_enabled(bool value)
{
    RendererCpp::s_SetEnabled.Get()(this, value);
}

ScriptRuntime::Ref<Material> Renderer::get_material()
{
    return ScriptRuntime::Ref<Material>::FromObject(RendererCpp::s_GetMaterial.Get()(this));
}

ScriptRuntime::Ref<Material> Renderer::get_sharedMaterial()
{
    return ScriptRuntime::Ref<Material>::FromObject(RendererCpp::s_GetSharedMaterial.Get()(this));
}

void Renderer::set_sharedMaterial(ScriptRuntime::Ref<Material> material)
{
    RendererCpp::s_SetMaterial.Get()(this, material.Get());
}
} // namespace QuarnEngine
