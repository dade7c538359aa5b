#pragma once
// Humanoid IK on a retargeted human skeleton: the spine, chest, neck, head and eyes turned toward
// the look-at target under its four weights, each arm and leg stretched, solved as a two-bone chain
// toward its goal and turned toward its hint, and the hands and feet given their goal rotations.
// Works on the local and global pose together; the Human is read-only and each animation job owns
// its poses.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Float4.h"

#include <cstdint>

namespace kinetra
{
// The least bend, as a share of the limb's length, that a hint acts on.
inline constexpr float kHintBendRatio = 0.05f;

// global must be the global pose of local; scratch receives the rotation walks of the end twist.
void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& scratch);
// The turn, scaled toward identity by weight, that brings the point at the target's distance along
// -axis of the eye frame onto the target, as seen from the bone. A target at the eye or exactly
// behind that point gives the identity.
float4 LookAtDelta(const xform& bone, const float4& eye, const float4& eyeFrame, const float4& axis,
                   const float4& target, float weight);
// Lengthens the middle and end segments (by at most 1 + stretch) when the target is out of reach.
void StretchLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& target,
                 float stretch, SkeletonPose& local, const SkeletonPose& global);
// Bends the middle joint and turns the top bone so the end reaches goal; the top bone is blended
// back toward its rotation before by (1 - weight)^4.
void SolveTwoBoneLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& goal,
                      SkeletonPose& local, SkeletonPose& global, float weight);
// Turns the limb's bend plane toward the hint; a limb bent less than bendRatio of its length stays.
void PullTowardHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& hint,
                    SkeletonPose& local, SkeletonPose& global, float weight, float bendRatio = kHintBendRatio);
// The end bone of the goal's limb takes the global rotation; its twist then moves to the middle bone.
void SetGoalRotation(const Human& human, const float4& rotation, uint32_t goal, SkeletonPose& local,
                     SkeletonPose& global, SkeletonPose& scratch);
} // namespace kinetra
