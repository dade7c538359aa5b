// The human constant: its tables, creation and release, mass hand-over and set-up, centre of mass
// and body orientation.
#include "Modules/Animation/kinetra/Human/Human.h"

#include "Modules/Animation/kinetra/Human/HumanIK.h"
#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"
#include "Modules/Animation/kinetra/Human/HumanRetarget.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kinetra;
using kinetra::test::ExpectNearVector;
using kinetra::test::ExpectSameRotation;

namespace HumanTestsDetail
{
// kinetra's bone, not the engine's avatar bone of the same name.
using kinetra::HumanBone;
float4 P(HumanBone bone)
{
    return test::TPosePosition(bone);
}

TEST(Human, AnswersTheFixedTablesWhenAskedByIndex)
{
    // One index is looked up in separate tables: as a bone for required and parent, and as a
    // translation slot for translationBone. In the second row, bone 7 is a child of bone 0, while
    // slot 7 moves bone 5.
    struct Case
    {
        uint32_t index;
        bool required;
        int32_t translationBone;
        int32_t parent;
    };
    // An answer of -1 means there is none. Bone 0 has no parent, slots from 21 on move no bone,
    // and index 55 still gets an answer of false and -1.
    const Case cases[] = {{0, true, 7, -1},   {7, true, 5, 0},     {8, false, 20, 7},  {9, false, 2, 8},
                          {12, false, 21, 9}, {19, true, 17, 17},  {20, false, 19, 5}, {21, false, -1, 6},
                          {24, false, -1, 11}, {25, false, -1, 18}, {27, false, -1, 26}, {40, false, -1, 19},
                          {54, false, -1, 53}, {55, false, -1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        EXPECT_EQ(IsRequiredHumanBone(c.index), c.required);
        EXPECT_EQ(TranslationDoFBone(c.index), c.translationBone);
        EXPECT_EQ(HumanBoneParent(c.index), c.parent);
    }
    // The rows above only sample the table. The count catches a bone that became required, or
    // stopped being so, without a row of its own.
    uint32_t required = 0;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        required += IsRequiredHumanBone(bone) ? 1 : 0;
    EXPECT_EQ(required, 15u);
    EXPECT_STREQ(HumanBoneName(9), "UpperChest");
    EXPECT_STREQ(MuscleName(54), "Right Hand In-Out");
    // A bone need not have a muscle on each of its three axes; an axis without one answers -1.
    EXPECT_EQ(BoneMuscle(3, 1), -1);
    EXPECT_EQ(BoneMuscle(14, 2), 41);
    // The comparison is exact, so the table has to hold this rounded value. A quarter turn
    // computed with a square root could differ in the last digits.
    EXPECT_EQ(GoalFrameRotation(3), (float4{0, 0.707107f, 0, 0.707107f}));
}

TEST(Human, AddsEveryDescendantWhenSubtreeMassesAreSummed)
{
    float masses[kHumanBoneCount] = {};
    // The call returns the sum for the bone it is given and writes the sum of each subtree into
    // the array. The total is 12 for the hips, 15 for each leg, 2.5 for the spine, 12 for the
    // chest and 26 from the upper chest upwards, which makes 82.5.
    EXPECT_FLOAT_EQ(BoneSubtreeMass(0, masses), 82.5f);
    EXPECT_FLOAT_EQ(masses[9], 26.0f); // upper chest: neck, head, shoulders and both arms
    EXPECT_FLOAT_EQ(masses[1], 10 + 4 + 0.8f + 0.2f);
    // The hand's own mass is all there is; the finger bones below it add nothing.
    EXPECT_FLOAT_EQ(masses[18], 0.5f);
}

TEST(Human, NormalisesTheDefaultMassesWhenInitialised)
{
    Human human;
    // The scale and the bone index are given wrong values first, to show that InitHuman overwrites
    // what was there and does not rely on a fresh object.
    human.m_Scale = 3;
    human.m_HumanBoneIndex[4] = 7;
    InitHuman(human);
    // Each default mass is divided by the total of 82.5, so the hips get 12 / 82.5, about 0.145.
    // The mass centre is a weighted sum, which is why the masses have to add up to 1.
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[0], 12.0f / 82.5f);
    float sum = 0;
    for (float mass : human.m_HumanBoneMass)
        sum += mass;
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_EQ(human.m_HumanBoneIndex[4], -1);
    EXPECT_EQ(human.m_Scale, 1.0f);
    EXPECT_EQ(human.m_ArmTwist, 0.5f);
    EXPECT_EQ(human.m_LegStretch, 0.05f);
    EXPECT_FALSE(human.m_HasTDoF);
}

TEST(Human, StoresNullAndReleasesNothingWhenBuiltWithoutRecords)
{
    memory::HeapAllocator allocator(kMemTest);
    Human* human = BuildHuman(nullptr, nullptr, allocator);
    // The human must start on a 16 byte boundary even when the allocation holds nothing else.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(human) % 16, 0u);
    EXPECT_TRUE(human->m_Skeleton.IsNull());
    EXPECT_TRUE(human->m_SkeletonPose.IsNull());
    EXPECT_EQ(human->m_HumanBoneIndex[0], -1);
    // Release has to cope with a human whose skeleton and pose are null, and the next call with no
    // human at all. The allocator must be the one that built it.
    ReleaseHuman(human, allocator);
    ReleaseHuman(nullptr, allocator);
}

TEST(Human, MovesMassesAndCentresTheSpineOnTheArmsWhenChestUpperChestAndNeckAreMissing)
{
    test::TestHumanoid humanoid({.chest = false, .upperChest = false, .neck = false});
    Human& human = humanoid.GetHuman();
    // With chest, upper chest and neck gone, their masses travel down to the nearest bone that
    // exists: 2.5 + 12 + 12 + 1 = 27.5, a third of the whole.
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[uint32_t(HumanBone::kSpine)], (2.5f + 12 + 12 + 1) / 82.5f);
    // The missing bones must end at zero, or their mass would count twice and the total would
    // exceed 1.
    for (HumanBone bone : {HumanBone::kChest, HumanBone::kUpperChest, HumanBone::kNeck})
        EXPECT_EQ(human.m_HumanBoneMass[uint32_t(bone)], 0.0f);
    // The shoulders exist, so they keep their own share and take nothing from the missing bones
    // beside them.
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[uint32_t(HumanBone::kLeftShoulder)], 0.5f / 82.5f);

    // With the whole mass on one bone, the body's mass centre becomes that bone's own centre,
    // which can then be checked by itself.
    for (float& mass : human.m_HumanBoneMass)
        mass = 0;
    human.m_HumanBoneMass[uint32_t(HumanBone::kSpine)] = 1;
    // The weights add up to 1: 0.1 for the spine and 0.45 for each upper arm. The centre therefore
    // sits close to shoulder height, where most of the inherited mass belongs.
    ExpectNearVector(HumanMassCentre(human, humanoid.SetupGlobal()),
                     0.1f * P(HumanBone::kSpine) + 0.45f * (P(HumanBone::kLeftUpperArm) + P(HumanBone::kRightUpperArm)));
}

TEST(Human, UsesTheFallbackCentresWhenOptionalBonesAreMissing)
{
    struct Case
    {
        const char* name;
        test::HumanoidOptions options;
        HumanBone bone;
        float4 centre;
    };
    // Each centre is an average of joints whose weights add up to 1. The chest reaches for the
    // upper chest first, then for neck and shoulders, and without a neck for the upper arms,
    // although the shoulders are still there.
    const Case cases[] = {
        {"chest with upper chest", {}, HumanBone::kChest, 0.5f * (P(HumanBone::kChest) + P(HumanBone::kUpperChest))},
        {"chest with neck and shoulders",
         {.upperChest = false},
         HumanBone::kChest,
         0.25f * (P(HumanBone::kChest) + P(HumanBone::kNeck) + P(HumanBone::kLeftShoulder) + P(HumanBone::kRightShoulder))},
        {"chest without neck",
         {.upperChest = false, .neck = false},
         HumanBone::kChest,
         0.33333334f * (P(HumanBone::kChest) + P(HumanBone::kLeftUpperArm) + P(HumanBone::kRightUpperArm))},
        {"left forearm", {}, HumanBone::kLeftLowerArm, 0.5f * (P(HumanBone::kLeftUpperArm) + P(HumanBone::kLeftHand))},
        {"right forearm", {}, HumanBone::kRightLowerArm, 0.5f * (P(HumanBone::kRightLowerArm) + P(HumanBone::kRightHand))},
        {"hips", {}, HumanBone::kHips,
         0.33333334f * (P(HumanBone::kLeftUpperLeg) + P(HumanBone::kRightUpperLeg) + P(HumanBone::kSpine))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::TestHumanoid humanoid(c.options);
        Human& human = humanoid.GetHuman();
        // The test humanoid is built anew for each case, so emptying its masses does not leak into
        // the next one.
        for (float& mass : human.m_HumanBoneMass)
            mass = 0;
        human.m_HumanBoneMass[uint32_t(c.bone)] = 1;
        ExpectNearVector(HumanMassCentre(human, humanoid.SetupGlobal()), c.centre);
    }
}

TEST(Human, FindsTheTurnOfTheBodyWhenTheWholePoseIsTurned)
{
    const float s = std::sqrt(0.5f);
    const float4 turns[] = {QuaternionIdentity(), {0, s, 0, s}, NormalizeQuaternion({0.3f, 0, 0, 1}),
                            NormalizeQuaternion({0.2f, -0.5f, 0.1f, 0.8f})};
    test::TestHumanoid humanoid;
    const Human& human = humanoid.GetHuman();
    // The turns below are compared directly with the result, which holds only because the unturned
    // body has the identity as its orientation.
    ExpectSameRotation(human.m_RootX.q, QuaternionIdentity());
    for (const float4& turn : turns)
    {
        SCOPED_TRACE(testing::Message() << turn.x << " " << turn.y << " " << turn.z << " " << turn.w);
        SkeletonPose& turned = humanoid.Global();
        for (uint32_t i = 0; i < turned.m_Count; ++i)
        {
            // Each node is copied afresh from the set-up pose, so the turns do not pile up in the
            // shared buffer. Only the translation is turned and the rotation stays as it was,
            // which shows that the orientation is read from joint positions alone.
            turned.m_X[i] = humanoid.SetupGlobal().m_X[i];
            turned.m_X[i].t = RotateVector(turn, turned.m_X[i].t);
        }
        ExpectSameRotation(HumanBodyOrientation(human, turned), turn);
    }
}

TEST(Human, SetsTheRootScaleLocalPoseAndFootHeightsWhenSetUp)
{
    test::TestHumanoid humanoid;
    const Human& human = humanoid.GetHuman();
    const float4 centre = HumanMassCentre(human, humanoid.SetupGlobal());
    ExpectNearVector(human.m_RootX.t, centre, 0);
    // The scale is the height of the mass centre above the ground in the set-up pose, so a human
    // root at height 1 puts the body at its set-up height.
    EXPECT_EQ(human.m_Scale, centre.y);
    EXPECT_GT(human.m_Scale, 0.9f);
    EXPECT_LT(human.m_Scale, 1.2f);
    const int32_t lowerLeg = humanoid.Node(HumanBone::kLeftLowerLeg);
    // The T pose's global rotations are the identity, so a local translation is simply the
    // difference between two joint positions.
    ExpectNearVector(human.m_SkeletonPose->m_X[lowerLeg].t, P(HumanBone::kLeftLowerLeg) - P(HumanBone::kLeftUpperLeg));
    const Skeleton& skeleton = humanoid.GetSkeleton();
    // The way leads from bone to node to axes. There is no check on it, so it may be asked only
    // for bones that have a node with axes.
    const auto axesOf = [&](HumanBone bone) -> const Axes& {
        return skeleton.m_AxesArray[skeleton.m_Node[humanoid.Node(bone)].m_AxesId];
    };
    // The foot's length is its height above the ground, the same height by which retargeting
    // raises the foot goals.
    EXPECT_FLOAT_EQ(axesOf(HumanBone::kLeftFoot).m_Length, P(HumanBone::kLeftFoot).y);
    EXPECT_NEAR(axesOf(HumanBone::kLeftUpperArm).m_Length, 0.28f, 1e-5f);
    // The factor scales both the measured extent and the length: 0.5 x (0.5 x 0.27).
    EXPECT_NEAR(axesOf(HumanBone::kLeftHand).m_Length, 0.25f * 0.27f, 1e-5f);
    // Without a neck the head measures against the chest with the factor -0.5.
    test::TestHumanoid noNeck({.neck = false});
    const Skeleton& noNeckSkeleton = noNeck.GetSkeleton();
    const Axes& head = noNeckSkeleton.m_AxesArray[noNeckSkeleton.m_Node[noNeck.Node(HumanBone::kHead)].m_AxesId];
    // The factor enters twice, so its sign cancels: -0.5 x -0.5 = 0.25, and the length stays
    // positive.
    EXPECT_NEAR(head.m_Length, 0.25f * (P(HumanBone::kHead).y - P(HumanBone::kChest).y), 1e-5f);
}

TEST(Human, RefusesAHumanWhoseBonesTheRoutinesCannotIndexAndLeavesThePosesAlone)
{
    struct Case
    {
        const char* name;
        HumanBone bone;
        int32_t node; // written over the bone's node; 0 keeps it
        bool usable;
    };
    // A missing optional bone is fine, while a missing required bone or a node index beyond the
    // skeleton makes the human unusable.
    const Case cases[] = {{"whole", HumanBone::kHips, 0, true},
                          {"optional bone missing", HumanBone::kJaw, -1, true},
                          {"required bone missing", HumanBone::kLeftHand, -1, false},
                          {"node past the skeleton", HumanBone::kHead, 1000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::TestHumanoid humanoid;
        Human& human = humanoid.GetHuman();
        if (c.node != 0)
            human.m_HumanBoneIndex[uint32_t(c.bone)] = c.node;
        EXPECT_EQ(IsUsableHuman(human), c.usable);
        if (c.usable)
            continue;
        SkeletonPose& local = humanoid.Local();
        HumanPose pose;
        // A nonzero muscle gives the retargeting something to write, so an untouched pose can be
        // told from one that was written with zeros.
        pose.m_DoFArray[40] = 0.5f;
        HumanPose work;
        HumanPoseToSkeleton(human, pose, nullptr, xform{}, work, local, humanoid.Global());
        // The goal gets its weight for the same reason: the solver should have a foot to move if
        // it did not refuse.
        pose.m_GoalArray[0].m_WeightT = 1;
        SolveHumanIK(human, pose, local, humanoid.Global(), humanoid.Scratch());
        DistributeLimbTwists(human, local, humanoid.Scratch());
        // The local pose starts with identity rotations and nothing has written to it since, so
        // any other value means that one of the three routines went ahead.
        for (uint32_t i = 0; i < local.m_Count; ++i)
            EXPECT_EQ(local.m_X[i].q, QuaternionIdentity());
        // There is no pose to leave alone here, so the refusal shows as a zero position.
        ExpectNearVector(GoalHintPosition(human, humanoid.Global(), 2), float4{});
    }
}

} // namespace HumanTestsDetail
