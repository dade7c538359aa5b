/*
 * Allocates, links, copies, blends and frees the records one animator evaluates into. The create
 * functions consult IsHumanConstant or a caller's human flag to decide which human poses exist,
 * and leave the other pointers null. An output gains its motion, values and mask only through
 * BindAvatarOutput and loses them through UnbindAvatarOutput, which DestroyAvatarOutput also runs.
 * Motion blending is a fixed sequence: ClearMotionRecordForBlend, one AccumulateMotionRecord per
 * record, then FinishMotionRecordBlend with the total weight. Each record must go back to the
 * allocator it came from.
 */
#include "Modules/Animation/kinetra/EvaluationRecords.h"

#include "Modules/Animation/kinetra/Human/HumanoidCurveNames.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

#include <cmath>
#include <new>

namespace kinetra
{
namespace
{
// Per node of `from`, the first node of `to` with the same identifier; -1 where none has it.
int32_t* NewNodeMap(const Skeleton& from, const Skeleton& to, RuntimeBaseAllocator& allocator)
{
    // The -1 fill has to precede the mapping, as it is what marks nodes without a match. With
    // identifiers {7, 8, 9} in `from` and {9, 7} in `to`, the map is {1, -1, 0}. The array belongs
    // to whoever stores it.
    int32_t* map = memory::NewFilledArray<int32_t>(allocator, from.m_Count, -1, 4);
    MapSkeletonNodes(map, from, to);
    return map;
}

bool HasNodes(const Skeleton* skeleton)
{
    return skeleton != nullptr && skeleton->m_Count > 0;
}

// Constructs a T in memory from the allocator, so it has to be freed with DeleteRecord and the
// same allocator, not with delete. The alignment is the caller's duty: records that contain an
// xform need 16, because float4 is declared alignas(16).
template <class T> T* NewAligned(RuntimeBaseAllocator& allocator, uint64_t alignment)
{
    return new (allocator.Allocate(sizeof(T), alignment)) T();
}

// Frees the record alone. The workspace, output and pass result hold plain pointers that their
// destructors do not follow, so whatever they own must be released before this call.
template <class T> void DeleteRecord(T* record, RuntimeBaseAllocator& allocator)
{
    if (record == nullptr)
        return;
    record->~T();
    allocator.Deallocate(record);
}

} // namespace

AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const xform& rootMotionBoneX, RuntimeBaseAllocator& allocator)
{
    AvatarConstant* constant = NewAligned<AvatarConstant>(allocator, 16);
    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_AvatarSkeletonPose.Set(skeletonPose);
    constant->m_DefaultPose.Set(defaultPose);
    constant->m_Human.Set(human);
    constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    // A shared default Skeleton replaces a null avatar skeleton, so that the maps below have an
    // object to refer to in either case.
    static const Skeleton kEmpty;
    const Skeleton& avatarSkeleton = skeleton != nullptr ? *skeleton : kEmpty;
    const Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    if (human != nullptr)
    {
        // A human without a skeleton leaves both maps unset. It does not fall back to the
        // root-motion map, because that branch is tied to the absence of a human.
        if (humanSkeleton != nullptr)
        {
            int32_t* toAvatar = NewNodeMap(*humanSkeleton, avatarSkeleton, allocator);
            constant->m_HumanSkeletonIndexCount = humanSkeleton->m_Count;
            constant->m_HumanSkeletonIndexArray.Set(toAvatar);
            int32_t* reverse = memory::NewFilledArray<int32_t>(allocator, avatarSkeleton.m_Count, -1, 4);
            // Inverts the map, skipping unmatched human nodes because -1 is no index. For toAvatar
            // {2, -1, 0} and four avatar nodes, reverse becomes {2, -1, 0, -1}. Should two human
            // nodes share an avatar node, the later one stays in reverse.
            for (uint32_t i = 0; i < humanSkeleton->m_Count; ++i)
                if (toAvatar[i] >= 0)
                    reverse[toAvatar[i]] = static_cast<int32_t>(i);
            constant->m_HumanSkeletonReverseIndexCount = avatarSkeleton.m_Count;
            constant->m_HumanSkeletonReverseIndexArray.Set(reverse);
        }
    }
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr)
    {
        // Only this forward map is made for root motion; the reverse map exists for humans alone.
        constant->m_RootMotionSkeletonIndexCount = rootMotionSkeleton->m_Count;
        constant->m_RootMotionSkeletonIndexArray.Set(NewNodeMap(*rootMotionSkeleton, avatarSkeleton, allocator));
    }
    return constant;
}

// Accepts null at each link: constant, human and skeleton. Workspace and output creation both ask
// here, so they agree on what counts as human.
bool IsHumanConstant(const AvatarConstant* constant)
{
    const Human* human = constant != nullptr ? constant->m_Human.Get() : nullptr;
    return human != nullptr && HasNodes(human->m_Skeleton.Get());
}

AvatarInput* CreateAvatarInput(const AvatarConstant* constant, RuntimeBaseAllocator& allocator)
{
    // The input has the same shape for human and generic avatars, so the constant has no influence
    // on it.
    static_cast<void>(constant);
    return NewAligned<AvatarInput>(allocator, 4);
}

void DestroyAvatarInput(AvatarInput* input, RuntimeBaseAllocator& allocator)
{
    DeleteRecord(input, allocator);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, RuntimeBaseAllocator& allocator)
{
    AvatarWorkspace* workspace = NewAligned<AvatarWorkspace>(allocator, 16);
    // The poses are sized by the human skeleton, yet they are made only if an avatar skeleton is
    // present as well. Otherwise the three pointers keep their null initialisers.
    if (IsHumanConstant(constant) && constant->m_AvatarSkeleton.Get() != nullptr)
    {
        const Skeleton& humanSkeleton = *constant->m_Human.Get()->m_Skeleton.Get();
        for (SkeletonPose*& pose : workspace->m_HumanPoses)
            pose = BuildSkeletonPose(humanSkeleton, allocator);
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The poses go first, since the array that names them lies inside the record freed below.
    for (SkeletonPose* pose : workspace->m_HumanPoses)
        ReleaseSkeletonPose(pose, allocator);
    DeleteRecord(workspace, allocator);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool hasTransformHierarchy,
                                 RuntimeBaseAllocator& allocator)
{
    AvatarOutput* output = NewAligned<AvatarOutput>(allocator, 8);
    const Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    const bool human = IsHumanConstant(constant);
    // Without a transform hierarchy, being human makes no difference to these two poses. With one,
    // a human gets the skeleton pose but no matrix pose, and a generic avatar gets neither.
    if (!hasTransformHierarchy && HasNodes(skeleton))
    {
        output->m_SkeletonPose = BuildSkeletonPose(*skeleton, allocator);
        output->m_MatrixPose = BuildMatrixPose(*skeleton, allocator);
    }
    else if (hasTransformHierarchy && human && HasNodes(skeleton))
        output->m_SkeletonPose = BuildSkeletonPose(*skeleton, allocator);
    // Human poses depend neither on the hierarchy flag nor on the avatar skeleton.
    if (human)
        for (HumanPose*& pose : output->m_HumanPoses)
            pose = NewAligned<HumanPose>(allocator, 16);
    return output;
}

// Overwrites the three pointers without looking at them, so an output that is already bound must
// go through UnbindAvatarOutput first or its old records are lost.
void BindAvatarOutput(AvatarOutput& output, const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator)
{
    output.m_Motion = NewAligned<MotionRecord>(allocator, 16);
    output.m_Values = CreateValueArray(&constant, allocator);
    output.m_Mask = CreateValueArrayMask(&constant, allocator);
}

void UnbindAvatarOutput(AvatarOutput& output, RuntimeBaseAllocator& allocator)
{
    DeleteRecord(output.m_Motion, allocator);
    DestroyValueArray(output.m_Values, allocator);
    DestroyValueArrayMask(output.m_Mask, allocator);
    // Clearing the pointers allows a new bind, and keeps the unbind inside DestroyAvatarOutput
    // from freeing the same records twice.
    output.m_Motion = nullptr;
    output.m_Values = nullptr;
    output.m_Mask = nullptr;
}

void DestroyAvatarOutput(AvatarOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    UnbindAvatarOutput(*output, allocator);
    ReleaseSkeletonPose(output->m_SkeletonPose, allocator);
    ReleaseMatrixPose(output->m_MatrixPose, allocator);
    for (HumanPose* pose : output->m_HumanPoses)
        DeleteRecord(pose, allocator);
    DeleteRecord(output, allocator);
}

AnimationPassResult* CreateAnimationPassResult(const ValueArrayConstant* constant, bool human, bool singlePose,
                                               RuntimeBaseAllocator& allocator)
{
    AnimationPassResult* result = NewAligned<AnimationPassResult>(allocator, 8);
    result->m_Values = CreateValueArray(constant, allocator);
    result->m_Mask = CreateValueArrayMask(constant, allocator);
    result->m_Motion = NewAligned<MotionRecord>(allocator, 16);
    // Here the caller's flag decides, not IsHumanConstant. singlePose matters only for a human,
    // since a generic result has no poses at all.
    if (human)
    {
        result->m_HumanPose = NewAligned<HumanPose>(allocator, 16);
        if (!singlePose)
            result->m_SecondHumanPose = NewAligned<HumanPose>(allocator, 16);
    }
    return result;
}

void DestroyAnimationPassResult(AnimationPassResult* result, RuntimeBaseAllocator& allocator)
{
    if (result == nullptr)
        return;
    DestroyValueArray(result->m_Values, allocator);
    DestroyValueArrayMask(result->m_Mask, allocator);
    DeleteRecord(result->m_Motion, allocator);
    DeleteRecord(result->m_HumanPose, allocator);
    DeleteRecord(result->m_SecondHumanPose, allocator);
    DeleteRecord(result, allocator);
}

// Values and their mask are copied whole; poseMask restricts only motion and human poses. Both
// results need values, mask and motion. The flags m_RootMotion and m_HumanPoseValid stay as the
// destination had them.
void CopyAnimationPassResult(const AnimationPassResult& source, AnimationPassResult& destination, bool human,
                             const HumanPoseMask& poseMask)
{
    ValueArrayCopy(*source.m_Values, *destination.m_Values);
    CopyValueArrayMask(*source.m_Mask, *destination.m_Mask);
    CopyAnimationPassMotion(source, destination, human, poseMask);
    if (human)
        CopyAnimationPassHumanPoses(source, destination, poseMask);
}

void CopyAnimationPassMotion(const AnimationPassResult& source, AnimationPassResult& destination, bool human,
                             const HumanPoseMask& poseMask)
{
    const MotionRecord& from = *source.m_Motion;
    MotionRecord& to = *destination.m_Motion;
    // A generic avatar has no use for the human mask, so its root motion is copied whatever the
    // mask holds.
    if (!human || poseMask.Get(kMaskRootBit))
    {
        to.m_DeltaX = from.m_DeltaX;
        to.m_GravityWeight = from.m_GravityWeight;
        to.m_TargetX = from.m_TargetX;
    }
    if (!human)
        return;
    if (MaskHasLeftFootGoal(poseMask))
    {
        to.m_LeftFootX = from.m_LeftFootX;
        to.m_LeftFootDeltaX = from.m_LeftFootDeltaX;
        to.m_LeftFootSpeedT = from.m_LeftFootSpeedT;
        to.m_LeftFootSpeedQ = from.m_LeftFootSpeedQ;
    }
    if (MaskHasRightFootGoal(poseMask))
    {
        to.m_RightFootX = from.m_RightFootX;
        to.m_RightFootDeltaX = from.m_RightFootDeltaX;
        to.m_RightFootSpeedT = from.m_RightFootSpeedT;
        to.m_RightFootSpeedQ = from.m_RightFootSpeedQ;
    }
    // Not tied to either foot: a human's pivot blend is copied even when both foot goals are
    // masked out.
    to.m_PivotBlend = from.m_PivotBlend;
}

void CopyAnimationPassHumanPoses(const AnimationPassResult& source, AnimationPassResult& destination,
                                 const HumanPoseMask& poseMask)
{
    // A pose is copied only where both sides own one. Copying a two-pose result into a single-pose
    // one drops the second pose, and the opposite direction leaves the destination's second pose
    // unchanged.
    if (source.m_HumanPose != nullptr && destination.m_HumanPose != nullptr)
        CopyHumanPoseMasked(*destination.m_HumanPose, *source.m_HumanPose, poseMask);
    if (source.m_SecondHumanPose != nullptr && destination.m_SecondHumanPose != nullptr)
        CopyHumanPoseMasked(*destination.m_SecondHumanPose, *source.m_SecondHumanPose, poseMask);
}

void ResetMotionRecord(MotionRecord& motion)
{
    // Copied from one made once: a record built in place is built on the stack and copied over.
    static const MotionRecord s_Reset;
    motion = s_Reset;
}

void ResetAnimationPassMotion(AnimationPassResult& result)
{
    ResetMotionRecord(*result.m_Motion);
    result.m_RootMotion = false;
}

// Resets the contents and keeps the allocations, so the pointers stay usable for the next pass.
// The valid flag is lowered even when there are no poses.
void ResetAnimationPassHumanPoses(AnimationPassResult& result)
{
    if (result.m_HumanPose != nullptr)
        *result.m_HumanPose = HumanPose();
    if (result.m_SecondHumanPose != nullptr)
        *result.m_SecondHumanPose = HumanPose();
    result.m_HumanPoseValid = false;
}
namespace EvaluationRecordsDetail
{
// A starting value for sums, not a usable transform: its quaternion is zero and becomes a rotation
// only in FinishX. The scale starts at 1 because AddWeightedX never adds to it.
xform ZeroForBlend()
{
    xform x;
    x.t = float4{0, 0, 0, 0};
    x.q = float4{0, 0, 0, 0};
    x.s = float4{1, 1, 1, 1};
    return x;
}

// Rotations are summed sign-aligned with the sum, so that q and -q add up rather than cancel.
void AddWeightedX(xform& sum, const xform& x, float weight)
{
    sum.t = sum.t + weight * x.t;
    // Against a zero sum the dot is 0 and the sign +1, so the first rotation enters unchanged.
    // Adding (0,0,0,1) and then (0,0,0,-1) at 0.5 each gives a dot of -0.5, flips the second and
    // ends at (0,0,0,1).
    const float dot = sum.q.x * x.q.x + sum.q.y * x.q.y + sum.q.z * x.q.z + sum.q.w * x.q.w;
    const float sign = dot < 0.0f ? -1.0f : 1.0f;
    sum.q = sum.q + (sign * weight) * x.q;
}

// What no record supplied pulls the rotation toward identity.
void FinishX(xform& sum, float weightSum)
{
    // A half turn (0,1,0,0) at a total weight of 0.5 sums to (0,0.5,0,0). The missing 0.5 goes to
    // w, and normalising gives about (0,0.707,0,0.707), a quarter turn. The translation is not
    // rescaled, so it too is half the movement.
    const float missing = weightSum < 1.0f ? 1.0f - weightSum : 0.0f;
    sum.q.w += missing;
    const float length = std::sqrt(sum.q.x * sum.q.x + sum.q.y * sum.q.y + sum.q.z * sum.q.z + sum.q.w * sum.q.w);
    // A sum can still be zero at full weight, for example a foot masked out of each record;
    // identity then avoids dividing by zero.
    sum.q = length > 0.0f ? (1.0f / length) * sum.q : QuaternionIdentity();
}
} // namespace EvaluationRecordsDetail

void ClearMotionRecordForBlend(MotionRecord& accumulator, bool human)
{
    using EvaluationRecordsDetail::ZeroForBlend;
    accumulator.m_DeltaX = ZeroForBlend();
    accumulator.m_TargetX = ZeroForBlend();
    accumulator.m_GravityWeight = 0.0f;
    if (!human)
        return;
    accumulator.m_LeftFootX = accumulator.m_RightFootX = ZeroForBlend();
    accumulator.m_LeftFootDeltaX = accumulator.m_RightFootDeltaX = ZeroForBlend();
    accumulator.m_LeftFootSpeedT = accumulator.m_LeftFootSpeedQ = 0.0f;
    accumulator.m_RightFootSpeedT = accumulator.m_RightFootSpeedQ = 0.0f;
    accumulator.m_PivotBlend = 0.0f;
}

void AccumulateMotionRecord(MotionRecord& accumulator, const MotionRecord& motion, float weight, bool human,
                            const HumanPoseMask* bodyMask)
{
    using EvaluationRecordsDetail::AddWeightedX;
    // The body mask does not apply to the root here; it only gates the feet below.
    AddWeightedX(accumulator.m_DeltaX, motion.m_DeltaX, weight);
    AddWeightedX(accumulator.m_TargetX, motion.m_TargetX, weight);
    accumulator.m_GravityWeight += weight * motion.m_GravityWeight;
    if (!human)
        return;
    // A null mask means the whole body takes part.
    const HumanPoseMask mask = bodyMask != nullptr ? *bodyMask : FullHumanPoseMask();
    if (MaskHasLeftFootGoal(mask))
    {
        AddWeightedX(accumulator.m_LeftFootX, motion.m_LeftFootX, weight);
        AddWeightedX(accumulator.m_LeftFootDeltaX, motion.m_LeftFootDeltaX, weight);
        accumulator.m_LeftFootSpeedT += weight * motion.m_LeftFootSpeedT;
        accumulator.m_LeftFootSpeedQ += weight * motion.m_LeftFootSpeedQ;
    }
    if (MaskHasRightFootGoal(mask))
    {
        AddWeightedX(accumulator.m_RightFootX, motion.m_RightFootX, weight);
        AddWeightedX(accumulator.m_RightFootDeltaX, motion.m_RightFootDeltaX, weight);
        accumulator.m_RightFootSpeedT += weight * motion.m_RightFootSpeedT;
        accumulator.m_RightFootSpeedQ += weight * motion.m_RightFootSpeedQ;
    }
    accumulator.m_PivotBlend += weight * motion.m_PivotBlend;
}

// weightSum must be the total of the weights passed to AccumulateMotionRecord, and human must
// match the earlier calls, or foot transforms stay unnormalised.
void FinishMotionRecordBlend(MotionRecord& accumulator, float weightSum, bool human)
{
    using EvaluationRecordsDetail::FinishX;
    FinishX(accumulator.m_DeltaX, weightSum);
    FinishX(accumulator.m_TargetX, weightSum);
    // Turns the weighted sum into an average: gravity weights 1 and 0 at 0.25 each sum to 0.25,
    // and dividing by 0.5 gives 0.5. With no weight the cleared value stays.
    if (weightSum > 0.0f)
        accumulator.m_GravityWeight /= weightSum;
    if (!human)
        return;
    for (xform* x : {&accumulator.m_LeftFootX, &accumulator.m_RightFootX, &accumulator.m_LeftFootDeltaX,
                     &accumulator.m_RightFootDeltaX})
        FinishX(*x, weightSum);
    if (weightSum > 0.0f)
        accumulator.m_PivotBlend /= weightSum;
}
} // namespace kinetra
