// Tasks as coroutines on the main thread's synchronization context: a continuation waits for the next
// drain, results and exceptions reach the awaiter, and a thread with no context to continue on refuses.
#include "StandIns/ScriptRuntime/Task.h"

#include "ScriptAPI/Core/QuarnSynchronizationContext.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace TaskTests
{
using QuarnEngine::QuarnSynchronizationContext;
using ScriptRuntime::Ref;
using ScriptRuntimeTests::RaisedBy;
using ScriptRuntimeTests::RuntimeTest;
using System::Threading::SynchronizationContext;
using System::Threading::Tasks::Task;

// What the coroutines below saw, read by the tests.
struct Trace
{
    std::string steps;
    // Keeps the default id, which belongs to no thread, until a coroutine writes it.
    std::thread::id thread;
    int32_t result = 0;
    std::string caught;
};

// The coroutine keeps only a reference to the trace across its suspension, so the caller's Trace
// must outlive the task or at least its last resume.
Ref<Task<int32_t>> ComputeAfterYield(Trace& trace, int32_t value)
{
    trace.steps += "compute;";
    co_await Task<>::Yield();
    trace.steps += "resumed;";
    co_return value * 2;
}

Ref<Task<int32_t>> FailAfterYield()
{
    co_await Task<>::Yield();
    ScriptRuntime::ThrowInvalidOperation("the save failed");
    // Not reached, since the call above raises; it gives the value-returning coroutine a proper
    // end, as running off it would be undefined.
    co_return 0;
}

Ref<Task<>> AwaitResult(Trace& trace)
{
    trace.result = co_await ComputeAfterYield(trace, 21);
    trace.steps += "awaited;";
    trace.thread = std::this_thread::get_id();
}

Ref<Task<>> AwaitFailure(Trace& trace)
{
    try
    {
        // The exception surfaces when the await resumes, not when FailAfterYield is called, so the
        // try block has to enclose the co_await.
        co_await FailAfterYield();
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        trace.caught = std::string(e.Get()->GetClass()->GetFullName()) + ": " + e.Get()->GetMessage()->ToUtf8();
    }
}

class TaskTest : public RuntimeTest
{
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        // Saved before the engine's context is set up, so that TearDown can restore what the
        // thread had.
        m_Previous = SynchronizationContext::get_Current();
        QuarnSynchronizationContext::InitializeSynchronizationContext();
    }
    void TearDown() override
    {
        QuarnSynchronizationContext::ShutdownSynchronizationContext();
        SynchronizationContext::SetSynchronizationContext(m_Previous);
        // Dropped before the base fixture tears down, so that this fixture holds no script object
        // by then.
        m_Previous = nullptr;
        RuntimeTest::TearDown();
    }
    // Runs the queued continuations by hand, which lets a test look at the state between two
    // turns.
    static void Drain() { QuarnSynchronizationContext::ExecuteTasks(); }

    Ref<SynchronizationContext> m_Previous;
};

TEST_F(TaskTest, ContinuesOnTheMainThreadAtTheNextDrainWhenItAwaitsAResult)
{
    Trace trace;
    Ref<Task<>> task = AwaitResult(trace);
    EXPECT_EQ(trace.steps, "compute;") << "the body runs at once up to the first unfinished await";
    EXPECT_FALSE(task->get_IsCompleted());

    Drain(); // the inner task resumes and finishes; its awaiter waits for the next turn
    EXPECT_EQ(trace.steps, "compute;resumed;");
    EXPECT_FALSE(task->get_IsCompleted());

    // The second turn resumes AwaitResult with 21 * 2 = 42.
    Drain();
    EXPECT_EQ(trace.steps, "compute;resumed;awaited;");
    EXPECT_EQ(trace.result, 42);
    EXPECT_EQ(trace.thread, std::this_thread::get_id());
    EXPECT_TRUE(task->get_IsCompleted());
    EXPECT_FALSE(task->get_IsFaulted());
}

TEST_F(TaskTest, RaisesTheExceptionAtTheAwaitWhenTheAwaitedTaskFails)
{
    Trace trace;
    // This task is separate from the one AwaitFailure starts for itself. The first drain fails
    // both; the second resumes the awaiter, which catches its own task's exception.
    Ref<Task<int32_t>> failing = FailAfterYield();
    Ref<Task<>> task = AwaitFailure(trace);
    Drain();
    EXPECT_TRUE(failing->get_IsFaulted());
    EXPECT_EQ(RaisedBy([&] { failing->get_Result(); }), "System.InvalidOperationException");
    Drain();
    EXPECT_EQ(trace.caught, "System.InvalidOperationException: the save failed");
    EXPECT_TRUE(task->get_IsCompleted());
    EXPECT_FALSE(task->get_IsFaulted()) << "the awaiter caught it";
}

TEST_F(TaskTest, ContinuesAtOnceWhenTheAwaitedTaskHasFinished)
{
    Trace trace;
    // The trace comes in as a parameter, not a capture: captures live in the closure, a temporary
    // that is gone after this statement, while parameters are kept in the coroutine frame.
    Ref<Task<>> task = [](Trace& t) -> Ref<Task<>> {
        t.result = co_await Task<int32_t>::FromResult(5);
        co_await Task<>::get_CompletedTask();
    }(trace);
    EXPECT_TRUE(task->get_IsCompleted());
    EXPECT_EQ(trace.result, 5);
}

TEST_F(TaskTest, ReportsTheResultAsUnavailableWhileUnfinished)
{
    Trace trace;
    Ref<Task<int32_t>> task = ComputeAfterYield(trace, 4);
    // Asking early raises instead of blocking; blocking here would hang, because this same thread
    // has to run the drain.
    EXPECT_EQ(RaisedBy([&] { task->get_Result(); }), "System.InvalidOperationException");
    Drain();
    EXPECT_EQ(task->get_Result(), 8);
}

TEST_F(TaskTest, FaultsWithNotSupportedWhenTheThreadHasNoContextOrOnlyTheBaseOne)
{
    // With nowhere to post the continuation, the task is already faulted when the call returns,
    // without any drain. The exception stays in the task until get_Result raises it.
    SynchronizationContext::SetSynchronizationContext(nullptr);
    Trace trace;
    Ref<Task<int32_t>> withoutContext = ComputeAfterYield(trace, 1);
    EXPECT_TRUE(withoutContext->get_IsFaulted());
    EXPECT_EQ(RaisedBy([&] { withoutContext->get_Result(); }), "System.NotSupportedException");

    // The base context exists but its Post raises NotSupportedException, so it ends the same way
    // as having none.
    SynchronizationContext::SetSynchronizationContext(ScriptRuntime::New<SynchronizationContext>());
    Ref<Task<int32_t>> withBase = ComputeAfterYield(trace, 1);
    EXPECT_TRUE(withBase->get_IsFaulted());
    EXPECT_EQ(RaisedBy([&] { withBase->get_Result(); }), "System.NotSupportedException");
}
} // namespace TaskTests
