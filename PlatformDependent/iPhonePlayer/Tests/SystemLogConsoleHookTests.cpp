#include "PlatformDependent/iPhonePlayer/SystemLogConsoleHook.h"

#include "PlatformDependent/iPhonePlayer/DebuggerDetection.h"
#include "Runtime/Logging/ConsolePrint.h"

#include <gtest/gtest.h>

namespace SystemLogConsoleHookTests
{
bool CallHook(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool result = SystemLogConsolePrintHook(LogType::Error, format, args);
    va_end(args);
    return result;
}
} // namespace SystemLogConsoleHookTests

TEST(DebuggerDetection, ReadsTracerPidWhenParsingStatusText)
{
    struct Case
    {
        const char* text;
        int pid;
    };
    const Case cases[] = {
        {"Name:\tplayer\nState:\tR (running)\nTracerPid:\t0\nUid:\t1000\n", 0},
        {"Name:\tplayer\nTracerPid:\t4242\nUid:\t1000\n", 4242},
        {"TracerPid:\t17", 17},                 // first line, no line feed at the end
        {"Name:\tTracerPid:\t5\nUid:\t1\n", 0}, // the key counts only at a line start
        {"Name:\tplayer\n", 0},                 // no tracer line at all
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(ParseTracerPid(c.text), c.pid);
    }
}

TEST(SystemLogConsoleHook, InstallsHookWhenNoDebuggerIsAttached)
{
    if (IsDebuggerAttached())
        GTEST_SKIP() << "running under a debugger";
    ConsolePrintHook previous = GetConsolePrintHook();
    EXPECT_TRUE(InstallSystemLogConsoleHook());
    EXPECT_EQ(GetConsolePrintHook(), &SystemLogConsolePrintHook);
    SetConsolePrintHook(previous);
}

TEST(SystemLogConsoleHook, LetsStandardOutputPrintWhenCopyingToSystemLog)
{
    EXPECT_TRUE(SystemLogConsoleHookTests::CallHook("%s %d\n", "console text", 1));
}
