/*
 * Starts the engine parts the script tests need and lets each test run whole player-loop frames on
 * a clock it controls. An environment registered with GoogleTest does the one-time start-up, and
 * the fixture then builds and destroys a fresh set of managers around each test. RunFrame moves
 * the shared clock and the frame number before it enters the player loop, and the event helpers
 * pick the recorded lines apart by that number.
 */
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"

#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AsyncOperationCoroutineHooks.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"

namespace MonoTests
{
namespace
{
double s_Now = 1000.0;
double s_AdvancePerRead = 0.0; // real time passing between reads within a frame, when a test asks
double ReadClock(void*)
{
    // The clock moves before the value is returned. With an advance of 0.5 and the clock at 1000,
    // the first read gives 1000.5 and the second 1001.
    s_Now += s_AdvancePerRead;
    return s_Now;
}
const EngineClockSource kClock{&ReadClock, nullptr};
constexpr double kFramePeriod = 1.0 / 30.0;

class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        // On failure ASSERT_TRUE leaves SetUp, so nothing below runs without the object model.
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions{}));
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll"); // the main engine assembly, empty here
        QuarnEngine::RegisterCoreModuleScripts();
        RegisterMonoTestScripts();
        RegisterAllBindings(); // the natives the script API calls, as the runtime's start-up registers them
        RegisterPlayerCallbacks();
        InstallAsyncOperationCoroutineHooks();
        SetEngineClockSource(&kClock);
    }
};

// Environments are owned by GoogleTest once added.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// Leaves the manager unwoken so that the caller can set its values before AwakeFromLoad.
template <class T> T* MakeManager(int32_t slot)
{
    T* manager = Object::Produce<T>();
    manager->Reset();
    SetManagerInContext(slot, manager);
    return manager;
}
} // namespace

void MonoFixture::SetUp()
{
    Record::s_Events.clear();
    Record::s_Frame = 0;
    m_Time = MakeManager<TimeManager>(kTimeManagerSlot);
    // One fixed step per frame period keeps the number of fixed passes in a frame predictable.
    m_Time->SetFixedDeltaTime(static_cast<float>(kFramePeriod));
    m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
    m_Delayed = MakeManager<DelayedCallManager>(kDelayedCallManagerSlot);
    m_Delayed->AwakeFromLoad(AwakeFromLoadMode::Default);
    m_ScriptManager = MakeManager<MonoManager>(kMonoManagerSlot);
    // names and kinds run in parallel: entry i of one belongs to entry i of the other, so both
    // must grow together. The list has to be set before the manager is woken.
    dynamic_array<core::string> names;
    names.push_back(core::string("QuarnEngine.dll"));
    names.push_back(core::string("QuarnEngine.CoreModule.dll"));
    names.push_back(core::string("MonoTests.dll"));
    dynamic_array<int32_t> kinds;
    kinds.push_back(0);
    kinds.push_back(kScriptingAssemblyEngineModule);
    kinds.push_back(kScriptingAssemblyUserModule);
    m_ScriptManager->SetAssemblyList(names, kinds);
    m_ScriptManager->AwakeFromLoad(AwakeFromLoadMode::Default);
    RunFrame(); // frame 1: the clock starts
    // Only the events are dropped. The frame number stays at 1, which is why a test's first events
    // are stamped F1.
    Record::s_Events.clear();
    m_Log.Clear();
}

void MonoFixture::SetClockAdvancePerRead(double seconds)
{
    s_AdvancePerRead = seconds;
}

void MonoFixture::TearDown()
{
    s_AdvancePerRead = 0.0;
    // Objects go first, while the managers their OnDisable and OnDestroy may need still exist.
    // They are looked up by ID because a test may have destroyed some already.
    for (int32_t id : m_Made)
        if (Object* object = FindLiveObject(id))
            DestroyObjectHighLevel(object);
    m_Made.clear();
    ScriptingReachSafePoint();
    DestroySingleObject(m_Delayed);
    SetManagerInContext(kDelayedCallManagerSlot, nullptr);
    // The script assets made for classes go with the script manager's tables.
    for (const PPtr<MonoScript>& script : m_ScriptManager->GetScripts())
        DestroySingleObject(static_cast<MonoScript*>(script));
    // Goes after the loop above, which reads the script list out of this manager.
    DestroySingleObject(m_ScriptManager);
    SetManagerInContext(kMonoManagerSlot, nullptr);
    DestroySingleObject(m_Time);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    ScriptingReachSafePoint();
    ScriptingGCCollect();
    Record::s_Events.clear();
}

GameObject* MonoFixture::MakeGameObject(const char* name, bool active)
{
    GameObject* gameObject = Object::Produce<GameObject>();
    // Noted right after creation, so tear-down finds the object however far the test gets.
    m_Made.push_back(gameObject->GetInstanceID());
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    AddComponent(*gameObject, Transform::GetTypeStatic());
    if (active)
        gameObject->Activate();
    return gameObject;
}

::MonoBehaviour* MonoFixture::AddScript(GameObject& gameObject, ScriptingClassPtr klass)
{
    core::string error;
    Component* component = AddComponent(gameObject, ::MonoBehaviour::GetTypeStatic(), klass, &error);
    // EXPECT is used because the ASSERT macros only work in functions that return void.
    EXPECT_NE(component, nullptr) << error.c_str();
    return DynamicObjectCast<::MonoBehaviour>(component);
}

void MonoFixture::RunFrame()
{
    // The clock and the frame number move first, so the loop sees a full period gone by and its
    // events carry the new number.
    s_Now += kFramePeriod;
    ++Record::s_Frame;
    PlayerLoop();
}

void MonoFixture::RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
        RunFrame();
}

std::vector<std::string> MonoFixture::EventsOfFrame(int frame) const
{
    // The trailing space keeps frame 1 from matching F10. For frame 3, "F3 A:Update" becomes
    // "A:Update".
    const std::string prefix = "F" + std::to_string(frame) + " ";
    std::vector<std::string> events;
    for (const std::string& event : Record::s_Events)
        if (event.rfind(prefix, 0) == 0)
            events.push_back(event.substr(prefix.size()));
    return events;
}

std::vector<std::string> MonoFixture::EventsWithout(const std::vector<std::string>& events, const char* filter) const
{
    std::vector<std::string> kept;
    // The filter matches anywhere in the line, so an object whose name contains it would lose its
    // events too.
    for (const std::string& event : events)
        if (event.find(filter) == std::string::npos)
            kept.push_back(event);
    return kept;
}
} // namespace MonoTests
