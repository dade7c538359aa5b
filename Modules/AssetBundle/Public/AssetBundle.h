#pragma once
// AssetBundle (class ID 142): an opened asset bundle: its name, and the names under which its assets are
// found (several assets may share a name; they keep their stored order). A bundle opened from a file
// (AssetBundleLoading.h) also keeps the archive reader it mounted and the path of the serialized file it
// loaded, which its unload gives back; those are not stored.
//
// Threads: main thread.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/dynamic_array.h"

class ArchiveStorageReader;
struct TypeRecord;

// One name of the bundle's container and the asset under it.
struct AssetBundleEntry
{
    core::string m_Name{kMemResource};
    PPtr<Object> m_Asset;

    static const char* GetTypeString() { return "AssetBundleEntry"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class AssetBundle final : public NamedObject
{
    QUARN_DECLARE_OBJECT(AssetBundle, NamedObject)
    // "m_Container" ("vector" of AssetBundleEntry {"m_Name", "m_Asset"}). A read replaces the entries.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    AssetBundle(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // Appends an entry; for code that builds a bundle.
    void AddAsset(const char* name, PPtr<Object> asset);
    const dynamic_array<AssetBundleEntry>& GetContainer() const { return m_Container; }
    // The first entry of exactly that name whose asset derives from type (for a component type, a game
    // object's first component of it), its asset loaded when needed; null when there is none.
    Object* FindAsset(const char* name, const TypeRecord* type) const;

    // What a bundle opened from a file holds on to (null and empty for one made in code).
    ArchiveStorageReader* GetArchiveReader() const { return m_ArchiveReader; }
    const core::string& GetSerializedFilePath() const { return m_SerializedFilePath; }
    void SetOpenedFrom(ArchiveStorageReader* reader, const core::string& serializedFilePath);
    // The reader, handed to the caller (the unload), and the path forgotten.
    ArchiveStorageReader* TakeArchiveReader();

protected:
    ~AssetBundle() override = default;

private:
    dynamic_array<AssetBundleEntry> m_Container{kMemResource};
    ArchiveStorageReader* m_ArchiveReader = nullptr; // one reference, released by the unload
    core::string m_SerializedFilePath{kMemResource};
};
