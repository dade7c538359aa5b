#include "Runtime/Utilities/ModuleRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace ModuleRegistryTests
{
std::string s_Calls;

// The registry is process-wide: each test starts from and leaves an empty one.
struct EmptyRegistry
{
    EmptyRegistry()
    {
        CleanupModules();
        s_Calls.clear();
    }
    ~EmptyRegistry() { CleanupModules(); }
};
} // namespace ModuleRegistryTests

TEST(ModuleRegistry, InitialisesOnceInOrderAndCleansUpNewestFirst)
{
    using namespace ModuleRegistryTests;
    EmptyRegistry empty;
    RegisterModule({"First", [] { s_Calls += "+1"; }, [] { s_Calls += "-1"; }});
    RegisterModule({"Second", [] { s_Calls += "+2"; }, nullptr});
    RegisterModule({"Third", nullptr, [] { s_Calls += "-3"; }});
    RegisterModule({"First", [] { s_Calls += "+again"; }, nullptr}); // ignored
    EXPECT_EQ(GetRegisteredModuleCount(), 3u);
    EXPECT_FALSE(IsModuleInitialized("First"));
    InitializeModules();
    InitializeModules();
    EXPECT_EQ(s_Calls, "+1+2");
    EXPECT_TRUE(IsModuleInitialized("Third"));
    ASSERT_NE(FindModule("Second"), nullptr);
    EXPECT_EQ(FindModule("Fourth"), nullptr);
    CleanupModules();
    EXPECT_EQ(s_Calls, "+1+2-3-1");
    EXPECT_EQ(GetRegisteredModuleCount(), 0u);
}

TEST(ModuleRegistry, CleansUpOnlyModulesThatWereInitialised)
{
    using namespace ModuleRegistryTests;
    EmptyRegistry empty;
    RegisterModule({"Early", [] { s_Calls += "+e"; }, [] { s_Calls += "-e"; }});
    InitializeModules();
    RegisterModule({"Late", [] { s_Calls += "+l"; }, [] { s_Calls += "-l"; }});
    CleanupModules();
    EXPECT_EQ(s_Calls, "+e-e");
}
