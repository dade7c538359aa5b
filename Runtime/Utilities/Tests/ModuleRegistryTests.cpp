/*
 * Exercises a registry that runs the initialise and clean-up callbacks of modules. Callbacks
 * append short tags to one shared string, so a single comparison shows which ones ran and in what
 * order. A guard object at the start of each test empties the registry and the string, and empties
 * the registry again when the test ends.
 */
#include "Runtime/Utilities/ModuleRegistry.h"

#include "Runtime/LogSink/LogCapture.h"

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
        // The clean-up may run callbacks left from earlier, and these can append to the string, so
        // the string is cleared second.
        CleanupModules();
        s_Calls.clear();
    }
    ~EmptyRegistry() { CleanupModules(); }
};
} // namespace ModuleRegistryTests

TEST(ModuleRegistry, InitialisesOnceAndCleansUpTopToBottomWhenModulesAreListed)
{
    using namespace ModuleRegistryTests;
    EmptyRegistry empty;
    RegisterModule({"First", [] { s_Calls += "+1"; }, [] { s_Calls += "-1"; }});
    // Either callback may be null and is then skipped: this module adds "+2" but nothing on
    // clean-up.
    RegisterModule({"Second", [] { s_Calls += "+2"; }, nullptr});
    RegisterModule({"Third", nullptr, [] { s_Calls += "-3"; }});
    EXPECT_EQ(GetRegisteredModuleCount(), 3u);
    EXPECT_FALSE(IsModuleInitialized("First"));
    InitializeModules();
    // The repeated call must add nothing, or the string would hold a second "+1+2".
    InitializeModules();
    EXPECT_EQ(s_Calls, "+1+2");
    // A module without an initialise callback still counts as initialised after the pass.
    EXPECT_TRUE(IsModuleInitialized("Third"));
    ASSERT_NE(FindModule("Second"), nullptr);
    EXPECT_EQ(FindModule("Fourth"), nullptr);
    CleanupModules();
    // The clean-up list runs in the order of the initialise list, not reversed.
    EXPECT_EQ(s_Calls, "+1+2-1-3");
    // Clean-up also drops the entries, which is what EmptyRegistry relies on.
    EXPECT_EQ(GetRegisteredModuleCount(), 0u);
}

// A module registered twice gains a second pair of entries; its own loaded flag keeps the repeat
// from doing the work again, on initialisation and on clean-up.
TEST(ModuleRegistry, RepeatedEntriesDoNothingWhenTheModuleKeepsItsLoadedFlag)
{
    using namespace ModuleRegistryTests;
    EmptyRegistry empty;
    // Static, so the lambdas can use it without a capture.
    static bool s_Loaded = false;
    const ModuleDescription flagged{"Flagged",
                                    []
                                    {
                                        s_Calls += s_Loaded ? "+idle" : "+work";
                                        s_Loaded = true;
                                    },
                                    []
                                    {
                                        s_Calls += s_Loaded ? "-work" : "-idle";
                                        s_Loaded = false;
                                    }};
    RegisterModule(flagged);
    RegisterModule({"Other", [] { s_Calls += "+o"; }, [] { s_Calls += "-o"; }});
    RegisterModule(flagged);
    ASSERT_EQ(GetRegisteredModuleCount(), 3u);
    EXPECT_STREQ(GetRegisteredModule(0)->name, "Flagged");
    EXPECT_STREQ(GetRegisteredModule(2)->name, "Flagged");
    InitializeModules();
    CleanupModules();
    // The first entry works and sets the flag, so the third finds it set and idles. On clean-up
    // the first clears it, and the third idles again.
    EXPECT_EQ(s_Calls, "+work+o+idle-work-o-idle");
}

TEST(ModuleRegistry, RefusesAnEntryWithAnErrorWhenTheRegistryIsFull)
{
    using namespace ModuleRegistryTests;
    EmptyRegistry empty;
    // Fills the registry exactly to its limit; equal names don't count as one entry. The capture
    // starts afterwards, so it covers the refused entry alone.
    for (size_t i = 0; i < kMaxModuleEntries; ++i)
        RegisterModule({"Filler", nullptr, nullptr});
    LogCapture capture;
    RegisterModule({"OneTooMany", nullptr, nullptr});
    EXPECT_EQ(GetRegisteredModuleCount(), kMaxModuleEntries);
    EXPECT_EQ(FindModule("OneTooMany"), nullptr);
    EXPECT_TRUE(capture.HasEntryContaining("the module registry is full"));
}

TEST(ModuleRegistry, CleansUpOnlyModulesThatWereInitialised)
{
    using namespace ModuleRegistryTests;
    EmptyRegistry empty;
    RegisterModule({"Early", [] { s_Calls += "+e"; }, [] { s_Calls += "-e"; }});
    InitializeModules();
    // Registered after the initialisation pass, so its clean-up must be skipped and "-l" never
    // appears.
    RegisterModule({"Late", [] { s_Calls += "+l"; }, [] { s_Calls += "-l"; }});
    CleanupModules();
    EXPECT_EQ(s_Calls, "+e-e");
}
