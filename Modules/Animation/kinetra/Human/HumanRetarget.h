#pragma once
// Retargeting: a body-independent human pose turned into local transforms of one avatar's human
// skeleton. Muscles become bone rotations through the bone axes, muscles of missing optional bones
// are folded into their neighbours, bone translations are added, and the hips are placed so that the
// skeleton's centre of mass and body orientation land on the pose's root; then part of each limb
// segment's twist is handed down to the next segment, and the goal hints the IK pass uses are found.
// The Human is read-only; each caller (one animation job per avatar) owns its poses.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Float4.h"

#include <cstdint>

namespace kinetra
{
// work (written) is a copy of pose in skeleton units, local the skeleton's local pose, global a
// scratch global pose; goalPose, when given, supplies the goal transforms and, after the hips are
// placed, the muscles.
void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* goalPose, const xform& rootX,
                         HumanPose& work, SkeletonPose& local, SkeletonPose& global);
// Muscle values of missing neck, chests and shoulders moved onto the present bones (in place).
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose);
// The bone's three muscles through its axes into local; nothing for a missing bone.
void ApplyBoneMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local, uint32_t bone);
// Bones 1 to 24 and the fingers of each hand the human has.
void ApplyBodyMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local);
// The 21 translations, each an offset in the axes frame of the nearest present ancestor, in body units.
void ApplyTranslationDoF(const Human& human, const HumanPose& pose, const SkeletonPose& setupLocal,
                         SkeletonPose& local, SkeletonPose& global);
// The twist hand-down of the eight arm and leg segments by the human's twist factors.
void DistributeLimbTwists(const Human& human, SkeletonPose& local, SkeletonPose& global);
// The hint of a goal: the elbow, or the knee moved back along the foot's frame.
float4 GoalHintPosition(const Human& human, const SkeletonPose& global, uint32_t goal);

// The top, middle and end bones of a goal's limb.
struct LimbBones
{
    HumanBone top;
    HumanBone middle;
    HumanBone end;
};
LimbBones GoalLimb(uint32_t goal);
// The twist of segment moved onto child by factor (1 keeps it all), child's global rotation kept;
// global is scratch.
void HandTwistDown(const Skeleton& skeleton, int32_t segment, int32_t child, float factor, SkeletonPose& local,
                   SkeletonPose& global);
} // namespace kinetra
