#include "Modules/AssetBundle/AssetBundleLoading.h"

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

namespace AssetBundleLoadingCpp
{
// Gives back what an open that failed took: the archive leaves the file system, the reader goes.
void Abandon(AssetBundleFileSystem* fileSystem, ArchiveStorageReader* reader)
{
    if (fileSystem != nullptr)
        fileSystem->RemoveArchive(reader);
    reader->Release();
}

// The loaded objects of the file; the bundle object, when found, in *bundle.
dynamic_array<int32_t> LoadedObjectsOf(const core::string& path, AssetBundle** bundle)
{
    dynamic_array<int32_t> loaded(kMemTempAlloc);
    GetPersistentManager().GetLoadedInstanceIDsAtPath(path.c_str(), loaded);
    if (bundle != nullptr)
    {
        *bundle = nullptr;
        for (int32_t instanceID : loaded)
            if (AssetBundle* found = DynamicObjectCast<AssetBundle>(FindLiveObject(instanceID)))
            {
                *bundle = found;
                break;
            }
    }
    return loaded;
}

// Closes the serialized file and forgets its objects' places in it.
void CloseSerializedFile(const core::string& path)
{
    PersistentManager& persistent = GetPersistentManager();
    persistent.UnloadStream(path.c_str());
    persistent.UnregisterFileObjects(path.c_str());
}

} // namespace AssetBundleLoadingCpp

AssetBundle* OpenAssetBundleFile(const char* path)
{
    using namespace AssetBundleLoadingCpp;
    AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();
    QUARN_FAIL_RETURN_IF(fileSystem == nullptr, nullptr,
                         Format("Unable to open the asset bundle %s: the asset-bundle module is not initialised", path).c_str());
    ArchiveStorageReader* reader = QUARN_NEW_ARGS(ArchiveStorageReader, kMemFile, kMemFile);
    const int read = reader->ReadHeader(FileEntry(path), 0, true, true);
    if (read != kArchiveReadDone)
    {
        if (read == kArchiveReadTruncated)
            ErrorString(Format("The asset bundle %s is cut short: its archive ends before its header and directory", path).c_str());
        Abandon(nullptr, reader);
        return nullptr;
    }
    reader->Close(); // opened again when a node is read
    const ArchiveNode* node = nullptr;
    for (const ArchiveNode& candidate : reader->GetDirectory())
        if ((candidate.flags & kArchiveNodeSerializedFile) != 0)
        {
            node = &candidate;
            break;
        }
    if (node == nullptr)
    {
        ErrorString(Format("The asset bundle %s holds no serialized file", path).c_str());
        Abandon(nullptr, reader);
        return nullptr;
    }
    core::string serializedPath(fileSystem->GetPrefix().c_str(), kMemResource);
    serializedPath += node->path;
    PersistentManager& persistent = GetPersistentManager();
    if (persistent.IsStreamLoaded(serializedPath.c_str()))
    {
        ErrorString(Format("The asset bundle %s cannot be loaded: its file %s is loaded already by another bundle", path,
                           serializedPath.c_str())
                        .c_str());
        Abandon(nullptr, reader);
        return nullptr;
    }
    fileSystem->AddArchive(reader);
    if (persistent.GetSerializedFile(serializedPath.c_str()) == nullptr)
    {
        ErrorString(Format("The asset bundle %s holds no readable serialized file (%s)", path, serializedPath.c_str()).c_str());
        CloseSerializedFile(serializedPath);
        Abandon(fileSystem, reader);
        return nullptr;
    }
    persistent.LoadFileCompletely(serializedPath.c_str());
    AssetBundle* bundle = nullptr;
    const dynamic_array<int32_t> loaded = LoadedObjectsOf(serializedPath, &bundle);
    if (bundle == nullptr)
    {
        ErrorString(Format("The asset bundle %s holds no asset bundle object", path).c_str());
        DestroyObjectsLoadedFromBundle(loaded, nullptr);
        CloseSerializedFile(serializedPath);
        Abandon(fileSystem, reader);
        return nullptr;
    }
    bundle->SetOpenedFrom(reader, serializedPath);
    GetAssetBundleManager().AddAssetBundle(*bundle);
    return bundle;
}
