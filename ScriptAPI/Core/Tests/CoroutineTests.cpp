#include "ScriptAPI/Core/Coroutine.h"

#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/Tests/ScriptAPITestRuntime.h"

#include <gtest/gtest.h>

namespace CoroutineTests
{
using namespace ScriptRuntime;

// This binary registers no natives, so the finaliser's release cannot resolve its binding: the failure
// is logged at the safe point, and nothing is raised out of the destructor.
TEST(Coroutine, FinaliserLogsAFailedReleaseInsteadOfRaising)
{
    ScriptAPITests::EnsureCoreModuleScripts();
    LogCapture log;
    int record = 0;
    {
        Ref<QuarnEngine::Coroutine> coroutine = New<QuarnEngine::Coroutine>();
        coroutine->m_Ptr = &record;
    }
    EXPECT_NO_THROW(DrainDeferredReleases());
    EXPECT_TRUE(log.HasEntryContaining("A coroutine's native record could not be released"));
    EXPECT_TRUE(log.HasEntryContaining("QuarnEngine.Coroutine::ReleaseCoroutine"));

    // Without a record there is nothing to release and nothing to report.
    log.Clear();
    New<QuarnEngine::Coroutine>();
    DrainDeferredReleases();
    EXPECT_TRUE(log.GetEntries().empty());
}
} // namespace CoroutineTests
