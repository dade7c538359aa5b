/*
 * Passes script-side float property reads and writes to two engine functions bound by their script
 * signatures; the overloads that take a name look up its identifier first and then go through the
 * identifier overloads, which make the native call.
 */
#include "ScriptAPI/Material.h"

#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Shader.h"

namespace QuarnEngine
{
namespace MaterialCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Material__GetFloatImpl>
    s_GetFloat("QuarnEngine.Material::GetFloatImpl(System.Int32)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Material__SetFloatImpl>
    s_SetFloat("QuarnEngine.Material::SetFloatImpl(System.Int32,System.Single)");
} // namespace MaterialCpp

float Material::GetFloat(ScriptRuntime::Ref<System::String> name)
{
    return GetFloat(Shader::PropertyToID(name));
}

float Material::GetFloat(int32_t nameID)
{
    // Get() yields the function to call, and the wrapper itself goes in as its first argument.
    return MaterialCpp::s_GetFloat.Get()(this, nameID);
}

void Material::SetFloat(ScriptRuntime::Ref<System::String> name, float value)
{
    SetFloat(Shader::PropertyToID(name), value);
}

void Material::SetFloat(int32_t nameID, float value)
{
    MaterialCpp::s_SetFloat.Get()(this, nameID, value);
}
} // namespace QuarnEngine
