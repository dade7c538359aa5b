#pragma once
// The records an animator evaluates into, made from its avatar data's allocator: a run-time avatar
// constant, the avatar input (per-frame inputs), workspace and output, the root-motion record and the
// result of one evaluation pass. Records a configuration does not need stay null (a generic avatar
// has no human poses); every destroy function ignores null and frees what it finds. Plain records, no
// locking: each belongs to one animator's evaluation.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/ValueArray.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"

#include <cstdint>

namespace kinetra
{
// Kinds of a running target match; none while no match runs.
inline constexpr int32_t kNoTargetMatch = -1;

struct AvatarInput
{
    float m_DeltaTime = 0.0f;
    int32_t m_TargetMatchKind = kNoTargetMatch;
    float m_TargetMatchTime = 1.0f;
    float m_FeetPivotFactor = 1.0f;
    bool m_StabilizeFeet = false;
    bool m_SingleLayer = false; // also keeps the second human pose out of the animation pass
    bool m_LinearVelocityBlending = false;
    bool m_FootIK = false;
    bool m_PlayableIK = false;
    bool m_Reserved[3] = {};
};

struct AvatarWorkspace
{
    SkeletonPose* m_HumanPoses[3] = {}; // of the human skeleton; null for a generic avatar
    xform m_X;
    bool m_GoalFlag = false;
    bool m_HumanPass = false;
};

// The root motion of an evaluation.
struct alignas(16) MotionRecord
{
    float m_RecomputePivot = 0.0f; // not 0: the human root motion recomputes the pivot weight
    xform m_DeltaX;                // the root's movement over the pass (translation and rotation)
    float m_GravityWeight = 0.0f;
    xform m_LeftFootX;
    xform m_RightFootX;
    xform m_LeftFootDeltaX;
    xform m_RightFootDeltaX;
    float m_PivotBlend = 0.0f;
    float m_LeftFootSpeedT = 0.0f;
    float m_LeftFootSpeedQ = 0.0f;
    float m_RightFootSpeedT = 0.0f;
    float m_RightFootSpeedQ = 0.0f;
    xform m_TargetX; // the root at a target-matching time
};

struct AvatarOutput
{
    ValueArray* m_Values = nullptr; // values, mask and motion only while bound
    ValueArrayMask* m_Mask = nullptr;
    SkeletonPose* m_SkeletonPose = nullptr;
    SkeletonMatrixPose* m_MatrixPose = nullptr;
    MotionRecord* m_Motion = nullptr;
    HumanPose* m_HumanPoses[3] = {}; // human avatars only
};

struct AnimationPassResult
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_Mask = nullptr;
    MotionRecord* m_Motion = nullptr;
    bool m_RootMotion = false;
    HumanPose* m_HumanPose = nullptr;       // null for a generic avatar
    HumanPose* m_SecondHumanPose = nullptr; // null for a generic avatar or a single-pose result
    bool m_HumanPoseValid = false;
};


// A human description with nodes maps each human node to the first avatar node with its identifier
// (and back); without one, a root-motion bone maps the root-motion skeleton the same way.
AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const xform& rootMotionBoneX, RuntimeBaseAllocator& allocator);
// True when the constant has a human whose skeleton has nodes.
bool IsHumanConstant(const AvatarConstant* constant);

AvatarInput* CreateAvatarInput(const AvatarConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyAvatarInput(AvatarInput* input, RuntimeBaseAllocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, RuntimeBaseAllocator& allocator);
// hasTransformHierarchy false: skeleton and matrix pose for any skeleton with nodes; true: only a
// human's skeleton pose.
AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool hasTransformHierarchy,
                                 RuntimeBaseAllocator& allocator);
void BindAvatarOutput(AvatarOutput& output, const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator);
void UnbindAvatarOutput(AvatarOutput& output, RuntimeBaseAllocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, RuntimeBaseAllocator& allocator);

AnimationPassResult* CreateAnimationPassResult(const ValueArrayConstant* constant, bool human, bool singlePose,
                                               RuntimeBaseAllocator& allocator);
void DestroyAnimationPassResult(AnimationPassResult* result, RuntimeBaseAllocator& allocator);
void CopyAnimationPassResult(const AnimationPassResult& source, AnimationPassResult& destination, bool human,
                             const HumanPoseMask& poseMask);
void CopyAnimationPassMotion(const AnimationPassResult& source, AnimationPassResult& destination, bool human,
                             const HumanPoseMask& poseMask);
void CopyAnimationPassHumanPoses(const AnimationPassResult& source, AnimationPassResult& destination,
                                 const HumanPoseMask& poseMask);
void ResetAnimationPassMotion(AnimationPassResult& result);
void ResetAnimationPassHumanPoses(AnimationPassResult& result);
void ResetMotionRecord(MotionRecord& motion);
// Weighted blending of motion records: an accumulator starts from zero movement, each record adds at
// its weight (for a human, the feet only where the body mask lets their goals through), and the end
// normalises the rotations and divides the weights' own quantities by the sum.
void ClearMotionRecordForBlend(MotionRecord& accumulator, bool human);
void AccumulateMotionRecord(MotionRecord& accumulator, const MotionRecord& motion, float weight, bool human,
                            const HumanPoseMask* bodyMask);
void FinishMotionRecordBlend(MotionRecord& accumulator, float weightSum, bool human);
} // namespace kinetra
