#pragma once
// ITimelineTarget: a moving part of a level object that an animation timeline drives: it is handed the
// timeline once (it typically follows the timeline's time changes and poses itself from the time).
// Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class AnimationTimeline;

class ITimelineTarget
{
    SCRIPT_INTERFACE(ITimelineTarget)

public:
    virtual void Bind(Ref<AnimationTimeline> timeline) = 0;
};
} // namespace Brenvik
