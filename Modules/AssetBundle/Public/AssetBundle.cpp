#include "Modules/AssetBundle/Public/AssetBundle.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

#include <cstring>

QUARN_IMPLEMENT_OBJECT(AssetBundle, 142, "", TypeFlags::None)

template <class TransferFunction> void AssetBundleEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Asset, "m_Asset");
}
QUARN_INSTANTIATE_TRANSFER(AssetBundleEntry)

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AssetBundle)

void AssetBundle::AddAsset(const char* name, PPtr<Object> asset)
{
    AssetBundleEntry entry;
    entry.m_Name.assign(name != nullptr ? name : "");
    entry.m_Asset = asset;
    m_Container.push_back(entry);
}

Object* AssetBundle::FindAsset(const char* name, const TypeRecord* type) const
{
    if (name == nullptr || type == nullptr)
        return nullptr;
    const bool componentType = type->IsDerivedFrom(Component::GetTypeStatic());
    for (const AssetBundleEntry& entry : m_Container)
    {
        if (std::strcmp(entry.m_Name.c_str(), name) != 0)
            continue;
        Object* asset = entry.m_Asset;
        if (asset == nullptr)
            continue;
        if (asset->GetTypeRecord()->IsDerivedFrom(type))
            return asset;
        if (componentType)
            if (GameObject* gameObject = DynamicObjectCast<GameObject>(asset))
                if (Component* component = gameObject->QueryComponentByType(type))
                    return component;
    }
    return nullptr;
}

void AssetBundle::SetOpenedFrom(ArchiveStorageReader* reader, const core::string& serializedFilePath)
{
    m_ArchiveReader = reader;
    m_SerializedFilePath.assign(serializedFilePath.c_str(), serializedFilePath.size());
}

ArchiveStorageReader* AssetBundle::TakeArchiveReader()
{
    ArchiveStorageReader* reader = m_ArchiveReader;
    m_ArchiveReader = nullptr;
    m_SerializedFilePath.clear();
    return reader;
}
