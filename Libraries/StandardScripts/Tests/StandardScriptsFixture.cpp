#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"

namespace StandardScriptsTests
{
namespace
{
constexpr double kFramePeriod = 1.0 / 30.0;

class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptTestRuntime({&Ostrevan::RegisterStandardScripts, &RegisterStandardScriptsTestScripts}));
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

template <class T> T* MakeManager(int32_t slot)
{
    T* manager = Object::Produce<T>();
    manager->Reset();
    SetManagerInContext(slot, manager);
    return manager;
}
} // namespace

StandardScriptsFixture::StandardScriptsFixture()
    : ScriptAPIFixture({"Ostrevan.StandardScripts.dll", "StandardScriptsTests.dll"})
{
}

void StandardScriptsFixture::SetUp()
{
    ScriptAPIFixture::SetUp();
    m_Time = MakeManager<TimeManager>(kTimeManagerSlot);
    m_Time->SetFixedDeltaTime(static_cast<float>(kFramePeriod));
    m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
    m_Delayed = MakeManager<DelayedCallManager>(kDelayedCallManagerSlot);
    m_Delayed->AwakeFromLoad(AwakeFromLoadMode::Default);
    RunFrame(); // the clock starts
    LifeRecorder::Events().clear();
    m_Log.Clear();
}

void StandardScriptsFixture::TearDown()
{
    for (Ref<QuarnEngine::GameObject>& go : m_Objects)
        if (go)
            QuarnEngine::Object::DestroyImmediate(go);
    m_Objects.clear();
    if (Ref<Ostrevan::InitializationBatch> runner = Ostrevan::InitializationBatch::get_Runner())
        QuarnEngine::Object::DestroyImmediate(runner->get_gameObject());
    if (Ref<QuarnEngine::GameObject> scheduler = Ostrevan::RefreshScheduler::get_RunnerObject())
        QuarnEngine::Object::DestroyImmediate(scheduler);
    Ostrevan::RefreshScheduler::ResetForTests();
    ScriptingReachSafePoint();
    DestroySingleObject(m_Delayed);
    SetManagerInContext(kDelayedCallManagerSlot, nullptr);
    DestroySingleObject(m_Time);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    ScriptAPIFixture::TearDown();
    LifeRecorder::Events().clear();
}

Ref<QuarnEngine::GameObject> StandardScriptsFixture::Make(const char* name, Ref<QuarnEngine::GameObject> parent,
                                                          bool active)
{
    Ref<QuarnEngine::GameObject> go = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    m_Objects.push_back(go);
    if (!active)
        go->SetActive(false);
    if (parent)
        go->get_transform()->SetParent(parent->get_transform());
    return go;
}

void StandardScriptsFixture::RunFrame()
{
    m_Clock.Advance(kFramePeriod);
    PlayerLoop();
}

std::vector<std::string> StandardScriptsFixture::TakeEvents()
{
    std::vector<std::string> events;
    events.swap(LifeRecorder::Events());
    return events;
}

int StandardScriptsFixture::CountLogged(const char* text) const
{
    int count = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (std::string(entry.message.c_str()).find(text) != std::string::npos)
            ++count;
    return count;
}
} // namespace StandardScriptsTests
