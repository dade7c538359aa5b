#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/StackTraceProvider.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScriptingRuntimeTests
{
std::vector<std::string> g_Steps;

void RecordBindings()
{
    g_Steps.push_back(ScriptRuntime::IsInitialized() ? "bindings (runtime up)" : "bindings (runtime down)");
}
void RecordScriptModules()
{
    g_Steps.push_back(ScriptRuntime::IsInitialized() ? "modules (runtime up)" : "modules (runtime down)");
}

// The runtime is stopped and started again here: the test environment started it, and it ends up
// running, as the other tests of the binary expect.
TEST(ScriptingRuntime, ListsRunAroundTheRuntimeStartOnceAndCleanupUnhooksStackTraces)
{
    CleanupScriptingRuntime();
    EXPECT_FALSE(ScriptRuntime::IsInitialized());
    EXPECT_FALSE(ScriptingProfiler::IsInitialized());

    SetScriptingRuntimeLists(ScriptingRuntimeLists{&RecordBindings, &RecordScriptModules});
    const char* const arguments[] = {""};
    g_Steps.clear();
    ASSERT_TRUE(InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments));
    // Bindings before the runtime starts, script modules after it.
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"bindings (runtime down)", "modules (runtime up)"}));
    EXPECT_TRUE(ScriptRuntime::IsInitialized());
    EXPECT_TRUE(ScriptingProfiler::IsInitialized());
    EXPECT_EQ(ScriptingClassGetUserDataOffset(), ScriptRuntime::Class::GetUserDataOffset());

    SetStackTraceProvider(&GetLogMessageStackTrace);
    CleanupScriptingRuntime();
    EXPECT_EQ(GetStackTraceProvider(), nullptr);
    EXPECT_FALSE(ScriptRuntime::IsInitialized());
    EXPECT_FALSE(ScriptingProfiler::IsInitialized());

    // A second start registers nothing again: the runtime kept its bindings and classes.
    g_Steps.clear();
    ASSERT_TRUE(InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments));
    EXPECT_TRUE(g_Steps.empty());
    EXPECT_TRUE(ScriptRuntime::IsInitialized());
    SetScriptingRuntimeLists(ScriptingRuntimeLists{});
}

std::vector<bool> g_UnloadNotices; // whether the runtime still ran at each notice
void RecordDomainUnload()
{
    g_UnloadNotices.push_back(ScriptRuntime::IsInitialized());
}

// What holds script objects (job reflection records, cached script objects) frees them at this notice,
// so it must come while the runtime runs, once per stop. The runtime is started again afterwards.
TEST(ScriptingRuntime, StopRaisesBeforeDomainUnloadOnceWhileTheRuntimeStillRuns)
{
    g_UnloadNotices.clear();
    GetGlobalCallbacks().beforeDomainUnload.Register(&RecordDomainUnload);
    CleanupScriptingRuntime();
    CleanupScriptingRuntime(); // a stopped runtime is not announced again
    EXPECT_EQ(g_UnloadNotices, (std::vector<bool>{true}));

    const char* const arguments[] = {""};
    ASSERT_TRUE(InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments));
    EXPECT_EQ(g_UnloadNotices.size(), 1u); // starting raises nothing
    GetGlobalCallbacks().beforeDomainUnload.Unregister(&RecordDomainUnload);
}

TEST(ScriptingRuntime, CollectionMarkerIsRegisteredWithTheProfilerAtStartup)
{
    const ProfilerMarker& marker = ScriptingProfiler::GetGCCollectMarker();
    EXPECT_STREQ(marker.m_Name, "GC.Collect");
    EXPECT_EQ(marker.m_Category, kProfilerCategoryGC);
    EXPECT_EQ(marker.m_Flags, 8);
    EXPECT_GE(marker.m_ID, 0); // the profiler manager took it when it started
}
} // namespace ScriptingRuntimeTests
