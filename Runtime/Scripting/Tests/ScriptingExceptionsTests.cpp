#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace ScriptingExceptionsTests
{
using ScriptingTests::ScriptingFixture;

std::string MessageOf(ScriptingExceptionPtr exception)
{
    ScriptRuntime::Ref<System::String> message = exception->GetMessage();
    return message.IsNull() ? std::string("<null>") : message->ToUtf8();
}

std::string ClassOf(ScriptingExceptionPtr exception)
{
    return exception->GetClass()->GetFullName();
}

class ScriptingExceptionsFixture : public ScriptingFixture
{
protected:
    // Runs a native function from inside script code, as a native binding runs, and returns what
    // the engine's invocation handed back.
    ScriptingExceptionPtr RaiseFromScript(void (*native)(Game::Mover*))
    {
        Game::Mover* mover = MakeMover();
        Game::Mover::s_NativeCall = native;
        ScriptingInvocation invocation(static_cast<ScriptingObjectPtr>(mover), "CallNative");
        invocation.SetLogException(false);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        EXPECT_EQ(mover->m_AfterNative, 0); // nothing after the raise ran
        return exception;
    }
};

TEST_F(ScriptingExceptionsFixture, ExceptionHasItsClassAndFormattedMessageWhenCreated)
{
    struct Case
    {
        ScriptingExceptionPtr exception;
        const char* className;
        const char* message;
    };
    const Case cases[] = {
        {ScriptingCreateArgumentException("bad %s %d", "value", 3), "System.ArgumentException", "bad value 3"},
        {ScriptingCreateNullReferenceExceptionWithMessage("gone %d", 1), "System.NullReferenceException", "gone 1"},
        {ScriptingCreateInvalidOperationException("not now"), "System.InvalidOperationException", "not now"},
        {ScriptingCreateIndexOutOfRangeException("index %d", -1), "System.IndexOutOfRangeException", "index -1"},
        {ScriptingCreateNullReferenceException(), "System.NullReferenceException", ""},
        {ScriptingCreateCorlibException("System", "FormatException", "%s", "odd"), "System.FormatException", "odd"},
        {ScriptingCreateEngineException("engine %s", "trouble"), "QuarnEngine.QuarnException", "engine trouble"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        ASSERT_NE(c.exception, nullptr);
        EXPECT_EQ(ClassOf(c.exception), c.className);
        EXPECT_EQ(MessageOf(c.exception), c.message);
    }
    ScriptingExceptionPtr argumentNull = ScriptingCreateArgumentNullException("target");
    ASSERT_NE(argumentNull, nullptr);
    EXPECT_EQ(ClassOf(argumentNull), "System.ArgumentNullException");
    EXPECT_NE(MessageOf(argumentNull).find("target"), std::string::npos);
    EXPECT_EQ(ScriptingCreateCorlibException("System", "NoSuchException", "x"), nullptr);
}

TEST_F(ScriptingExceptionsFixture, MessageIsCutWhenLongerThanTheBuffer)
{
    for (size_t length : {size_t(5118), size_t(5119), size_t(5120), size_t(9000)})
    {
        SCOPED_TRACE(length);
        std::string text(length, 'm');
        ScriptingExceptionPtr exception = ScriptingCreateArgumentException("%s", text.c_str());
        EXPECT_EQ(MessageOf(exception).size(), std::min<size_t>(length, kScriptingExceptionMessageBufferSize - 1));
    }
}

TEST_F(ScriptingExceptionsFixture, EngineExceptionIsNullWhenNoCoreModuleIsLoaded)
{
    DestroyManager();
    EXPECT_EQ(ScriptingCreateEngineException("no scripting"), nullptr);
}

TEST_F(ScriptingExceptionsFixture, InvocationGetsTheExceptionWhenNativeCodeRaisesIt)
{
    struct Case
    {
        void (*native)(Game::Mover*);
        const char* className;
        const char* message;
    };
    const Case cases[] = {
        {[](Game::Mover*) { ScriptingRaiseArgumentException("bad %d", 7); }, "System.ArgumentException", "bad 7"},
        {[](Game::Mover*) { ScriptingRaiseNullReferenceException(); }, "System.NullReferenceException", ""},
        {[](Game::Mover*) { ScriptingRaiseInvalidOperationException("busy"); }, "System.InvalidOperationException",
         "busy"},
        {[](Game::Mover*) { ScriptingRaiseIndexOutOfRangeException("%d", 9); }, "System.IndexOutOfRangeException", "9"},
        {[](Game::Mover*) { ScriptingRaiseSystemException("NotSupportedException", "no"); },
         "System.NotSupportedException", "no"},
        {[](Game::Mover*) { ScriptingRaiseEngineException("engine"); }, "QuarnEngine.QuarnException", "engine"},
        {[](Game::Mover*) { ScriptingNullCheck(static_cast<int*>(nullptr)); }, "System.NullReferenceException",
         "(null)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        ScriptingExceptionPtr exception = RaiseFromScript(c.native);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(ClassOf(exception), c.className);
        EXPECT_EQ(MessageOf(exception), c.message);
    }
}

TEST_F(ScriptingExceptionsFixture, NullCheckReturnsThePointerWhenNotNull)
{
    int value = 3;
    EXPECT_EQ(ScriptingNullCheck(&value), &value);
}

TEST_F(ScriptingExceptionsFixture, UnsupportedEnumMessageNamesTypeFieldAndClassWhenFormatted)
{
    ScriptingFieldPtr state = ScriptingClassGetFieldByName(Game::Mover::StaticClass(), "m_State");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(FormatUnsupportedEnumMessage(state),
              "Unsupported enum type 'Game.MoverState' used for field 'm_State' in class 'Mover'");
}
} // namespace ScriptingExceptionsTests
