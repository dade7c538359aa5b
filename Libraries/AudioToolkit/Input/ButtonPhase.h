#pragma once
// The phases the input-state layer reports a button in, and the four directions of a pad's d-pad.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanAudio
{
enum class ButtonPhase : int32_t
{
    Down = 0, // pressed in this frame
    Held = 1, // pressed in this and the previous frame
    Up = 2,   // released in this frame
};

enum class DPadDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
};
} // namespace OstrevanAudio

SCRIPT_ENUM(OstrevanAudio::ButtonPhase)
SCRIPT_ENUM(OstrevanAudio::DPadDirection)
