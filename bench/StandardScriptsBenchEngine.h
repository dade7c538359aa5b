#pragma once
// The engine as the standard script library's benchmarks need it, started once per process: the object
// model, the script runtime with the engine's modules, the library and the benchmark's own script module
// (its image name and registration function), the time, delayed-call and script managers.
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoManager.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "ScriptAPI/CoreModuleScripts.h"

#include <initializer_list>

namespace StandardScriptsBenchEngine
{
template <class T> T* MakeManager(int32_t slot)
{
    T* manager = Object::Produce<T>();
    manager->Reset();
    SetManagerInContext(slot, manager);
    manager->AwakeFromLoad(AwakeFromLoadMode::Default);
    return manager;
}

// Main thread; the first call starts the engine, later calls do nothing. The images given (registered
// by registerBenchScripts) are listed too: the engine modules', so that their engine objects get
// wrappers of their script classes, and the other libraries', so that their components can be made.
inline void Start(const char* benchImage, void (*registerBenchScripts)(),
                  std::initializer_list<const char*> engineModules = {}, std::initializer_list<const char*> libraries = {})
{
    static const bool s_Started = [benchImage, registerBenchScripts, engineModules, libraries] {
        RunStartup(StartupStage::ObjectModel, StartupOptions{});
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        Ostrevan::RegisterStandardScripts();
        registerBenchScripts();
        RegisterAllBindings();
        RegisterPlayerCallbacks();
        MakeManager<TimeManager>(kTimeManagerSlot);
        MakeManager<DelayedCallManager>(kDelayedCallManagerSlot);
        MonoManager* manager = Object::Produce<MonoManager>();
        manager->Reset();
        SetManagerInContext(kMonoManagerSlot, manager);
        dynamic_array<core::string> names;
        dynamic_array<int32_t> kinds;
        for (const char* name : {"QuarnEngine.dll", "QuarnEngine.CoreModule.dll", "Ostrevan.StandardScripts.dll", benchImage})
        {
            names.push_back(core::string(name));
            kinds.push_back(names.size() == 1 ? 0 : kScriptingAssemblyEngineModule);
        }
        for (const char* name : engineModules)
        {
            names.push_back(core::string(name));
            kinds.push_back(kScriptingAssemblyEngineModule);
        }
        for (const char* name : libraries)
        {
            names.push_back(core::string(name));
            kinds.push_back(0);
        }
        manager->SetAssemblyList(names, kinds);
        manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        return true;
    }();
    (void)s_Started;
}
} // namespace StandardScriptsBenchEngine
