#pragma once
// QuarnEngine.Experimental.Animations.AnimationHumanStream: the humanoid view of an animation stream.
// Script playables do not evaluate here, so it wraps no native data: the engine only names its class.
// Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Experimental::Animations
{
struct AnimationHumanStream
{
    SCRIPT_STRUCT(AnimationHumanStream)
    intptr_t m_Stream; // null: no native stream
};
} // namespace QuarnEngine::Experimental::Animations
