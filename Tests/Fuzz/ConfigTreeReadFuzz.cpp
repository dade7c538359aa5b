// The analytics configuration-tree reader on documents from outside: the text is converted into the
// configuration tree as the analytics service keeps a downloaded configuration, and the tree is read
// into script objects with a field of every kind (scalars, text, enums, every engine value type,
// arrays and lists, fixed buffers, nested classes and arrays of them with callbacks, engine-object
// references, managed references, curves, gradients, offsets). Checks that nothing crashes, hangs or
// reads outside the tree; that no managed array holds more elements than the text has bytes; that
// nothing is logged; and that after the thread's safe point the objects fields hold have exactly the
// counts of the fields that hold them.
//
// Input: an options byte (bit 0: file-relative references, bit 1: no callbacks, bit 3: read a second
// time into the same objects), then the JSON text.
#include "Modules/JSONSerialize/Tests/JSONReadTestScripts.h"
#include "Modules/QuarnAnalytics/ConfigTreeRead.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestScripts.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstdint>
#include <string>

// The scripting manager (the script manager object that registers the real one is not part of this build).
class ConfigTreeReadFuzzScriptingManager : public ScriptingManager
{
    QUARN_DECLARE_OBJECT(ConfigTreeReadFuzzScriptingManager, ScriptingManager)
public:
    ConfigTreeReadFuzzScriptingManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

protected:
    ~ConfigTreeReadFuzzScriptingManager() override = default;
};
QUARN_IMPLEMENT_OBJECT(ConfigTreeReadFuzzScriptingManager, 930265, "", TypeFlags::None)

namespace ConfigTreeReadFuzz
{
using namespace DirectMemoryTests;
using JSONReadTests::JSONHolder;
using JSONReadTests::LoggedOuter;
using QuarnEngine::Analytics::ConfigSettingsValue;
using QuarnEngine::Analytics::ReadScriptObjectFromConfigTree;

ScriptingManager* g_Manager = nullptr;

struct Objects
{
    Ref<Holder> holder = ScriptRuntime::New<Holder>();
    Ref<JSONHolder> values = ScriptRuntime::New<JSONHolder>();
    Ref<LoggedOuter> outer = ScriptRuntime::New<LoggedOuter>();
    Ref<Buffered> buffered = ScriptRuntime::New<Buffered>();
    Ref<Referrer> referrer = ScriptRuntime::New<Referrer>();
};

void ReadAll(const ConfigSettingsValue& tree, InstructionFlags flags, Objects& objects)
{
    ReadScriptObjectFromConfigTree(tree, objects.holder.GetObject(), flags);
    ReadScriptObjectFromConfigTree(tree, objects.values.GetObject(), flags);
    ReadScriptObjectFromConfigTree(tree, objects.outer.GetObject(), flags);
    ReadScriptObjectFromConfigTree(tree, objects.buffered.GetObject(), flags);
    ReadScriptObjectFromConfigTree(tree, objects.referrer.GetObject(), flags);
}

void StartOnce()
{
    if (g_Manager != nullptr)
        return;
    StartupOptions options;
    options.registerExtraClasses = [] { ConfigTreeReadFuzzScriptingManager::RegisterClass("Core"); };
    RunStartup(StartupStage::ObjectModel, options);
    ScriptRuntime::Initialize();
    ScriptRuntime::RegisterImage("QuarnEngine.dll");
    QuarnEngine::RegisterCoreModuleScripts();
    RegisterTestScripts();
    JSONReadTests::RegisterJSONReadTestScripts();
    g_Manager = Object::Produce<ConfigTreeReadFuzzScriptingManager>();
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
    // As the analytics module's load does once the scripts are loaded.
    QuarnEngine::Analytics::RegisterConfigTreeTransfer();
    // The classes' lists are built (and their refused fields reported) before any input is read.
    Objects warmUp;
    ReadAll(QuarnEngine::Analytics::ParseConfigSettings("{}"), 0, warmUp);
}

template <class A> void CheckLength(const A& array, size_t textSize)
{
    FUZZ_CHECK(array.IsNull() || static_cast<size_t>(array->Length()) <= textSize);
}

void CheckHeldOnce(System::Object* object)
{
    if (object != nullptr)
        FUZZ_CHECK(ScriptRuntime::GetReferenceCount(object) == 1);
}

void Check(const Objects& objects, size_t textSize)
{
    const Holder& holder = *objects.holder.Get();
    CheckLength(holder.m_Numbers, textSize);
    CheckLength(holder.m_Shorts, textSize);
    CheckLength(holder.m_Names, textSize);
    CheckLength(holder.m_Points, textSize);
    CheckLength(holder.m_Inners, textSize);
    CheckLength(holder.m_Targets, textSize);
    FUZZ_CHECK(holder.m_Path.IsNull() || static_cast<size_t>(holder.m_Path->Count()) <= textSize);
    CheckLength(objects.values->m_Curves, textSize);
    CheckLength(objects.values->m_Shared, textSize);
    FUZZ_CHECK(objects.values->m_List.IsNull() || static_cast<size_t>(objects.values->m_List->Count()) <= textSize);
    FUZZ_CHECK(!holder.m_Inner.IsNull()); // made whether or not the tree has it
    CheckHeldOnce(holder.m_Text.GetObject());
    CheckHeldOnce(holder.m_Inner.GetObject());
    CheckHeldOnce(holder.m_Numbers.GetObject());
    CheckHeldOnce(holder.m_Curve.GetObject());
    CheckHeldOnce(objects.values->m_Gradient.GetObject());
}
} // namespace ConfigTreeReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ConfigTreeReadFuzz;
    StartOnce();
    FuzzInput input(data, size);
    const uint8_t options = input.Byte();
    const std::string text = input.Rest();
    InstructionFlags flags = 0;
    if ((options & 1) != 0)
        flags |= kTransferFileRelativeReferences;
    if ((options & 2) != 0)
        flags |= kTransferNoScriptCallbacks;
    {
        const ConfigSettingsValue tree = QuarnEngine::Analytics::ParseConfigSettings(text);
        Objects objects;
        LogCapture capture;
        for (int pass = 0; pass < ((options & 8) != 0 ? 2 : 1); ++pass)
            ReadAll(tree, flags, objects);
        FUZZ_CHECK(capture.GetEntries().empty());
        ScriptingReachSafePoint();
        Check(objects, text.size());
    }
    ScriptingReachSafePoint();
    return 0;
}
