#include "Runtime/Misc/AssetReference.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace AssetReferenceLocal
{
class Storage
{
public:
    explicit Storage(MemLabelId label) : m_Counts(label)
    {
        GetGlobalCallbacks().unusedAssetsMarkRoots.Register(nullptr, &MarkRoots, this);
    }
    ~Storage() { GetGlobalCallbacks().unusedAssetsMarkRoots.Unregister(&MarkRoots, this); }

    static void MarkRoots(void* userData, GenericSlowGarbageCollector& collector)
    {
        for (const auto& entry : static_cast<Storage*>(userData)->m_Counts)
            MarkInstanceID(entry.first, collector);
    }

    core::hash_map<int32_t, int32_t> m_Counts;
};

constinit RuntimeStatic<Storage, RuntimeStaticCreation::OnFirstUse> s_Storage(kMemManager);
} // namespace AssetReferenceLocal

void AssetReferenceStorage::AddReference(int32_t instanceID)
{
    ++AssetReferenceLocal::s_Storage->m_Counts[instanceID];
}

void AssetReferenceStorage::RemoveReference(int32_t instanceID)
{
    AssetReferenceLocal::Storage* storage = AssetReferenceLocal::s_Storage.GetIfCreated();
    if (storage == nullptr)
        return;
    int32_t* count = storage->m_Counts.find_value(instanceID);
    if (count != nullptr && --*count <= 0)
        storage->m_Counts.erase(instanceID);
}

int32_t AssetReferenceStorage::GetReferenceCount(int32_t instanceID)
{
    AssetReferenceLocal::Storage* storage = AssetReferenceLocal::s_Storage.GetIfCreated();
    const int32_t* count = storage != nullptr ? storage->m_Counts.find_value(instanceID) : nullptr;
    return count != nullptr ? *count : 0;
}

AssetReference::AssetReference(int32_t instanceID) : m_InstanceID(instanceID)
{
    if (m_InstanceID != 0)
        AssetReferenceStorage::AddReference(m_InstanceID);
}

AssetReference& AssetReference::operator=(const AssetReference& other)
{
    if (&other == this || other.m_InstanceID == m_InstanceID)
        return *this;
    if (m_InstanceID != 0)
        AssetReferenceStorage::RemoveReference(m_InstanceID);
    m_InstanceID = other.m_InstanceID;
    if (m_InstanceID != 0)
        AssetReferenceStorage::AddReference(m_InstanceID);
    return *this;
}

AssetReference::~AssetReference()
{
    if (m_InstanceID != 0)
        AssetReferenceStorage::RemoveReference(m_InstanceID);
}

void RegisterAssetReferenceStorage()
{
    AssetReferenceLocal::s_Storage.SetAllocationNames("Managers", "AssetReferenceStorage");
    AssetReferenceLocal::s_Storage.Register();
}
