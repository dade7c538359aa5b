// The engine's graphics start-up: once per process until cleaned up, with the version line and the
// engineGraphicsInitialized listeners each reached once. Child processes: the flag and the class
// post-initialisers are process-wide.
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace EngineGraphicsStartupTestsLocal
{
int g_Initialized = 0;

size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
} // namespace EngineGraphicsStartupTestsLocal

using namespace EngineGraphicsStartupTestsLocal;

TEST(EngineGraphicsStartupDeathTest, RunsOnceUntilCleanedUpWhenCalledRepeatedly)
{
    EXPECT_EXIT(
        {
            LogCapture capture;
            GetGlobalCallbacks().engineGraphicsInitialized.Register([] { ++g_Initialized; });
            if (!CleanupEngineGraphics() || IsEngineGraphicsInitialized())
                std::_Exit(2); // before the start-up: nothing to undo
            if (!InitializeEngineGraphics() || !InitializeEngineGraphics() || !IsEngineGraphicsInitialized())
                std::_Exit(3);
            const std::string once = capture.GetConsoleText().c_str();
            if (CountOccurrences(once, "Initialize engine version: ") != 1 || g_Initialized != 1)
                std::_Exit(4);
            CleanupEngineGraphics();
            if (IsEngineGraphicsInitialized() || !InitializeEngineGraphics() || g_Initialized != 2)
                std::_Exit(5); // cleaned up, the sequence runs again
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}
