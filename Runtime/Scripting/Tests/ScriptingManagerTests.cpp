#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/ScriptingClass.h"
#include "Runtime/ScriptingBackend/ScriptingDomain.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace ScriptingManagerTests
{
using ScriptingTests::ScriptingFixture;

class ScriptingManagerFixture : public ScriptingFixture
{
};

TEST_F(ScriptingManagerFixture, ClassIsFoundWhenAskedByAssemblyFileOrPlainName)
{
    struct Case
    {
        const char* assembly;
        const char* nameSpace;
        const char* name;
        ScriptingClassPtr expected;
    };
    const Case cases[] = {
        {"Game.dll", "Game", "Mover", Game::Mover::StaticClass()},
        {"Game", "Game", "Mover", Game::Mover::StaticClass()},
        {"mscorlib.dll", "System", "String", ScriptingClassFromName(ScriptingGetCorlib(), "System", "String")},
        // Asked under the main assembly's name, a class of an engine module is found there.
        {"QuarnEngine.dll", "QuarnEngine", "StackTraceUtility", QuarnEngine::StackTraceUtility::StaticClass()},
        // Asked under a module's own name, only that module is searched.
        {"Game.dll", "QuarnEngine", "StackTraceUtility", nullptr},
        {"QuarnEngine.CoreModule.dll", "Game", "Mover", nullptr},
        {"Missing.dll", "Game", "Mover", nullptr},
        {"Game.dll", "Game", "Missing", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.assembly << " " << c.nameSpace << "." << c.name);
        EXPECT_EQ(FindScriptingClassInAssembly(c.assembly, c.nameSpace, c.name), c.expected);
    }
}

TEST_F(ScriptingManagerFixture, SlotIsEmptyWhenAnAssemblyCannotBeOpened)
{
    EXPECT_EQ(m_Manager->GetAssemblyCount(), 3);
    EXPECT_EQ(m_Manager->GetAssemblyName(1), "QuarnEngine.CoreModule.dll");
    EXPECT_TRUE(m_Manager->GetAssemblyName(3).empty());
    EXPECT_TRUE(m_Manager->GetAssemblyName(-1).empty());
    ScriptingImagePtr game = m_Manager->GetAssemblyImage(2);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(m_Manager->GetAssemblyIndexFromImage(game), 2);
    EXPECT_EQ(m_Manager->GetAssemblyIndexFromImage(ScriptingGetCorlib()), -1);

    // An assembly that cannot be opened leaves a null slot, an empty name and no class.
    dynamic_array<core::string> names;
    names.push_back(core::string("Game.dll"));
    names.push_back(core::string("Missing.dll"));
    names.push_back(core::string(""));
    dynamic_array<int32_t> kinds;
    m_Manager->SetAssemblies(names, kinds);
    m_Manager->LoadAssemblies();
    EXPECT_EQ(m_Manager->GetAssemblyCount(), 3);
    EXPECT_EQ(m_Manager->GetAssemblyImage(1), nullptr);
    EXPECT_TRUE(m_Manager->GetAssemblyName(1).empty());
    EXPECT_EQ(m_Manager->GetAssemblyImage(2), nullptr);
    EXPECT_EQ(FindScriptingClassInAssembly("Missing.dll", "Game", "Mover"), nullptr);
    EXPECT_EQ(FindScriptingClassInAssembly("Game.dll", "Game", "Mover"), Game::Mover::StaticClass());
}

TEST_F(ScriptingManagerFixture, FirstManagerStaysTheProcessManagerWhenASecondIsMade)
{
    EXPECT_EQ(GetScriptingManagerPtr(), m_Manager);
    EXPECT_FALSE(m_Manager->IsBeingDestroyed());
    {
        ScriptingManager second;
        EXPECT_EQ(GetScriptingManagerPtr(), m_Manager);
    }
    EXPECT_EQ(GetScriptingManagerPtr(), m_Manager); // the second one's end changed nothing
    DestroyManager();
    EXPECT_EQ(GetScriptingManagerPtr(), nullptr);
    EXPECT_EQ(FindScriptingClassInAssembly("Game.dll", "Game", "Mover"), nullptr);
}

class CommonScriptingClassesFixture : public ScriptingFixture
{
};

TEST_F(CommonScriptingClassesFixture, NestedClassIsFoundWhenEveryLevelOfThePathExists)
{
    ScriptingClassPtr stop = Game::Route::Leg::Stop::StaticClass();

    LogCapture capture;
    EXPECT_EQ(GetOptionalScriptingClass("Game.dll", "Game", "Route/Leg/Stop"), stop);
    EXPECT_EQ(GetOptionalScriptingClass("Game.dll", "Game", "Route/Stop"), nullptr);
    EXPECT_EQ(GetOptionalScriptingClass("Game.dll", "Game", "Route//Stop"), nullptr);
    EXPECT_EQ(GetOptionalScriptingClass("Game.dll", "Game", "Route/Leg/"), nullptr);
    EXPECT_TRUE(capture.GetEntries().empty());

    EXPECT_EQ(GetRequiredScriptingClass("Game.dll", "Game", "Route/Stop"), nullptr);
    EXPECT_EQ(GetRequiredScriptingMethod("Game.dll", "Game", "Mover", "Fly"), nullptr);
    EXPECT_NE(GetRequiredScriptingMethod("Game.dll", "Game", "Mover", "Update"), nullptr);
    dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "Unable to find type [Game.dll]Game.Route/Stop");
    EXPECT_EQ(entries[0].type, LogType::Error);
    EXPECT_EQ(entries[1].message, "Unable to find method Fly in [Game.dll]Game.Mover");
}

std::vector<int> g_Calls;
void SetupA()
{
    g_Calls.push_back(1);
}
void SetupB()
{
    g_Calls.push_back(2);
}
void CleanupA()
{
    g_Calls.push_back(-1);
}

TEST_F(CommonScriptingClassesFixture, CallbacksRunOnceInOrderWhenRegisteredTwice)
{
    RegisterScriptingClassesCallbacks(&SetupB, nullptr);
    RegisterScriptingClassesCallbacks(&SetupA, &CleanupA);
    RegisterScriptingClassesCallbacks(&SetupB, &CleanupA); // both already there
    g_Calls.clear();
    m_Manager->InitializeCommonClasses();
    EXPECT_EQ(g_Calls, (std::vector<int>{-1, 2, 1}));
}
} // namespace ScriptingManagerTests
