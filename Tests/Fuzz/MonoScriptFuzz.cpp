// A script asset's stored form from the data files: read through the converting reader from a stored
// type tree and data that both come from outside, then through the streamed reader on the same
// bytes, then woken up as a load would (no script assembly is loaded, so it stays unbound). Checks
// that nothing crashes, hangs or reads outside the data, that the names never hold more bytes than
// the data, and that the full name joins namespace and class as documented.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h.
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace MonoScriptFuzz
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

void CheckScript(const MonoScript& script, size_t dataSize)
{
    FUZZ_CHECK(script.GetScriptClassName().size() <= dataSize);
    FUZZ_CHECK(script.GetNameSpace().size() <= dataSize);
    FUZZ_CHECK(script.GetAssemblyName().size() <= dataSize);
    const core::string full = script.GetScriptFullName();
    if (script.GetNameSpace().empty())
        FUZZ_CHECK(full == script.GetScriptClassName());
    else
        FUZZ_CHECK(full.size() == script.GetNameSpace().size() + 1 + script.GetScriptClassName().size());
}
} // namespace MonoScriptFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    using namespace MonoScriptFuzz;
    InitializeOnce();
    StoredInput input;
    TakeStoredInput(data, size, input);
    MonoScript* script = Object::Produce<MonoScript>();
    SafeReadInto(*script, input);
    CheckScript(*script, input.bytes.size());
    StreamedReadInto(*script, input);
    CheckScript(*script, input.bytes.size());
    script->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    FUZZ_CHECK(script->GetScriptClass() == nullptr);
    DestroySingleObject(script);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    MonoScriptFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    MonoScript* script = Object::Produce<MonoScript>();
    script->SetName("Spring");
    script->SetNames("Spring/Joint", "Bridge.Parts", "Game.dll");
    script->SetExecutionOrder(-100);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*script, tree, stored);
    bool ok = WriteSeed(folder, "seed-script", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) && ok;
    TypeTree old = tree;
    old.GetData().m_Nodes[0].m_Version = 4; // older data, same fields
    ok = WriteSeed(folder, "seed-version-4", MakeSeed(old, stored)) && ok;
    script->SetNames("Bare", "", "");
    DescribeAndWrite(*script, tree, stored);
    ok = WriteSeed(folder, "seed-no-namespace", MakeSeed(tree, stored)) && ok;
    DestroySingleObject(script);
    return ok ? 0 : 1;
}
#endif
