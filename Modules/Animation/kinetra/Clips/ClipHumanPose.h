#pragma once
// The human pose a humanoid clip shows at the current time, in the frame of the clip's motion: the
// sampled pose with the loop-blend correction spread over the loop, mirrored when requested, the
// body root taken from the root-motion evaluation and the four goals composed with it. Stateless;
// any thread.
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Clips/ClipRootMotion.h"

namespace kinetra
{
// values: the clip's curve values at input.time; clipX: EvaluateClipRootMotion's result for the same
// time; loop: the effective loop flag.
void EvaluateClipHumanPose(const ClipMuscleConstant& constant, const ClipEvaluationInput& input, const float* values,
                           const ClipMotionX& clipX, HumanPose& pose, bool loop);
} // namespace kinetra
