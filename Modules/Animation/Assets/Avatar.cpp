#include "Modules/Animation/Assets/Avatar.h"

#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"

#include <algorithm>
#include <new>

QUARN_IMPLEMENT_OBJECT(Avatar, 90, "", TypeFlags::None)

Avatar::Avatar(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(label, kinetra::memory::ChainedAllocator::kDefaultBlockSize)
{
}

Avatar::~Avatar()
{
    m_Users.Clear();
    m_Avatar = nullptr; // the blob goes with the allocator's blocks
}

void Avatar::PreDestroyCleanup()
{
    m_Users.Send(kOnDidModifyAvatar, nullptr);
    NamedObject::PreDestroyCleanup();
}

void Avatar::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    m_Users.Send(kOnDidModifyAvatar, nullptr);
}

void Avatar::CheckConsistency()
{
    NamedObject::CheckConsistency();
    if (m_Avatar == nullptr || m_Avatar->m_Human.IsNull())
        return;
    const kinetra::Skeleton* humanSkeleton = m_Avatar->m_Human->m_Skeleton.Get();
    const uint32_t nodes = humanSkeleton != nullptr ? humanSkeleton->m_Count : 0;
    if (nodes == 0 || nodes == m_Avatar->m_HumanSkeletonIndexCount)
        return;
    int32_t* indices = kinetra::memory::NewZeroedArray<int32_t>(m_Allocator, nodes, 4);
    if (indices == nullptr)
        return; // the engine allocator has reported it
    if (const kinetra::Skeleton* avatarSkeleton = m_Avatar->m_AvatarSkeleton.Get())
        kinetra::MapSkeletonNodes(indices, *humanSkeleton, *avatarSkeleton);
    else
        std::fill(indices, indices + nodes, -1);
    m_Avatar->m_HumanSkeletonIndexCount = nodes;
    m_Avatar->m_HumanSkeletonIndexArray.Set(indices);
}

bool Avatar::IsHuman() const
{
    if (m_Avatar == nullptr || m_Avatar->m_Human.IsNull())
        return false;
    const kinetra::Skeleton* skeleton = m_Avatar->m_Human->m_Skeleton.Get();
    return skeleton != nullptr && skeleton->m_Count > 0;
}

bool Avatar::HasRootMotionBone() const
{
    return m_Avatar != nullptr && !IsHuman() && m_Avatar->m_RootMotionBoneIndex != -1;
}

core::string Avatar::GetStringFromID(uint32_t id) const
{
    const auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : core::string(kMemAnimation);
}

void Avatar::SetAvatarConstant(kinetra::AvatarConstant* constant, uint32_t size)
{
    m_Avatar = constant;
    m_AvatarSize = size;
}

template <class TransferFunction> void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        if constexpr (TransferFunction::IsWriting())
        {
            // The written data always holds a whole constant, and this avatar keeps what was written.
            if (m_Avatar == nullptr)
            {
                if (m_AvatarSize <= kinetra::kMaxReservedBlobSize)
                    m_Allocator.Reserve(m_AvatarSize);
                if (void* memory = m_Allocator.Allocate(sizeof(kinetra::AvatarConstant), alignof(kinetra::AvatarConstant)))
                    m_Avatar = new (memory) kinetra::AvatarConstant;
            }
            if (m_Avatar != nullptr)
            {
                kinetra::AddDefaultAvatarTargets(*m_Avatar, m_Allocator);
                m_AvatarSize = std::max(m_AvatarSize, kinetra::MeasureAvatarConstant(*m_Avatar));
            }
        }
        kinetra::TransferBlobField(transfer, m_Avatar, m_AvatarSize, m_Allocator, "m_Avatar", "m_AvatarSize");
        transfer.Transfer(m_TOS, "m_TOS");
        transfer.Transfer(m_HumanDescription, "m_HumanDescription");
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Avatar)
