#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/ScriptingBackend/ScriptingGC.h"
#include "Runtime/Scripting/Tests/WrapperTestClasses.h"
#include "Runtime/Scripting/Tests/WrapperTestGameScripts.h"
#include "ScriptAPI/CoreModuleScripts.h"

QUARN_IMPLEMENT_OBJECT(ScriptedTestObject, 930100, "", TypeFlags::None)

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
        options.registerExtraClasses = []
        {
            ScriptedTestObject::RegisterClass("Test");
            WrapperTests::RegisterWrapperTestClasses();
        };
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

void ScriptingFixture::SetUp()
{
    ScriptingReachSafePoint();
    m_Manager = QUARN_NEW(ScriptingManager, kMemScriptManager);
    dynamic_array<core::string> names;
    names.push_back(core::string("QuarnEngine.dll"));
    names.push_back(core::string("QuarnEngine.CoreModule.dll"));
    names.push_back(core::string("Game.dll"));
    dynamic_array<int32_t> kinds;
    kinds.push_back(0);
    kinds.push_back(kScriptingAssemblyEngineModule);
    kinds.push_back(kScriptingAssemblyUserModule);
    m_Manager->SetAssemblies(names, kinds);
    m_Manager->RunStartup();
    g_Movers = ScriptRuntime::New<System::Collections::Generic::List<Game::Mover>>();
}

void ScriptingFixture::TearDown()
{
    DestroyManager();
    g_Movers = nullptr;
    Game::Mover::s_Registry = nullptr;
    Game::Mover::s_NativeCall = nullptr;
    QuarnEngine::StackTraceUtility::s_FailExtraction = false;
    ScriptingReachSafePoint();
    ScriptingGCCollect();
}

Game::Mover* ScriptingFixture::MakeMover()
{
    ScriptRuntime::Ref<Game::Mover> mover = ScriptRuntime::New<Game::Mover>();
    g_Movers->Add(mover);
    return mover.Get();
}

void ScriptingFixture::DestroyManager()
{
    QUARN_DELETE(m_Manager, kMemScriptManager);
    m_Manager = nullptr;
}
} // namespace ScriptingTests
