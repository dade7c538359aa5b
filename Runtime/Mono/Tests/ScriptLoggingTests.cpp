// Script code's logging through the engine: Debug's calls reach the engine's log with the entry the
// logging natives make (mode, file, line, context), a warning carries the script frames that made it
// while a plain message carries none, an exception in a behaviour's Update is logged with its message
// and its script trace, the logger's filter takes effect, and console text from script code
// becomes a console print only.
#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "ScriptAPI/Core/Assert.h"
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/QuarnLogWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace ScriptLoggingTests
{
using ScriptRuntime::Ref;

// Gives each test the registered engine bindings and the script logger, and puts the logger's
// handler, filter and switch back afterwards so that one test's settings don't leak into the next.
class ScriptLogging : public MonoTests::MonoFixture
{
protected:
    void SetUp() override
    {
        // A static local's initializer runs once, so the bindings are registered a single time
        // however many tests use the fixture, and before the base SetUp of the first one.
        static const bool s_Bound = [] {
            RegisterAllBindings();
            return true;
        }();
        (void)s_Bound;
        MonoFixture::SetUp();
        m_Logger = QuarnEngine::Debug::get_quarnLogger();
        // Kept so TearDown can restore it even if a test installs a handler of its own.
        m_DefaultHandler = m_Logger->get_logHandler();
    }
    void TearDown() override
    {
        m_Logger->set_logHandler(m_DefaultHandler);
        m_Logger->set_filterLogType(QuarnEngine::LogType::Log);
        m_Logger->set_logEnabled(true);
        // Both references are dropped before the base teardown, so the fixture no longer holds
        // script objects while that runs.
        m_Logger = nullptr;
        m_DefaultHandler = nullptr;
        MonoFixture::TearDown();
    }

    // Returns the first entry whose message contains the text, or null. The pointer leads into
    // m_Entries, which the next call refills, so finish with one result before asking for another.
    const CapturedLogEntry* FindEntry(const char* text)
    {
        m_Entries = m_Log.GetEntries();
        for (const CapturedLogEntry& entry : m_Entries)
            if (std::string(entry.message.c_str()).find(text) != std::string::npos)
                return &entry;
        return nullptr;
    }

    static Ref<System::Object> Text(const char* text) { return Ref<System::Object>(System::String::FromUtf8(text)); }

    Ref<QuarnEngine::ILogger> m_Logger;
    Ref<QuarnEngine::ILogHandler> m_DefaultHandler;
    dynamic_array<CapturedLogEntry> m_Entries;
};

TEST_F(ScriptLogging, WarningCarriesItsScriptFramesWhileAPlainLogCarriesNone)
{
    ::MonoBehaviour* chatter = AddScript<MonoTests::Chatter>(*MakeGameObject("Chatter"));
    // One frame is enough, because Chatter does all its logging in its first Update.
    RunFrame();

    const CapturedLogEntry* warning = FindEntry("careful now");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->type, LogType::Warning);
    EXPECT_EQ(warning->mode, 0x4200);
    // File and line point into a bindings file, not at the script source that logged.
    EXPECT_EQ(warning->file, "./Runtime/Export/Debug/Debug.bindings");
    EXPECT_EQ(warning->line, 35);
    // Warn passes no context object, hence no instance id.
    EXPECT_EQ(warning->instanceID, 0);
    // rfind with position 0 can match only at the very start, so this is a prefix test: the
    // innermost frame, Warn, must come first and Update next, while further frames may follow.
    EXPECT_EQ(std::string(warning->stackTrace.c_str()).rfind("MonoTests.Chatter:Warn()\nMonoTests.Chatter:Update()\n", 0),
              0u)
        << warning->stackTrace.c_str();

    const CapturedLogEntry* plain = FindEntry("plain words");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->type, LogType::Log);
    EXPECT_EQ(plain->mode, 0x4400);
    EXPECT_TRUE(plain->stackTrace.empty()) << plain->stackTrace.c_str();

    // Composite formatting under the invariant culture; the context names the behaviour.
    const CapturedLogEntry* error = FindEntry("cars at");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, "3 cars at 1.50");
    EXPECT_EQ(error->mode, 0x4100);
    // Chatter passed itself as context, unlike in the warning above.
    EXPECT_EQ(error->instanceID, chatter->GetInstanceID());

    // Console text is printed, never made a log entry.
    EXPECT_NE(std::string(m_Log.GetConsoleText().c_str()).find("console words"), std::string::npos);
    // Comes after the last use of error, whose storage this search replaces.
    EXPECT_EQ(FindEntry("console words"), nullptr);
}

TEST_F(ScriptLogging, ExceptionInUpdateIsLoggedWithItsMessageAndScriptTrace)
{
    ::MonoBehaviour* thrower = AddScript<MonoTests::Thrower>(*MakeGameObject("Thrower"));
    RunFrame();
    const CapturedLogEntry* entry = FindEntry("the thrower's update failed");
    ASSERT_NE(entry, nullptr);
    // The logged message is the exception's full type name, a colon and the thrown text.
    EXPECT_EQ(entry->message, "System.InvalidOperationException: the thrower's update failed");
    EXPECT_EQ(entry->type, LogType::Exception);
    EXPECT_EQ(entry->mode, 0x420100);
    // Thrower names no context itself; the id is that of the behaviour whose callback threw.
    EXPECT_EQ(entry->instanceID, thrower->GetInstanceID());
    // Here the frame may stand anywhere in the trace, not just at its start.
    EXPECT_NE(std::string(entry->stackTrace.c_str()).find("MonoTests.Thrower:Update()"), std::string::npos)
        << entry->stackTrace.c_str();
    EXPECT_FALSE(entry->strippedStackTrace.empty());
}

TEST_F(ScriptLogging, FilterDropsTypesAboveItButNeverExceptionsOfAnEnabledLogger)
{
    // Of the four calls that follow, only the plain message is stopped by this filter.
    m_Logger->set_filterLogType(QuarnEngine::LogType::Warning);
    QuarnEngine::Debug::Log(Text("dropped message"));
    QuarnEngine::Debug::LogWarning(Text("kept warning"));
    QuarnEngine::Debug::LogError(Text("kept error"));
    // The exception is only created, not thrown; LogException gets it as an ordinary argument.
    QuarnEngine::Debug::LogException(Ref<System::Exception>(ScriptRuntime::CreateException(
        ScriptRuntime::ClassOf<System::InvalidOperationException>(), "kept exception")));
    EXPECT_EQ(FindEntry("dropped message"), nullptr);
    EXPECT_NE(FindEntry("kept warning"), nullptr);
    EXPECT_NE(FindEntry("kept error"), nullptr);
    EXPECT_NE(FindEntry("kept exception"), nullptr);

    m_Log.Clear();
    // Under this filter even an error is dropped, though the Warning filter above let one through.
    m_Logger->set_filterLogType(QuarnEngine::LogType::Exception);
    QuarnEngine::Debug::LogError(Text("error under an exception filter"));
    EXPECT_EQ(FindEntry("error under an exception filter"), nullptr);

    m_Log.Clear();
    // The switch outranks the filter: exceptions, which pass the filter, are held back as well.
    // The log was cleared just before, so the emptiness check covers this call alone.
    m_Logger->set_logEnabled(false);
    QuarnEngine::Debug::LogException(Ref<System::Exception>(ScriptRuntime::CreateException(
        ScriptRuntime::ClassOf<System::InvalidOperationException>(), "disabled exception")));
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(ScriptLogging, MisuseRaisesInTheCallerAndNullLogsAFixedText)
{
    // One slot, left null: "{0}" has an argument to refer to, though a null one, and "{1}" is out
    // of range.
    Ref<System::Array<System::Object>> one = System::Array<System::Object>::New(1);
    struct Case
    {
        const char* format;
        bool raises;
    };
    // Raising are an index past the array, an unclosed brace, a stray closing brace and an index
    // that is no number. "{{0}}" is escaped and stands for the literal text {0}, so it raises
    // nothing.
    const Case cases[] = {{"{0}", false}, {"{1}", true}, {"{0", true}, {"}", true}, {"{x}", true}, {"{{0}}", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        bool raised = false;
        try
        {
            QuarnEngine::Debug::LogFormat(System::String::FromUtf8(c.format), one);
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            // Another kind of managed exception leaves raised false, so a case that should raise
            // still fails with the wrong type.
            raised = exception.Is<System::FormatException>();
        }
        EXPECT_EQ(raised, c.raises);
    }

    bool raisedNull = false;
    try
    {
        // An empty Ref is a null exception, which must raise in the caller instead of being
        // logged.
        QuarnEngine::Debug::LogException(Ref<System::Exception>());
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        raisedNull = exception.Is<System::ArgumentNullException>();
    }
    EXPECT_TRUE(raisedNull);

    // The formats accepted above have logged entries of their own; without clearing, the count of
    // one below would not hold.
    m_Log.Clear();
    QuarnEngine::Debug::Log(Ref<System::Object>());
    m_Entries = m_Log.GetEntries();
    ASSERT_EQ(m_Entries.size(), 1u);
    EXPECT_EQ(m_Entries[0].message, "Null");
}

TEST_F(ScriptLogging, NativeLogModeFollowsTypeAndOptionAndContextNeedsALiveObjectOnTheMainThread)
{
    struct Case
    {
        int32_t type;
        int32_t option;
        int32_t mode;
    };
    // Columns are type, option and expected mode. Types 1 and 7 share a mode, and for type 3
    // option 1 adds 0x40000: 0x4400 becomes 0x44400.
    const Case cases[] = {{0, 0, 0x4100}, {1, 0, 0x204000}, {2, 0, 0x4200}, {3, 0, 0x4400},
                          {4, 0, 0x24000}, {3, 1, 0x44400}, {7, 0, 0x204000}};
    for (const Case& c : cases)
    {
        // Packs both inputs into one number for the failure message: type 3 with option 1 shows as
        // 31.
        SCOPED_TRACE(c.type * 10 + c.option);
        // Cleared on each pass so that entry 0 is the one this case made.
        m_Log.Clear();
        DebugLogHandlerBindings::Internal_Log(c.type, c.option, System::String::FromUtf8("native words").Get(), nullptr);
        m_Entries = m_Log.GetEntries();
        ASSERT_EQ(m_Entries.size(), 1u);
        EXPECT_EQ(m_Entries[0].mode, c.mode);
        EXPECT_EQ(m_Entries[0].column, -1);
    }

    ::MonoBehaviour* chatter = AddScript<MonoTests::Chatter>(*MakeGameObject("Context"));
    // No frame is run after adding Chatter, so its own logging can't disturb the count of two
    // below.
    ScriptingObjectPtr wrapper = chatter->GetInstance();
    ASSERT_NE(wrapper, nullptr);
    m_Log.Clear();
    DebugLogHandlerBindings::Internal_Log(3, 0, nullptr, wrapper);
    // The same call again, differing only in its thread. It starts after the first call has
    // returned, which fixes the order of the two entries.
    std::thread worker([&] { DebugLogHandlerBindings::Internal_Log(3, 0, nullptr, wrapper); });
    // The join must precede reading the log, and it also keeps the captured wrapper alive for as
    // long as the worker uses it.
    worker.join();
    m_Entries = m_Log.GetEntries();
    ASSERT_EQ(m_Entries.size(), 2u);
    EXPECT_EQ(m_Entries[0].instanceID, chatter->GetInstanceID());
    EXPECT_EQ(m_Entries[0].message, "") << "a null message logs empty text";
    EXPECT_EQ(m_Entries[1].instanceID, 0) << "off the main thread no context is read";
}
TEST_F(ScriptLogging, FailedAssertionRaisesWhileSwitchedOnAndIsLoggedAsAnAssertionOtherwise)
{
    using QuarnEngine::Assertions::Assert;
    // Equal values do nothing; the later check for an empty log covers this call too.
    Assert::AreEqual(1, 1);
    std::string raisedMessage;
    try
    {
        Assert::AreEqual(1, 2);
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        ASSERT_TRUE(exception.Is<QuarnEngine::Assertions::AssertionException>());
        // Stays empty if nothing is raised, so the comparison below also catches a missing
        // exception.
        raisedMessage = exception.Get()->GetMessage()->ToUtf8();
    }
    // The second argument is printed first: AreEqual(1, 2) reads "Expected: 2 == 1".
    EXPECT_EQ(raisedMessage, "Assertion failure. Values are not equal.\nExpected: 2 == 1");
    // A raised assertion leaves no log entry; raising and logging are alternatives.
    EXPECT_TRUE(m_Log.GetEntries().empty());

    // A static flag that outlives this test. It is set back before the first ASSERT that follows,
    // which could otherwise leave the test early with raising still off.
    Assert::raiseExceptions = false;
    Assert::AreEqual(1, 2);
    // The first argument, the message, is null, so a fixed text takes its place behind the user's.
    Assert::Fail(Ref<System::String>(), SCRIPT_STR("the bridge fell"));
    Assert::raiseExceptions = true;
    m_Entries = m_Log.GetEntries();
    ASSERT_EQ(m_Entries.size(), 2u);
    EXPECT_EQ(m_Entries[0].message, "Assertion failure. Values are not equal.\nExpected: 2 == 1");
    EXPECT_EQ(m_Entries[0].type, LogType::Assert);
    EXPECT_EQ(m_Entries[0].mode, 0x204000);
    // When logged, the user's text comes first; in the exception's own message, checked next, it
    // comes last.
    EXPECT_EQ(m_Entries[1].message, "the bridge fell\nAssertion has failed\n");

    // The user message follows the exception's own.
    Ref<QuarnEngine::Assertions::AssertionException> exception =
        ScriptRuntime::New<QuarnEngine::Assertions::AssertionException>(SCRIPT_STR("failed"), SCRIPT_STR("why"));
    EXPECT_EQ(exception->GetMessage()->ToUtf8(), "failed\nwhy");
}

TEST_F(ScriptLogging, EveryNativeTheLoggingAndUnsafeClassesCallResolves)
{
    // Each string must match the registered spelling exactly, with full type names, & for
    // by-reference parameters and no spaces after commas.
    const char* signatures[] = {
        "QuarnEngine.DebugLogHandler::Internal_Log(QuarnEngine.LogType,QuarnEngine.LogOption,System.String,"
        "QuarnEngine.Object)",
        "QuarnEngine.DebugLogHandler::Internal_LogException(System.Exception,QuarnEngine.Object)",
        "QuarnEngine.Debug::get_isDebugBuild()",
        "QuarnEngine.Debug::DrawLine_Injected(QuarnEngine.Vector3&,QuarnEngine.Vector3&,QuarnEngine.Color&,System.Single,"
        "System.Boolean)",
        "QuarnEngine.QuarnLogWriter::WriteStringToQuarnLogImpl(System.String)",
        "Quarn.Collections.LowLevel.Unsafe.UnsafeUtility::Free(System.Void*,Quarn.Collections.Allocator)",
        "Quarn.Collections.LowLevel.Unsafe.UnsafeUtility::SizeOf(System.Type)",
        "Quarn.Collections.LowLevel.Unsafe.UnsafeUtility::IsBlittable(System.Type)",
        "Quarn.Jobs.JobHandle::ScheduleBatchedJobs()",
        "Quarn.Jobs.LowLevel.Unsafe.JobsUtility::CreateJobReflectionData(System.Type,System.Type,"
        "Quarn.Jobs.LowLevel.Unsafe.JobType,System.Object,System.Object,System.Object)",
        "QuarnEngine.NoAllocHelpers::ExtractArrayFromList(System.Object)",
        "QuarnEngine.NoAllocHelpers::Internal_ResizeList(System.Object,System.Int32)",
    };
    // EXPECT instead of ASSERT lets the loop go on, so one run names every signature that doesn't
    // resolve.
    for (const char* signature : signatures)
        EXPECT_NE(ScriptRuntime::FindInternalCall(signature), nullptr) << signature;

    // The natives without another test: a debug line draws nothing, the flag reads the build settings.
    QuarnEngine::Debug::DrawLine(QuarnEngine::Vector3{0, 0, 0}, QuarnEngine::Vector3{1, 2, 3});
    // The result is ignored because it depends on the build; what counts is that the call goes
    // through and logs nothing.
    QuarnEngine::Debug::get_isDebugBuild();
    EXPECT_TRUE(m_Log.GetEntries().empty());
}
// Not logging, but script-side attribute reading with the same environment: a class's own former
// location is found when it carries exactly one.
TEST_F(ScriptLogging, FormerLocationIsReadFromTheTypesOwnAttribute)
{
    using QuarnEngine::Scripting::APIUpdating::FormerLocationAttribute;
    Ref<System::String> className;
    Ref<System::String> nameSpace;
    Ref<System::String> assembly;
    // An ASSERT, since the lines after it read through the three references. They are filled as
    // class, namespace, assembly, while Moved's attribute lists namespace, assembly, class.
    ASSERT_TRUE(FormerLocationAttribute::TryGetFormerLocation(ScriptRuntime::TypeOf<MonoTests::Moved>(),
                                                             ScriptRuntime::Out(className), ScriptRuntime::Out(nameSpace),
                                                             ScriptRuntime::Out(assembly)));
    EXPECT_EQ(className->ToUtf8(), "OldMoved");
    EXPECT_EQ(nameSpace->ToUtf8(), "Old.Space");
    EXPECT_EQ(assembly->ToUtf8(), "Old.dll");
    // Reuses the filled references on purpose: className still holds "OldMoved", so finding it
    // null afterwards shows that a failed lookup clears it.
    EXPECT_FALSE(FormerLocationAttribute::TryGetFormerLocation(ScriptRuntime::TypeOf<MonoTests::Chatter>(),
                                                              ScriptRuntime::Out(className), ScriptRuntime::Out(nameSpace),
                                                              ScriptRuntime::Out(assembly)));
    EXPECT_TRUE(className.IsNull());

    // Only the namespace moved: the other presence flags stay false.
    Ref<FormerLocationAttribute> namespaceOnly = ScriptRuntime::New<FormerLocationAttribute>(SCRIPT_STR("Old.Space"));
    EXPECT_TRUE(namespaceOnly->m_NamespaceHasChanged);
    EXPECT_FALSE(namespaceOnly->m_ClassHasChanged);
    EXPECT_FALSE(namespaceOnly->m_AssemblyHasChanged);
    // Automatic updating is on with this constructor, whereas Moved passes false for it
    // explicitly.
    EXPECT_TRUE(namespaceOnly->m_AutoUpdateAPI);
}
} // namespace ScriptLoggingTests
