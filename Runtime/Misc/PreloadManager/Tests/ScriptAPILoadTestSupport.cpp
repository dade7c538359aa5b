#include "Runtime/Misc/PreloadManager/Tests/ScriptAPILoadTestSupport.h"

#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/SceneScriptEvents.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/ScriptLoadingHooks.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

#include <chrono>
#include <thread>

void ScriptAPILoadTest::SetUp()
{
    SceneLoadTest::SetUp();
    if (ScriptRuntime::FindImage("QuarnEngine.CoreModule.dll") == nullptr)
    {
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
    }
    // The natives, once per binary (another fixture of this binary may have registered them).
    if (ScriptRuntime::FindInternalCall("QuarnEngine.SceneManagement.SceneManager::get_sceneCount()") == nullptr)
        RegisterAllBindings();
    InstallScriptLoadingHooks();
    ASSERT_EQ(GetScriptingManagerPtr(), nullptr);
    m_Scripting = Object::Produce<SceneLoadTestScriptingManager>();
    SetManagerInContext(kMonoManagerSlot, m_Scripting);
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string("QuarnEngine.dll"));
    names.push_back(core::string("QuarnEngine.CoreModule.dll"));
    dynamic_array<int32_t> kinds(kMemTempAlloc);
    kinds.push_back(0);
    kinds.push_back(kScriptingAssemblyEngineModule);
    m_Scripting->SetAssemblies(names, kinds);
    m_Scripting->RunStartup();
}

void ScriptAPILoadTest::TearDown()
{
    ScriptingReachSafePoint();
    SceneLoadTest::TearDown();
    SetManagerInContext(kMonoManagerSlot, nullptr);
    DestroySingleObject(m_Scripting);
    ScriptingReachSafePoint();
    ScriptingGCCollect();
    // Without the scripting manager nobody hears the scene events: left registered, the next
    // fixture's scenes would look the core module's classes up in no loaded assembly and report each.
    UnregisterSceneScriptEvents();
}

void ScriptAPILoadTest::RunUntil(const std::function<bool()>& done)
{
    for (int frames = 0; !done() && frames < 5000; ++frames)
    {
        GetPreloadManager().UpdatePreloading();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
