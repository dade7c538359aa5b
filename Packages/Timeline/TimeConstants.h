#pragma once
// The timeline's time constants and the length of an animation clip rounded to whole frames. Main
// thread (the clip's length and rate are natives).
#include "ScriptAPI/Animation/AnimationClip.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Timeline
{
class TimeConstants final : public System::Object
{
    SCRIPT_CLASS(TimeConstants, System::Object)

public:
    static constexpr double kTimeEpsilon = 1e-14;
    static constexpr double kFrameRateEpsilon = 1e-6;
    // Below it two clip ends count as touching when extrapolation times are computed.
    static constexpr double kExtrapolationThreshold = 1000.0 * kTimeEpsilon;

    // 0 for no clip or an empty one; with a positive frame rate the length rounded to whole frames
    // (halves to even), else the length itself.
    static double GetAnimationClipLength(ScriptRuntime::Ref<AnimationClip> clip);
    // The rounding itself, for a clip's length and rate.
    static double RoundToFrames(float length, float frameRate);
};
} // namespace QuarnEngine::Timeline
