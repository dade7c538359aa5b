// Asset bundle files from outside: the input is a bundle file's bytes, opened as the asset-bundle module
// opens a streaming-assets bundle (from a file), then every name of its container asked for as any object,
// as a game object and as a transform, then the bundle unloaded with everything loaded from it. Checks that
// nothing crashes, hangs or reads outside the data; that an open gives a bundle or null with at least one
// error; that an asset found is of the type asked; and that after a failed open or the unload nothing of the
// bundle stays mounted in the file system or loaded by the persistent manager.
#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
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
    for (const AssetBundleEntry& entry : bundle->GetContainer())
        names.push_back(entry.m_Name.c_str());
    for (const std::string& name : names)
    {
        if (Object* any = bundle->FindAsset(name.c_str(), Object::GetTypeStatic()))
            FUZZ_CHECK(any->GetTypeRecord()->IsDerivedFrom(Object::GetTypeStatic()));
        if (Object* gameObject = bundle->FindAsset(name.c_str(), GameObject::GetTypeStatic()))
            FUZZ_CHECK(gameObject->GetTypeRecord()->IsDerivedFrom(GameObject::GetTypeStatic()));
        if (Object* transform = bundle->FindAsset(name.c_str(), Transform::GetTypeStatic()))
            FUZZ_CHECK(transform->GetTypeRecord()->IsDerivedFrom(Transform::GetTypeStatic()));
    }
    UnloadAssetBundle(*bundle, true);
    FUZZ_CHECK(NothingLeft(serializedPath));
    std::remove(path.c_str());
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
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
    bool ok = !stored.empty() && !lz4.empty() && !nothing.empty();
    ok = WriteSeed(folder, "seed-stored", stored) && ok;
    ok = WriteSeed(folder, "seed-lz4-blocks", lz4) && ok;
    ok = WriteSeed(folder, "seed-empty-container", nothing) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half", Bytes(stored.begin(), stored.begin() + stored.size() / 2)) && ok;
    return ok ? 0 : 1;
}
#endif
