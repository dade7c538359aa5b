#pragma once
// QuarnEngine.AnimatorTransitionInfo: the record of a layer's transition between two states. The
// animator's transitions are not exposed to scripts, so it carries nothing yet read from a layer: the
// engine only names its class. Plain values, any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct AnimatorTransitionInfo
{
    SCRIPT_STRUCT(AnimatorTransitionInfo)
    int32_t m_Name; // the transition's hash within its layer
};
} // namespace QuarnEngine
