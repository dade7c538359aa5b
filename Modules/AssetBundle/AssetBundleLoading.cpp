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
#include "Runtime/Utilities/PathNameUtility.h"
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

// The loaded objects of the files; the bundle object, when found in the first, in *bundle.
dynamic_array<int32_t> LoadedObjectsOf(const dynamic_array<core::string>& paths, AssetBundle** bundle)
{
    dynamic_array<int32_t> loaded(kMemTempAlloc);
    for (const core::string& path : paths)
        GetPersistentManager().GetLoadedInstanceIDsAtPath(path.c_str(), loaded);
    if (bundle != nullptr)
    {
        *bundle = nullptr;
        dynamic_array<int32_t> own(kMemTempAlloc);
        GetPersistentManager().GetLoadedInstanceIDsAtPath(paths[0].c_str(), own);
        for (int32_t instanceID : own)
            if (AssetBundle* found = DynamicObjectCast<AssetBundle>(FindLiveObject(instanceID)))
            {
                *bundle = found;
                break;
            }
    }
    return loaded;
}

// Closes the serialized files and forgets their objects' places in them.
void CloseSerializedFiles(const dynamic_array<core::string>& paths)
{
    PersistentManager& persistent = GetPersistentManager();
    for (const core::string& path : paths)
    {
        persistent.UnloadStream(path.c_str());
        persistent.UnregisterFileObjects(path.c_str());
    }
}

// The bundle's own file is opened as any file is; the others (a scene's level and shared assets) as
// streams the bundle owns, which the scene load looks for. False at the first that does not open.
bool OpenSerializedFiles(const dynamic_array<core::string>& paths, const char* bundlePath)
{
    PersistentManager& persistent = GetPersistentManager();
    for (size_t i = 0; i < paths.size(); ++i)
    {
        const char* path = paths[i].c_str();
        const bool opened = i == 0 ? persistent.GetSerializedFile(path) != nullptr
                                   : persistent.LoadExternalStream(path, path, 0);
        QUARN_FAIL_RETURN_IF(!opened, false,
                             Format("The asset bundle %s holds no readable serialized file (%s)", bundlePath, path).c_str());
    }
    return true;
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
    const dynamic_array<core::string> serializedPaths = AssetBundleSerializedFilePaths(*reader);
    if (serializedPaths.empty())
    {
        ErrorString(Format("The asset bundle %s holds no serialized file", path).c_str());
        Abandon(nullptr, reader);
        return nullptr;
    }
    PersistentManager& persistent = GetPersistentManager();
    for (const core::string& serializedPath : serializedPaths)
        if (persistent.IsStreamLoaded(serializedPath.c_str()))
        {
            ErrorString(Format("The asset bundle %s cannot be loaded: its file %s is loaded already by another bundle",
                               path, serializedPath.c_str())
                            .c_str());
            Abandon(nullptr, reader);
            return nullptr;
        }
    fileSystem->AddArchive(reader);
    if (!OpenSerializedFiles(serializedPaths, path))
    {
        CloseSerializedFiles(serializedPaths);
        Abandon(fileSystem, reader);
        return nullptr;
    }
    const core::string& serializedPath = serializedPaths[0];
    persistent.LoadFileCompletely(serializedPath.c_str());
    AssetBundle* bundle = nullptr;
    const dynamic_array<int32_t> loaded = LoadedObjectsOf(serializedPaths, &bundle);
    core::string refusal(kMemTempAlloc);
    if (bundle == nullptr)
        refusal = Format("The asset bundle %s holds no asset bundle object", path);
    else if (bundle->GetRuntimeCompatibility() == 0)
        refusal = Format("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version "
                         "of the Quarn runtime. Rebuild the AssetBundle to fix this error.",
                         GetLastPathNameComponent(path).c_str());
    if (!refusal.empty())
    {
        ErrorString(refusal.c_str());
        DestroyObjectsLoadedFromBundle(loaded, nullptr);
        CloseSerializedFiles(serializedPaths);
        Abandon(fileSystem, reader);
        return nullptr;
    }
    bundle->SetOpenedFrom(reader, serializedPath);
    GetAssetBundleManager().AddAssetBundle(*bundle);
    return bundle;
}
