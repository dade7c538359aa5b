/*
 * Creates, frees and upgrades the avatar's records, which own one another through offset pointers.
 * While reading older data, the Transfer functions call the conversions here once a record's
 * fields are in, because these derive new tables from the fields just read. Before writing,
 * AddDefaultAvatarTargets fills the null pointers. Records must go back to the allocator they came
 * from, and the destroy functions free what a record points to before the record itself.
 */
#include "Modules/Animation/kinetra/Avatar.h"

#include "Modules/Animation/kinetra/Human/Human.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/BlobCopy.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"

#include <cstring>
#include <new>

namespace kinetra
{
Hand::Hand()
{
    // Zero would name node 0, so an unset finger bone has to be -1.
    for (int32_t& index : m_HandBoneIndex)
        index = -1;
}

// The bone index and mass arrays have no initializers in the class, so they depend on this call
// for their starting values.
Human::Human()
{
    InitHuman(*this);
}

// Allocates the record alone. Its skeleton, pose and hands are attached separately, as
// AddDefaultAvatarTargets does.
Human* CreateHuman(RuntimeBaseAllocator& allocator)
{
    return memory::NewRecord<Human>(allocator);
}

// Expects each target to be an allocation of its own from this allocator. The record goes last
// because the pointers to its targets are stored inside it.
void DestroyHuman(Human* human, RuntimeBaseAllocator& allocator)
{
    if (human == nullptr)
        return;
    ReleaseSkeleton(human->m_Skeleton.Get(), allocator);
    ReleaseSkeletonPose(human->m_SkeletonPose.Get(), allocator);
    allocator.Deallocate(human->m_LeftHand.Get());
    allocator.Deallocate(human->m_RightHand.Get());
    allocator.Deallocate(human);
}

void DestroyAvatarConstant(AvatarConstant* avatar, RuntimeBaseAllocator& allocator)
{
    if (avatar == nullptr)
        return;
    ReleaseSkeleton(avatar->m_AvatarSkeleton.Get(), allocator);
    ReleaseSkeletonPose(avatar->m_AvatarSkeletonPose.Get(), allocator);
    ReleaseSkeletonPose(avatar->m_DefaultPose.Get(), allocator);
    allocator.Deallocate(avatar->m_SkeletonNameIDArray.Get());
    // Frees the human's own skeleton, pose and hands too, and accepts a null human.
    DestroyHuman(avatar->m_Human.Get(), allocator);
    allocator.Deallocate(avatar->m_HumanSkeletonIndexArray.Get());
    allocator.Deallocate(avatar->m_HumanSkeletonReverseIndexArray.Get());
    ReleaseSkeleton(avatar->m_RootMotionSkeleton.Get(), allocator);
    ReleaseSkeletonPose(avatar->m_RootMotionSkeletonPose.Get(), allocator);
    allocator.Deallocate(avatar->m_RootMotionSkeletonIndexArray.Get());
    allocator.Deallocate(avatar);
}

// The two steps are independent and check the version separately: data of version 1 goes through
// both, data of version 2 only through the second.
void ConvertAvatarConstantFromOldVersion(AvatarConstant& avatar, int32_t storedVersion, RuntimeBaseAllocator& allocator)
{
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    if (storedVersion <= 1 && avatar.m_RootMotionBoneIndex != -1 && skeleton != nullptr)
    {
        // The root-motion skeleton is a full copy of the avatar skeleton, which is why the index
        // table below is the identity: three nodes give 0, 1, 2.
        Skeleton* rootMotion = BuildSkeleton(skeleton->m_Count, skeleton->m_AxesCount, allocator);
        CopySkeletonData(*skeleton, *rootMotion);
        avatar.m_RootMotionSkeleton.Set(rootMotion);
        SkeletonPose* pose = BuildSkeletonPose(*rootMotion, allocator);
        if (const SkeletonPose* source = avatar.m_AvatarSkeletonPose.Get())
            CopySkeletonPose(*source, *pose);
        avatar.m_RootMotionSkeletonPose.Set(pose);
        int32_t* indices = memory::NewZeroedArray<int32_t>(allocator, skeleton->m_Count, 4);
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
            indices[i] = static_cast<int32_t>(i);
        avatar.m_RootMotionSkeletonIndexCount = skeleton->m_Count;
        avatar.m_RootMotionSkeletonIndexArray.Set(indices);
    }

    const Human* human = avatar.m_Human.Get();
    const Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    if (storedVersion <= 2 && humanSkeleton != nullptr && humanSkeleton->m_Count > 0)
    {
        // Without an avatar skeleton the reverse table is empty, and the range check below then
        // rejects every entry.
        const uint32_t avatarNodes = skeleton != nullptr ? skeleton->m_Count : 0;
        int32_t* reverse = memory::NewFilledArray<int32_t>(allocator, avatarNodes, -1, 4);
        // The stored index count may differ from the human skeleton's node count, so the loop
        // stops at the smaller of the two.
        const uint32_t mapped = humanSkeleton->m_Count < avatar.m_HumanSkeletonIndexCount
                                    ? humanSkeleton->m_Count
                                    : avatar.m_HumanSkeletonIndexCount;
        // Inverts the human-to-avatar table. With five avatar nodes, {4, 2} becomes {-1, -1, 1,
        // -1, 0}. If two human nodes name the same avatar node, the later one wins.
        for (uint32_t i = 0; i < mapped; ++i)
        {
            const int32_t v = avatar.m_HumanSkeletonIndexArray[i];
            // Entries that name no avatar node are bad data and are left out.
            if (v >= 0 && static_cast<uint32_t>(v) < avatarNodes)
                reverse[v] = static_cast<int32_t>(i);
        }
        avatar.m_HumanSkeletonReverseIndexCount = avatarNodes;
        avatar.m_HumanSkeletonReverseIndexArray.Set(reverse);
    }
}

void ConvertHumanFromVersion1(Human& human, int32_t storedVersion, uint32_t storedBoneIndexCount)
{
    // A stored count above 24 already has room for the upper chest, so shifting it would push the
    // last bone out of the array.
    if (storedVersion > 1 || storedBoneIndexCount > kHumanBoneCount - 1)
        return;
    const uint32_t upperChest = static_cast<uint32_t>(HumanBone::kUpperChest);
    // Runs from the top down so that each entry is read before it is overwritten: 23 moves to 24
    // first and 9 moves to 10 last. Going upwards would copy entry 9 into all the later ones.
    for (uint32_t i = kHumanBoneCount - 1; i > upperChest; --i)
        human.m_HumanBoneIndex[i] = human.m_HumanBoneIndex[i - 1];
    human.m_HumanBoneIndex[upperChest] = -1;
}

// Targets that already exist are kept, so a second call changes nothing.
void AddDefaultAvatarTargets(AvatarConstant& avatar, RuntimeBaseAllocator& allocator)
{
    const auto addSkeleton = [&](OffsetPtr<Skeleton>& pointer)
    {
        if (pointer.IsNull())
            pointer.Set(BuildSkeleton(0, 0, allocator));
    };
    const auto addPose = [&](OffsetPtr<SkeletonPose>& pointer)
    {
        if (pointer.IsNull())
            pointer.Set(BuildSkeletonPose(0u, allocator));
    };
    addSkeleton(avatar.m_AvatarSkeleton);
    addPose(avatar.m_AvatarSkeletonPose);
    addPose(avatar.m_DefaultPose);
    addSkeleton(avatar.m_RootMotionSkeleton);
    addPose(avatar.m_RootMotionSkeletonPose);
    // The human has to exist before the code below dereferences it to fill in its own targets.
    if (avatar.m_Human.IsNull())
        avatar.m_Human.Set(CreateHuman(allocator));
    Human& human = *avatar.m_Human;
    addSkeleton(human.m_Skeleton);
    addPose(human.m_SkeletonPose);
    if (human.m_LeftHand.IsNull())
        human.m_LeftHand.Set(memory::NewRecord<Hand>(allocator));
    if (human.m_RightHand.IsNull())
        human.m_RightHand.Set(memory::NewRecord<Hand>(allocator));
}

AvatarMemory* CreateAvatarMemory(RuntimeBaseAllocator& allocator)
{
    return memory::NewRecord<AvatarMemory>(allocator);
}

// One deallocation is enough, also for a result of CopyAvatarMemory, because the record holds no
// pointers and the copy is a single block.
void DestroyAvatarMemory(AvatarMemory* memory, RuntimeBaseAllocator& allocator)
{
    allocator.Deallocate(memory);
}

void ClearAvatarMemoryPending(AvatarMemory& memory, float timeStep)
{
    // Compares with exactly zero, so a tiny or negative step also clears the flag.
    if (timeStep != 0)
        memory.m_Pending = false;
}

// The caller owns the copy and frees it through the same allocator.
AvatarMemory* CopyAvatarMemory(AvatarMemory& source, RuntimeBaseAllocator& allocator)
{
    return CopyAsBlob(source, allocator);
}

// Narrowed to 32 bits to match the stored m_AvatarSize field.
uint32_t MeasureAvatarConstant(AvatarConstant& avatar)
{
    return static_cast<uint32_t>(MeasureBlob(avatar));
}

void RegisterAvatarNameConversions(TransferNameConversions& table)
{
    // Entries are tied to the type name. Human also has fields called m_Skeleton and
    // m_SkeletonPose, and those names are still current there.
    table.Add("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    table.Add("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}
} // namespace kinetra
