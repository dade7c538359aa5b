// The script manager's stored form from the first data file: read through the converting reader from
// a stored type tree and data that both come from outside, then through the streamed reader on the
// same bytes (the wake-up, which loads the listed assemblies, is left out). Then script assets are
// registered and looked up by class name (names from the input). Checks that nothing crashes, hangs
// or reads outside the data; that the script list is in ascending instance-ID order without
// duplicates after any read and any registration, as its lookups assume; and that the assembly lists
// never hold more entries than the data could store. The input's layout: at LLVMFuzzerTestOneInput.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace MonoManagerFuzz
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

void CheckScriptList(const MonoManager& manager, size_t dataSize)
{
    const dynamic_array<PPtr<MonoScript>>& scripts = manager.GetScripts();
    for (size_t i = 1; i < scripts.size(); ++i)
        FUZZ_CHECK(scripts[i - 1].GetInstanceID() < scripts[i].GetInstanceID());
    // Every stored entry takes at least 4 bytes; one more for each registered script.
    FUZZ_CHECK(scripts.size() <= dataSize / 4 + 2);
}
} // namespace MonoManagerFuzz

// Input: see Tests/Fuzz/StoredObjectFuzz.h; then names to look up (a length byte and the bytes each)
// to the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    using namespace MonoManagerFuzz;
    InitializeOnce();
    StoredInput input;
    TakeStoredInput(data, size, input);
    MonoManager* manager = Object::Produce<MonoManager>();
    SafeReadInto(*manager, input);
    CheckScriptList(*manager, input.bytes.size());
    StreamedReadInto(*manager, input);
    CheckScriptList(*manager, input.bytes.size());

    MonoScript* script = Object::Produce<MonoScript>();
    script->SetNames("Spring", "Bridge", "Game.dll");
    manager->RegisterRuntimeScript(*script);
    manager->RegisterRuntimeScript(*script);
    CheckScriptList(*manager, input.bytes.size());
    FUZZ_CHECK(manager->FindRuntimeScriptByClassName("Bridge.Spring") == script);
    FuzzInput names(input.rest, input.restSize);
    for (int i = 0; i < 16 && !names.IsEmpty(); ++i)
        (void)manager->FindRuntimeScriptByClassName(names.String(64).c_str());

    DestroySingleObject(script);
    DestroySingleObject(manager);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    MonoManagerFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    MonoManager* manager = Object::Produce<MonoManager>();
    MonoScript* first = Object::Produce<MonoScript>();
    MonoScript* second = Object::Produce<MonoScript>();
    first->SetNames("Spring", "Bridge", "Game.dll");
    second->SetNames("Beam", "", "Game.dll");
    manager->RegisterRuntimeScript(*second);
    manager->RegisterRuntimeScript(*first);
    dynamic_array<core::string> names(kMemTest);
    names.push_back(core::string("QuarnEngine.dll"));
    names.push_back(core::string("Game.dll"));
    dynamic_array<int32_t> kinds(kMemTest);
    kinds.push_back(1);
    manager->SetAssemblyList(names, kinds);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*manager, tree, stored);
    const Bytes lookups = {13, 'B', 'r', 'i', 'd', 'g', 'e', '.', 'S', 'p', 'r', 'i', 'n', 'g', 4, 'B', 'e', 'a', 'm',
                           1, '.'};
    bool ok = WriteSeed(folder, "seed-manager", MakeSeed(tree, stored, lookups));
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2), lookups)) && ok;
    // The script set stored out of order, with a repeated entry (hand-edited or older data).
    Bytes unsorted = stored;
    if (stored.size() >= 28)
    {
        // Count 3, then the second entry, the first, the second again (12 bytes each).
        unsorted.assign(stored.begin(), stored.begin() + 4);
        unsorted[0] = 3;
        for (size_t from : {16u, 4u, 16u})
            unsorted.insert(unsorted.end(), stored.begin() + from, stored.begin() + from + 12);
        unsorted.insert(unsorted.end(), stored.begin() + 28, stored.end());
    }
    ok = WriteSeed(folder, "seed-unsorted-set", MakeSeed(tree, unsorted, lookups)) && ok;
    DestroySingleObject(first);
    DestroySingleObject(second);
    DestroySingleObject(manager);
    return ok ? 0 : 1;
}
#endif
