// The resource manager as stored data: read from outside data either as a plain stream or through
// the converting reader with a stored type tree, then asked for paths, typed path lookups and
// dependency walks taken from the input. Checks that nothing crashes, hangs or reads outside the data; that the
// dependency records come out sorted by their object's ID; and that a path lookup returns exactly the stored entries
// whose key is the path with its ASCII capitals lowered.
//
// Input: options byte (bit 0: swap bytes, bit 1: the converting reader), the tree blob's byte count
// (UInt32, little-endian), the blob, the data's byte count (UInt32), the data, then the query script
// to the end.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace ResourceManagerFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

void CheckSorted(const ResourceManager& manager)
{
    const dynamic_array<ResourceManager_Dependency>& records = manager.GetDependentAssets();
    for (size_t i = 1; i < records.size(); ++i)
        FUZZ_CHECK(records[i - 1].m_Object.GetInstanceID() <= records[i].m_Object.GetInstanceID());
}

std::string Lowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void RunQueries(ResourceManager& manager, FuzzInput& script)
{
    for (int step = 0; step < 32 && !script.IsEmpty(); ++step)
    {
        const uint32_t kind = script.Below(3);
        if (kind == 2)
        {
            // Whatever is found by path is an object stored under that path.
            const std::string path = script.String(48).c_str();
            if (Object* found = manager.FindResourceOfType(path.c_str(), Object::GetTypeStatic()))
            {
                bool stored = false;
                const ResourceManager::Range range = manager.FindContainerEntries(path.c_str());
                for (auto it = range.first; it != range.second; ++it)
                    stored = stored || it->second.GetInstanceID() == found->GetInstanceID();
                FUZZ_CHECK(stored);
            }
        }
        else if (kind == 0)
        {
            // The lookup takes a C string: the path ends at its first zero byte.
            const std::string path = script.String(48).c_str();
            const std::string key = Lowered(path);
            size_t found = 0;
            const ResourceManager::Range range = manager.FindContainerEntries(path.c_str());
            for (auto it = range.first; it != range.second; ++it, ++found)
                FUZZ_CHECK(std::string(it->first.c_str(), it->first.size()) == key);
            size_t expected = 0;
            for (const auto& entry : manager.GetContainer())
                expected += std::string(entry.first.c_str(), entry.first.size()) == key ? 1 : 0;
            FUZZ_CHECK(found == expected);
        }
        else
        {
            // IDs of the stored records, or any number: walks end at cycles and at IDs without a record.
            const dynamic_array<ResourceManager_Dependency>& records = manager.GetDependentAssets();
            const int32_t id =
                !records.empty() && script.Bool()
                    ? records[script.Below(static_cast<uint32_t>(records.size()))].m_Object.GetInstanceID()
                    : static_cast<int32_t>(script.U32());
            manager.PreloadDependencies(id);
        }
    }
}
} // namespace ResourceManagerFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ResourceManagerFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    const bool converting = (data[0] & 2) != 0;
    StoredObjectFuzz::StoredInput stored;
    StoredObjectFuzz::TakeStoredInput(data, size, stored);
    if (converting && !stored.hasTree)
        return 0;

    ResourceManager* manager = Object::Produce<ResourceManager>();
    if (converting)
        StoredObjectFuzz::SafeReadInto(*manager, stored);
    else
        StoredObjectFuzz::StreamedReadInto(*manager, stored);
    CheckSorted(*manager);
    FuzzInput script(stored.rest, stored.restSize);
    RunQueries(*manager, script);
    DestroySingleObject(manager);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

int main(int argc, char** argv)
{
    using namespace ResourceManagerFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    ResourceManager* manager = Object::Produce<ResourceManager>();
    manager->AddContainerEntry(core::string("levels/bridge1"), PPtr<Object>(10));
    manager->AddContainerEntry(core::string("levels/bridge1"), PPtr<Object>(12));
    manager->AddContainerEntry(core::string("sounds/creak"), PPtr<Object>(14));
    ResourceManager_Dependency first;
    first.m_Object = PPtr<Object>(12);
    first.m_Dependencies.push_back(PPtr<Object>(14));
    first.m_Dependencies.push_back(PPtr<Object>(10));
    ResourceManager_Dependency second;
    second.m_Object = PPtr<Object>(10);
    second.m_Dependencies.push_back(PPtr<Object>(12)); // a cycle
    manager->AddDependentAsset(first);
    manager->AddDependentAsset(second);
    TypeTree tree;
    Bytes data;
    StoredObjectFuzz::DescribeAndWrite(*manager, tree, data);
    // Queries: "Levels/Bridge1", a walk from the first record, an unknown path, a walk from ID 99.
    const Bytes queries = {0,   14, 'L', 'e', 'v', 'e', 'l', 's', '/', 'B', 'r', 'i', 'd', 'g', 'e',
                           '1', 1,  1,   0,   0,   3,   'a', '/', 'b', 1,   0,   99,  0,   0,   0};
    const auto seed = [&](uint8_t options, const Bytes& bytes)
    { return StoredObjectFuzz::MakeSeed(tree, bytes, queries, options); };
    bool ok = WriteSeed(folder, "seed-stream", seed(0, data));
    ok = WriteSeed(folder, "seed-converting", seed(2, data)) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half", seed(2, Bytes(data.begin(), data.begin() + data.size() / 2))) && ok;
    DestroySingleObject(manager);
    return ok ? 0 : 1;
}
#endif
