/*
 * Brings up a small script environment around a test and takes it down again. SetUp creates a
 * script manager with an assembly list and an input manager, and places both in the manager
 * context. Objects made through MakeGameObject or handed to Keep are remembered by instance ID,
 * and TearDown destroys them before the managers go. Describe turns a managed exception into plain
 * strings that a test can compare.
 */
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

namespace ScriptAPIFixtures
{
void ScriptAPIFixture::SetUp()
{
    // The engine's main assembly, empty here, is listed first as the player lists it.
    if (ScriptRuntime::FindImage("QuarnEngine.dll") == nullptr)
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
    m_ScriptManager = Object::Produce<MonoManager>();
    m_ScriptManager->Reset();
    SetManagerInContext(kMonoManagerSlot, m_ScriptManager);
    // Names and kinds are parallel lists: entry i of one describes entry i of the other, so a push
    // to one needs its partner in the other.
    dynamic_array<core::string> names;
    names.push_back(core::string("QuarnEngine.dll"));
    names.push_back(core::string("QuarnEngine.CoreModule.dll"));
    dynamic_array<int32_t> kinds;
    kinds.push_back(0);
    kinds.push_back(kScriptingAssemblyEngineModule);
    // Feature modules have to be chosen before SetUp runs, since the list is handed over once,
    // below.
    for (const char* image : m_FeatureModules)
    {
        names.push_back(core::string(image));
        kinds.push_back(kScriptingAssemblyEngineModule);
    }
    // The canvas module's part and the UI package, whose classes the core module's held before.
    names.push_back(core::string("QuarnEngine.UIModule.dll"));
    kinds.push_back(kScriptingAssemblyEngineModule);
    names.push_back(core::string("QuarnEngine.UI.dll"));
    kinds.push_back(0);
    m_ScriptManager->SetAssemblyList(names, kinds);
    m_ScriptManager->AwakeFromLoad(AwakeFromLoadMode::Default);

    m_Input = Object::Produce<InputManager>();
    m_Input->Reset();
    m_Input->AwakeFromLoad(AwakeFromLoadMode::Default);
    SetManagerInContext(kInputManagerSlot, m_Input);
    // Comes last so that entries logged while the managers start do not reach tests that search
    // the log.
    m_Log.Clear();
}

void ScriptAPIFixture::TearDown()
{
    // IDs are kept instead of pointers because a test may have destroyed an object already, or it
    // may have gone with its parent. Such an ID finds nothing and is skipped, as is the second
    // entry of an object kept twice.
    for (int32_t id : m_Made)
        if (::Object* object = FindLiveObject(id))
            DestroyObjectHighLevel(object);
    m_Made.clear();
    // The graphs of the animators and directors the test destroyed go with it: the director destroys
    // them at its next frame, and after the process's last test none comes.
    if (DirectorManager* director = GetDirectorManagerIfExists())
        director->ProcessCommands();
    ScriptingReachSafePoint();
    DestroySingleObject(m_Input);
    SetManagerInContext(kInputManagerSlot, nullptr);
    // The scripts are listed by the manager, so they have to be destroyed while it still exists.
    for (const PPtr<MonoScript>& script : m_ScriptManager->GetScripts())
        DestroySingleObject(static_cast<MonoScript*>(script));
    DestroySingleObject(m_ScriptManager);
    SetManagerInContext(kMonoManagerSlot, nullptr);
    ScriptingReachSafePoint();
    ScriptingGCCollect();
}

GameObject& ScriptAPIFixture::MakeGameObject(const char* name, Transform* parent, bool rectTransform)
{
    const char* const plain[] = {"Transform", nullptr};
    const char* const rect[] = {"RectTransform", nullptr};
    GameObject& gameObject = CreateGameObjectWithComponents(name, true, 0, rectTransform ? rect : plain);
    Keep(&gameObject);
    // The local values stay as they are, so the world position follows from the new parent.
    if (parent != nullptr)
        gameObject.QueryTransform()->SetParent(parent, Transform::SetParentMode::LocalValuesStay);
    return gameObject;
}

void ScriptAPIFixture::Keep(::Object* object)
{
    m_Made.push_back(object->GetInstanceID());
}

System::Object* ScriptAPIFixture::WrapperObjectOf(::Object* object)
{
    return GetOrCreateScriptingWrapper(object);
}

// An empty exception gives a default Raised, which lets a test tell that nothing was thrown. The
// parameter name is filled in just for argument exceptions that carry one.
Raised Describe(const ScriptRuntime::ManagedException& exception)
{
    Raised raised;
    System::Exception* thrown = exception.Get();
    if (thrown == nullptr)
        return raised;
    raised.className = thrown->GetClass()->GetName();
    if (ScriptRuntime::Ref<System::String> message = thrown->GetMessage())
        raised.message = message->ToUtf8();
    if (auto* argument = exception.As<System::ArgumentException>())
        if (ScriptRuntime::Ref<System::String> param = argument->GetParamName())
            raised.paramName = param->ToUtf8();
    return raised;
}
} // namespace ScriptAPIFixtures
