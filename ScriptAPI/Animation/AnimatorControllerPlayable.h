#pragma once
// QuarnEngine.Animations.AnimatorControllerPlayable: the script-side value naming a controller
// playable (its playable handle), such as the one that sent a state-machine behaviour its message.
// Main thread.
#include "ScriptAPI/Core/Playables/Playable.h"

namespace QuarnEngine::Animations
{
struct AnimatorControllerPlayable
{
    SCRIPT_STRUCT(AnimatorControllerPlayable)
    Playables::PlayableHandle m_Handle;

    // Starts from the null handle, then SetHandle.
    void Ctor(Playables::PlayableHandle handle);
    static AnimatorControllerPlayable get_Null();
    Playables::PlayableHandle GetHandle() const { return m_Handle; }
    // Raises InvalidOperationException when a live handle is already stored, InvalidCastException for a
    // live handle of another playable kind.
    void SetHandle(Playables::PlayableHandle handle);
    bool Equals(AnimatorControllerPlayable other) const;
    static Playables::Playable op_Implicit(AnimatorControllerPlayable playable);
    static AnimatorControllerPlayable op_Explicit(Playables::Playable playable);
};
} // namespace QuarnEngine::Animations
