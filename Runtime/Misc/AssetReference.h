#pragma once
// Counted references to assets by instance ID. While an AssetReference holds an ID, the storage
// counts it, and the unloading of unused assets keeps that object (the storage marks every counted
// ID as a root).
//
// Threads: main thread.
#include <cstdint>

class AssetReferenceStorage
{
public:
    static void AddReference(int32_t instanceID);
    // The last release of an ID removes its entry.
    static void RemoveReference(int32_t instanceID);
    // The ID's count (0 when it has no entry).
    static int32_t GetReferenceCount(int32_t instanceID);
};

class AssetReference
{
public:
    AssetReference() = default;
    explicit AssetReference(int32_t instanceID);
    AssetReference(const AssetReference& other) : AssetReference(other.m_InstanceID) {}
    AssetReference& operator=(const AssetReference& other);
    ~AssetReference();

    int32_t GetInstanceID() const { return m_InstanceID; }

private:
    int32_t m_InstanceID = 0;
};

// Enters the storage into the start-up and shut-down registry (it registers its root marking into
// the unused-asset collection's callbacks when created). Called from RegisterRuntimeStatics.
void RegisterAssetReferenceStorage();
