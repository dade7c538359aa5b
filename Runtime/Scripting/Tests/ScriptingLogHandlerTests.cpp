// The script side's log handler sees a script exception first: it gets the exception and the
// context object's wrapper, and when it takes the exception the engine logs nothing; a handler
// that throws is logged by the engine without being asked again; off the main thread no context
// object is loaded or wrapped for it.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Tests/WrapperTestClasses.h"
#include "Runtime/Scripting/Tests/WrapperTestEngineScripts.h"
#include "Runtime/Scripting/Tests/WrapperTestFixture.h"

#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include <gtest/gtest.h>

#include <thread>

namespace ScriptingLogHandlerTests
{
struct HandlerCall
{
    System::Exception* exception = nullptr;
    QuarnEngine::Object* context = nullptr;
    int calls = 0;
};
HandlerCall g_Seen;

void RecordingHandler(System::Exception* exception, QuarnEngine::Object* context)
{
    g_Seen.exception = exception;
    g_Seen.context = context;
    ++g_Seen.calls;
}

void ThrowingHandler(System::Exception*, QuarnEngine::Object*)
{
    ++g_Seen.calls;
    ScriptingRaiseInvalidOperationException("handler failed");
}

class LogHandlerTest : public WrapperTests::WrapperFixture
{
protected:
    void SetUp() override
    {
        WrapperFixture::SetUp();
        g_Seen = {};
        m_Default = QuarnEngine::Debug::get_quarnLogger()->get_logHandler();
    }
    void TearDown() override
    {
        UseDefaultHandler();
        QuarnEngine::RecordingLogHandler::s_Handler = nullptr;
        m_Default = nullptr;
        WrapperFixture::TearDown();
    }
    // Game code's replacement of the logger's handler.
    void InstallHandler(void (*handler)(System::Exception*, QuarnEngine::Object*))
    {
        QuarnEngine::RecordingLogHandler::s_Handler = handler;
        QuarnEngine::Debug::get_quarnLogger()->set_logHandler(
            ScriptRuntime::Ref<QuarnEngine::ILogHandler>(ScriptRuntime::New<QuarnEngine::RecordingLogHandler>()));
    }
    void UseDefaultHandler() { QuarnEngine::Debug::get_quarnLogger()->set_logHandler(m_Default); }

    ScriptRuntime::Ref<QuarnEngine::ILogHandler> m_Default;
};

TEST_F(LogHandlerTest, HandlerThatTakesTheExceptionSuppressesTheEngineEntry)
{
    ScriptedTestObject* context = Keep(Object::Produce<ScriptedTestObject>());
    ScriptingExceptionPtr exception = ScriptingCreateArgumentException("bad bridge");
    for (bool replaced : {true, false})
    {
        SCOPED_TRACE(replaced);
        if (replaced)
            InstallHandler(&RecordingHandler);
        else
            UseDefaultHandler();
        g_Seen = {};
        LogCapture log;
        ScriptingLogException(exception, context->GetInstanceID(), nullptr, true);
        // The default handler leaves the exception to the engine; a replacement takes it.
        EXPECT_EQ(g_Seen.calls, replaced ? 1 : 0);
        EXPECT_EQ(log.HasEntryContaining("bad bridge"), !replaced);
        if (replaced)
        {
            EXPECT_EQ(g_Seen.exception, exception);
            // The context reaches the handler as its wrapper, made for the occasion.
            EXPECT_EQ(static_cast<ScriptingObjectPtr>(g_Seen.context), GetOrCreateScriptingWrapper(context));
        }
    }

    // Without a context object the handler gets null.
    InstallHandler(&RecordingHandler);
    g_Seen = {};
    ScriptingLogException(exception, 0, nullptr, true);
    EXPECT_EQ(g_Seen.calls, 1);
    EXPECT_EQ(g_Seen.context, nullptr);
}

TEST_F(LogHandlerTest, HandlerThatThrowsIsLoggedOnceAndTheExceptionStillReported)
{
    InstallHandler(&ThrowingHandler);
    LogCapture log;
    ScriptingLogException(ScriptingCreateArgumentException("bad bridge"), 0, "Prefix: ", true);
    EXPECT_EQ(g_Seen.calls, 1) << "the handler is not asked about its own exception";
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(std::string(entries[0].message.c_str()).find("System.InvalidOperationException: handler failed"), std::string::npos);
    EXPECT_NE(std::string(entries[1].message.c_str()).find("Prefix: System.ArgumentException: bad bridge"), std::string::npos);
}

TEST_F(LogHandlerTest, HandlerOnAnotherThreadGetsOnlyAWrapperThatAlreadyExists)
{
    InstallHandler(&RecordingHandler);
    ScriptedTestComponent* unwrapped = Keep(Object::Produce<ScriptedTestComponent>());
    ScriptedTestComponent* wrapped = Keep(Object::Produce<ScriptedTestComponent>());
    ScriptingObjectPtr existing = GetOrCreateScriptingWrapper(wrapped);
    ScriptingExceptionPtr exception = ScriptingCreateArgumentException("bad bridge");
    HandlerCall seen[2];
    std::thread worker([&] {
        ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
        ScriptingLogException(exception, unwrapped->GetInstanceID(), nullptr, true);
        seen[0] = g_Seen;
        ScriptingLogException(exception, wrapped->GetInstanceID(), nullptr, true);
        seen[1] = g_Seen;
    });
    worker.join();
    EXPECT_EQ(seen[0].calls, 1);
    EXPECT_EQ(seen[0].context, nullptr);
    EXPECT_FALSE(unwrapped->GetScriptHandle().HasTarget()) << "no wrapper is made off the main thread";
    EXPECT_EQ(seen[1].calls, 2);
    EXPECT_EQ(static_cast<ScriptingObjectPtr>(seen[1].context), existing);
}
} // namespace ScriptingLogHandlerTests
