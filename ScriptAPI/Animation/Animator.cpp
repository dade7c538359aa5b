#include "ScriptAPI/Animation/Animator.h"

#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace AnimatorCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Animator__SetTriggerString>
    s_SetTriggerString("QuarnEngine.Animator::SetTriggerString(System.String)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Animator__SetBoolString>
    s_SetBoolString("QuarnEngine.Animator::SetBoolString(System.String,System.Boolean)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Animator__StringToHash>
    s_StringToHash("QuarnEngine.Animator::StringToHash(System.String)");
} // namespace AnimatorCpp

void Animator::SetTriggerString(ScriptRuntime::Ref<System::String> name)
{
    AnimatorCpp::s_SetTriggerString.Get()(this, name.Get());
}

void Animator::SetBoolString(ScriptRuntime::Ref<System::String> name, bool value)
{
    AnimatorCpp::s_SetBoolString.Get()(this, name.Get(), value);
}

int32_t Animator::StringToHash(ScriptRuntime::Ref<System::String> name)
{
    return AnimatorCpp::s_StringToHash.Get()(name.Get());
}
} // namespace QuarnEngine
