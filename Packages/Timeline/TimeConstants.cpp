/*
 * Rounds an animation clip's length to whole frames at the clip's own rate, for callers that need
 * a frame-aligned duration.
 */
#include "Packages/Timeline/TimeConstants.h"

#include "ScriptAPI/Animation/AnimationClip.h"

#include <cmath>

namespace QuarnEngine::Timeline
{
double TimeConstants::GetAnimationClipLength(ScriptRuntime::Ref<AnimationClip> clip)
{
    if (!clip || clip->get_empty())
        return 0.0;
    return RoundToFrames(clip->get_length(), clip->get_frameRate());
}

double TimeConstants::RoundToFrames(float length, float frameRate)
{
    if (frameRate <= 0.0f)
        return length;
    // nearbyint rounds halves to even under the default rounding mode.
    const float frames = std::nearbyint(length * frameRate);
    // A length of 1.01 s at 30 frames per second is 30.3 frames, which rounds to 30 and returns
    // 1.0.
    return static_cast<double>(frames) / static_cast<double>(frameRate);
}
} // namespace QuarnEngine::Timeline
