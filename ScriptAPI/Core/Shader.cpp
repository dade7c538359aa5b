#include "ScriptAPI/Core/Shader.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace ShaderCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Shader__PropertyToID>
    s_PropertyToID("QuarnEngine.Shader::PropertyToID(System.String)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Shader__Find> s_Find(
    "QuarnEngine.Shader::Find(System.String)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Shader__SetGlobalFloatImpl> s_SetGlobalFloat(
    "QuarnEngine.Shader::SetGlobalFloatImpl(System.Int32,System.Single)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Shader__SetGlobalVectorImpl_Injected>
    s_SetGlobalVector("QuarnEngine.Shader::SetGlobalVectorImpl_Injected(System.Int32,QuarnEngine.Vector4&)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Shader__EnableKeyword> s_EnableKeyword(
    "QuarnEngine.Shader::EnableKeyword(System.String)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Shader__DisableKeyword> s_DisableKeyword(
    "QuarnEngine.Shader::DisableKeyword(System.String)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Shader__get_isSupported> s_IsSupported(
    "QuarnEngine.Shader::get_isSupported");
} // namespace ShaderCpp

bool Shader::get_isSupported()
{
    return ShaderCpp::s_IsSupported.Get()(this);
}

int32_t Shader::PropertyToID(ScriptRuntime::Ref<System::String> name)
{
    return ShaderCpp::s_PropertyToID.Get()(name.Get());
}

void Shader::SetGlobalFloat(int32_t nameID, float value)
{
    ShaderCpp::s_SetGlobalFloat.Get()(nameID, value);
}

void Shader::SetGlobalFloat(ScriptRuntime::Ref<System::String> name, float value)
{
    SetGlobalFloat(PropertyToID(name), value);
}

void Shader::SetGlobalVector(int32_t nameID, Vector4 value)
{
    ShaderCpp::s_SetGlobalVector.Get()(nameID, reinterpret_cast<const Vector4f*>(&value));
}

void Shader::SetGlobalVector(ScriptRuntime::Ref<System::String> name, Vector4 value)
{
    SetGlobalVector(PropertyToID(name), value);
}

void Shader::EnableKeyword(ScriptRuntime::Ref<System::String> keyword)
{
    ShaderCpp::s_EnableKeyword.Get()(keyword.Get());
}

void Shader::DisableKeyword(ScriptRuntime::Ref<System::String> keyword)
{
    ShaderCpp::s_DisableKeyword.Get()(keyword.Get());
}

ScriptRuntime::Ref<Shader> Shader::Find(ScriptRuntime::Ref<System::String> name)
{
    return ScriptRuntime::Ref<Shader>::FromObject(ShaderCpp::s_Find.Get()(name.Get()));
}
} // namespace QuarnEngine
