#include "Runtime/Scripting/ScriptingExceptionInfo.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

namespace ScriptingExceptionInfoTests
{
using ScriptingTests::ScriptingFixture;

class ScriptingExceptionInfoFixture : public ScriptingFixture
{
protected:
    ScriptingExceptionPtr ThrowFromMover()
    {
        ScriptingInvocation fail(static_cast<ScriptingObjectPtr>(MakeMover()), "Fail");
        fail.SetLogException(false);
        ScriptingExceptionPtr exception = nullptr;
        fail.Invoke(&exception);
        return exception;
    }
};

TEST_F(ScriptingExceptionInfoFixture, MessageAndStackTraceComeFromTheScriptSideWhenItsUtilityIsLoaded)
{
    ScriptingExceptionPtr exception = ThrowFromMover();
    ASSERT_NE(exception, nullptr);
    ScriptingExceptionInfo info;
    ExtractExceptionInfo(exception, info);
    EXPECT_EQ(info.message, "System.InvalidOperationException: the mover has no path");
    EXPECT_EQ(info.stackTrace, "Game.Mover:Explode()\nGame.Mover:Fail()\n");
    EXPECT_EQ(info.strippedStackTrace, "Game.Mover:Explode()\nGame.Mover:Fail()\n");
    EXPECT_EQ(info.file, kScriptingExceptionFileNotAvailable);
    EXPECT_EQ(info.line, -1);
}

TEST_F(ScriptingExceptionInfoFixture, StackTraceIsEmptyWhenTheExceptionWasMadeByNativeCode)
{
    ScriptingExceptionInfo info;
    ExtractExceptionInfo(ScriptingCreateArgumentException("fresh"), info);
    EXPECT_EQ(info.message, "System.ArgumentException: fresh");
    EXPECT_TRUE(info.stackTrace.empty());
    EXPECT_TRUE(info.strippedStackTrace.empty());
}

TEST_F(ScriptingExceptionInfoFixture, InfoIsLeftAsItWasAndReportedWhenTheExtractorThrows)
{
    // The extractor refuses an object that is not an exception.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(static_cast<System::Object*>(MakeMover()));
    LogCapture capture;
    ScriptingExceptionInfo info;
    info.message = "untouched";
    ExtractExceptionInfo(exception, info);
    EXPECT_EQ(info.message, "untouched");
    EXPECT_EQ(info.line, 0);

    // The invocation logs the extractor's exception (whose own text cannot be extracted: the nested
    // extraction is skipped rather than failing again without end), then the failure is reported.
    dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, LogType::Exception);
    EXPECT_EQ(entries[1].message, "Couldn't extract exception string from exception (another exception of class "
                                  "'ArgumentException' was thrown while processing the stack trace)");
    EXPECT_EQ(entries[1].type, LogType::Error);
}

TEST_F(ScriptingExceptionInfoFixture, NoScriptCallIsMadeWhenThereIsNoScriptingManager)
{
    ScriptingExceptionPtr exception = ThrowFromMover();
    DestroyManager();
    ScriptingExceptionInfo info;
    ExtractExceptionInfo(exception, info);
    EXPECT_TRUE(info.message.empty());
    EXPECT_TRUE(info.stackTrace.empty());
    EXPECT_EQ(info.line, -1);
}

TEST_F(ScriptingExceptionInfoFixture, EntryCarriesPrefixContextAndModeWhenAnExceptionIsLogged)
{
    ScriptingExceptionPtr exception = ThrowFromMover();
    LogCapture capture;
    ScriptingLogException(exception, 77, "While moving: ", true);
    ScriptingLogException(exception, 77, nullptr, false); // printed, not delivered
    dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "While moving: System.InvalidOperationException: the mover has no path");
    EXPECT_EQ(entries[0].mode, 0x420100);
    EXPECT_EQ(entries[0].instanceID, 77);
    EXPECT_NE(capture.GetConsoleText().find("the mover has no path"), core::string::npos);
}
} // namespace ScriptingExceptionInfoTests
