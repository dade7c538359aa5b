#pragma once
// The engine as the standard script library's benchmarks need it, started once per process: the object
// model, the script runtime with the engine's modules, the library and the benchmark's own script module
// (its image name and registration function), the time, delayed-call and script managers.
#include "Generated/ScriptBindingRegistration.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoManager.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/UIElements/UIElementsModuleScripts.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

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

// Main thread; the first call starts the engine, later calls do nothing. benchImages are the script
// modules the registration function registers: the script manager loads their behaviours as a player's
// would (a component of a module it does not list cannot be added).
inline void Start(std::initializer_list<const char*> benchImages, void (*registerBenchScripts)())
{
    static const bool s_Started = [benchImages, registerBenchScripts] {
        RunStartup(StartupStage::ObjectModel, StartupOptions{});
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterUIElementsModuleScripts();
        QuarnEngine::RegisterUIModuleScripts();
        QuarnEngine::UI::RegisterUIScripts();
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
        auto add = [&names, &kinds](const char* name) {
            names.push_back(core::string(name));
            kinds.push_back(names.size() == 1 ? 0 : kScriptingAssemblyEngineModule);
        };
        for (const char* name : {"QuarnEngine.dll", "QuarnEngine.CoreModule.dll", "QuarnEngine.UIModule.dll", "QuarnEngine.UI.dll",
                                  "Ostrevan.StandardScripts.dll"})
            add(name);
        for (const char* name : benchImages)
            add(name);
        manager->SetAssemblyList(names, kinds);
        manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        return true;
    }();
    (void)s_Started;
}

inline void Start(const char* benchImage, void (*registerBenchScripts)())
{
    Start({benchImage}, registerBenchScripts);
}
} // namespace StandardScriptsBenchEngine
