/*
 * Checks how script stack frames are classified, how raw traces are cleaned up and how the result
 * reaches log entries. The plain tests pass literal strings to IsLibraryStackFrame and
 * PostprocessStackTrace and compare the text exactly. The fixture tests either report an error
 * from inside a running script method and read the captured entry, or call GetLogMessageStackTrace
 * directly to see which strings it writes. The fixture changes the process-wide trace kind for
 * errors, and ProjectFolderScope the current directory, so both put the earlier value back.
 */
#include "Runtime/Scripting/ScriptingStackTrace.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/LogSink/StackTraceLogType.h"
#include "Runtime/LogSink/StackTraceProvider.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <thread>

namespace ScriptingStackTraceTests
{
using ScriptingTests::ScriptingFixture;

// Sets the file system's current directory (the project folder) for one test.
class ProjectFolderScope
{
public:
    // SetCurrentDirectory returns the folder it replaces, so one call both switches and saves what
    // the destructor needs.
    explicit ProjectFolderScope(const char* folder) : m_Previous(GetFileSystem().SetCurrentDirectory(folder)) {}
    ~ProjectFolderScope() { GetFileSystem().SetCurrentDirectory(m_Previous.c_str()); }

private:
    core::string m_Previous;
};

core::string Postprocess(const char* raw)
{
    core::string output;
    PostprocessStackTrace(raw, output);
    return output;
}

TEST(ScriptingStackTrace, FrameIsLibraryWhenItBeginsWithALibraryPrefix)
{
    struct Case
    {
        const char* line;
        bool library;
    };
    // The dot belongs to the prefix: "QuarnEditor." alone matches, while "QuarnEngine" without a
    // dot does not. Matching starts at the very first character, so one leading space makes a
    // frame count as game code.
    const Case cases[] = {{"QuarnEngine.Debug:Log(Object)", true},
                          {"System.Environment:get_StackTrace()", true},
                          {"QuarnEditor.", true},
                          {"QuarnScript.Lang.Runtime:Call()", true},
                          {"Boo.Lang.List:Add()", true},
                          {"Game.Mover:Update()", false},
                          {" QuarnEngine.Debug:Log()", false},
                          {"QuarnEngine", false},
                          {"", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(IsLibraryStackFrame(c.line), c.library);
    }
    // Null is accepted as input and counts as no library frame.
    EXPECT_FALSE(IsLibraryStackFrame(nullptr));
}

TEST(ScriptingStackTrace, GameFramesKeepTheShortFormWhenCleanedUp)
{
    // The folder is set with backslashes, while the frames below spell it both as C:/proj and
    // C:\proj. Both must shorten to Assets/Mover.cs, which depends on this folder being current.
    ProjectFolderScope folder("C:\\proj");
    struct Case
    {
        const char* raw;
        const char* expected;
    };
    // Every kept line ends in a newline in the expected text, even where the raw trace has none at
    // its end. In the first case Debug:Log goes because System.Foo follows it, but System.Foo
    // stays because Game.A comes next.
    const Case cases[] = {
        // A library frame followed by a library frame is dropped; one followed by game code is cut.
        {"QuarnEngine.Debug:Log(Object) (at a.cs:1)\nSystem.Foo:Bar()\nGame.A:B()", "System.Foo:Bar()\nGame.A:B()\n"},
        {"QuarnEngine.Debug:Log(Object) (at a.cs:1)\nGame.A:B()", "QuarnEngine.Debug:Log(Object)\nGame.A:B()\n"},
        // The full mono-style frame: offset removed, project folder removed, "in" turned into "(at".
        {"at Game.Mover.Update () [0x0001a]  in C:/proj/Assets/Mover.cs:12",
         "Game.Mover.Update ()  (at Assets/Mover.cs:12)\n"},
        {"  at Game.Mover.Update () [0x0001a]  in C:\\proj\\Assets\\Mover.cs:12\r",
         "Game.Mover.Update ()  (at Assets/Mover.cs:12)\n"},
        {"Game.A:B ()  in <filename unknown>:0", "Game.A:B ()\n"},
        // Dropped lines.
        {"Game.A:B()\n[Assets/Mover.cs line 12]", "Game.A:B()\n"},
        {"(wrapper managed-to-native) Game.A:B()\nGame.C:D()", "Game.C:D()\n"},
        {"Game.A:B (wrapper delegate-invoke)\nat <0x00000> <unknown method>\nGame.C:D()", "Game.C:D()\n"},
        {"in (unmanaged) 0x1234\nGame.C:D()", "Game.C:D()\n"},
        {"\n\n  \t\nGame.C:D()\n\n", "Game.C:D()\n"},
        // The editor's rendering frame ends the trace even when game frames follow.
        {"Game.A:B()\nQuarnEditor.EditorGUIUtility:RenderGameViewCameras()\nGame.C:D()", "Game.A:B()\n"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(Postprocess(c.raw), c.expected);
    }
}

TEST(ScriptingStackTrace, OutputIsUntouchedWhenTheTraceIsNull)
{
    // The seed text tells the two calls apart: null leaves it alone, while an empty trace clears
    // it.
    core::string output("kept");
    PostprocessStackTrace(nullptr, output);
    EXPECT_EQ(output, "kept");
    PostprocessStackTrace("", output);
    EXPECT_TRUE(output.empty());
}

class ScriptingLogStackTraceFixture : public ScriptingFixture
{
protected:
    void SetUp() override
    {
        // The base fixture starts the scripting manager first. The old kind has to be read before
        // it is overwritten, or TearDown would restore ScriptOnly for later tests.
        ScriptingFixture::SetUp();
        m_PreviousKind = GetStackTraceLogType(LogType::Error);
        SetStackTraceLogType(LogType::Error, StackTraceLogType::ScriptOnly);
    }
    void TearDown() override
    {
        SetStackTraceLogType(LogType::Error, m_PreviousKind);
        ScriptingFixture::TearDown();
    }

    // Logs an error with the given mode from inside a script method, as a native binding would.
    static dynamic_array<CapturedLogEntry> LogFromScript(Game::Mover* mover, int32_t mode)
    {
        // A static local can be used in the lambda without a capture, which the parameter could
        // not. It is assigned on each call, so every run logs with its own mode.
        static int32_t s_Mode;
        s_Mode = mode;
        // The hook stays installed after this function returns; ScriptingFixture::TearDown clears
        // it.
        Game::Mover::s_NativeCall = [](Game::Mover*)
        {
            LogEntry entry;
            entry.message = "native trouble";
            entry.file = "Assets/Mover.cs";
            entry.line = 12;
            entry.mode = s_Mode;
            ReportLogEntry(entry);
        };
        // The capture has to exist before the invocation, since the entry is reported while
        // CallNative runs.
        LogCapture capture;
        ScriptingInvocation invocation(static_cast<ScriptingObjectPtr>(mover), "CallNative");
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        return capture.GetEntries();
    }

    StackTraceLogType m_PreviousKind = StackTraceLogType::None;
};

TEST_F(ScriptingLogStackTraceFixture, EntryCarriesTheScriptStackWhenLoggedFromScriptCode)
{
    // The trace in the entry comes from the registered provider, so the checks below rely on this
    // one.
    EXPECT_EQ(GetStackTraceProvider(), &GetLogMessageStackTrace);
    dynamic_array<CapturedLogEntry> entries = LogFromScript(MakeMover(), kModeError);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].stackTrace, "Game.Mover:CallNative()\n\n[Assets/Mover.cs line 12]");
    EXPECT_EQ(entries[0].strippedStackTrace, "Game.Mover:CallNative()\n");
}

TEST_F(ScriptingLogStackTraceFixture, TraceIsSkippedOrNotExtendedWhenTheModeSaysSo)
{
    // With the binding bit the script frames stay, but the file and line of the entry are not
    // appended.
    dynamic_array<CapturedLogEntry> fromBinding = LogFromScript(MakeMover(), kModeError | kLogFromScriptBinding);
    ASSERT_EQ(fromBinding.size(), 1u);
    EXPECT_EQ(fromBinding[0].stackTrace, "Game.Mover:CallNative()\n");

    dynamic_array<CapturedLogEntry> noTrace = LogFromScript(MakeMover(), kModeError | kLogNoStackTrace);
    ASSERT_EQ(noTrace.size(), 1u);
    EXPECT_TRUE(noTrace[0].stackTrace.empty());

    // Called directly: the provider honours the bit itself.
    core::string stripped("s"), trace("t"), file("f");
    // Each argument starts with a recognizable value, so any write by the provider would show.
    int32_t line = 1, column = -1;
    GetLogMessageStackTrace(core::string("m"), stripped, trace, file, line, column, kLogNoStackTrace, 0);
    EXPECT_EQ(trace, "t");
    EXPECT_EQ(stripped, "s");
}

TEST_F(ScriptingLogStackTraceFixture, TraceIsEmptyWhenNoScriptCodeRuns)
{
    // "old" separates a trace that was replaced by an empty one from a trace that was never
    // written. Although a file and line are passed, no location line is added when there are no
    // script frames.
    core::string stripped, trace("old"), file("f.cpp");
    int32_t line = 3, column = -1;
    GetLogMessageStackTrace(core::string("m"), stripped, trace, file, line, column, kModeError, 0);
    EXPECT_TRUE(trace.empty()); // replaced by the (empty) script stack
    EXPECT_TRUE(stripped.empty());
}

TEST_F(ScriptingLogStackTraceFixture, TraceIsUntouchedWhenTheThreadIsNotAttached)
{
    // Declared outside the thread so that it can be compared after the worker ends.
    core::string trace("untouched");
    // Nothing here attaches the new thread to the script runtime, so the provider must return
    // without writing, unlike the attached thread in the previous test, whose trace is emptied.
    std::thread worker(
        [&]
        {
            core::string stripped, file("f.cpp");
            int32_t line = 3, column = -1;
            GetLogMessageStackTrace(core::string("m"), stripped, trace, file, line, column, kModeError, 0);
        });
    // Joining first makes the read below free of a race; destroying a thread that is still
    // joinable would also end the process.
    worker.join();
    EXPECT_EQ(trace, "untouched");
}
} // namespace ScriptingStackTraceTests
