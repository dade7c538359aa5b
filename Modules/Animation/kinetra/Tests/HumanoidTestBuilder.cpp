/*
 * Builds a humanoid from a table of T-pose positions and tears it down again. The constructor
 * collects nodes in a flat list, parents before children, then turns the list into a skeleton, a
 * global set-up pose and a human whose bone and hand indices point back at those nodes. Bones
 * switched off in the options get index -1, and their children attach to the nearest ancestor that
 * was built. The set-up calls come last because they work on the finished indices and pose.
 * Retarget then fills the local and global poses that tests read.
 */
#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"

#include "Modules/Animation/kinetra/Human/Axes.h"
#include "Modules/Animation/kinetra/Human/Hand.h"
#include "Modules/Animation/kinetra/Human/HumanRetarget.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"

#include <vector>

namespace kinetra::test
{
namespace HumanoidTestBuilderDetail
{
// Indexed by the numeric value of HumanBone, so the rows must keep the enum's order. Left bones
// have negative x. A row too few would still compile and leave a bone at the origin.
constexpr float4 kTPose[kHumanBoneCount] = {
    {0, 1.0f, 0, 0},        {-0.09f, 0.95f, 0, 0},  {0.09f, 0.95f, 0, 0},   {-0.09f, 0.52f, 0, 0},
    {0.09f, 0.52f, 0, 0},   {-0.09f, 0.08f, 0, 0},  {0.09f, 0.08f, 0, 0},   {0, 1.08f, 0, 0},
    {0, 1.22f, 0, 0},       {0, 1.36f, 0, 0},       {0, 1.5f, 0, 0},        {0, 1.6f, 0, 0},
    {-0.04f, 1.45f, 0, 0},  {0.04f, 1.45f, 0, 0},   {-0.17f, 1.45f, 0, 0},  {0.17f, 1.45f, 0, 0},
    {-0.45f, 1.45f, 0, 0},  {0.45f, 1.45f, 0, 0},   {-0.72f, 1.45f, 0, 0},  {0.72f, 1.45f, 0, 0},
    {-0.09f, 0.02f, 0.12f, 0}, {0.09f, 0.02f, 0.12f, 0}, {-0.03f, 1.68f, 0.08f, 0}, {0.03f, 1.68f, 0.08f, 0},
    {0, 1.62f, 0.06f, 0},
};

// Bones without an option fall to the default and are always built; the hands are among them,
// which the finger code relies on.
bool Wanted(const HumanoidOptions& options, HumanBone bone)
{
    switch (bone)
    {
    case HumanBone::kChest:
        return options.chest;
    case HumanBone::kUpperChest:
        return options.upperChest;
    case HumanBone::kNeck:
        return options.neck;
    case HumanBone::kLeftShoulder:
    case HumanBone::kRightShoulder:
        return options.shoulders;
    case HumanBone::kLeftToes:
    case HumanBone::kRightToes:
        return options.toes;
    case HumanBone::kLeftEye:
    case HumanBone::kRightEye:
        return options.eyes;
    case HumanBone::kJaw:
        return options.jaw;
    default:
        return true;
    }
}

// A finger joint of the left hand (the right one mirrored in x).
float4 FingerPosition(uint32_t finger, uint32_t phalange)
{
    // Finger 0 advances along z as well as x: phalange 1 is at (-0.78, 1.44, 0.045).
    if (finger == 0)
        return {-0.75f - 0.03f * phalange, 1.44f, 0.03f + 0.015f * phalange, 0};
    // Finger 0 has returned already, so the unsigned finger - 1 cannot wrap. Finger 2, phalange 1
    // gives (-0.835, 1.45, 0.01).
    return {-0.8f - 0.035f * phalange, 1.45f, 0.03f - 0.02f * (finger - 1), 0};
}

struct NodeSpec
{
    int32_t parent;
    float4 position;
};
} // namespace HumanoidTestBuilderDetail

using namespace HumanoidTestBuilderDetail;

float4 TPosePosition(HumanBone bone)
{
    return kTPose[static_cast<uint32_t>(bone)];
}

TestHumanoid::TestHumanoid(const HumanoidOptions& options)
{
    // Node 0 is the extra root at the origin and stands for no human bone.
    std::vector<NodeSpec> nodes{{-1, {}}};
    int32_t boneNodes[kHumanBoneCount];
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        boneNodes[bone] = -1;
        if (!Wanted(options, static_cast<HumanBone>(bone)))
            continue;
        int32_t parentBone = HumanBoneParent(bone);
        // Climbs past bones that were left out: with the chest off, a bone whose parent is the
        // chest attaches to the chest's own nearest built ancestor. This reads boneNodes entries
        // set in earlier passes, so a parent's bone index must be lower than its child's.
        while (parentBone >= 0 && boneNodes[parentBone] < 0)
            parentBone = HumanBoneParent(static_cast<uint32_t>(parentBone));
        boneNodes[bone] = static_cast<int32_t>(nodes.size());
        nodes.push_back({parentBone < 0 ? 0 : boneNodes[parentBone], kTPose[bone]});
    }
    int32_t fingerNodes[2][kHandBoneCount];
    for (uint32_t hand = 0; hand < 2; ++hand)
        for (uint32_t bone = 0; bone < kHandBoneCount; ++bone)
        {
            fingerNodes[hand][bone] = -1;
            if (!options.fingers)
                continue;
            const uint32_t finger = bone / kPhalangeCount;
            const uint32_t phalange = bone % kPhalangeCount;
            float4 position = FingerPosition(finger, phalange);
            if (hand == 1)
                position.x = -position.x;
            // The first phalange hangs from the hand, and a later one from the joint just before
            // it, which the previous pass added.
            const int32_t parent = phalange == 0 ? boneNodes[uint32_t(hand == 0 ? HumanBone::kLeftHand : HumanBone::kRightHand)]
                                                 : fingerNodes[hand][bone - 1];
            fingerNodes[hand][bone] = static_cast<int32_t>(nodes.size());
            nodes.push_back({parent, position});
        }

    const uint32_t count = static_cast<uint32_t>(nodes.size());
    // One axes record for each node but the root: node 0 gets m_AxesId -1, node 1 gets 0, and so
    // on up to count - 2.
    Skeleton* skeleton = BuildSkeleton(count, count - 1, m_Allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        skeleton->m_Node[i].m_ParentId = nodes[i].parent;
        skeleton->m_Node[i].m_AxesId = static_cast<int32_t>(i) - 1;
        skeleton->m_ID[i] = 1000 + i;
    }
    m_SetupGlobal = BuildSkeletonPose(*skeleton, m_Allocator);
    // The table positions are already global, so they go in directly; rotations and scales stay at
    // the pose's defaults.
    for (uint32_t i = 0; i < count; ++i)
        m_SetupGlobal->m_X[i].t = nodes[i].position;
    // The skeleton and the second, unnamed pose are handed to the human; the destructor makes no
    // separate release for them.
    m_Human = BuildHuman(skeleton, BuildSkeletonPose(*skeleton, m_Allocator), m_Allocator);
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        m_Human->m_HumanBoneIndex[bone] = boneNodes[bone];
    if (options.fingers)
    {
        Hand* hands[2] = {CreateHand(m_Allocator), CreateHand(m_Allocator)};
        AxesHandJoints joints;
        for (uint32_t hand = 0; hand < 2; ++hand)
            for (uint32_t bone = 0; bone < kHandBoneCount; ++bone)
                hands[hand]->m_HandBoneIndex[bone] = fingerNodes[hand][bone];
        // The finger indices are an input here, so they must be filled in first. The flag is 1 for
        // the left hand and 0 for the right.
        SetupHandAxes(hands[0]->m_HandBoneIndex, *m_SetupGlobal, *skeleton, 1, joints);
        SetupHandAxes(hands[1]->m_HandBoneIndex, *m_SetupGlobal, *skeleton, 0, joints);
        m_Human->m_LeftHand.Set(hands[0]);
        m_Human->m_RightHand.Set(hands[1]);
        m_Human->m_HasLeftHand = true;
        m_Human->m_HasRightHand = true;
    }
    // Both calls come after the bone indices and hands are in place on the human.
    MoveMassOfMissingBones(*m_Human);
    SetupHuman(*m_Human, *m_SetupGlobal);
    m_Local = BuildSkeletonPose(*skeleton, m_Allocator);
    m_Global = BuildSkeletonPose(*skeleton, m_Allocator);
    m_Scratch = BuildSkeletonPose(*skeleton, m_Allocator);
}

TestHumanoid::~TestHumanoid()
{
    // A destructor's body runs before the members are destroyed, so m_Allocator is still usable
    // here.
    ReleaseSkeletonPose(m_SetupGlobal, m_Allocator);
    ReleaseSkeletonPose(m_Local, m_Allocator);
    ReleaseSkeletonPose(m_Global, m_Allocator);
    ReleaseSkeletonPose(m_Scratch, m_Allocator);
    ReleaseHuman(m_Human, m_Allocator);
}

void TestHumanoid::Retarget(const HumanPose& pose)
{
    // Receives the pose that HumanPoseToSkeleton writes out and is then dropped.
    HumanPose work;
    HumanPoseToSkeleton(*m_Human, pose, nullptr, xform{}, work, *m_Local, *m_Global);
    PoseLocalToGlobal(GetSkeleton(), *m_Local, *m_Global);
}
} // namespace kinetra::test
