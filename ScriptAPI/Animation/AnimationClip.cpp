/*
 * Binds the clip's script members to natives by signature string and forwards each call with the
 * clip itself as first argument. The constructor is the one member that does more, running the
 * base constructor before the native one. No clip data is cached here, so each getter asks the
 * engine again.
 */
#include "ScriptAPI/Animation/AnimationClip.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace AnimationClipCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// One name yields three things: the signature type, the variable and the lookup string. For
// example, get_length with "()" declares s_get_length bound to
// "QuarnEngine.AnimationClip::get_length()". The parameter text must spell the script types, such
// as System.Single for float, because it is part of that string.
#define QUARN_ANIMATION_CLIP_NATIVE(name, parameters)                                                                  \
    constinit InternalCall<QuarnEngine_AnimationClip__##name> s_##name("QuarnEngine.AnimationClip::" #name parameters)

QUARN_ANIMATION_CLIP_NATIVE(get_length, "()");
QUARN_ANIMATION_CLIP_NATIVE(get_frameRate, "()");
QUARN_ANIMATION_CLIP_NATIVE(set_frameRate, "(System.Single)");
QUARN_ANIMATION_CLIP_NATIVE(get_legacy, "()");
QUARN_ANIMATION_CLIP_NATIVE(set_legacy, "(System.Boolean)");
QUARN_ANIMATION_CLIP_NATIVE(get_empty, "()");
QUARN_ANIMATION_CLIP_NATIVE(get_hasGenericRootTransform, "()");
QUARN_ANIMATION_CLIP_NATIVE(get_hasMotionCurves, "()");
QUARN_ANIMATION_CLIP_NATIVE(get_hasRootCurves, "()");
QUARN_ANIMATION_CLIP_NATIVE(get_hasRootMotion, "()");
QUARN_ANIMATION_CLIP_NATIVE(Internal_CreateAnimationClip, "(QuarnEngine.AnimationClip)");

#undef QUARN_ANIMATION_CLIP_NATIVE
} // namespace AnimationClipCpp

using namespace AnimationClipCpp;

void AnimationClip::Ctor()
{
    Motion::Ctor();
    // The native receives this object rather than returning a new one, so the base part is
    // constructed first.
    s_Internal_CreateAnimationClip.Get()(this);
}

float AnimationClip::get_length()
{
    return s_get_length.Get()(this);
}

float AnimationClip::get_frameRate()
{
    return s_get_frameRate.Get()(this);
}

void AnimationClip::set_frameRate(float value)
{
    s_set_frameRate.Get()(this, value);
}

bool AnimationClip::get_legacy()
{
    return s_get_legacy.Get()(this);
}

void AnimationClip::set_legacy(bool value)
{
    s_set_legacy.Get()(this, value);
}

bool AnimationClip::get_empty()
{
    return s_get_empty.Get()(this);
}

bool AnimationClip::get_hasGenericRootTransform()
{
    return s_get_hasGenericRootTransform.Get()(this);
}

bool AnimationClip::get_hasMotionCurves()
{
    return s_get_hasMotionCurves.Get()(this);
}

bool AnimationClip::get_hasRootCurves()
{
    return s_get_hasRootCurves.Get()(this);
}

bool AnimationClip::get_hasRootMotion()
{
    return s_get_hasRootMotion.Get()(this);
}
} // namespace QuarnEngine
