/*
 * Wraps a raw playable handle in a typed value. Ctor, get_Null and the cast from Playable all
 * store their handle through SetHandle, so the kind check sits in one place.
 */
#include "ScriptAPI/Animation/AnimatorControllerPlayable.h"

#include "ScriptAPI/Animation/AnimationPlayableHandles.h"

namespace QuarnEngine::Animations
{
void AnimatorControllerPlayable::Ctor(Playables::PlayableHandle handle)
{
    // SetHandle tests the stored handle before replacing it, so the field must hold a null handle
    // first.
    m_Handle = Playables::PlayableHandle::get_Null();
    SetHandle(handle);
}

AnimatorControllerPlayable AnimatorControllerPlayable::get_Null()
{
    AnimatorControllerPlayable playable{};
    playable.Ctor(Playables::PlayableHandle::get_Null());
    return playable;
}

void AnimatorControllerPlayable::SetHandle(Playables::PlayableHandle handle)
{
    // The test is for a valid handle, not a non-null one, so a handle whose playable has died can
    // be replaced.
    if (m_Handle.IsValid())
        ScriptRuntime::ThrowInvalidOperation("Cannot call SetHandle on an AnimatorControllerPlayable that already "
                                             "holds a valid handle.");
    m_Handle = PlayableHandleNatives::CheckedHandle<AnimatorControllerPlayable>(handle, "AnimatorControllerPlayable");
}

bool AnimatorControllerPlayable::Equals(AnimatorControllerPlayable other) const
{
    return Playables::PlayableHandle::CompareVersion(m_Handle, other.m_Handle);
}

Playables::Playable AnimatorControllerPlayable::op_Implicit(AnimatorControllerPlayable playable)
{
    Playables::Playable plain{};
    plain.Ctor(playable.m_Handle);
    return plain;
}

AnimatorControllerPlayable AnimatorControllerPlayable::op_Explicit(Playables::Playable playable)
{
    AnimatorControllerPlayable typed{};
    // Ctor raises here when the playable is live but of another kind.
    typed.Ctor(playable.GetHandle());
    return typed;
}
} // namespace QuarnEngine::Animations
