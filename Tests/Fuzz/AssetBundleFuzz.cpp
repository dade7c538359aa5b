// Asset bundle files from outside: the input is a bundle file's bytes, opened as the asset-bundle module
// opens a streaming-assets bundle (from a file), then every name of its container asked for as any object,
// as a game object and as a transform, its entries' preload ranges and its scenes' files asked for, the
// dependency walk run over its assets, then the bundle unloaded with everything loaded from it. Checks that
// nothing crashes, hangs or reads outside the data; that an open gives a bundle or null with at least one
// error; that an asset found is of the type asked; that a lookup by a whole key finds that key; and that
// after a failed open or the unload nothing of the bundle stays mounted, loaded or registered.
#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace AssetBundleFuzz
{
AssetBundleInterfaceImpl s_Interface;

void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeAsyncReadManager();
    SetupAwakeOrderTable();
    InitPathNamePersistentManager();
    if (GetIAssetBundle() == nullptr)
        SetIAssetBundle(&s_Interface);
}

// The input as a file of this process's own, so parallel fuzzing jobs do not share one.
std::string FileOf(const uint8_t* data, size_t size)
{
    const std::string path = "/tmp/quarn-bundle-fuzz-" + std::to_string(getpid());
    FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    if (size > 0)
        FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
    return path;
}

int CountErrors(const LogCapture& log)
{
    int errors = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        errors += entry.type == LogType::Error ? 1 : 0;
    return errors;
}

bool NothingLeft(const core::string& serializedPath)
{
    return !GetAssetBundleFileSystem()->IsMounted() &&
           (serializedPath.empty() || !GetPersistentManager().IsStreamLoaded(serializedPath.c_str()));
}
} // namespace AssetBundleFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AssetBundleFuzz;
    StartOnce();
    const std::string path = FileOf(data, size);
    LogCapture log;
    AssetBundle* bundle = OpenAssetBundleFile(path.c_str());
    if (bundle == nullptr)
    {
        FUZZ_CHECK(CountErrors(log) >= 1);
        FUZZ_CHECK(NothingLeft(core::string()));
        std::remove(path.c_str());
        return 0;
    }
    const core::string serializedPath = bundle->GetSerializedFilePath();
    std::vector<std::string> names;
    dynamic_array<int32_t> assets(kMemTempAlloc);
    for (const auto& [key, info] : bundle->GetContainer())
    {
        names.push_back(std::string(key.c_str(), key.size())); // a key may hold a zero byte
        assets.push_back(info.asset.GetInstanceID());
        dynamic_array<int32_t> preload(kMemTempAlloc);
        FUZZ_CHECK(bundle->AppendPreloadForAsset(info.asset.GetInstanceID(), preload));
        FUZZ_CHECK(preload.size() <= bundle->GetPreloadTable().size());
    }
    for (const std::string& name : names)
    {
        const core::string_ref key(name.data(), name.size());
        const AssetBundle::AssetRange range = bundle->FindAssets(key);
        // A key without a backslash that lookups would not change is found as itself.
        const bool lowered = (bundle->GetPathFlags() & AssetBundlePathFlags::kCaseInsensitive) != 0;
        if (name.find('\\') == std::string::npos && (!lowered || key == core::string_ref(ToLowerAscii(key))))
            FUZZ_CHECK(range.first != range.second);
        core::string scenePath(kMemTempAlloc), sceneFile(kMemTempAlloc), shared(kMemTempAlloc);
        GetIAssetBundle()->GetSceneFilePaths(name.c_str(), scenePath, sceneFile, shared);
        if (Object* any = bundle->FindAsset(name.c_str(), Object::GetTypeStatic()))
            FUZZ_CHECK(any->GetTypeRecord()->IsDerivedFrom(Object::GetTypeStatic()));
        if (Object* gameObject = bundle->FindAsset(name.c_str(), GameObject::GetTypeStatic()))
            FUZZ_CHECK(gameObject->GetTypeRecord()->IsDerivedFrom(GameObject::GetTypeStatic()));
        if (Object* transform = bundle->FindAsset(name.c_str(), Transform::GetTypeStatic()))
            FUZZ_CHECK(transform->GetTypeRecord()->IsDerivedFrom(Transform::GetTypeStatic()));
    }
    GetAssetBundleManager().CollectPreloadDependenciesOfBundle(bundle->GetInstanceID(), assets, false);
    const core::string bundleName(bundle->GetAssetBundleName().c_str(), kMemTempAlloc);
    UnloadAssetBundle(*bundle, true);
    FUZZ_CHECK(NothingLeft(serializedPath));
    GetAssetBundleManager().ReadLock();
    const bool registered = !bundleName.empty() && GetAssetBundleManager().FindBundleByName(bundleName) != nullptr;
    GetAssetBundleManager().ReadUnlock();
    FUZZ_CHECK(!registered);
    std::remove(path.c_str());
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"
#include "Tools/AssetBundleWriter/CrateBundle.h"

#include <fstream>
#include <iterator>

namespace AssetBundleFuzz
{
SerializeFuzzSeeds::Bytes BundleBytes(const std::string& folder, const AssetBundleDescription& description)
{
    const std::string path = folder + "/.bundle-being-written";
    std::string error;
    if (!WriteAssetBundle(path, description, &error))
        return {};
    std::ifstream in(path, std::ios::binary);
    SerializeFuzzSeeds::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(path.c_str());
    return bytes;
}
} // namespace AssetBundleFuzz

int main(int argc, char** argv)
{
    using namespace AssetBundleFuzz;
    using SerializeFuzzSeeds::Bytes;
    using SerializeFuzzSeeds::WriteSeed;
    LLVMFuzzerInitialize(&argc, &argv);
    StartOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    const CrateBundle crates;
    AssetBundleDescription description = crates.Describe("props");
    description.compression = BundleCompression::Stored;
    const Bytes stored = BundleBytes(folder, description);
    description.compression = BundleCompression::LZ4;
    description.blockSize = 256; // several blocks
    const Bytes lz4 = BundleBytes(folder, description);
    AssetBundleDescription empty;
    empty.name = "empty";
    const Bytes nothing = BundleBytes(folder, empty);
    // Lowered names with every lookup form, preload ranges and a dependency.
    description = crates.Describe("Props");
    description.pathFlags = AssetBundlePathFlags::kAll;
    description.explicitDataLayout = false;
    description.preloads = {{description.objects[0], description.objects[1]}, {description.objects[4]}};
    description.dependencies = {"shared"};
    const Bytes indexed = BundleBytes(folder, description);
    AssetBundleDescription scenes;
    scenes.name = "levels";
    scenes.sceneBundle = true;
    scenes.assets = {{"assets/scenes/harbour.quarn", nullptr}, {"assets/scenes/quay.quarn", nullptr}};
    scenes.sceneHashes = {{"assets/scenes/harbour.quarn", "5f3a9c"}};
    const Bytes sceneBundle = BundleBytes(folder, scenes);
    // Found by fuzzing: build settings of an older engine (their read ended the process) under a
    // name that starts with a zero byte (the target's own check looked it up as "").
    BuildSettings* oldSettings = Object::Produce<BuildSettings>();
    oldSettings->Reset();
    oldSettings->m_Version = "4.7.2f1";
    AssetBundleDescription oldBundle;
    oldBundle.name = "old";
    oldBundle.compression = BundleCompression::Stored;
    oldBundle.assets = {{"settings", oldSettings}, {std::string("\0settings", 9), oldSettings}};
    oldBundle.objects = {oldSettings};
    const Bytes old = BundleBytes(folder, oldBundle);
    DestroySingleObject(oldSettings);
    bool ok = !stored.empty() && !lz4.empty() && !nothing.empty() && !indexed.empty() && !sceneBundle.empty() &&
              !old.empty();
    ok = WriteSeed(folder, "seed-found-old-build-settings", old) && ok;
    ok = WriteSeed(folder, "seed-indexed-names", indexed) && ok;
    ok = WriteSeed(folder, "seed-scene-bundle", sceneBundle) && ok;
    ok = WriteSeed(folder, "seed-stored", stored) && ok;
    ok = WriteSeed(folder, "seed-lz4-blocks", lz4) && ok;
    ok = WriteSeed(folder, "seed-empty-container", nothing) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half", Bytes(stored.begin(), stored.begin() + stored.size() / 2)) && ok;
    return ok ? 0 : 1;
}
#endif
