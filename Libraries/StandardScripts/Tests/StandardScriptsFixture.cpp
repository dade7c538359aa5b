/*
 * Starts one script runtime for the whole test program and gives each test a clean world on top of
 * it. A global environment registers the script modules and starts physics before the first test.
 * Around each test the fixture creates the loop managers, steps one frame and empties the shared
 * event list and the log; afterwards it destroys what the test made and the library's own runner
 * objects. RunFrame moves the fixture's clock and then runs the player loop, so time passes in
 * equal steps.
 */
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/AssetBundle/AssetBundleModuleScripts.h"
#include "ScriptAPI/Physics/PhysicsModuleScripts.h"
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequestModuleScripts.h"

namespace StandardScriptsTests
{
namespace
{
// In seconds. The loop managers and RunFrame share it, so the period the managers are created with
// matches the clock's step.
constexpr double kFramePeriod = 1.0 / 30.0;

class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The library reaches the 2D and 3D bodies' script classes (ComponentExtensions.ResetBody, the
        // ray-cast collision detection); the 3D module runs so its natives have a kit to query.
        RegisterPhysicsStatics();
        // The asset-bundle and web request modules serve the streaming-assets bundles and WWW.
        ASSERT_TRUE(StartScriptTestRuntime({&QuarnEngine::RegisterPhysics2DModuleScripts,
                                            &QuarnEngine::RegisterPhysicsModuleScripts,
                                            &QuarnEngine::RegisterAssetBundleModuleScripts,
                                            &QuarnEngine::RegisterQuarnWebRequestModuleScripts, &Ostrevan::RegisterStandardScripts,
                                            &RegisterStandardScriptsTestScripts}));
        // Reached only if the runtime started: a failed ASSERT_TRUE returns from SetUp.
        StartPhysicsModule();
    }
    void TearDown() override { StopPhysicsModule(); }
};
// Added during static initialisation, before the tests run. GoogleTest owns the environment and
// deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

StandardScriptsFixture::StandardScriptsFixture() : StandardScriptsFixture(std::vector<const char*>{}) {}

StandardScriptsFixture::StandardScriptsFixture(std::vector<const char*> featureModules)
    : ScriptAPIFixture(
          [&featureModules]
          {
              // The base constructor needs the full list, so a lambda called on the spot builds
              // it: one feature module gives three names, the library's first.
              std::vector<const char*> modules = {"Ostrevan.StandardScripts.dll", "StandardScriptsTests.dll"};
              modules.insert(modules.end(), featureModules.begin(), featureModules.end());
              return modules;
          }())
{
}

void StandardScriptsFixture::SetUp()
{
    ScriptAPIFixture::SetUp();
    m_LoopManagers.Create(kFramePeriod);
    RunFrame(); // the clock starts
    // Drops what the first frame recorded or logged, so a test sees only its own events and
    // messages.
    LifeRecorder::Events().clear();
    m_Log.Clear();
}

// Objects go first, while the loop managers and the script API still exist; the base class is torn
// down last.
void StandardScriptsFixture::TearDown()
{
    for (Ref<QuarnEngine::GameObject>& go : m_Objects)
        if (go)
            QuarnEngine::Object::DestroyImmediate(go);
    m_Objects.clear();
    // Make did not create this object, so the loop above misses it.
    if (Ref<Ostrevan::InitializationBatch> runner = Ostrevan::InitializationBatch::get_Runner())
        QuarnEngine::Object::DestroyImmediate(runner->get_gameObject());
    if (Ref<QuarnEngine::GameObject> scheduler = Ostrevan::RefreshScheduler::get_RunnerObject())
        QuarnEngine::Object::DestroyImmediate(scheduler);
    Ostrevan::RefreshScheduler::ResetForTests();
    m_LoopManagers.Destroy();
    ScriptAPIFixture::TearDown();
    // Destroying recorders can itself record events, such as a disable.
    LifeRecorder::Events().clear();
}

Ref<QuarnEngine::GameObject> StandardScriptsFixture::Make(const char* name, Ref<QuarnEngine::GameObject> parent,
                                                          bool active)
{
    Ref<QuarnEngine::GameObject> go = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    m_Objects.push_back(go);
    // Done before the caller can add a component. MakeRecorder relies on this to set its fields
    // before the object first becomes active.
    if (!active)
        go->SetActive(false);
    if (parent)
        go->get_transform()->SetParent(parent->get_transform());
    return go;
}

void StandardScriptsFixture::RunFrame()
{
    // The clock moves first, so the frame runs at the new time.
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
    // Counts entries, not occurrences: one message holding the text twice adds 1.
    int count = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (std::string(entry.message.c_str()).find(text) != std::string::npos)
            ++count;
    return count;
}
} // namespace StandardScriptsTests
