/*
 * Turns muscle values into bone rotations on a copy of the human's own skeleton pose, then
 * measures the result to find where the hips belong under the root. HumanPoseToSkeleton drives
 * this: MusclePass folds, applies and offsets the bones, the global pose yields the mass centre
 * and body orientation, and the hips are rewritten relative to them. With a goal pose, MusclePass
 * runs a second time over the same local pose, so its steps must not build on their earlier
 * output. DistributeLimbTwists and GoalHintPosition are separate steps for the caller. The global
 * pose is working space throughout and does not match the local pose afterwards.
 */
#include "Modules/Animation/kinetra/Human/HumanRetarget.h"

#include "Modules/Animation/kinetra/Human/Axes.h"
#include "Modules/Animation/kinetra/Human/Hand.h"
#include "Modules/Animation/kinetra/Human/Human.h"
#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"

namespace kinetra
{
namespace HumanRetargetDetail
{
using B = HumanBone;

int32_t NodeOf(const Human& human, B bone)
{
    return HumanNode(human, bone);
}

// Adds to the target and clears the source, so folding the same pose again changes nothing.
void MoveMuscles(HumanPose& pose, uint32_t to, uint32_t from, uint32_t count, float factor)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        pose.m_DoFArray[to + i] += factor * pose.m_DoFArray[from + i];
        pose.m_DoFArray[from + i] = 0;
    }
}

// Moves two of the shoulder's values onto the arm, each with its own factor: shoulder values of
// 0.4 and 0.8 add 0.06 and 0.225 to the arm. The sums are not clamped.
void FoldShoulder(HumanPose& pose, uint32_t shoulderDownUp, uint32_t armDownUp)
{
    pose.m_DoFArray[armDownUp] += 0.15f * pose.m_DoFArray[shoulderDownUp];
    pose.m_DoFArray[armDownUp + 1] += 0.28125f * pose.m_DoFArray[shoulderDownUp + 1];
    pose.m_DoFArray[shoulderDownUp] = 0;
    pose.m_DoFArray[shoulderDownUp + 1] = 0;
}

// Folding comes first because ApplyBoneMuscles skips missing bones and their values would be lost.
// Translations come last because they are worked out through the rotations just written. The
// muscles in work are left folded.
void MusclePass(const Human& human, HumanPose& work, SkeletonPose& local, SkeletonPose& global)
{
    FoldMissingBoneMuscles(human, work);
    ApplyBodyMuscles(human, work, local);
    if (human.m_HasTDoF)
        ApplyTranslationDoF(human, work, *human.m_SkeletonPose, local, global);
}

// The node must not be negative, so callers test it first. A null result means that the node has
// no axes, and each caller has its own fallback for that.
const Axes* AxesOfNode(const Skeleton& skeleton, int32_t node)
{
    const int32_t id = skeleton.m_Node[static_cast<uint32_t>(node)].m_AxesId;
    return id < 0 || static_cast<uint32_t>(id) >= skeleton.m_AxesCount ? nullptr
                                                                         : &skeleton.m_AxesArray[static_cast<uint32_t>(id)];
}

// The node below ancestor on the way to node (node itself when ancestor is its parent).
int32_t ChildTowards(const Skeleton& skeleton, int32_t node, int32_t ancestor)
{
    int32_t at = node;
    while (at >= 0)
    {
        const int32_t parent = skeleton.m_Node[static_cast<uint32_t>(at)].m_ParentId;
        // Also stops at a root or at a parent whose index is not lower than its child's. The index
        // therefore falls on each step and the loop ends even if ancestor is never met.
        if (parent == ancestor || parent < 0 || parent >= at)
            return at;
        at = parent;
    }
    return node;
}

constexpr LimbBones kLimbs[kGoalCount] = {
    {B::kLeftUpperLeg, B::kLeftLowerLeg, B::kLeftFoot},
    {B::kRightUpperLeg, B::kRightLowerLeg, B::kRightFoot},
    {B::kLeftUpperArm, B::kLeftLowerArm, B::kLeftHand},
    {B::kRightUpperArm, B::kRightLowerArm, B::kRightHand},
};
} // namespace HumanRetargetDetail

using namespace HumanRetargetDetail;

LimbBones GoalLimb(uint32_t goal)
{
    // A goal number out of range falls back to the left leg.
    return kLimbs[goal < kGoalCount ? goal : 0];
}

void FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    if (!HasHumanBone(human, B::kNeck))
        MoveMuscles(pose, 12, 9, 3, 1.0f);
    // Must run before the chest is folded, so that the upper chest's share travels on when both
    // are missing. With upper chest 0.8, chest 0.2 and spine 0.1, the chest becomes 0.6 and the
    // spine then 0.7.
    if (!HasHumanBone(human, B::kUpperChest))
        MoveMuscles(pose, 3, 6, 3, 0.5f);
    if (!HasHumanBone(human, B::kChest))
        MoveMuscles(pose, 0, 3, 3, 1.0f);
    if (!HasHumanBone(human, B::kLeftShoulder))
        FoldShoulder(pose, 37, 39);
    if (!HasHumanBone(human, B::kRightShoulder))
        FoldShoulder(pose, 46, 48);
}

void ApplyBoneMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local, uint32_t bone)
{
    const int32_t node = human.m_HumanBoneIndex[bone];
    if (node < 0)
        return;
    // A slot without a muscle counts as zero, so that axis gets no muscle input.
    const auto muscle = [&](uint32_t slot) {
        const int32_t index = BoneMuscle(bone, slot);
        return index < 0 ? 0.0f : pose.m_DoFArray[index];
    };
    // The slots go in reverse order: slot 2 fills x, the lane that HandTwistDown scales as twist,
    // and slot 0 fills z.
    MusclesToRotation(*human.m_Skeleton, local, {muscle(2), muscle(1), muscle(0), 0}, node);
}

void ApplyBodyMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    // Starts at 1 because bone 0, the hips, has its transform set by HumanPoseToSkeleton from the
    // mass centre. A second pass therefore leaves the placed hips alone.
    for (uint32_t bone = 1; bone < kHumanBoneCount; ++bone)
        ApplyBoneMuscles(human, pose, local, bone);
    AxesHandJoints joints;
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        HandPoseToSkeletonPose(human.m_LeftHand->m_HandBoneIndex, *human.m_Skeleton, pose.m_LeftHandPose, local, joints);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        HandPoseToSkeletonPose(human.m_RightHand->m_HandBoneIndex, *human.m_Skeleton, pose.m_RightHandPose, local,
                               joints);
}

void ApplyTranslationDoF(const Human& human, const HumanPose& pose, const SkeletonPose& setupLocal,
                         SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    for (uint32_t i = 0; i < kTranslationDoFCount; ++i)
    {
        const int32_t bone = TranslationDoFBone(i);
        const int32_t nodeB = human.m_HumanBoneIndex[bone];
        int32_t ancestor = HumanBoneParent(static_cast<uint32_t>(bone));
        // Climbs past missing bones but stops at bone 0. The test below then drops the translation
        // if that bone, or the moved one, has no node.
        while (ancestor > 0 && human.m_HumanBoneIndex[ancestor] < 0)
            ancestor = HumanBoneParent(static_cast<uint32_t>(ancestor));
        if (ancestor < 0 || nodeB < 0 || human.m_HumanBoneIndex[ancestor] < 0)
            continue;
        const int32_t nodeA = human.m_HumanBoneIndex[ancestor];
        // B relative to A: A's global is the identity, and the walk stops below it so that it stays so.
        global.m_X[static_cast<uint32_t>(nodeA)] = xform{};
        // Starts again from the setup translation, so a second pass over the same local pose
        // replaces the earlier offset instead of adding to it.
        local.m_X[static_cast<uint32_t>(nodeB)].t = setupLocal.m_X[static_cast<uint32_t>(nodeB)].t;
        NodeLocalToGlobal(skeleton, local, global, nodeB, ChildTowards(skeleton, nodeB, nodeA));
        const Axes* axes = AxesOfNode(skeleton, nodeA);
        // Without axes the offset is taken in the ancestor node's own frame.
        const float4 frame = axes == nullptr ? QuaternionIdentity() : axes->m_PostQ;
        xform& moved = global.m_X[static_cast<uint32_t>(nodeB)];
        moved.t = moved.t + RotateVector(frame, human.m_Scale * Vector3(pose.m_TDoFArray[i]));
        // Rewrites only nodeB's local transform. Its parent's global is either nodeA's identity or
        // was filled by the walk above, so both are in the same space.
        ChainGlobalToLocal(skeleton, global, local, nodeB, nodeB);
    }
}

void HandTwistDown(const Skeleton& skeleton, int32_t segment, int32_t child, float factor, SkeletonPose& local,
                   SkeletonPose& global)
{
    const Axes* axes = AxesOfNode(skeleton, segment);
    if (axes == nullptr)
        return;
    const int32_t parent = skeleton.m_Node[static_cast<uint32_t>(segment)].m_ParentId;
    // Makes the globals below relative to this parent, which is enough to keep the child's
    // rotation and needs no other ancestor. The parent's real global rotation is lost.
    if (parent >= 0)
        global.m_X[static_cast<uint32_t>(parent)].q = QuaternionIdentity();
    NodeRotationLocalToGlobal(skeleton, local, global, child, segment);
    xform& segmentX = local.m_X[static_cast<uint32_t>(segment)];
    const float4 before = segmentX.q;
    const float4 childGlobal = global.m_X[static_cast<uint32_t>(child)].q;
    float4 muscles = AxesRotationToMuscles(*axes, segmentX.q);
    // Only the twist lane shrinks. A twist of 0.8 with factor 0.5 leaves 0.4 on the segment, and
    // the child takes up the rest because its global rotation is held.
    muscles.x *= factor;
    segmentX.q = AxesMusclesToRotation(*axes, muscles);
    AlignBoneAxis(skeleton, before, segmentX.q, segment, segmentX.q);
    // Refreshes the globals down to the child with the segment's new rotation. This also
    // overwrites the child's, so the saved one is put back before its local rotation is derived
    // from it.
    NodeRotationLocalToGlobal(skeleton, local, global, child, segment);
    global.m_X[static_cast<uint32_t>(child)].q = childGlobal;
    ChainRotationGlobalToLocal(skeleton, global, local, child, child);
}

void DistributeLimbTwists(const Human& human, SkeletonPose& local, SkeletonPose& global)
{
    if (!IsUsableHuman(human))
        return;
    struct Segment
    {
        B segment;
        B child;
        float factor;
    };
    // In each limb the lower segment comes before the upper one. Twist that the upper arm hands to
    // the lower arm is then not passed on to the hand, as it would be in the reverse order.
    const Segment segments[] = {
        {B::kLeftLowerArm, B::kLeftHand, human.m_ForeArmTwist},
        {B::kLeftUpperArm, B::kLeftLowerArm, human.m_ArmTwist},
        {B::kRightLowerArm, B::kRightHand, human.m_ForeArmTwist},
        {B::kRightUpperArm, B::kRightLowerArm, human.m_ArmTwist},
        {B::kLeftLowerLeg, B::kLeftFoot, human.m_LegTwist},
        {B::kLeftUpperLeg, B::kLeftLowerLeg, human.m_UpperLegTwist},
        {B::kRightLowerLeg, B::kRightFoot, human.m_LegTwist},
        {B::kRightUpperLeg, B::kRightLowerLeg, human.m_UpperLegTwist},
    };
    for (const Segment& s : segments)
    {
        const int32_t segment = NodeOf(human, s.segment);
        const int32_t child = NodeOf(human, s.child);
        if (segment >= 0 && child >= 0)
            HandTwistDown(*human.m_Skeleton, segment, child, s.factor, local, global);
    }
}

float4 GoalHintPosition(const Human& human, const SkeletonPose& global, uint32_t goal)
{
    if (!IsUsableHuman(human))
        return {};
    const LimbBones limb = GoalLimb(goal);
    const float4 knee = Vector3(global.m_X[static_cast<uint32_t>(NodeOf(human, limb.middle))].t);
    // Hand goals use the elbow as it is; only the foot goals go on to the offset below.
    if (goal >= uint32_t(HumanGoalIndex::kLeftHand))
        return knee;
    const int32_t end = NodeOf(human, limb.end);
    const float4 k = BoneToAxesFrame(human, end, global.m_X[static_cast<uint32_t>(end)].q);
    // This is the y axis turned by k. For an identity k it is (0, 1, 0), so with m_Scale 1 a knee
    // at (0, 0.5, 0) gives a hint at (0, 0.25, 0).
    const float4 v{2 * (k.x * k.y - k.w * k.z), 2 * (k.y * k.y + k.w * k.w) - 1, 2 * (k.y * k.z + k.w * k.x), 0};
    return knee - (0.25f * human.m_Scale) * v;
}

void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* goalPose, const xform& rootX,
                         HumanPose& work, SkeletonPose& local, SkeletonPose& global)
{
    CopyHumanPose(work, pose);
    // An unusable human leaves work as a plain unscaled copy, with local and global untouched.
    if (!IsUsableHuman(human))
        return;
    // Scaled before rootX is composed, because the pose is in body units while rootX is applied as
    // given.
    work.m_RootX.t = human.m_Scale * work.m_RootX.t;
    work.m_RootX = XformCompose(rootX, work.m_RootX);
    for (uint32_t g = 0; g < kGoalCount; ++g)
    {
        xform goal = (goalPose != nullptr ? *goalPose : pose).m_GoalArray[g].m_X;
        goal.t = human.m_Scale * goal.t;
        goal = XformCompose(rootX, goal);
        if (g < uint32_t(HumanGoalIndex::kLeftHand))
        {
            const int32_t foot = NodeOf(human, GoalLimb(g).end);
            const Axes* axes = foot < 0 ? nullptr : AxesOfNode(*human.m_Skeleton, foot);
            const float height = axes == nullptr ? 0.0f : axes->m_Length;
            // Moves a foot goal back along its own x axis by the length of the foot's axes. With
            // length 0.1, no rotation and unit scales, a goal at the origin moves to (-0.1, 0, 0).
            // A foot without axes is not moved.
            goal.t = goal.t + RotateVector(goal.q, Lanes(Lanes(goal.s, rootX.s), {-height, 0, 0, 0}));
        }
        work.m_GoalArray[g].m_X = goal;
    }
    CopySkeletonPose(*human.m_SkeletonPose, local);
    MusclePass(human, work, local, global);

    const Skeleton& skeleton = *human.m_Skeleton;
    PoseLocalToGlobal(skeleton, local, global);
    const float4 centre = HumanMassCentre(human, global);
    const float4 orientation = HumanBodyOrientation(human, global);
    const int32_t hips = NodeOf(human, B::kHips);
    if (hips >= 0)
    {
        const xform& hipsGlobal = global.m_X[static_cast<uint32_t>(hips)];
        xform& hipsLocal = local.m_X[static_cast<uint32_t>(hips)];
        // Expresses the hips relative to the body's centre and orientation. With no body rotation,
        // hips at (0, 1, 0) and a centre at (0, 1.1, 0) give (0, -0.1, 0), so a node 0 placed at
        // the root puts the centre there for hips directly below it.
        hipsLocal.t = RotateVector(Conjugate(orientation), hipsGlobal.t - centre);
        hipsLocal.q = QuaternionMultiply(Conjugate(orientation), hipsGlobal.q);
        hipsLocal.s = hipsGlobal.s;
    }
    if (goalPose != nullptr)
    {
        // Copies the muscles only, so the root and goals already converted in work survive. The
        // hips keep the placement found from pose, while the other bones now follow goalPose.
        CopyHumanPose(work, *goalPose, true);
        MusclePass(human, work, local, global);
    }
    if (local.m_Count > 0)
        local.m_X[0] = work.m_RootX;
}
} // namespace kinetra
