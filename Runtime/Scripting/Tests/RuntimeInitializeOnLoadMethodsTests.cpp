// Initialize-on-load methods: each load time runs its engine list then its game list in stored
// order; missing classes, methods and out-of-range indices are skipped; exceptions are logged and
// the run goes on; the scene hook runs only for the player's first scene.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/RuntimeInitializeOnLoadMethods.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RuntimeInitializeOnLoadMethodsTests
{
using ScriptingTests::ScriptingFixture;

std::vector<std::string> g_Calls;
void Record(const char* name)
{
    g_Calls.push_back(name);
}

class InitializeOnLoadTest : public ScriptingFixture
{
protected:
    void SetUp() override
    {
        ScriptingFixture::SetUp();
        g_Calls.clear();
        Game::LoadProbe::s_OnCall = &Record;
        m.m_AssemblyNames.push_back(core::string("Game.dll"));
        m.m_NamespaceNames.push_back(core::string("Game"));
        RuntimeInitializeClassInfo probe;
        probe.m_ClassName = "LoadProbe";
        probe.m_NumOfMethods = 5;
        m.m_ClassInfos.push_back(probe);
        RuntimeInitializeClassInfo missing;
        missing.m_ClassName = "NoSuchClass";
        m.m_ClassInfos.push_back(missing);
        // 0 First, 1 Second, 2 Engine, 3 Throws, 4 a missing method, 5 a missing class.
        for (const char* name : {"First", "Second", "Engine", "Throws", "NoSuchMethod"})
            m.m_ClassMethodInfos.push_back(RuntimeInitializeMethodInfo{0, core::string(name), 0});
        m.m_ClassMethodInfos.push_back(RuntimeInitializeMethodInfo{1, core::string("First"), 0});
    }
    void TearDown() override
    {
        Game::LoadProbe::s_OnCall = nullptr;
        ScriptingFixture::TearDown();
    }
    static void Fill(dynamic_array<int32_t>& list, std::initializer_list<int32_t> indices)
    {
        for (int32_t index : indices)
            list.push_back(index);
    }
    RuntimeInitializeOnLoadMethods m;
    LogCapture m_Log;
};

TEST_F(InitializeOnLoadTest, EngineListRunsBeforeGameListWhenALoadTimeRuns)
{
    struct Case
    {
        int32_t loadTime;
        dynamic_array<int32_t>* engine;
        dynamic_array<int32_t>* game;
    };
    const Case cases[] = {
        {0, &m.m_AfterQuarnMethodExecutionOrders, &m.m_AfterMethodExecutionOrders},
        {1, &m.m_BeforeQuarnMethodExecutionOrders, &m.m_BeforeMethodExecutionOrders},
        {2, &m.m_AfterAssembliesLoadedQuarnMethodExecutionOrders, &m.m_AfterAssembliesLoadedMethodExecutionOrders},
        {3, &m.m_BeforeSplashScreenQuarnMethodExecutionOrders, &m.m_BeforeSplashScreenMethodExecutionOrders},
        {4, &m.m_SubsystemRegistrationQuarnMethodExecutionOrders, &m.m_SubsystemRegistrationMethodExecutionOrders},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.loadTime);
        Fill(*c.game, {1, 0, 0}); // the same method twice runs twice
        Fill(*c.engine, {2});
        g_Calls.clear();
        ExecuteInitializeOnLoad(m, c.loadTime);
        EXPECT_EQ(g_Calls, (std::vector<std::string>{"Engine", "Second", "First", "First"}));
        c.game->clear();
        c.engine->clear();
    }
    g_Calls.clear();
    ExecuteInitializeOnLoad(m, 5);
    ExecuteInitializeOnLoad(m, -1);
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(InitializeOnLoadTest, MissingEntriesAreSkippedAndExceptionsLoggedWhenTheListGoesOn)
{
    Fill(m.m_AfterMethodExecutionOrders, {4, 5, 99, -3, 3, 0});
    ExecuteInitializeOnLoad(m, 0);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Throws", "First"}));
    EXPECT_TRUE(m_Log.HasEntryContaining("the probe fails"));
}

TEST_F(InitializeOnLoadTest, SceneHookRunsBeforeSceneLoadOnlyForTheFirstScene)
{
    Fill(m.m_BeforeMethodExecutionOrders, {0});
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (int32_t mode : {0, 1})
        RunInitializeOnLoadForIntegratingScene(m, queue, mode);
    EXPECT_TRUE(g_Calls.empty());
    RunInitializeOnLoadForIntegratingScene(m, queue, 2);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"First"}));
}
} // namespace RuntimeInitializeOnLoadMethodsTests
