/*
 * Fetches the clips through an internal call bound by its registered name and returns the engine's
 * array as a typed script reference.
 */
#include "ScriptAPI/Animation/RuntimeAnimatorController.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace RuntimeAnimatorControllerCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_RuntimeAnimatorController__get_animationClips>
    s_get_animationClips("QuarnEngine.RuntimeAnimatorController::get_animationClips()");
} // namespace RuntimeAnimatorControllerCpp

ScriptRuntime::Ref<System::Array<AnimationClip>> RuntimeAnimatorController::get_animationClips()
{
    ScriptingArrayPtr clips = RuntimeAnimatorControllerCpp::s_get_animationClips.Get()(this);
    // The cast only views the same array as a script object, the form FromObject takes.
    return ScriptRuntime::Ref<System::Array<AnimationClip>>::FromObject(reinterpret_cast<System::Object*>(clips));
}
} // namespace QuarnEngine
