#pragma once
// The avatar steps an animator's update runs around its playable passes: the human root motion (the
// delta corrected about a pivot between the feet and the root's new transform), a root-motion delta
// applied to a transform, and after the animation pass the human pose with its foot goals, the goals
// and IK, and the human skeleton pose carried onto the avatar skeleton. The human steps do nothing for
// a generic avatar. Each call works on one animator's records; the constant is read-only.
#include "Modules/Animation/kinetra/EvaluationRecords.h"

#include <cstdint>

namespace kinetra
{
// AdjustFootGoal's sides.
enum class FootSide : int32_t
{
    kRight = 0,
    kLeft = 1,
};

// The angle vector of q: 2 atan(x / w), 2 atan(y / w), 2 atan(z / w), |w| kept at or above 1e-6.
float4 QuaternionAngleVector(const float4& q);

void EvaluateHumanRootMotion(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                             AvatarWorkspace& workspace, AvatarOutput& output);
// The output's motion delta applied to x (t, q, s); a human's delta translation scaled by its scale.
void ApplyRootMotionDelta(const AvatarConstant& constant, const AvatarInput& input, const AvatarOutput& output,
                          xform& x, AvatarWorkspace& workspace);
void EvaluateAvatarHumanPose(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                             AvatarMemory& memory, AvatarWorkspace& workspace, bool singleLayer);
void AdjustFootGoal(FootSide side, const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                    const AvatarWorkspace& workspace, AvatarOutput& output);
void EvaluateAvatarGoals(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                         AvatarMemory& memory, AvatarWorkspace& workspace, bool computeHints);
void HumanPoseToAvatarSkeleton(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                               const xform& rootX, AvatarWorkspace& workspace);
} // namespace kinetra
