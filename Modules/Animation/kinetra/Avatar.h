#pragma once
// The avatar's runtime records: its skeleton with joint axes, poses of that skeleton, the humanoid
// description with its hands, the index tables between human and avatar skeletons and the
// root-motion skeleton; and the conversions that bring data stored by older versions up to date.
// Plain records joined by offset pointers, made and freed through a kinetra allocator; each has one
// transfer function that every backend runs (memory/BlobTransfer.h says how each stores them).
#include "Modules/Animation/kinetra/Float4.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"

#include <cstdint>

class TransferNameConversions;

namespace kinetra
{
struct Node
{
    int32_t m_ParentId = -1; // -1 for the root
    int32_t m_AxesId = -1;   // -1 for a joint without axes

    static const char* GetTypeString() { return "Node"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};

// Per-axis angle bounds in radians. A default limit has its minimum above its maximum (an axis
// without limits); its fourth lanes carry the same signs.
struct Limit
{
    float4 m_Min{1, 1, 1, 1};
    float4 m_Max{-1, -1, -1, -1};

    static const char* GetTypeString() { return "Limit"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferFloat3(transfer, m_Min, "m_Min");
        TransferFloat3(transfer, m_Max, "m_Max");
    }
};

struct Axes
{
    float4 m_PreQ = QuaternionIdentity();
    float4 m_PostQ = QuaternionIdentity();
    float4 m_Sgn{1, 1, 1, 1};
    Limit m_Limit;
    float m_Length = 1;
    uint32_t m_Type = 3;

    static const char* GetTypeString() { return "Axes"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferFloat4(transfer, m_PreQ, "m_PreQ");
        TransferFloat4(transfer, m_PostQ, "m_PostQ");
        TransferFloat3(transfer, m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};

// m_Node and m_ID share one count; the axes have their own.
struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;

    static const char* GetTypeString() { return "Skeleton"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_X;

    static const char* GetTypeString() { return "SkeletonPose"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_X, "m_X");
    }
};

inline constexpr uint32_t kHandBoneCount = 15;
inline constexpr uint32_t kHumanBoneCount = 25;
// Human bones by number.
enum class HumanBone : uint32_t
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kUpperChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
};

struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount]; // human-skeleton node per finger x 3 + phalange, -1 for none
    Hand();

    static const char* GetTypeString() { return "Hand"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferStaticVector(transfer, m_HandBoneIndex, "m_HandBoneIndex");
    }
};

struct Human
{
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    int32_t m_HumanBoneIndex[kHumanBoneCount];
    float m_HumanBoneMass[kHumanBoneCount];
    float m_Scale = 1;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
    bool m_HasTDoF = false;
    Human();

    static const char* GetTypeString() { return "Human"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    static const char* GetTypeString() { return "AvatarConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The stored form's versions.
inline constexpr int32_t kAvatarConstantVersion = 3;
inline constexpr int32_t kHumanVersion = 2;

// What an animator keeps of its avatar between evaluations; copied as one blob (CopyAvatarMemory).
struct AvatarMemory
{
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    float m_PivotWeight = 0.5f; // where the pivot lies between the feet
    bool m_Pending = true;      // set until an update with a non-zero time step runs
    bool m_Written = false;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AvatarX, "m_AvatarX");
        transfer.Transfer(m_LeftFootX, "m_LeftFootX");
        transfer.Transfer(m_RightFootX, "m_RightFootX");
        transfer.Transfer(m_Pivot, "m_Pivot");
        transfer.Transfer(m_PivotWeight, "m_PivotWeight");
        transfer.Transfer(m_Pending, "m_Pending");
        transfer.Transfer(m_Written, "m_Written");
    }
};

AvatarMemory* CreateAvatarMemory(RuntimeBaseAllocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, RuntimeBaseAllocator& allocator);
// Only an update with a time step of exactly 0 leaves the memory pending.
void ClearAvatarMemoryPending(AvatarMemory& memory, float timeStep);
// The memory written into a blob and that blob copied into one allocation of its measured size.
AvatarMemory* CopyAvatarMemory(AvatarMemory& source, RuntimeBaseAllocator& allocator);

// The bytes the blob writer lays the constant and everything it reaches out in: what an avatar
// stores as "m_AvatarSize", the room a reader of the constant reserves.
uint32_t MeasureAvatarConstant(AvatarConstant& avatar);

// The old field names of stored avatar constants.
void RegisterAvatarNameConversions(TransferNameConversions& table);

Human* CreateHuman(RuntimeBaseAllocator& allocator);
// With its skeleton, pose and hands.
void DestroyHuman(Human* human, RuntimeBaseAllocator& allocator);
// Everything the constant reaches.
void DestroyAvatarConstant(AvatarConstant* avatar, RuntimeBaseAllocator& allocator);

// Reads a stored static array: at most the capacity, entries past the stored count unchanged.
// Returns how many were taken.
template <class T, uint32_t N> uint32_t ReadStaticArray(T (&entries)[N], const T* stored, uint32_t storedCount)
{
    const uint32_t taken = storedCount < N ? storedCount : N;
    for (uint32_t i = 0; i < taken; ++i)
        entries[i] = stored[i];
    return taken;
}

// After reading data of storedVersion: builds the root-motion skeleton that versions up to 1 lacked,
// and the reverse human index that versions up to 2 lacked.
void ConvertAvatarConstantFromOldVersion(AvatarConstant& avatar, int32_t storedVersion,
                                         RuntimeBaseAllocator& allocator);
// Versions up to 1 stored 24 bones, without UpperChest: the entries from 9 move up and 9 becomes -1.
void ConvertHumanFromVersion1(Human& human, int32_t storedVersion, uint32_t storedBoneIndexCount);
// What a writer does before storing a constant: every null target gets a default one (a generic
// avatar is stored with a default Human), so the stored form always holds every record.
void AddDefaultAvatarTargets(AvatarConstant& avatar, RuntimeBaseAllocator& allocator);

// The node and identifier arrays share one count: a reader whose stored arrays differ in length keeps
// the shorter count, so both arrays hold every node the skeleton claims.
template <class TransferFunction> void Skeleton::Transfer(TransferFunction& transfer)
{
    if constexpr (BlobLayoutTransfer<TransferFunction>)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.TransferBlobArray(m_Node, m_Count, "m_Node");
        transfer.TransferBlobArray(m_ID, m_Count, "m_ID");
    }
    else
    {
        uint32_t nodes = m_Count;
        uint32_t identifiers = m_Count;
        TransferBlobArray(transfer, nodes, m_Node, "m_Node");
        TransferBlobArray(transfer, identifiers, m_ID, "m_ID");
        m_Count = nodes < identifiers ? nodes : identifiers;
    }
    TransferBlobArray(transfer, m_AxesCount, m_AxesArray, "m_AxesArray");
}

template <class TransferFunction> void Human::Transfer(TransferFunction& transfer)
{
    if constexpr (!BlobLayoutTransfer<TransferFunction>)
        transfer.SetVersion(kHumanVersion);
    TransferXform(transfer, m_RootX, "m_RootX");
    TransferOffsetPtr(transfer, m_Skeleton, "m_Skeleton");
    TransferOffsetPtr(transfer, m_SkeletonPose, "m_SkeletonPose");
    TransferOffsetPtr(transfer, m_LeftHand, "m_LeftHand");
    TransferOffsetPtr(transfer, m_RightHand, "m_RightHand");
    const uint32_t storedBoneIndexCount = TransferStaticVector(transfer, m_HumanBoneIndex, "m_HumanBoneIndex");
    TransferStaticVector(transfer, m_HumanBoneMass, "m_HumanBoneMass");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(m_LegTwist, "m_LegTwist");
    transfer.Transfer(m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(m_LegStretch, "m_LegStretch");
    transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(m_HasRightHand, "m_HasRightHand");
    transfer.Transfer(m_HasTDoF, "m_HasTDoF");
    if constexpr (!BlobLayoutTransfer<TransferFunction>)
    {
        transfer.Align();
        if constexpr (TransferFunction::IsSafeReading())
        {
            if (transfer.IsVersionAtMost(1))
                ConvertHumanFromVersion1(*this, 1, storedBoneIndexCount);
        }
    }
}

template <class TransferFunction> void AvatarConstant::Transfer(TransferFunction& transfer)
{
    if constexpr (!BlobLayoutTransfer<TransferFunction>)
        transfer.SetVersion(kAvatarConstantVersion);
    TransferOffsetPtr(transfer, m_AvatarSkeleton, "m_AvatarSkeleton");
    TransferOffsetPtr(transfer, m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
    TransferOffsetPtr(transfer, m_DefaultPose, "m_DefaultPose");
    TransferBlobArray(transfer, m_SkeletonNameIDCount, m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
    TransferOffsetPtr(transfer, m_Human, "m_Human");
    TransferBlobArray(transfer, m_HumanSkeletonIndexCount, m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
    TransferBlobArray(transfer, m_HumanSkeletonReverseIndexCount, m_HumanSkeletonReverseIndexArray,
                      "m_HumanSkeletonReverseIndexArray");
    transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    TransferXform(transfer, m_RootMotionBoneX, "m_RootMotionBoneX");
    TransferOffsetPtr(transfer, m_RootMotionSkeleton, "m_RootMotionSkeleton");
    TransferOffsetPtr(transfer, m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
    TransferBlobArray(transfer, m_RootMotionSkeletonIndexCount, m_RootMotionSkeletonIndexArray,
                      "m_RootMotionSkeletonIndexArray");
    if constexpr (!BlobLayoutTransfer<TransferFunction>)
    {
        transfer.Align();
        if constexpr (TransferFunction::IsSafeReading())
        {
            RuntimeBaseAllocator* allocator = GetTransferAllocator(transfer);
            if (transfer.IsVersionAtMost(2) && allocator != nullptr)
                ConvertAvatarConstantFromOldVersion(*this, transfer.IsVersionAtMost(1) ? 1 : 2, *allocator);
        }
    }
}

// How an avatar holds its constant: "m_AvatarSize" (the blob size reserved before a read) and
// "m_Avatar". A read constant and everything it reaches live in the field's allocator; a writer may
// aim m_Avatar at a constant it owns elsewhere and set m_AvatarSize with MeasureAvatarConstant.
struct AvatarConstantField
{
    AvatarConstant* m_Avatar = nullptr;
    uint32_t m_AvatarSize = 0;
    memory::ChainedAllocator m_Allocator{kMemAnimation};

    static const char* GetTypeString() { return "AvatarConstantField"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobField(transfer, m_Avatar, m_AvatarSize, m_Allocator, "m_Avatar", "m_AvatarSize");
    }
};
} // namespace kinetra
