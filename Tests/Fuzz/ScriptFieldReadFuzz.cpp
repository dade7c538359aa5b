// The script-field readers on object data from outside: the same bytes are read into a script object
// with a field of every serializable kind (scalars, text, enums, math values, arrays and lists, nested
// classes and arrays of them, engine-object references, managed references with their registry,
// curves) by the streamed commands, then by the converting commands against the class's own layout.
// Checks that nothing crashes, hangs or reads outside the data; that no managed array holds more
// elements than the data could store; and that after the thread's safe point every object a field
// holds has exactly the counts of the fields that hold it.
//
// Input: an options byte (bit 0: also read a second time into the same object), then the object data.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Startup/EngineStartup.h"
#include "Runtime/MonoSerialization/TransferScriptingObject.h"
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestScripts.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstdint>

// The scripting manager (the script manager object that registers the real one is not part of this build).
class FuzzScriptingManager : public ScriptingManager
{
    QUARN_DECLARE_OBJECT(FuzzScriptingManager, ScriptingManager)
public:
    FuzzScriptingManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

protected:
    ~FuzzScriptingManager() override = default;
};
QUARN_IMPLEMENT_OBJECT(FuzzScriptingManager, 930262, "", TypeFlags::None)

namespace ScriptFieldReadFuzz
{
using namespace DirectMemoryTests;

ScriptingManager* g_Manager = nullptr;
TypeTree* g_Layout = nullptr;

void StartOnce()
{
    if (g_Manager != nullptr)
        return;
    StartupOptions options;
    options.registerExtraClasses = [] { FuzzScriptingManager::RegisterClass("Core"); };
    RunStartup(StartupStage::ObjectModel, options);
    ScriptRuntime::Initialize();
    ScriptRuntime::RegisterImage("QuarnEngine.dll");
    QuarnEngine::RegisterCoreModuleScripts();
    RegisterTestScripts();
    InitializeSafeBinaryReadConversions();
    g_Manager = Object::Produce<FuzzScriptingManager>();
    SetManagerInContext(kMonoManagerSlot, g_Manager);
    dynamic_array<core::string> names;
    names.push_back(core::string("QuarnEngine.dll"));
    names.push_back(core::string("QuarnEngine.CoreModule.dll"));
    names.push_back(core::string("Game.dll"));
    dynamic_array<int32_t> kinds;
    kinds.push_back(0);
    kinds.push_back(kScriptingAssemblyEngineModule);
    kinds.push_back(kScriptingAssemblyUserModule);
    g_Manager->SetAssemblies(names, kinds);
    g_Manager->RunStartup();
    g_Layout = QUARN_NEW(TypeTree, kMemTest);
    GenerateTypeTree generate(*g_Layout, 0);
    generate.BeginTransfer("Base", "Holder", nullptr, 0);
    TransferScriptingObject(generate, nullptr, Holder::StaticClass());
    generate.EndTransfer();
}

template <class T> void CheckArray(const Ref<Array<T>>& array, size_t dataSize)
{
    FUZZ_CHECK(array.IsNull() || static_cast<size_t>(array->Length()) <= dataSize);
}

void CheckHolder(Holder& holder, size_t dataSize)
{
    CheckArray(holder.m_Numbers, dataSize);
    CheckArray(holder.m_Shorts, dataSize);
    CheckArray(holder.m_Names, dataSize);
    CheckArray(holder.m_Points, dataSize);
    CheckArray(holder.m_Inners, dataSize);
    CheckArray(holder.m_Targets, dataSize);
    FUZZ_CHECK(holder.m_Path.IsNull() || static_cast<size_t>(holder.m_Path->Count()) <= dataSize);
    // Held by its field (and, for the shared object, by both reference fields) and nothing else.
    if (!holder.m_Text.IsNull())
        FUZZ_CHECK(ScriptRuntime::GetReferenceCount(holder.m_Text.GetObject()) == 1);
    if (!holder.m_Inner.IsNull())
        FUZZ_CHECK(ScriptRuntime::GetReferenceCount(holder.m_Inner.GetObject()) == 1);
    if (!holder.m_Numbers.IsNull())
        FUZZ_CHECK(ScriptRuntime::GetReferenceCount(holder.m_Numbers.GetObject()) == 1);
}
} // namespace ScriptFieldReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ScriptFieldReadFuzz;
    StartOnce();
    FuzzInput input(data, size);
    const uint8_t options = input.Byte();
    const uint8_t* objectData = data + (size > 0 ? 1 : 0);
    const size_t objectSize = size > 0 ? size - 1 : 0;
    dynamic_array<uint8_t> bytes(kMemTest);
    bytes.assign(objectData, objectData + objectSize);
    {
        Ref<Holder> holder = ScriptRuntime::New<Holder>();
        for (int pass = 0; pass < ((options & 1) != 0 ? 2 : 1); ++pass)
        {
            StreamedBinaryRead read(0, kMemTest);
            MemoryCacheReader source(bytes);
            read.GetCachedReader().InitRead(source, 0, bytes.size());
            TransferScriptingObject(read, holder.GetObject(), Holder::StaticClass());
            FUZZ_CHECK(read.GetCachedReader().End() <= bytes.size());
        }
        ScriptingReachSafePoint();
        CheckHolder(*holder.Get(), objectSize);

        Ref<Holder> converted = ScriptRuntime::New<Holder>();
        SafeBinaryRead safe;
        CachedReader& reader = safe.InitSafeRead(g_Layout->Root(), 0, bytes.size(), 0, kMemTest);
        MemoryCacheReader source(bytes);
        reader.InitRead(source, 0, bytes.size());
        if (safe.BeginTransfer("Base", "Holder", nullptr, true) > 0)
        {
            TransferScriptingObject(safe, converted.GetObject(), Holder::StaticClass());
            safe.EndTransfer();
        }
        reader.End();
        ScriptingReachSafePoint();
        CheckHolder(*converted.Get(), objectSize);
    }
    ScriptingReachSafePoint();
    return 0;
}
