/*
 * Builds the world the scripting tests run in, in two layers. GoogleTest calls the global
 * environment before the first test; it brings up the object model, then the script runtime, then
 * the script classes. On top of that, the fixture gives each test its own manager and a list that
 * holds its movers, and TearDown releases both and clears the static hooks before collecting.
 */
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/Tests/WrapperTestClasses.h"
#include "Runtime/Scripting/Tests/WrapperTestGameScripts.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"

QUARN_IMPLEMENT_OBJECT(ScriptedTestObject, 930100, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestScriptingManager, 930101, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(ScriptedTestComponent, 930102, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(UnexposedTestComponent, 930103, "", TypeFlags::None)

namespace ScriptingTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        // Native classes are registered through a callback that RunStartup receives, with
        // ScriptedTestComponent ahead of UnexposedTestComponent, which derives from it.
        options.registerExtraClasses = [] {
            ScriptedTestObject::RegisterClass("Test");
            TestScriptingManager::RegisterClass("Core");
            ScriptedTestComponent::RegisterClass("Core");
            UnexposedTestComponent::RegisterClass("Core");
            WrapperTests::RegisterWrapperTestClasses();
        };
        // A failed assertion returns from SetUp here, so the script runtime is not started on a
        // missing object model.
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll"); // the main engine assembly, empty here
        QuarnEngine::RegisterCoreModuleScripts();
        ScriptingTests::RegisterTestCoreModuleScripts();
        Game::RegisterTestScripts();
        WrapperTests::RegisterWrapperTestEngineScripts();
        WrapperTests::RegisterWrapperTestGameScripts();
    }
};

// Environments are owned by GoogleTest once added.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// Keeps the test's movers alive until its end, where the collector can see the list.
ScriptRuntime::Ref<System::Collections::Generic::List<Game::Mover>> g_Movers;
} // namespace

TestScriptingManager* MakeScriptingManager()
{
    TestScriptingManager* manager = Object::Produce<TestScriptingManager>();
    // The manager goes into its slot before startup, so code that looks it up there during
    // RunStartup finds it.
    SetManagerInContext(kMonoManagerSlot, manager);
    dynamic_array<core::string> names;
    names.push_back(core::string("QuarnEngine.dll"));
    names.push_back(core::string("QuarnEngine.CoreModule.dll"));
    names.push_back(core::string("Game.dll"));
    // Runs parallel to names: entry 0 is QuarnEngine.dll with kind 0, entry 2 is Game.dll as a
    // user module. A new assembly needs an entry in both, at the same index.
    dynamic_array<int32_t> kinds;
    kinds.push_back(0);
    kinds.push_back(kScriptingAssemblyEngineModule);
    kinds.push_back(kScriptingAssemblyUserModule);
    manager->SetAssemblies(names, kinds);
    manager->RunStartup();
    return manager;
}

void ScriptingFixture::SetUp()
{
    ScriptingReachSafePoint();
    m_Manager = MakeScriptingManager();
    g_Movers = ScriptRuntime::New<System::Collections::Generic::List<Game::Mover>>();
}

void ScriptingFixture::TearDown()
{
    // Order matters at the end: the list and the static fields let go of their objects first, so
    // the final collection no longer finds this test's movers held there. Clearing s_NativeCall
    // also keeps one test's hook from running in the next.
    DestroyManager();
    g_Movers = nullptr;
    Game::Mover::s_Registry = nullptr;
    Game::Mover::s_NativeCall = nullptr;
    ScriptingReachSafePoint();
    ScriptingGCCollect();
}

Game::Mover* ScriptingFixture::MakeMover()
{
    // The local reference holds the mover until the list does. The raw pointer returned is then
    // good only while g_Movers keeps the object, that is until TearDown.
    ScriptRuntime::Ref<Game::Mover> mover = ScriptRuntime::New<Game::Mover>();
    g_Movers->Add(mover);
    return mover.Get();
}

void ScriptingFixture::DestroyManager()
{
    // The check lets TearDown call this again after a test has already destroyed the manager.
    if (m_Manager != nullptr)
        DestroySingleObject(m_Manager); // leaves slot 5 empty
    m_Manager = nullptr;
}
} // namespace ScriptingTests
