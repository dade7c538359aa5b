// The natives of the script class QuarnEngine.AnimationClip: the native clip of a clip script code
// makes, its length, frame rate, legacy flag and the emptiness and root queries (a null receiver or
// a destroyed clip raises NullReferenceException). Main thread.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace AnimationClipBindings
{
void Internal_CreateAnimationClip(ScriptingObjectPtr self)
{
    AnimationClip* clip = Object::Produce<AnimationClip>(0, kMemAnimation);
    if (clip == nullptr)
        return;
    clip->Reset();
    clip->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    AttachScriptingWrapper(self, clip);
}

float get_length(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<AnimationClip>(self).GetLength();
}

float get_frameRate(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<AnimationClip>(self).GetSampleRate();
}

void set_frameRate(ScriptingObjectPtr self, float value)
{
    GetNativeOfScriptObject<AnimationClip>(self).SetSampleRate(value);
}

bool get_legacy(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<AnimationClip>(self).IsLegacy();
}

void set_legacy(ScriptingObjectPtr self, bool value)
{
    GetNativeOfScriptObject<AnimationClip>(self).SetLegacy(value);
}

bool get_empty(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<AnimationClip>(self).IsEmpty();
}

bool get_hasGenericRootTransform(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<AnimationClip>(self).HasGenericRootTransform();
}

bool get_hasMotionCurves(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<AnimationClip>(self).HasMotionCurves();
}

bool get_hasRootCurves(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<AnimationClip>(self).HasRootCurves();
}

// Motion or root curves of the compiled clip (each test is false without one).
bool get_hasRootMotion(ScriptingObjectPtr self)
{
    const AnimationClip& clip = GetNativeOfScriptObject<AnimationClip>(self);
    return clip.HasMotionCurves() || clip.HasRootCurves();
}
} // namespace AnimationClipBindings
