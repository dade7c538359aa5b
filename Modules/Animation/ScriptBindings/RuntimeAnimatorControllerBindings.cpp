// The natives of the script class QuarnEngine.RuntimeAnimatorController: its clips (a null receiver or
// a destroyed controller raises NullReferenceException). Main thread.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace RuntimeAnimatorControllerBindings
{
ScriptingArrayPtr get_animationClips(ScriptingObjectPtr self)
{
    const RuntimeAnimatorController& controller = GetNativeOfScriptObject<RuntimeAnimatorController>(self);
    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    controller.GetAnimationClips(clips);
    dynamic_array<ScriptingObjectPtr> wrappers(kMemTempAlloc);
    for (AnimationClip* clip : clips)
        wrappers.push_back(GetOrCreateScriptingWrapper(clip));
    return MakeObjectArrayOfClass(wrappers.data(), static_cast<int32_t>(wrappers.size()),
                                  FindScriptClassForNativeType(AnimationClip::GetTypeStatic()));
}
} // namespace RuntimeAnimatorControllerBindings
