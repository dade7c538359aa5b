/*
 * Turns a hand pose's muscle values into finger joint rotations and supplies the fixed frames and
 * limits those joints are set up with. A hand is an array of fifteen skeleton node indices ordered
 * by finger, then phalange, with a negative entry for an unmapped joint. SetupHandAxes has to run
 * first: it pairs a mapped joint with its table row and a reference node, and passes both to the
 * joint arithmetic. HandPoseToSkeletonPose then feeds muscle triples through the same interface,
 * which reads them against the axes stored in the skeleton. The index arguments of the lookups are
 * not range-checked here.
 */
#include "Modules/Animation/kinetra/Human/Hand.h"

#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

namespace kinetra
{
namespace HandDetail
{
constexpr const char* kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
constexpr const char* kPhalangeNames[kPhalangeCount] = {"Proximal", "Intermediate", "Distal"};
constexpr const char* kFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

constexpr float4 kFingerReference{0, 0, 1, 0};
constexpr float4 kThumbReference{0, 1, 0, 0};
constexpr float4 kOuterSigns{-1, 1, -1, -1};
// Zero x and y limits leave z as the one bending axis, matching the triples built for the outer
// phalanges in HandPoseToSkeletonPose.
constexpr float4 kMiddleMinimum{0, 0, -45, 0};
constexpr float4 kMiddleMaximum{0, 0, 45, 0};
// Tangent form, so z = 0.33 is a bend of 2 x atan(0.33), about 36.5 degrees.
constexpr float4 kOuterRotation{0, 0, 0.33f, 1};

// Indexed by HandBoneNumber, so row order matters: row 7 is finger 2, phalange 1, the middle
// finger's intermediate joint. The y sign is -1 for the index and middle proximal rows and +1 for
// ring and little, so one spread value turns the two pairs opposite ways.
const FingerAxesDescriptor kDescriptors[kHandBoneCount] = {
    {{0, 0.125f, 0.125f, 1}, kThumbReference, {0, -25, -20, 0}, {0, 25, 20, 0}, {-1, -1, 1, -1}, 1},
    {{0, -0.2f, 0, 1}, kThumbReference, {0, 0, -40, 0}, {0, 0, 35, 0}, {-1, 1, 1, -1}, 1},
    {{0, -0.2f, 0, 1}, kThumbReference, {0, 0, -40, 0}, {0, 0, 35, 0}, {-1, 1, 1, -1}, 1},
    {{0, 0.08f, 0.3f, 1}, kFingerReference, {0, -20, -50, 0}, {0, 20, 50, 0}, {-1, -1, -1, -1}, 1},
    {kOuterRotation, kFingerReference, kMiddleMinimum, kMiddleMaximum, kOuterSigns, 1},
    {kOuterRotation, kFingerReference, kMiddleMinimum, kMiddleMaximum, kOuterSigns, 1},
    {{0, 0.04f, 0.3f, 1}, kFingerReference, {0, -7.5f, -50, 0}, {0, 7.5f, 50, 0}, {-1, -1, -1, -1}, 1},
    {kOuterRotation, kFingerReference, kMiddleMinimum, kMiddleMaximum, kOuterSigns, 1},
    {kOuterRotation, kFingerReference, kMiddleMinimum, kMiddleMaximum, kOuterSigns, 1},
    {{0, -0.04f, 0.3f, 1}, kFingerReference, {0, -7.5f, -50, 0}, {0, 7.5f, 50, 0}, kOuterSigns, 1},
    {kOuterRotation, kFingerReference, kMiddleMinimum, kMiddleMaximum, kOuterSigns, 1},
    {kOuterRotation, kFingerReference, kMiddleMinimum, kMiddleMaximum, kOuterSigns, 1},
    {{0, -0.08f, 0.3f, 1}, kFingerReference, {0, -20, -50, 0}, {0, 20, 50, 0}, kOuterSigns, 1},
    {kOuterRotation, kFingerReference, kMiddleMinimum, kMiddleMaximum, kOuterSigns, 1},
    {kOuterRotation, kFingerReference, kMiddleMinimum, kMiddleMaximum, kOuterSigns, 1},
};

// Negative because the previous phalange lies behind the joint: a reference 4 cm back gives an
// extent of -4 x -0.75 = 3 cm forward.
constexpr float kPreviousPhalangeFactor = -0.75f;
} // namespace HandDetail

using namespace HandDetail;

const char* GetFingerName(uint32_t finger)
{
    return kFingerNames[finger];
}
const char* GetPhalangeName(uint32_t phalange)
{
    return kPhalangeNames[phalange];
}
const char* GetFingerMuscleName(uint32_t muscle)
{
    return kFingerMuscleNames[muscle];
}

Hand* CreateHand(RuntimeBaseAllocator& allocator)
{
    return memory::NewRecord<Hand>(allocator);
}

// Unmapped has to be -1, since 0 is a valid node and would be posed as a finger.
void ResetHand(Hand& hand)
{
    for (int32_t& index : hand.m_HandBoneIndex)
        index = -1;
}

// Accepts null. The allocator must be the one the hand was created with.
void DestroyHand(Hand* hand, RuntimeBaseAllocator& allocator)
{
    if (hand != nullptr)
        allocator.Deallocate(hand);
}

void InitHandPose(HandPose& pose)
{
    pose = HandPose{};
}

// Copies the twenty muscles and nothing else: the destination keeps its own grab transform,
// override, close-open, in-out and grab values.
void CopyHandPoseMuscles(const HandPose& source, HandPose& destination)
{
    for (uint32_t i = 0; i < kHandMuscleCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
}

const FingerAxesDescriptor& GetFingerAxesDescriptor(uint32_t handBone)
{
    return kDescriptors[handBone];
}

HandAxesReference ChooseHandAxesReference(const int32_t* handBoneIndex, uint32_t finger, uint32_t phalange)
{
    const auto node = [&](Phalange which) { return handBoneIndex[HandBoneNumber(finger, uint32_t(which))]; };
    switch (static_cast<Phalange>(phalange))
    {
    case Phalange::kProximal:
        // A proximal joint has no previous phalange to fall back on, and a mapped distal joint is
        // not used in place of a missing intermediate one.
        return {node(Phalange::kIntermediate) >= 0 ? node(Phalange::kIntermediate) : -1, 1.0f};
    case Phalange::kIntermediate:
        if (node(Phalange::kDistal) >= 0)
            return {node(Phalange::kDistal), 1.0f};
        if (node(Phalange::kProximal) >= 0)
            return {node(Phalange::kProximal), kPreviousPhalangeFactor};
        return {-1, 1.0f};
    case Phalange::kDistal:
        if (node(Phalange::kIntermediate) >= 0)
            return {node(Phalange::kIntermediate), kPreviousPhalangeFactor};
        return {-1, 1.0f};
    }
    // Reached for a phalange number outside the enum, which is treated as having no reference.
    return {-1, 1.0f};
}

void SetupHandAxes(const int32_t* handBoneIndex, const SkeletonPose& pose, Skeleton& skeleton, int32_t side,
                   HandJointOperations& joints)
{
    for (uint32_t finger = 0; finger < kFingerCount; ++finger)
        for (uint32_t phalange = 0; phalange < kPhalangeCount; ++phalange)
        {
            const uint32_t bone = HandBoneNumber(finger, phalange);
            if (handBoneIndex[bone] < 0)
                continue;
            const HandAxesReference reference = ChooseHandAxesReference(handBoneIndex, finger, phalange);
            joints.SetupAxes(skeleton, pose, kDescriptors[bone], handBoneIndex[bone], reference.referenceNode, side,
                             reference.factor);
        }
}

void HandPoseToSkeletonPose(const int32_t* handBoneIndex, const Skeleton& skeleton, const HandPose& handPose,
                            SkeletonPose& pose, HandJointOperations& joints)
{
    for (uint32_t finger = 0; finger < kFingerCount; ++finger)
    {
        // Four consecutive values per finger: the middle finger (2) starts at 8, so muscle 9 goes
        // to y and 8 to z of its proximal joint, 10 to z of the intermediate and 11 to z of the
        // distal.
        const float* muscles = handPose.m_DoFArray + finger * kFingerMuscleCount;
        const float4 vectors[kPhalangeCount] = {
            {0, muscles[uint32_t(FingerMuscle::kSpread)], muscles[uint32_t(FingerMuscle::kFirstStretched)], 0},
            {0, 0, muscles[uint32_t(FingerMuscle::kSecondStretched)], 0},
            {0, 0, muscles[uint32_t(FingerMuscle::kThirdStretched)], 0},
        };
        for (uint32_t phalange = 0; phalange < kPhalangeCount; ++phalange)
        {
            const int32_t node = handBoneIndex[HandBoneNumber(finger, phalange)];
            if (node >= 0)
                joints.MuscleToRotation(skeleton, node, vectors[phalange], pose);
        }
    }
}
} // namespace kinetra
