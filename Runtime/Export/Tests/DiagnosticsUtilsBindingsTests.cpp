// Ending the process on purpose: each known category ends it the way it says; an unknown one ends
// nothing and hands back the argument exception.
#include "Runtime/Export/DiagnosticsUtilsBindings.h"

#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace DiagnosticsUtilsBindingsTests
{
// The console prints to standard output; death tests read standard error.
bool ConsoleToStandardError(LogType, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return false;
}

void ForceCrashPrintingToStandardError(int32_t category)
{
    SetConsolePrintHook(&ConsoleToStandardError);
    DiagnosticsUtilsBindings::ForceCrash(category, nullptr);
}
} // namespace DiagnosticsUtilsBindingsTests

TEST(DiagnosticsUtilsBindingsDeathTest, EachKnownCategoryEndsTheProcess)
{
    using DiagnosticsUtilsBindingsTests::ForceCrashPrintingToStandardError;
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(ForceCrashPrintingToStandardError(0), testing::KilledBySignal(SIGABRT),
                "Forcing a crash -- Intentionally Dereferencing NULL pointer");
    EXPECT_EXIT(ForceCrashPrintingToStandardError(1), testing::KilledBySignal(SIGTRAP),
                "Intentionally caused fatal error");
    EXPECT_EXIT(DiagnosticsUtilsBindings::ForceCrash(2, nullptr), testing::KilledBySignal(SIGABRT), "");
    EXPECT_EXIT(DiagnosticsUtilsBindings::ForceCrash(3, nullptr), testing::KilledBySignal(SIGABRT), "");
}

TEST(DiagnosticsUtilsBindings, HandsBackAnArgumentExceptionForAnUnknownCategoryAndGoesOn)
{
    for (int32_t category : {7, -1, 4})
    {
        SCOPED_TRACE(category);
        ScriptingExceptionPtr exception = nullptr;
        DiagnosticsUtilsBindings::ForceCrash(category, &exception);
        ASSERT_NE(exception, nullptr);
        const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::Describe(
            ScriptRuntime::ManagedException(ScriptRuntime::Ref<System::Exception>(exception)));
        EXPECT_EQ(raised.className, "ArgumentException");
        EXPECT_EQ(raised.message, "Invalid crash type: " + std::to_string(category));
    }
    DiagnosticsUtilsBindings::ForceCrash(9, nullptr); // no slot: nothing to hand back, still no crash
}
