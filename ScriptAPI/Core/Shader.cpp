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
} // namespace ShaderCpp

int32_t Shader::PropertyToID(ScriptRuntime::Ref<System::String> name)
{
    return ShaderCpp::s_PropertyToID.Get()(name.Get());
}

ScriptRuntime::Ref<Shader> Shader::Find(ScriptRuntime::Ref<System::String> name)
{
    return ScriptRuntime::Ref<Shader>::FromObject(ShaderCpp::s_Find.Get()(name.Get()));
}
} // namespace QuarnEngine
