/*
 * Checks the avatar records in memory, without a stream: conversion from older stored versions,
 * defaults and array capacities, and the hand code. OwnedAvatar builds a constant with the test
 * writer and frees it from the same heap, so a test can convert it or add targets in between.
 * RecordingJoints takes the place of the joint arithmetic and notes the calls it gets, which lets
 * the hand tests compare nodes, references and muscles instead of computed rotations. The
 * conversion and hand rules are laid out as tables of cases, and the name of the failing row is
 * traced into the message.
 */
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Human/Hand.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AvatarTestsDetail
{
using namespace kinetra;

// An avatar constant written in memory, freed with DestroyAvatarConstant.
class OwnedAvatar
{
public:
    explicit OwnedAvatar(const AnimationDataWriter::AvatarDescription& description = {})
        : m_Heap(kMemAnimation), m_Avatar(AnimationDataWriter::WriteAvatar(description, m_Heap))
    {
        // The length differs from the default of 1, so finding 2.5 in the root-motion skeleton
        // later shows that its axes were copied from this skeleton. A description without nodes
        // gives no skeleton, hence the test for null.
        if (Skeleton* skeleton = m_Avatar->m_AvatarSkeleton.Get())
            skeleton->m_AxesArray[0].m_Length = 2.5f;
    }
    // The body runs before the members are destroyed, so the heap still exists when the constant
    // goes back to it.
    ~OwnedAvatar() { DestroyAvatarConstant(m_Avatar, m_Heap); }
    // A copy would hold the same pointer, and the constant would be destroyed twice.
    OwnedAvatar(const OwnedAvatar&) = delete;
    OwnedAvatar& operator=(const OwnedAvatar&) = delete;

    AvatarConstant& avatar() { return *m_Avatar; }
    memory::HeapAllocator& heap() { return m_Heap; }

private:
    // Must stay declared before m_Avatar: members are initialised in declaration order, and the
    // initialiser of m_Avatar allocates from this heap.
    memory::HeapAllocator m_Heap;
    AvatarConstant* m_Avatar;
};

// A null array gives an empty list whatever the count says, so an expected {} matches both an
// absent array and an empty one.
std::vector<int32_t> Ints(const int32_t* values, uint32_t count)
{
    return values == nullptr ? std::vector<int32_t>{} : std::vector<int32_t>(values, values + count);
}
} // namespace AvatarTestsDetail

using namespace AvatarTestsDetail;

// The stored version decides what is built. Version 1 gains a root-motion skeleton if it has both
// a root-motion bone and an avatar skeleton; a version 2 humanoid gains the reverse index; version
// 3 gains neither, even though its arrays are just as empty.
TEST(AvatarConstant, BuildsWhatOlderVersionsLackedWhenConverted)
{
    struct Case
    {
        const char* name;
        int32_t storedVersion;
        uint32_t skeletonNodes; // 0: no avatar skeleton
        int32_t rootMotionBone;
        std::vector<int32_t> humanToAvatar; // empty: generic avatar
        bool expectRootMotion;
        std::vector<int32_t> expectedReverse;
    };
    // The reverse index has one slot per avatar node and holds the human node mapped to it, or -1.
    // With {4, -1, 7} over 8 nodes, human node 0 lands in slot 4 and human node 2 in slot 7. With
    // {1, 1, 9} over 4 nodes, slot 1 gets 0 and then 1, and 9 has no slot.
    const Case cases[] = {
        {"version 1 without a root-motion bone", 1, 5, -1, {}, false, {}},
        {"version 1 with a root-motion bone", 1, 5, 2, {}, true, {}},
        {"version 1 with a root-motion bone but no skeleton", 1, 0, 2, {}, false, {}},
        {"version 3 with a root-motion bone", 3, 5, 2, {}, false, {}},
        {"version 2 humanoid", 2, 8, -1, {4, -1, 7}, false, {-1, -1, -1, -1, 0, -1, -1, 2}},
        {"version 2 humanoid, a later node overwrites, out of range left out",
         2,
         4,
         -1,
         {1, 1, 9},
         false,
         {-1, 1, -1, -1}},
        {"version 3 humanoid", 3, 8, -1, {4, -1, 7}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationDataWriter::AvatarDescription description;
        for (uint32_t i = 0; i < c.skeletonNodes; ++i)
            description.nodeNames.push_back("Bone" + std::to_string(i));
        description.rootMotionBone = c.rootMotionBone;
        description.humanToAvatar = c.humanToAvatar;
        OwnedAvatar owned(description);
        AvatarConstant& avatar = owned.avatar();
        // Conversion allocates what it adds from the heap passed here, which is the one the
        // destructor of owned later hands to DestroyAvatarConstant.
        ConvertAvatarConstantFromOldVersion(avatar, c.storedVersion, owned.heap());

        EXPECT_EQ(!avatar.m_RootMotionSkeleton.IsNull(), c.expectRootMotion);
        if (c.expectRootMotion)
        {
            const Skeleton& rootMotion = *avatar.m_RootMotionSkeleton;
            // Stops the test on a wrong count, because the lines below index nodes up to 4.
            ASSERT_EQ(rootMotion.m_Count, c.skeletonNodes);
            EXPECT_EQ(rootMotion.m_ID[4], AnimationDataWriter::NameID("Bone4"));
            EXPECT_EQ(rootMotion.m_Node[3].m_ParentId, 2);
            EXPECT_FLOAT_EQ(rootMotion.m_AxesArray[0].m_Length, 2.5f);
            EXPECT_EQ(avatar.m_RootMotionSkeletonPose->m_X[3].t.x, 3.0f);
            // The index array covers the whole skeleton in order, not just the chain up to
            // root-motion bone 2.
            EXPECT_EQ(Ints(avatar.m_RootMotionSkeletonIndexArray.Get(), avatar.m_RootMotionSkeletonIndexCount),
                      (std::vector<int32_t>{0, 1, 2, 3, 4}));
        }
        EXPECT_EQ(Ints(avatar.m_HumanSkeletonReverseIndexArray.Get(), avatar.m_HumanSkeletonReverseIndexCount),
                  c.expectedReverse);
    }
}

// The shift needs both conditions, version 1 and exactly 24 stored indices. A version 1 human with
// 25 already has the UpperChest slot, and a version 2 human with 24 is merely short by one.
TEST(Human, MovesBoneIndicesUpPastUpperChestWhenStoredWith24)
{
    struct Case
    {
        const char* name;
        int32_t storedVersion;
        uint32_t storedCount;
        bool shifted;
    };
    const Case cases[] = {{"version 1, 24 stored", 1, 24, true},
                          {"version 1, 25 stored", 1, 25, false},
                          {"version 2, 24 stored", 2, 24, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Human human;
        std::vector<int32_t> stored;
        for (uint32_t i = 0; i < c.storedCount; ++i)
            stored.push_back(int32_t(100 + i));
        // The count really taken goes on to the conversion, since the fixed array itself cannot
        // tell 24 stored entries from 25.
        const uint32_t taken = ReadStaticArray(human.m_HumanBoneIndex, stored.data(), c.storedCount);
        ConvertHumanFromVersion1(human, c.storedVersion, taken);
        for (uint32_t i = 0; i < kHumanBoneCount; ++i)
        {
            // Each stored value is 100 plus its stored position, so it tells where it came from.
            // When shifted, slot 8 keeps 108, slot 9 becomes -1, slot 10 holds 109 and slot 24
            // holds 123. Unshifted with 24 stored, slot 24 stays at its default of -1.
            int32_t expected;
            if (!c.shifted)
                expected = i < c.storedCount ? int32_t(100 + i) : -1;
            else
                expected = i < 9 ? int32_t(100 + i) : (i == 9 ? -1 : int32_t(100 + i - 1));
            EXPECT_EQ(human.m_HumanBoneIndex[i], expected) << "bone " << i;
        }
    }
    // The masses are the relative table divided by its sum.
    Human human;
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[0], 12.0f / 82.5f);
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[24], 0.0f);
    EXPECT_FLOAT_EQ(human.m_ArmStretch, 0.05f);
}

TEST(AvatarRecords, KeepDefaultsAndCapacitiesWhenReadOrWritten)
{
    // A stored hand of 20 entries keeps its first 15.
    Hand hand;
    std::vector<int32_t> stored(20);
    for (int32_t i = 0; i < 20; ++i)
        stored[i] = i * 2;
    // The return value is the number of entries kept, not the number offered. Entry 14 is the last
    // one that fits and holds 14 * 2 = 28.
    EXPECT_EQ(ReadStaticArray(hand.m_HandBoneIndex, stored.data(), 20), 15u);
    EXPECT_EQ(hand.m_HandBoneIndex[14], 28);

    // Axes whose stored element omits its limit keep the default: minimum above maximum.
    const Axes axes;
    EXPECT_EQ(axes.m_Limit.m_Min, (float4{1, 1, 1, 1}));
    EXPECT_EQ(axes.m_Limit.m_Max, (float4{-1, -1, -1, -1}));
    EXPECT_EQ(axes.m_PreQ, (float4{0, 0, 0, 1}));
    EXPECT_EQ(axes.m_Type, 3u);
    EXPECT_FLOAT_EQ(axes.m_Length, 1);

    // Written with a null human: a default one is stored into the record first.
    OwnedAvatar owned;
    AvatarConstant& avatar = owned.avatar();
    EXPECT_EQ(avatar.m_RootMotionBoneIndex, -1);
    // Fills the pointers that are still null, down to the hands inside the new human. The skeleton
    // added here is an empty one, with a count of 0 and no node array, which differs from having
    // no skeleton.
    AddDefaultAvatarTargets(avatar, owned.heap());
    ASSERT_FALSE(avatar.m_Human.IsNull());
    for (int32_t index : avatar.m_Human->m_HumanBoneIndex)
        EXPECT_EQ(index, -1);
    ASSERT_FALSE(avatar.m_Human->m_LeftHand.IsNull());
    EXPECT_EQ(avatar.m_Human->m_LeftHand->m_HandBoneIndex[0], -1);
    EXPECT_EQ(avatar.m_AvatarSkeleton->m_Count, 0u);
    EXPECT_TRUE(avatar.m_AvatarSkeleton->m_Node.IsNull());

    // Pointer arrays aim every slot at the prototype's target.
    int32_t target = 5;
    OffsetPtr<int32_t> prototype;
    prototype.Set(&target);
    // An OffsetPtr finds its target relative to its own position, so a plain copy of the
    // prototype's bits would aim elsewhere. The last slot is checked because it lies furthest from
    // the first.
    OffsetPtr<int32_t>* slots = ConstructOffsetPtrArray(owned.heap(), 3, &prototype, 8);
    EXPECT_EQ(slots[2].Get(), &target);
    owned.heap().Deallocate(slots);
    OffsetPtr<int32_t>* empty = ConstructOffsetPtrArray<int32_t>(owned.heap(), 2, nullptr, 8);
    EXPECT_TRUE(empty[0].IsNull() && empty[1].IsNull());
    owned.heap().Deallocate(empty);
    // A count of zero yields null instead of an empty block, so there is nothing to deallocate
    // here.
    EXPECT_EQ(ConstructOffsetPtrArray<int32_t>(owned.heap(), 0, nullptr, 8), nullptr);
    // An allocator without room gives no array (nothing is written through the null block).
    alignas(16) uint8_t room[16];
    memory::InPlaceAllocator full(room, sizeof(room));
    EXPECT_EQ(ConstructOffsetPtrArray(full, 3, &prototype, 8), nullptr);
}

namespace AvatarTestsDetail
{
// Records what the hand operations hand to the joint arithmetic.
class RecordingJoints final : public HandJointOperations
{
public:
    struct Setup
    {
        int32_t node, reference;
        float factor;
    };
    void SetupAxes(Skeleton&, const SkeletonPose&, const FingerAxesDescriptor&, int32_t node, int32_t reference,
                   int32_t, float factor) override
    {
        setups.push_back({node, reference, factor});
    }
    // Stores the raw muscles as the rotation, so no real quaternion results. It writes to the
    // node's slot, so the pose passed in must be large enough for the mapped nodes.
    void MuscleToRotation(const Skeleton&, int32_t node, const float4& muscles, SkeletonPose& pose) override
    {
        rotations.push_back({node, muscles});
        pose.m_X[node].q = muscles;
    }
    std::vector<Setup> setups;
    std::vector<std::pair<int32_t, float4>> rotations;
};
} // namespace AvatarTestsDetail

// A phalange is set up against the next mapped one with factor 1. The last mapped one has no next,
// so it looks back to the one before with factor -0.75, and a phalange alone gets reference -1
// with factor 1.
TEST(Hand, ChoosesTheReferenceBoneByWhatIsMappedWhenSettingUpAxes)
{
    struct Case
    {
        const char* name;
        int32_t proximal, intermediate, distal; // nodes of the index finger, -1 unmapped
        std::vector<RecordingJoints::Setup> expected;
    };
    const Case cases[] = {
        {"all mapped", 10, 11, 12, {{10, 11, 1}, {11, 12, 1}, {12, 11, -0.75f}}},
        {"proximal only: no reference", 10, -1, -1, {{10, -1, 1}}},
        {"distal unmapped: intermediate against the proximal", 10, 11, -1, {{10, 11, 1}, {11, 10, -0.75f}}},
        {"intermediate alone", -1, 11, -1, {{11, -1, 1}}},
        {"nothing mapped", -1, -1, -1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Hand hand;
        hand.m_HandBoneIndex[HandBoneNumber(1, 0)] = c.proximal;
        hand.m_HandBoneIndex[HandBoneNumber(1, 1)] = c.intermediate;
        hand.m_HandBoneIndex[HandBoneNumber(1, 2)] = c.distal;
        // Skeleton and pose can stay empty because RecordingJoints reads neither during setup.
        Skeleton skeleton;
        SkeletonPose pose;
        RecordingJoints joints;
        SetupHandAxes(hand.m_HandBoneIndex, pose, skeleton, 1, joints);
        ASSERT_EQ(joints.setups.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(joints.setups[i].node, c.expected[i].node);
            EXPECT_EQ(joints.setups[i].reference, c.expected[i].reference);
            EXPECT_FLOAT_EQ(joints.setups[i].factor, c.expected[i].factor);
        }
    }
    // Every proximal-only finger is set up without a reference.
    Hand proximalOnly;
    // The finger number doubles as the node, so finger 0 sits on node 0. The expected count of
    // kFingerCount therefore also shows that node 0 counts as mapped.
    for (uint32_t finger = 0; finger < kFingerCount; ++finger)
        proximalOnly.m_HandBoneIndex[HandBoneNumber(finger, 0)] = int32_t(finger);
    Skeleton skeleton;
    SkeletonPose pose;
    RecordingJoints joints;
    SetupHandAxes(proximalOnly.m_HandBoneIndex, pose, skeleton, 0, joints);
    ASSERT_EQ(joints.setups.size(), kFingerCount);
    for (const RecordingJoints::Setup& setup : joints.setups)
        EXPECT_EQ(setup.reference, -1);
}

TEST(Hand, DrivesOnlyTheMusclesPhalangeWhenAPoseIsApplied)
{
    memory::HeapAllocator heap(kMemAnimation);
    Hand* hand = CreateHand(heap);
    // Sixteen nodes leave room for nodes 7 to 9, which the recording joints write to.
    SkeletonPose* pose = BuildSkeletonPose(16, heap);
    Skeleton skeleton;
    struct Case
    {
        const char* name;
        uint32_t muscle; // of the middle finger
        int32_t movedNode;
        float4 expected;
    };
    const Case cases[] = {
        {"1 Stretched: proximal z", 0, 7, {0, 0, 0.5f, 0}},
        {"Spread: proximal y only", 1, 7, {0, 0.5f, 0, 0}},
        {"2 Stretched: intermediate z", 2, 8, {0, 0, 0.5f, 0}},
        {"3 Stretched: distal z", 3, 9, {0, 0, 0.5f, 0}},
    };
    for (uint32_t phalange = 0; phalange < kPhalangeCount; ++phalange)
        hand->m_HandBoneIndex[HandBoneNumber(2, phalange)] = int32_t(7 + phalange);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HandPose handPose;
        InitHandPose(handPose);
        // Muscles are stored finger by finger, so 2 * kFingerMuscleCount steps over the first two
        // fingers to reach the middle one.
        handPose.m_DoFArray[2 * kFingerMuscleCount + c.muscle] = 0.5f;
        RecordingJoints joints;
        HandPoseToSkeletonPose(hand->m_HandBoneIndex, skeleton, handPose, *pose, joints);
        // The three mapped phalanges are rotated in every case, including the two whose muscles
        // are at rest.
        ASSERT_EQ(joints.rotations.size(), 3u);
        for (const auto& [node, muscles] : joints.rotations)
            EXPECT_EQ(muscles, node == c.movedNode ? c.expected : float4{}) << "node " << node;
    }

    // An all-unmapped hand changes nothing.
    ResetHand(*hand);
    HandPose handPose;
    // Sets a muscle on purpose, so the absence of rotations below comes from the unmapped bones
    // and not from a pose at rest.
    handPose.m_DoFArray[1] = 1;
    RecordingJoints joints;
    HandPoseToSkeletonPose(hand->m_HandBoneIndex, skeleton, handPose, *pose, joints);
    EXPECT_TRUE(joints.rotations.empty());

    HandPose copy;
    CopyHandPoseMuscles(handPose, copy);
    EXPECT_EQ(copy.m_DoFArray[1], 1);
    EXPECT_STREQ(GetFingerName(4), "Little");
    EXPECT_STREQ(GetPhalangeName(1), "Intermediate");
    EXPECT_STREQ(GetFingerMuscleName(1), "Spread");
    EXPECT_FLOAT_EQ(GetFingerAxesDescriptor(HandBoneNumber(2, 0)).maximumDegrees.y, 7.5f);

    // Destroying a null hand is accepted and does nothing.
    DestroyHand(nullptr, heap);
    DestroyHand(hand, heap);
    ReleaseSkeletonPose(pose, heap);
}
