// The debugger-wait prompts: shown only when asked for (boot option or environment variable), at
// most once each per process. Each case runs in a child process, since the once-flags and the boot
// configuration are process-wide; the prompt is replaced by one that only counts.
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Misc/PlayerDebuggerWait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace PlayerDebuggerWaitTestsLocal
{
int g_NativePrompts = 0;
int g_ManagedPrompts = 0;

void CountingPrompt(const char* message)
{
    if (strcmp(message, "You can attach a native debugger now if you want") == 0)
        ++g_NativePrompts;
    else if (strcmp(message, "You can attach a managed debugger now if you want") == 0)
        ++g_ManagedPrompts;
}

// Runs both waits twice under the given boot arguments and environment; the exit code is
// 10 * native prompts + managed prompts.
void RunWaitsAndExit(std::initializer_list<const char*> arguments, bool environment)
{
    std::vector<const char*> list(arguments);
    BootConfig::InitFromCommandLine(list.data(), list.size());
    if (environment)
        setenv("QUARN_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "", 1);
    else
        unsetenv("QUARN_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
    SetDebuggerWaitPrompt(&CountingPrompt);
    for (int i = 0; i < 2; ++i)
    {
        WaitForNativeDebuggerIfRequested();
        WaitForManagedDebuggerIfRequested();
    }
    std::_Exit(10 * g_NativePrompts + g_ManagedPrompts);
}
} // namespace PlayerDebuggerWaitTestsLocal

using namespace PlayerDebuggerWaitTestsLocal;

TEST(PlayerDebuggerWaitDeathTest, PromptsOnlyWhenAskedAndAtMostOnceEach)
{
    EXPECT_EXIT(RunWaitsAndExit({}, false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(RunWaitsAndExit({"-wait-for-native-debugger", "0"}, false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(RunWaitsAndExit({"-wait-for-native-debugger", "1"}, false), testing::ExitedWithCode(10), "");
    EXPECT_EXIT(RunWaitsAndExit({"-wait-for-managed-debugger", "1"}, false), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(RunWaitsAndExit({}, true), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(RunWaitsAndExit({"-wait-for-native-debugger", "true", "-wait-for-managed-debugger", "1"}, true),
                testing::ExitedWithCode(11), "");
}
