/*
 * Starts script support for the tests in four steps: runtime, script modules, manager, startup.
 * The first two are guarded and done once per process, while each call produces a new manager and
 * puts it in the context slot.
 */
#include "Runtime/Misc/Tests/MiscScriptingManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/Tests/ResourceTestScripts.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

QUARN_IMPLEMENT_OBJECT(MiscTestScriptingManager, 935001, "", TypeFlags::None)

void RegisterMiscScriptingTestClasses()
{
    MiscTestScriptingManager::RegisterClass("Test");
}

MiscTestScriptingManager* StartMiscScriptingManager()
{
    if (!ScriptRuntime::IsInitialized())
        ScriptRuntime::Initialize();
    // Each module once per binary, whichever of this binary's fixtures registered it first: the
    // scene-load fixtures register the engine's modules too.
    if (ScriptRuntime::FindImage("QuarnEngine.CoreModule.dll") == nullptr)
    {
        ScriptRuntime::RegisterImage("QuarnEngine.dll"); // the main engine assembly, empty here
        QuarnEngine::RegisterCoreModuleScripts();
    }
    if (ScriptRuntime::FindImage("QuarnEngine.TestModule.dll") == nullptr)
        ResourceTests::RegisterResourceTestScripts();
    MiscTestScriptingManager* manager = Object::Produce<MiscTestScriptingManager>();
    // In its slot before startup, so code run by SetAssemblies or RunStartup can already find it
    // there.
    SetManagerInContext(kMonoManagerSlot, manager);
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string("QuarnEngine.dll"));
    names.push_back(core::string("QuarnEngine.CoreModule.dll"));
    names.push_back(core::string("QuarnEngine.TestModule.dll"));
    dynamic_array<int32_t> kinds(kMemTempAlloc);
    // Kinds pair with names by index: "QuarnEngine.dll" has 0 and the two modules have the engine
    // module kind. Both lists must grow together.
    kinds.push_back(0);
    kinds.push_back(kScriptingAssemblyEngineModule);
    kinds.push_back(kScriptingAssemblyEngineModule);
    manager->SetAssemblies(names, kinds);
    manager->RunStartup();
    return manager;
}
