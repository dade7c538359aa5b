// The analytics module's hooks, in the script API's test runtime: its initialise makes the session
// service, then the service object, and registers the configuration-tree reader (transfer kind 13) and
// its transfer handler, the reader's table is built at the script runtime's load, or at once when a load has already happened (any
// earlier test that started a script manager); its clean-up destroys them in the reverse order and
// drops the table. Each test starts from whatever the tests before it left.
#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnAnalytics/ConfigTreeRead.h"
#include "Modules/QuarnAnalytics/QuarnAnalytics.h"
#include "Modules/QuarnAnalytics/QuarnAnalyticsModule.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/MonoSerialization/ScriptFieldTransferHandlers.h"
#include "Runtime/MonoSerialization/SerializationCommand.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <gtest/gtest.h>

namespace AnalyticsModuleTests
{
namespace
{
const ModuleDescription* AnalyticsModule()
{
    if (FindModule("QuarnAnalytics") == nullptr)
        RegisterModule_QuarnAnalytics();
    return FindModule("QuarnAnalytics");
}

bool ScriptsLoaded()
{
    return GetTransferScriptingTraits(kTransferKindStreamedBinaryRead) != nullptr;
}

TEST(AnalyticsModule, ItsHooksMakeTheServicesInOrderAndDropTheReadersTable)
{
    FoundationTestFolder folder;
    const ModuleDescription* module = AnalyticsModule();
    ASSERT_NE(module, nullptr);
    ASSERT_FALSE(IsModuleLoaded_QuarnAnalytics());
    ASSERT_EQ(GetTransferScriptingTraits(kTransferKindConfigTreeRead), nullptr);
    const bool loaded = ScriptsLoaded();

    module->initialize();
    EXPECT_TRUE(IsModuleLoaded_QuarnAnalytics());
    ASSERT_NE(GetSessionService(), nullptr);
    ASSERT_NE(QuarnEngine::Analytics::GetQuarnAnalytics(), nullptr);
    EXPECT_EQ(GetTransferScriptingTraits(kTransferKindConfigTreeRead) != nullptr, loaded)
        << "built at once after a load, else at the next one";
    EXPECT_TRUE(IsTransferHandlerRegistered(&QuarnEngine::Analytics::TransferConfigTreeFields));
    if (!loaded) // a table as a load would have made it
        RegisterTransferScriptingTraits(kTransferKindConfigTreeRead, QUARN_NEW(TransferFunctionScriptingTraits, kMemSerialization));

    module->cleanup();
    EXPECT_FALSE(IsModuleLoaded_QuarnAnalytics());
    EXPECT_EQ(QuarnEngine::Analytics::GetQuarnAnalytics(), nullptr);
    EXPECT_EQ(GetSessionService(), nullptr);
    EXPECT_EQ(GetTransferScriptingTraits(kTransferKindConfigTreeRead), nullptr) << "dropped";
    EXPECT_FALSE(IsTransferHandlerRegistered(&QuarnEngine::Analytics::TransferConfigTreeFields));
}

TEST(AnalyticsModule, AModuleStartedAfterTheScriptsLoadedBuildsTheReadersTableAtOnce)
{
    FoundationTestFolder folder;
    const ModuleDescription* module = AnalyticsModule();
    ASSERT_NE(module, nullptr);
    if (!ScriptsLoaded())
        BuildBuiltinTransferScriptingTraits(); // what a script manager's start does
    ASSERT_TRUE(ScriptsLoaded());

    module->initialize();
    const TransferFunctionScriptingTraits* table = GetTransferScriptingTraits(kTransferKindConfigTreeRead);
    ASSERT_NE(table, nullptr);
    TransferFunctionScriptingTraits expected;
    QuarnEngine::Analytics::FillConfigTreeReadTraits(expected);
    ASSERT_EQ(table->entries.size(), expected.entries.size());
    EXPECT_EQ(table->entries[0].fieldCommand, expected.entries[0].fieldCommand) << "the reader's own commands";
    EXPECT_EQ(table->nestedClassCommands.arrayCommand, expected.nestedClassCommands.arrayCommand);

    module->cleanup();
    EXPECT_EQ(GetTransferScriptingTraits(kTransferKindConfigTreeRead), nullptr);
}
} // namespace
} // namespace AnalyticsModuleTests
