/*
 * Builds a script manager for each test, publishes it in the manager context, and dismantles it
 * afterwards. Objects passed to Keep are destroyed first, then the manager's scripts, then the
 * manager itself.
 */
#include "Runtime/Export/Tests/ScriptSceneFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ScriptingBackend/ScriptingGC.h"

namespace ExportTests
{
void ScriptSceneFixture::SetUp()
{
    // The engine's main assembly is empty here; the core module holds the script API.
    if (ScriptRuntime::FindImage("QuarnEngine.dll") == nullptr)
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
    m_ScriptManager = Object::Produce<MonoManager>();
    m_ScriptManager->Reset();
    SetManagerInContext(kMonoManagerSlot, m_ScriptManager);
    dynamic_array<core::string> names;
    names.push_back(core::string("QuarnEngine.dll"));
    names.push_back(core::string("QuarnEngine.CoreModule.dll"));
    dynamic_array<int32_t> kinds;
    // Kinds pair with names by index: 0 for the main assembly, the engine module flag for the core
    // module.
    kinds.push_back(0);
    kinds.push_back(kScriptingAssemblyEngineModule);
    m_ScriptManager->SetAssemblyList(names, kinds);
    m_ScriptManager->AwakeFromLoad(AwakeFromLoadMode::Default);
    // Anything logged during the set-up above is dropped, so a test starts with an empty log.
    m_Log.Clear();
}

void ScriptSceneFixture::TearDown()
{
    // Looking up by ID skips objects the test has already destroyed.
    for (int32_t id : m_Kept)
        if (Object* object = FindLiveObject(id))
            DestroyObjectHighLevel(object);
    m_Kept.clear();
    ScriptingReachSafePoint();
    // The script list comes from the manager, so this must precede its destruction.
    for (const PPtr<MonoScript>& script : m_ScriptManager->GetScripts())
        DestroySingleObject(static_cast<MonoScript*>(script));
    DestroySingleObject(m_ScriptManager);
    SetManagerInContext(kMonoManagerSlot, nullptr);
    ScriptingReachSafePoint();
    ScriptingGCCollect();
}

void ScriptSceneFixture::Keep(Object* object)
{
    m_Kept.push_back(object->GetInstanceID());
}
} // namespace ExportTests
