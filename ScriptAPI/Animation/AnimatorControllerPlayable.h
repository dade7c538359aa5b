#pragma once
// QuarnEngine.Animations.AnimatorControllerPlayable: the script-side value naming the controller
// playable that sent a state-machine behaviour its message (its playable handle). Main thread.
#include "ScriptAPI/Core/Playables/PlayableHandle.h"

namespace QuarnEngine::Animations
{
struct AnimatorControllerPlayable
{
    SCRIPT_STRUCT(AnimatorControllerPlayable)
    Playables::PlayableHandle m_Handle;

    Playables::PlayableHandle GetHandle() const { return m_Handle; }
};
} // namespace QuarnEngine::Animations
