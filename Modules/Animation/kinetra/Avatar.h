#pragma once
// The avatar's runtime records: its skeleton with joint axes, poses of that skeleton, the humanoid
// description with its hands, the index tables between human and avatar skeletons and the
// root-motion skeleton; and the conversions that bring data stored by older versions up to date.
// Plain records joined by offset pointers, made and freed through a kinetra allocator.
#include "Modules/Animation/kinetra/Float4.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"

#include <cstdint>

namespace kinetra
{
struct Node
{
    int32_t m_ParentId = -1; // -1 for the root
    int32_t m_AxesId = -1;   // -1 for a joint without axes
};

// Per-axis angle bounds in radians. A default limit has its minimum above its maximum.
struct Limit
{
    float4 m_Min{1, 1, 1, 0};
    float4 m_Max{-1, -1, -1, 0};
};

struct Axes
{
    float4 m_PreQ = QuaternionIdentity();
    float4 m_PostQ = QuaternionIdentity();
    float4 m_Sgn{1, 1, 1, 0};
    Limit m_Limit;
    float m_Length = 1;
    uint32_t m_Type = 3;
};

// m_Node and m_ID share one count; the axes have their own.
struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_X;
};

inline constexpr uint32_t kHandBoneCount = 15;
inline constexpr uint32_t kHumanBoneCount = 25;
// Human bones by number.
enum class HumanBone : uint32_t
{
    kHips = 0,
    kUpperChest = 9,
    kLeftHand = 18,
    kRightHand = 19,
    kJaw = 24,
};

struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount]; // human-skeleton node per finger x 3 + phalange, -1 for none
    Hand();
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
};

// The stored form's versions.
inline constexpr int32_t kAvatarConstantVersion = 3;
inline constexpr int32_t kHumanVersion = 2;

// n pointer slots at alignment, each aimed where prototype aims (null for none); null for n = 0.
template <class T>
OffsetPtr<T>* ConstructOffsetPtrArray(RuntimeBaseAllocator& allocator, uint32_t count, const OffsetPtr<T>* prototype,
                                      uint64_t alignment);

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, RuntimeBaseAllocator& allocator);
void DestroySkeleton(Skeleton* skeleton, RuntimeBaseAllocator& allocator);
// Nodes, identifiers and axes, as many as both hold.
void CopySkeleton(const Skeleton& source, Skeleton& destination);
// count identity transforms.
SkeletonPose* CreateSkeletonPose(uint32_t count, RuntimeBaseAllocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator);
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

template <class T>
OffsetPtr<T>* ConstructOffsetPtrArray(RuntimeBaseAllocator& allocator, uint32_t count, const OffsetPtr<T>* prototype,
                                      uint64_t alignment)
{
    if (count == 0)
        return nullptr;
    OffsetPtr<T>* slots =
        static_cast<OffsetPtr<T>*>(allocator.Allocate(uint64_t(count) * sizeof(OffsetPtr<T>), alignment));
    T* target = prototype != nullptr ? prototype->Get() : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        new (&slots[i]) OffsetPtr<T>;
        slots[i].Set(target);
    }
    return slots;
}
} // namespace kinetra
