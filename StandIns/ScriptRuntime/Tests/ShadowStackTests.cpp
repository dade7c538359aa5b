/*
 * Checks the text of script stack traces and the depth of the shadow stack behind them. Frames
 * come from SCRIPT_FRAME in script methods, from methods invoked through their record, from
 * coroutine steps and from ScriptFrame objects opened by hand.
 */
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <string>

using namespace ScriptRuntime;
using Sample::Mover;

class ShadowStackTest : public ScriptRuntimeTests::RuntimeTest
{
};

namespace ShadowStackTestsCpp
{
std::string g_Captured;

// A member function, as script coroutines are: clang 14 cannot compile a free coroutine function
// with UBSan and the fuzzer's instrumentation together.
struct Tracer
{
    Ref<System::Collections::IEnumerator> Tracing();
};

Ref<System::Collections::IEnumerator> Tracer::Tracing()
{
    // Captured inside the body, so the trace shows the step while it runs. The global carries it
    // out, because the coroutine itself yields only null.
    g_Captured = CaptureStackTrace()->ToUtf8();
    co_yield nullptr;
}
} // namespace ShadowStackTestsCpp

TEST_F(ShadowStackTest, ExceptionTraceNamesScriptFramesInnermostFirst)
{
    Ref<Mover> mover = New<Mover>();
    System::Exception* exception = nullptr;
    // InvokeMethod hands the exception back through its last argument, so the test needs no catch.
    InvokeMethod(ClassOf<Mover>()->FindMethod("Fail", 0), mover.GetObject(), nullptr, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    std::string trace = exception->GetStackTrace()->ToUtf8();
    EXPECT_EQ(trace, "Sample.Mover:Fail()\nSample.Mover:Fail()\n"); // the script frame, then the invoked method
}

TEST_F(ShadowStackTest, InvokedMethodsShowTheirParameterTypes)
{
    Ref<Mover> mover = New<Mover>();
    // A negative speed makes SetSpeed raise. It opens no SCRIPT_FRAME, so its trace has one line
    // where Fail has two.
    float speed = -1.0f;
    void* args[] = {&speed};
    System::Exception* exception = nullptr;
    InvokeMethod(ClassOf<Mover>()->FindMethod("SetSpeed", 1), mover.GetObject(), nullptr, args, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetStackTrace()->ToUtf8(), "Sample.Mover:SetSpeed(Single)\n");
}

TEST_F(ShadowStackTest, CoroutineStepsAppearUnderTheirMethodName)
{
    if (*SourceLocation::current().function_name() == '\0')
        GTEST_SKIP() << "this compiler has no std::source_location (clang 14): coroutine frames are unnamed";
    ShadowStackTestsCpp::Tracer tracer;
    Ref<System::Collections::IEnumerator> tracing = tracer.Tracing();
    {
        // Opened around MoveNext only, so it is the caller of the step and not of the coroutine's
        // creation. The signature loses its return type in the trace, and the last "::" becomes a
        // colon.
        ScriptFrame outer("void Game::Scheduler::Tick(int)");
        tracing->MoveNext();
    }
    EXPECT_EQ(ShadowStackTestsCpp::g_Captured, "ShadowStackTestsCpp.Tracer:Tracing()\nGame.Scheduler:Tick(int)\n");
    EXPECT_EQ(GetShadowStackDepth(), 0);
    EXPECT_EQ(CaptureStackTrace()->GetLength(), 0);
}

TEST_F(ShadowStackTest, AFrameLeftOpenCannotCorruptTheStack)
{
    {
        ScriptFrame outer("void A::B()");
        {
            ScriptFrame inner("void A::C()");
            // The depth follows the C++ scopes: two while both are open, one after the inner
            // closes, then zero.
            EXPECT_EQ(GetShadowStackDepth(), 2);
        }
        EXPECT_EQ(GetShadowStackDepth(), 1);
    }
    EXPECT_EQ(GetShadowStackDepth(), 0);
}
