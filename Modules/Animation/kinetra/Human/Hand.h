#pragma once
// The hand model: names of fingers, phalanges and finger muscles, the Hand record's creation, the
// hand pose, and what a hand hands to the joint arithmetic: which bone each finger joint's axes are
// set up against, and which muscle values drive which rotation axis of which phalange.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"

#include <cstdint>

namespace kinetra
{
inline constexpr uint32_t kFingerCount = 5;
inline constexpr uint32_t kPhalangeCount = 3;
inline constexpr uint32_t kFingerMuscleCount = 4;
inline constexpr uint32_t kHandMuscleCount = kFingerCount * kFingerMuscleCount;

enum class Phalange : uint32_t
{
    kProximal = 0,
    kIntermediate = 1,
    kDistal = 2,
};

enum class FingerMuscle : uint32_t
{
    kFirstStretched = 0,  // proximal, z
    kSpread = 1,          // proximal, y
    kSecondStretched = 2, // intermediate, z
    kThirdStretched = 3,  // distal, z
};

// The index must be in range: callers check it.
const char* GetFingerName(uint32_t finger);
const char* GetPhalangeName(uint32_t phalange);
const char* GetFingerMuscleName(uint32_t muscle);

inline uint32_t HandBoneNumber(uint32_t finger, uint32_t phalange)
{
    return finger * kPhalangeCount + phalange;
}

Hand* CreateHand(RuntimeBaseAllocator& allocator);
void ResetHand(Hand& hand);
void DestroyHand(Hand* hand, RuntimeBaseAllocator& allocator);

struct HandPose
{
    xform m_GrabX;
    float m_DoFArray[kHandMuscleCount] = {}; // by finger x 4 + muscle
    float m_Override = 0;
    float m_CloseOpen = 0;
    float m_InOut = 0;
    float m_Grab = 0;

    static const char* GetTypeString() { return "HandPose"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferXform(transfer, m_GrabX, "m_GrabX");
        TransferStaticVector(transfer, m_DoFArray, "m_DoFArray");
        transfer.Transfer(m_Override, "m_Override");
        transfer.Transfer(m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(m_InOut, "m_InOut");
        transfer.Transfer(m_Grab, "m_Grab");
    }
};

void InitHandPose(HandPose& pose);
void CopyHandPoseMuscles(const HandPose& source, HandPose& destination);

// A finger joint's frame and range, handed to the axes set-up.
struct FingerAxesDescriptor
{
    float4 preRotation;
    float4 referenceAxis; // x, y, z
    float4 minimumDegrees;
    float4 maximumDegrees;
    float4 signs;
    uint32_t type;
};
const FingerAxesDescriptor& GetFingerAxesDescriptor(uint32_t handBone);

// The per-joint arithmetic the hand operations hand their inputs to.
class HandJointOperations
{
public:
    virtual ~HandJointOperations() = default;
    // Sets up the axes of node from its descriptor and its extent: (reference - node) x factor in
    // the pose; referenceNode -1 for none. side: 1 left, 0 right.
    virtual void SetupAxes(Skeleton& skeleton, const SkeletonPose& pose, const FingerAxesDescriptor& descriptor,
                           int32_t node, int32_t referenceNode, int32_t side, float factor) = 0;
    // Sets node's local rotation in pose from the muscle vector (x, y, z, w).
    virtual void MuscleToRotation(const Skeleton& skeleton, int32_t node, const float4& muscles,
                                  SkeletonPose& pose) = 0;
};

// The reference bone of a finger joint and the factor on its extent: the next phalange at 1, else
// (for the outer two) the previous one at -0.75, else none at 1.
struct HandAxesReference
{
    int32_t referenceNode;
    float factor;
};
HandAxesReference ChooseHandAxesReference(const int32_t* handBoneIndex, uint32_t finger, uint32_t phalange);

void SetupHandAxes(const int32_t* handBoneIndex, const SkeletonPose& pose, Skeleton& skeleton, int32_t side,
                   HandJointOperations& joints);
// Mapped bones only; an unmapped bone is left as it is.
void HandPoseToSkeletonPose(const int32_t* handBoneIndex, const Skeleton& skeleton, const HandPose& handPose,
                            SkeletonPose& pose, HandJointOperations& joints);
} // namespace kinetra
