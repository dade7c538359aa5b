/*
 * Forwards the script-side Animator to the engine's animator natives. Instance methods pass this
 * as the first native argument, followed by their own arguments, and keep no state on the script
 * side. The Play overloads funnel into the one that takes a hash, and the two state getters funnel
 * into GetAnimatorStateInfo with a zeroed record.
 */
#include "ScriptAPI/Animation/Animator.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Animation/RuntimeAnimatorController.h"

#include <limits>

namespace QuarnEngine
{
namespace AnimatorCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Defines the entry s_name with its generated signature and its lookup text; the row Update gives
// s_Update and "QuarnEngine.Animator::Update(System.Single)". The animator itself is not in the
// parameter text, although the instance calls pass it first.
#define QUARN_ANIMATOR_NATIVE(name, parameters)                                                                        \
    constinit InternalCall<QuarnEngine_Animator__##name> s_##name("QuarnEngine.Animator::" #name parameters)

QUARN_ANIMATOR_NATIVE(SetTriggerString, "(System.String)");
QUARN_ANIMATOR_NATIVE(ResetTriggerString, "(System.String)");
QUARN_ANIMATOR_NATIVE(SetBoolString, "(System.String,System.Boolean)");
QUARN_ANIMATOR_NATIVE(GetBoolString, "(System.String)");
QUARN_ANIMATOR_NATIVE(SetIntegerString, "(System.String,System.Int32)");
QUARN_ANIMATOR_NATIVE(GetIntegerString, "(System.String)");
QUARN_ANIMATOR_NATIVE(SetFloatString, "(System.String,System.Single)");
QUARN_ANIMATOR_NATIVE(GetFloatString, "(System.String)");
QUARN_ANIMATOR_NATIVE(IsInTransition, "(System.Int32)");
// The enum appears by its script name in this text, but the call passes it as an int32_t.
QUARN_ANIMATOR_NATIVE(GetAnimatorStateInfo, "(System.Int32,QuarnEngine.StateInfoIndex,QuarnEngine.AnimatorStateInfo&)");
// The first integer is the state's name hash and the second the layer. Both have the same type, so
// swapping them would still compile.
QUARN_ANIMATOR_NATIVE(Play, "(System.Int32,System.Int32,System.Single)");
QUARN_ANIMATOR_NATIVE(Update, "(System.Single)");
QUARN_ANIMATOR_NATIVE(get_runtimeAnimatorController, "()");
QUARN_ANIMATOR_NATIVE(set_runtimeAnimatorController, "(QuarnEngine.RuntimeAnimatorController)");
QUARN_ANIMATOR_NATIVE(StringToHash, "(System.String)");
QUARN_ANIMATOR_NATIVE(get_hasRootMotion, "()");
QUARN_ANIMATOR_NATIVE(get_hasBoundPlayables, "()");

#undef QUARN_ANIMATOR_NATIVE

// The record crosses as a pointer to its data, which has the engine record's layout.
::AnimatorStateInfo* Native(AnimatorStateInfo& info)
{
    // Nothing is copied, so the engine writes straight into the caller's record. Changing the
    // fields of either AnimatorStateInfo alone would break this.
    return reinterpret_cast<::AnimatorStateInfo*>(&info);
}
} // namespace AnimatorCpp

using namespace AnimatorCpp;

void Animator::SetTriggerString(ScriptRuntime::Ref<System::String> name)
{
    s_SetTriggerString(this, name.Get());
}

void Animator::ResetTriggerString(ScriptRuntime::Ref<System::String> name)
{
    s_ResetTriggerString(this, name.Get());
}

void Animator::SetBoolString(ScriptRuntime::Ref<System::String> name, bool value)
{
    s_SetBoolString(this, name.Get(), value);
}

bool Animator::GetBoolString(ScriptRuntime::Ref<System::String> name)
{
    return s_GetBoolString(this, name.Get());
}

void Animator::SetIntegerString(ScriptRuntime::Ref<System::String> name, int32_t value)
{
    s_SetIntegerString(this, name.Get(), value);
}

int32_t Animator::GetIntegerString(ScriptRuntime::Ref<System::String> name)
{
    return s_GetIntegerString(this, name.Get());
}

void Animator::SetFloatString(ScriptRuntime::Ref<System::String> name, float value)
{
    s_SetFloatString(this, name.Get(), value);
}

float Animator::GetFloatString(ScriptRuntime::Ref<System::String> name)
{
    return s_GetFloatString(this, name.Get());
}

bool Animator::IsInTransition(int32_t layerIndex)
{
    return s_IsInTransition(this, layerIndex);
}

void Animator::GetAnimatorStateInfo(int32_t layerIndex, StateInfoIndex stateInfoIndex,
                                    ScriptRuntime::Out<AnimatorStateInfo> info)
{
    // The cast gives the enum's underlying number, so NextState crosses as 1. The enum values must
    // therefore stay in step with what the native expects.
    s_GetAnimatorStateInfo(this, layerIndex, static_cast<int32_t>(stateInfoIndex), Native(*info));
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex)
{
    // The braces matter: the native leaves the record as it was when the layer has no such state,
    // and the zeroed fields are then the result.
    AnimatorStateInfo info{};
    GetAnimatorStateInfo(layerIndex, StateInfoIndex::CurrentState, ScriptRuntime::Out(info));
    return info;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int32_t layerIndex)
{
    // Zeroed for the same reason; without a running blend there is no next state to fill it.
    AnimatorStateInfo info{};
    GetAnimatorStateInfo(layerIndex, StateInfoIndex::NextState, ScriptRuntime::Out(info));
    return info;
}

void Animator::Play(ScriptRuntime::Ref<System::String> stateName)
{
    // Supplies both defaults, so Play(name) becomes Play(name, -1, negative infinity) and then
    // Play(hash, -1, negative infinity).
    Play(stateName, -1, -std::numeric_limits<float>::infinity());
}

void Animator::Play(ScriptRuntime::Ref<System::String> stateName, int32_t layer)
{
    Play(stateName, layer, -std::numeric_limits<float>::infinity());
}

void Animator::Play(ScriptRuntime::Ref<System::String> stateName, int32_t layer, float normalizedTime)
{
    // The int32_t result selects the hash overload, so this does not call itself. A null name is
    // not refused here; it hashes to 0 and goes on as that hash.
    Play(StringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    s_Play(this, stateNameHash, layer, normalizedTime);
}

void Animator::Update(float deltaTime)
{
    s_Update(this, deltaTime);
}

ScriptRuntime::Ref<RuntimeAnimatorController> Animator::get_runtimeAnimatorController()
{
    return ScriptRuntime::As<RuntimeAnimatorController>(s_get_runtimeAnimatorController(this));
}

void Animator::set_runtimeAnimatorController(ScriptRuntime::Ref<RuntimeAnimatorController> value)
{
    // A null controller is passed on as a null pointer, with no check here.
    s_set_runtimeAnimatorController(this, value.Get());
}

bool Animator::get_hasRootMotion()
{
    return AnimatorCpp::s_get_hasRootMotion(this); // the clip has a native of the same name
}

bool Animator::get_hasBoundPlayables()
{
    return s_get_hasBoundPlayables(this);
}

int32_t Animator::StringToHash(ScriptRuntime::Ref<System::String> name)
{
    // A static native has no animator to pass, so the function is fetched with Get and called with
    // the name alone.
    return s_StringToHash.Get()(name.Get());
}
} // namespace QuarnEngine
