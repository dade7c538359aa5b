#pragma once
// ITimelineDuration: tells how long one cycle of the timeline on its game object lasts, in seconds; a
// timeline group's cycle is its longest. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class ITimelineDuration
{
    SCRIPT_INTERFACE(ITimelineDuration)

public:
    virtual float GetDuration() = 0;
};
} // namespace Brenvik
