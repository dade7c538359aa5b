// The analytics module's hooks, in the script API's test runtime: its initialise makes the session
// service, then the service object, and waits for the script runtime's load to build the script-field
// table of transfer kind 13; its clean-up destroys them in the reverse order and drops the table.
#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnAnalytics/QuarnAnalytics.h"
#include "Modules/QuarnAnalytics/QuarnAnalyticsModule.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/MonoSerialization/SerializationCommand.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <gtest/gtest.h>

namespace AnalyticsModuleTests
{
namespace
{
TEST(AnalyticsModule, ItsHooksFollowTheScriptLoadsAndMakeTheServicesInOrder)
{
    FoundationTestFolder folder;
    if (FindModule("QuarnAnalytics") == nullptr)
        RegisterModule_QuarnAnalytics();
    const ModuleDescription* module = FindModule("QuarnAnalytics");
    ASSERT_NE(module, nullptr);
    // The test runtime builds no built-in tables and announces no load: the table waits for one.
    ASSERT_EQ(GetTransferScriptingTraits(kTransferKindStreamedBinaryRead), nullptr);
    ASSERT_EQ(GetTransferScriptingTraits(kTransferKindAnalytics), nullptr);

    module->initialize();
    EXPECT_TRUE(IsModuleLoaded_QuarnAnalytics());
    ASSERT_NE(GetSessionService(), nullptr);
    ASSERT_NE(QuarnEngine::Analytics::GetQuarnAnalytics(), nullptr);
    EXPECT_EQ(GetTransferScriptingTraits(kTransferKindAnalytics), nullptr) << "no load announced yet";
    // A table as a load would have made it (the player's tests see the real one).
    RegisterTransferScriptingTraits(kTransferKindAnalytics, QUARN_NEW(TransferFunctionScriptingTraits, kMemSerialization));

    module->cleanup();
    EXPECT_FALSE(IsModuleLoaded_QuarnAnalytics());
    EXPECT_EQ(QuarnEngine::Analytics::GetQuarnAnalytics(), nullptr);
    EXPECT_EQ(GetSessionService(), nullptr);
    EXPECT_EQ(GetTransferScriptingTraits(kTransferKindAnalytics), nullptr) << "dropped";
}
} // namespace
} // namespace AnalyticsModuleTests
