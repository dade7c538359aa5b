// The core module's class table and proxies over the script modules the player links: the table's
// pending column stays true as script classes land, and the Object proxy finds the native pointer.
#include "Generated/CoreScriptingClassRows.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/Generated/CoreScriptingProxies.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/Tests/ScriptAPITestRuntime.h"

#include <gtest/gtest.h>

#include <cstring>

class ScriptAPITestScriptingManager : public ScriptingManager
{
    QUARN_DECLARE_OBJECT(ScriptAPITestScriptingManager, ScriptingManager)
public:
    ScriptAPITestScriptingManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

protected:
    ~ScriptAPITestScriptingManager() override = default;
};

QUARN_IMPLEMENT_OBJECT(ScriptAPITestScriptingManager, 930310, "", TypeFlags::None)

namespace CoreScriptingTablesTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        options.registerExtraClasses = [] { ScriptAPITestScriptingManager::RegisterClass("Core"); };
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        ScriptAPITests::EnsureCoreModuleScripts();
    }
};

const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

class PlayerModulesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ScriptingReachSafePoint();
        ScriptAPITestScriptingManager* manager = Object::Produce<ScriptAPITestScriptingManager>();
        SetManagerInContext(kMonoManagerSlot, manager);
        dynamic_array<core::string> names;
        names.push_back(core::string("QuarnEngine.CoreModule.dll"));
        dynamic_array<int32_t> kinds;
        kinds.push_back(0);
        manager->SetAssemblies(names, kinds);
        LogCapture capture;
        manager->RunStartup();
        m_StartupEntries = capture.GetEntries().size();
        m_Manager = manager;
    }

    void TearDown() override
    {
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        ScriptingReachSafePoint();
    }

    ScriptingManager* m_Manager = nullptr;
    size_t m_StartupEntries = 0;
};

// A row marked pending must miss and every other row must be found: when a script class lands, its
// rows fail here until "pending" is removed from Tools/CallLists/Tables/CoreScriptingClasses.txt (and
// the generator re-run), which makes their lookups required again.
TEST_F(PlayerModulesTest, MissExactlyThePendingRowsOfTheCoreTable)
{
    EXPECT_EQ(m_StartupEntries, 0u); // no required row misses, so the set-up logs nothing
    const CoreScriptingClasses* table = GetCoreScriptingClasses();
    for (const CoreScriptingClassRow& row : kCoreScriptingClassRows)
    {
        void* slot = nullptr;
        std::memcpy(&slot, reinterpret_cast<const char*>(table) + row.offset, sizeof(slot));
        EXPECT_EQ(slot == nullptr, row.pending)
            << row.slotName << " (" << row.nameSpace << "." << row.classPath
            << (row.methodName != nullptr ? "::" : "") << (row.methodName != nullptr ? row.methodName : "")
            << (row.pending ? ") is marked pending but was found" : ") is not pending but was not found");
    }
}

TEST_F(PlayerModulesTest, ObjectProxyFindsTheNativePointerAtOffset16)
{
    const ScriptingProxyField& cachedPtr = Scripting::QuarnEngine::ObjectProxy::CachedPtr;
    EXPECT_STREQ(cachedPtr.name, "CachedPtr");
    EXPECT_EQ(cachedPtr.offset, 16);
    EXPECT_NE(cachedPtr.field, nullptr);
    const ScriptingTypeProxy* object = nullptr;
    for (size_t i = 0; i < GetCoreScriptingProxiesCount(); ++i)
    {
        if (std::strcmp(GetCoreScriptingProxies()[i].registeredName, "::Scripting::QuarnEngine::ObjectProxy") == 0)
            object = &GetCoreScriptingProxies()[i];
    }
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->klass, GetCoreScriptingClasses()->object);
    EXPECT_TRUE(object->array.HasTarget());

    DestroySingleObject(m_Manager); // the tear-down releases the proxies
    m_Manager = nullptr;
    EXPECT_EQ(cachedPtr.offset, -1);
    EXPECT_EQ(cachedPtr.field, nullptr);
    EXPECT_STREQ(cachedPtr.name, "CachedPtr");
    EXPECT_EQ(object->klass, nullptr);
    EXPECT_FALSE(object->array.HasTarget());
}

// Classes the player's modules define resolve their proxies; the others stay empty.
TEST_F(PlayerModulesTest, ResolveTheProxiesOfTheClassesThePlayerDefines)
{
    size_t resolved = 0;
    for (size_t i = 0; i < GetCoreScriptingProxiesCount(); ++i)
    {
        const ScriptingTypeProxy& proxy = GetCoreScriptingProxies()[i];
        SCOPED_TRACE(proxy.registeredName);
        const ScriptingClassPtr expected = GetOptionalScriptingClass(proxy.assembly, proxy.nameSpace, proxy.className);
        EXPECT_EQ(proxy.klass, expected);
        EXPECT_EQ(proxy.array.HasTarget(), expected != nullptr);
        resolved += proxy.klass != nullptr ? 1 : 0;
    }
    EXPECT_GE(resolved, 15u); // Object and the job-safety attributes at least
}
} // namespace CoreScriptingTablesTests
