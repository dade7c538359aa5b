#pragma once
// QuarnEngine.Experimental.Animations.AnimationStream: the stream an animation script playable reads
// and writes during a graph's evaluation. Script playables do not evaluate here, so the stream wraps
// no native data: the engine only names its class. Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Experimental::Animations
{
struct AnimationStream
{
    SCRIPT_STRUCT(AnimationStream)
    intptr_t m_AnimatorBindingsVersion; // null: no bindings to evaluate against
};
} // namespace QuarnEngine::Experimental::Animations
