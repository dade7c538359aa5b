/*
 * Fills a temporary AssetBundle object from a description, serializes it with the described
 * objects into one file, and stores that file as the first node of an archive, with the extra
 * files behind it. SerializedFileOf does the object side: it settles name lowering, lays out the
 * preload table, and gives out path IDs before anything is written, so that references can point
 * forward. WriteAssetBundle then passes the finished bytes to the archive creator and clears up
 * after a failure.
 */
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Tools/SerializedFileWriter/TypedFileBuilder.h"

#include <algorithm>
#include <cstdio>

namespace AssetBundleWriterCpp
{
// The bundle object, made for the writing only.
struct MadeBundle
{
    // Produced by the member initializer, so it exists before the constructor body resets it. This
    // struct owns it; a copy would destroy the same bundle twice, which is why copying is deleted.
    AssetBundle* bundle = Object::Produce<AssetBundle>(0, kMemBaseObject, ObjectCreationMode::Default);
    MadeBundle() { bundle->Reset(); }
    ~MadeBundle() { DestroySingleObject(bundle); }
    MadeBundle(const MadeBundle&) = delete;
    MadeBundle& operator=(const MadeBundle&) = delete;
};

std::vector<uint8_t> SerializedFileOf(const AssetBundleDescription& description, AssetBundle& bundle)
{
    bundle.SetName(description.name.c_str());
    bundle.SetAssetBundleName(description.name.c_str());
    bundle.SetPathFlags(description.pathFlags);
    bundle.SetExplicitDataLayout(description.explicitDataLayout);
    bundle.SetStreamedSceneAssetBundle(description.sceneBundle);
    bundle.SetRuntimeCompatibility(description.runtimeCompatibility);
    // Has to follow the path flags and the explicit layout, and come before any AddAsset, because
    // the flag read next decides how the names are stored.
    bundle.RebuildLookups(); // settles whether names are lowered
    const bool lowered = (bundle.GetPathFlags() & AssetBundlePathFlags::kCaseInsensitive) != 0;
    dynamic_array<PPtr<Object>> preloadTable(kMemTempAlloc);
    for (size_t i = 0; i < description.assets.size(); ++i)
    {
        const auto& [name, asset] = description.assets[i];
        // The range starts at the table's current end, and its size is set once the asset's
        // objects are appended. Preloads {a, b} and {c} for three assets give start and size 0 and
        // 2, 2 and 1, 3 and 0.
        AssetInfo info{static_cast<int32_t>(preloadTable.size()), 0, PPtr<Object>(asset)};
        if (i < description.preloads.size())
            for (Object* object : description.preloads[i])
                preloadTable.push_back(PPtr<Object>(object));
        info.preloadSize = static_cast<int32_t>(preloadTable.size()) - info.preloadIndex;
        bundle.AddAsset((lowered ? ToLowerAscii(name.c_str()) : core::string(name.c_str())).c_str(), info);
    }
    bundle.SetPreloadTable(preloadTable);
    dynamic_array<core::string> dependencies(kMemTempAlloc);
    for (const std::string& dependency : description.dependencies)
        dependencies.emplace_back(dependency.c_str());
    bundle.SetDependencies(dependencies);
    for (const auto& [scenePath, hash] : description.sceneHashes)
        bundle.SetSceneHash(scenePath.c_str(), hash.c_str());
    // Everything in the file, in order: the bundle, the objects, then the scripts no external holds.
    std::vector<Object*> contents = {&bundle};
    contents.insert(contents.end(), description.objects.begin(), description.objects.end());
    // Walks the description's list and not contents, which may grow inside the loop. The search in
    // contents keeps a script shared by several components, or already listed as an object, from
    // being added again.
    for (Object* object : description.objects)
        if (const MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(object))
            if (MonoScript* script = behaviour->GetScript())
                if (description.externalReferences.count(script->GetInstanceID()) == 0 &&
                    std::find(contents.begin(), contents.end(), script) == contents.end())
                    contents.push_back(script);
    // A copy, since the file's own objects are added to it. They are entered last with file index
    // 0, so an object that is both written here and listed as external resolves to this file.
    ReferenceTable references = description.externalReferences;
    // Path IDs are positions plus one: the bundle gets 1, the first described object 2. The table
    // must be complete before the first Add, as an object may refer to one that comes later.
    for (size_t i = 0; i < contents.size(); ++i)
        references[contents[i]->GetInstanceID()] = {0, static_cast<int64_t>(i + 1)};
    TypedFileBuilder file(description.externals);
    for (size_t i = 0; i < contents.size(); ++i)
    {
        // Stays -1 for objects that are not script components and for components without a script.
        int16_t scriptType = -1;
        if (const MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(contents[i]))
            if (const MonoScript* script = behaviour->GetScript())
            {
                // The lookup succeeds for each script: the loop above put it into contents unless
                // the external table already had it.
                const auto place = references.find(script->GetInstanceID());
                scriptType = file.AddScriptType(place->second.first, place->second.second);
            }
        file.Add(*contents[i], static_cast<int64_t>(i + 1), references, scriptType);
    }
    return file.Build();
}
} // namespace AssetBundleWriterCpp

std::string BundleNodeName(const std::string& bundleName)
{
    return "CAB-" + bundleName;
}

// The error text is set only on failure and may be null. On failure whatever stood under the path
// is removed, an earlier bundle included.
bool WriteAssetBundle(const std::string& path, const AssetBundleDescription& description, std::string* error)
{
    AssetBundleWriterCpp::MadeBundle made;
    const std::vector<uint8_t> file = AssetBundleWriterCpp::SerializedFileOf(description, *made.bundle);
    bool written = false;
    {
        // The inner scope ends the creator before the cleanup below, so the files are not removed
        // while it still exists.
        ArchiveStorageCreator creator;
        uint32_t checksum = 0;
        // The chain stops at the first step that fails, and the later steps, Finalize included,
        // are then skipped.
        written = creator.Open(path.c_str(), true) &&
                  creator.BeginBlock(false, static_cast<uint32_t>(description.compression), 0, description.blockSize) &&
                  creator.AddData(file.data(), file.size()) &&
                  creator.AddNode(BundleNodeName(description.name).c_str(), kArchiveNodeSerializedFile, 0, file.size());
        // Nodes are placed by their offset in the data as added, before compression. With a main
        // file of 1000 bytes and extras of 200 and 300, the extras start at 1000 and 1200, so data
        // and nodes must be added in the same order.
        uint64_t offset = file.size();
        for (const auto& [name, bytes] : description.extraFiles)
        {
            written = written && creator.AddData(bytes.data(), bytes.size()) &&
                      creator.AddNode(name.c_str(), kArchiveNodeSerializedFile, offset, bytes.size());
            offset += bytes.size();
        }
        written = written && creator.Finalize(checksum);
    }
    if (written)
        return true;
    // A failed write (a full disk) leaves no cut archive under the bundle's name, nor its temporary file;
    // the archive writer logged why.
    std::remove(path.c_str());
    std::remove((path + ".tmp").c_str());
    if (error != nullptr)
        *error = "cannot write the asset bundle " + path;
    return false;
}
