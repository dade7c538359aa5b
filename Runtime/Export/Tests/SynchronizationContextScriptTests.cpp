// QuarnEngine.QuarnSynchronizationContext as the engine runs it: the scripting start-up installs it on
// the main thread, the engine drains it through the core class table's ExecuteTasks; work comes from
// worker threads attached to the runtime and from the main thread itself.
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Export/Tests/AttachedWorker.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/QuarnSynchronizationContext.h"
#include "StandIns/ScriptRuntime/Stopwatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace SynchronizationContextScriptTests
{
using QuarnEngine::QuarnSynchronizationContext;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using System::Threading::SendOrPostCallback;
using System::Threading::SynchronizationContext;

using Worker = ScriptAPIFixtures::AttachedWorker;

// Polls until the condition holds or ten seconds pass (a hung worker fails the test instead of hanging it).
template <class Condition> bool WaitUntil(Condition condition)
{
    // A steady clock, so a change of the system time can neither cut the wait short nor stretch
    // it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        // The deadline is looked at after the condition has failed, so a condition that is already
        // true succeeds however late it is polled.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The stopwatches' clock while it lives: it moves by `stepPerRead` milliseconds at every read (a thread
// that loses the processor between reads) and when the test advances it, never on its own.
class FakeStopwatchClock
{
public:
    // The stopwatch takes a plain function as its source, which is why the counters are static.
    // Instances share them: creating a second one while the first lives would set the time back to
    // zero for both.
    explicit FakeStopwatchClock(int64_t stepPerRead = 0)
    {
        s_Ticks = 0;
        s_StepPerRead = stepPerRead * kTicksPerMillisecond;
        // Installed after the counters are reset, so no read through the new source sees values
        // left by an earlier test. The source it replaces is kept for the destructor to put back.
        m_Previous = System::Diagnostics::Stopwatch::SetTimestampSource(&Read);
    }
    ~FakeStopwatchClock() { System::Diagnostics::Stopwatch::SetTimestampSource(m_Previous); }
    FakeStopwatchClock(const FakeStopwatchClock&) = delete;
    FakeStopwatchClock& operator=(const FakeStopwatchClock&) = delete;
    // Static, so a callback can move the time without holding the clock object.
    static void Advance(int64_t milliseconds) { s_Ticks += milliseconds * kTicksPerMillisecond; }

private:
    static constexpr int64_t kTicksPerMillisecond = System::Diagnostics::Stopwatch::Frequency / 1000;
    // Adds the step first and returns the sum: with a step of 5 ms the first read gives 5 ms and
    // the second 10 ms. With a step of 0 it returns the time unchanged.
    static int64_t Read() { return s_Ticks += s_StepPerRead; }

    static inline std::atomic<int64_t> s_Ticks{0};
    static inline std::atomic<int64_t> s_StepPerRead{0};
    System::Diagnostics::Stopwatch::TimestampSource m_Previous = nullptr;
};

// The thread that runs the test plays the engine's main thread: it owns the context, and it is
// where Drain() must be called. Workers reach the context through m_Context, which stays set until
// they have been joined.
class SynchronizationContextScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_MainThreadId = System::Environment::get_CurrentManagedThreadId();
        m_Context = ScriptRuntime::As<QuarnSynchronizationContext>(SynchronizationContext::get_Current());
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use m_Context without checking it.
        ASSERT_FALSE(m_Context.IsNull()) << "the scripting start-up installs the main thread's context";
    }
    void TearDown() override
    {
        // Lets go of the script object before the base fixture takes down what it lives in.
        m_Context = nullptr;
        ScriptAPIFixture::TearDown();
    }

    // The engine's per-frame drain.
    static void Drain() { Scripting::QuarnEngine::QuarnSynchronizationContextProxy::ExecuteTasks(); }

    // A callback that appends its label and whether it ran on the main thread to m_Ran.
    Ref<SendOrPostCallback> Record(std::string label)
    {
        // The label is copied into the callback, but the fixture is captured by pointer, so the
        // callback must run while the fixture is alive. The state argument is ignored, which is
        // why the tests pass null for it.
        return SendOrPostCallback::FromLambda([this, label](Ref<System::Object>) {
            m_Ran.push_back(label);
            // Latches: one run on another thread turns it false, and later runs on the main thread
            // cannot turn it back.
            m_RanOnMainThread = m_RanOnMainThread && System::Environment::get_CurrentManagedThreadId() == m_MainThreadId;
        });
    }

    Ref<QuarnSynchronizationContext> m_Context;
    int32_t m_MainThreadId = 0;
    std::vector<std::string> m_Ran; // main thread only
    bool m_RanOnMainThread = true;
};

TEST_F(SynchronizationContextScriptTest, WorkPostedFromWorkersRunsAtTheNextDrainOnTheMainThreadInPostingOrder)
{
    constexpr int kWorkers = 3;
    constexpr int kPerWorker = 50;
    std::vector<Ref<SendOrPostCallback>> callbacks[kWorkers]; // made here: the lambdas touch m_Ran
    for (int w = 0; w < kWorkers; ++w)
        for (int i = 0; i < kPerWorker; ++i)
            callbacks[w].push_back(Record(std::to_string(w) + ":" + std::to_string(i)));
    {
        // The inner block ends the workers before the checks below. The count of 150 after a
        // single drain holds only if all the posts have been made by then.
        std::vector<std::unique_ptr<Worker>> workers;
        // The index is captured by value because the loop goes on changing it while the worker
        // runs; everything else outlives the block and is captured by reference.
        for (int w = 0; w < kWorkers; ++w)
            workers.push_back(std::make_unique<Worker>([&, w] {
                // A captured context, as asynchronous script code holds it.
                Ref<SynchronizationContext> captured = m_Context;
                for (const Ref<SendOrPostCallback>& callback : callbacks[w])
                    captured->Post(callback, nullptr);
            }));
    }
    EXPECT_TRUE(m_Ran.empty()) << "nothing runs before the drain";
    EXPECT_TRUE(m_Context->HasPendingTasks());
    Drain();
    // 3 workers with 50 posts each make 150 callbacks.
    ASSERT_EQ(m_Ran.size(), static_cast<size_t>(kWorkers * kPerWorker));
    EXPECT_TRUE(m_RanOnMainThread);
    // Each worker's posts keep their order; the drain emptied the queue.
    int next[kWorkers] = {};
    // Posts of different workers may interleave freely, so the order is checked per worker. If
    // label "1:7" comes up, next[1] must be 7, which means "1:0" to "1:6" have already run.
    for (const std::string& label : m_Ran)
    {
        // Reads the worker from a single digit, so kWorkers must not exceed 10.
        const int worker = label[0] - '0';
        EXPECT_EQ(label, std::to_string(worker) + ":" + std::to_string(next[worker])) << "out of posting order";
        ++next[worker];
    }
    EXPECT_FALSE(m_Context->HasPendingTasks());
    Drain();
    EXPECT_EQ(m_Ran.size(), static_cast<size_t>(kWorkers * kPerWorker)) << "each request runs once";
}

TEST_F(SynchronizationContextScriptTest, SendFromAWorkerBlocksUntilTheMainThreadDrains)
{
    Ref<SendOrPostCallback> callback = Record("sent");
    // Atomic because the worker sets it while the main thread reads it.
    std::atomic<bool> returned{false};
    Worker worker([&] {
        Ref<SynchronizationContext> captured = m_Context;
        captured->Send(callback, nullptr);
        returned = true;
    });
    // The request shows up in the queue before the sender starts to wait, so this tells the main
    // thread that Send has been entered.
    ASSERT_TRUE(WaitUntil([&] { return m_Context->HasPendingTasks(); }));
    // Gives a Send that wrongly returned early the time to set the flag; without the pause the
    // next check could pass by luck.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(returned.load()) << "the sender waits for the drain";
    EXPECT_TRUE(m_Ran.empty());
    // Must come before the join. The other way round, the main thread would wait for a worker that
    // is itself waiting for this drain.
    Drain();
    worker.Join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"sent"}));
    EXPECT_TRUE(m_RanOnMainThread);
}

TEST_F(SynchronizationContextScriptTest, MainThreadSendRunsInlineAndPostWaitsForTheDrain)
{
    // On the main thread a Send that queued its work would wait for a drain only this same thread
    // can make, so the callback runs inside the call.
    m_Context->Send(Record("sent"), nullptr);
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"sent"}));
    m_Context->Post(Record("posted"), nullptr);
    EXPECT_EQ(m_Ran.size(), 1u);
    Drain();
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"sent", "posted"}));
    // Run inline, the failure goes straight to the caller. A null callback that is posted is
    // logged by the drain instead, as the next test shows.
    EXPECT_EQ(RaisedBy([&] { m_Context->Send(nullptr, nullptr); }).className, "NullReferenceException");
}

TEST_F(SynchronizationContextScriptTest, ThrowingCallbackIsLoggedOnceTheDrainGoesOnAndItsSenderIsReleased)
{
    Ref<SendOrPostCallback> throws = SendOrPostCallback::FromLambda(
        [](Ref<System::Object>) { ScriptRuntime::ThrowInvalidOperation("the callback gave up"); });
    Ref<SendOrPostCallback> after = Record("after");
    std::atomic<bool> returned{false};
    Worker worker([&] {
        Ref<SynchronizationContext> captured = m_Context;
        captured->Send(throws, nullptr);
        returned = true;
    });
    // Waiting here puts the worker's request at the front of the queue, ahead of the two posts
    // below. The order of the log entries depends on it.
    ASSERT_TRUE(WaitUntil([&] { return m_Context->HasPendingTasks(); }));
    m_Context->Post(nullptr, nullptr); // a null callback fails the same way
    m_Context->Post(after, nullptr);
    // Drops whatever was logged so far, so the count below covers the drain and nothing before it.
    m_Log.Clear();
    Drain();
    worker.Join();
    // The exception is not handed on to the sender: had Send raised it in the worker, this flag
    // would never have been set.
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"after"}));
    dynamic_array<CapturedLogEntry> entries = m_Log.GetEntries();
    // One entry for each failing request, in queue order: first the callback that threw, then the
    // null one. The third request logs nothing.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, LogType::Exception);
    EXPECT_NE(std::string(entries[0].message.c_str()).find("the callback gave up"), std::string::npos)
        << entries[0].message.c_str();
    EXPECT_EQ(entries[1].type, LogType::Exception);
    EXPECT_NE(std::string(entries[1].message.c_str()).find("NullReferenceException"), std::string::npos)
        << entries[1].message.c_str();
}

TEST_F(SynchronizationContextScriptTest, WorkQueuedDuringADrainWaitsForTheNextOne)
{
    Ref<SendOrPostCallback> later = Record("later");
    // Holds its own reference to the second callback and posts it from inside the drain, when the
    // requests of that drain have already been taken from the queue.
    Ref<SendOrPostCallback> first = SendOrPostCallback::FromLambda([this, later](Ref<System::Object>) {
        m_Ran.push_back("first");
        m_Context->Post(later, nullptr);
    });
    m_Context->Post(first, nullptr);
    Drain();
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"first"}));
    Drain();
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"first", "later"}));
}

// The outer drain takes "draining" and "second". The nested one finds just "inner" in the queue
// and runs it, then the outer goes on with "second". Were the outer requests still visible to the
// nested drain, "second" would run before the outer drain got to it, or twice.
TEST_F(SynchronizationContextScriptTest, DrainStartedInsideACallbackNeverRunsTheOuterRequestsTwice)
{
    Ref<SendOrPostCallback> inner = Record("inner");
    Ref<SendOrPostCallback> draining = SendOrPostCallback::FromLambda([this, inner](Ref<System::Object>) {
        m_Ran.push_back("draining");
        m_Context->Post(inner, nullptr);
        QuarnSynchronizationContext::ExecuteTasks();
    });
    m_Context->Post(draining, nullptr);
    m_Context->Post(Record("second"), nullptr);
    Drain();
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"draining", "inner", "second"}));
    // Nothing may be left over from either drain, so the count stays at 3.
    Drain();
    EXPECT_EQ(m_Ran.size(), 3u);
}

TEST_F(SynchronizationContextScriptTest, CopiesFeedOneQueueThatEitherDrains)
{
    // The copy is a separate object on the same queue: work posted to one shows as pending on the
    // other, and whichever drains first empties it for both.
    Ref<SynchronizationContext> copy = m_Context->CreateCopy();
    ASSERT_EQ(copy->GetClass(), QuarnSynchronizationContext::StaticClass());
    Ref<QuarnSynchronizationContext> typedCopy = ScriptRuntime::Cast<QuarnSynchronizationContext>(copy);
    copy->Post(Record("through the copy"), nullptr);
    EXPECT_TRUE(m_Context->HasPendingTasks());
    // Exec drains the queue of the object it is called on, whereas ExecuteTasks goes by the
    // context installed on the calling thread.
    m_Context->Exec();
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"through the copy"}));
    m_Context->Post(Record("through the original"), nullptr);
    typedCopy->Exec();
    EXPECT_EQ(m_Ran.size(), 2u);
    EXPECT_FALSE(m_Context->HasPendingTasks());
    EXPECT_FALSE(typedCopy->HasPendingTasks());
}

TEST_F(SynchronizationContextScriptTest, ExecuteTasksLeavesAThreadWhoseContextIsAnotherClassAlone)
{
    m_Context->Post(Record("queued"), nullptr);
    // Installs an instance of the base class. ExecuteTasks looks at the thread's current context
    // and leaves this one alone, so the request in m_Context's queue stays where it is.
    SynchronizationContext::SetSynchronizationContext(ScriptRuntime::New<SynchronizationContext>());
    Drain();
    EXPECT_TRUE(m_Ran.empty());
    EXPECT_TRUE(QuarnSynchronizationContext::ExecutePendingTasks(1000)) << "nothing of its own to wait for";
    EXPECT_TRUE(m_Ran.empty());
    // With the original context back in place the next drain finds the request: being skipped did
    // not lose it.
    SynchronizationContext::SetSynchronizationContext(m_Context);
    Drain();
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"queued"}));
}

TEST_F(SynchronizationContextScriptTest, ExecutePendingTasksWithNoTimeLeftDrainsOnceAndSaysWhetherWorkRemains)
{
    Ref<SendOrPostCallback> again = Record("again");
    Ref<SendOrPostCallback> requeues = SendOrPostCallback::FromLambda([this, again](Ref<System::Object>) {
        m_Ran.push_back("requeues");
        m_Context->Post(again, nullptr);
    });
    m_Context->Post(requeues, nullptr);
    // A time-out of 0 still allows one drain. It runs "requeues", which posts "again"; that
    // request is left in the queue, hence false.
    EXPECT_FALSE(QuarnSynchronizationContext::ExecutePendingTasks(0));
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"requeues"}));
    // Returns as soon as the queue is empty, so the ten seconds are an upper limit and not a wait.
    EXPECT_TRUE(QuarnSynchronizationContext::ExecutePendingTasks(10000));
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"requeues", "again"}));
    EXPECT_TRUE(QuarnSynchronizationContext::ExecutePendingTasks(0)) << "nothing pending";
}

TEST_F(SynchronizationContextScriptTest, ExecutePendingTasksDrainsOnceEvenWhenTheTimeOutPassedBeforeTheFirstDrain)
{
    // Every read of the clock is 5 ms after the one before: the thread was preempted past the time-out
    // between starting the stopwatch and draining.
    FakeStopwatchClock clock(5);
    Ref<SendOrPostCallback> again = Record("again");
    m_Context->Post(SendOrPostCallback::FromLambda(
                        [this, again](Ref<System::Object>)
                        {
                            m_Ran.push_back("requeues");
                            m_Context->Post(again, nullptr);
                        }),
                    nullptr);
    EXPECT_FALSE(QuarnSynchronizationContext::ExecutePendingTasks(0));
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"requeues"}));
    // By the first look at the elapsed time 5 ms have gone by, more than the 4 allowed, yet
    // "again" is still run. The result tells whether work remains, not whether the time was kept,
    // so it is true.
    EXPECT_TRUE(QuarnSynchronizationContext::ExecutePendingTasks(4)) << "one drain ran what was left";
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"requeues", "again"}));
}

TEST_F(SynchronizationContextScriptTest, ExecutePendingTasksDrainsUntilTheTimeOutHasPassed)
{
    // With no step per read the time stands still except for the 2 ms each callback adds, which
    // makes the number of drains exact.
    FakeStopwatchClock clock;
    int runs = 0;
    bool requeue = true;
    // Declared before it is assigned because the lambda captures it by reference in order to post
    // itself again.
    Ref<SendOrPostCallback> self;
    self = SendOrPostCallback::FromLambda(
        [&](Ref<System::Object>)
        {
            ++runs;
            FakeStopwatchClock::Advance(2); // each drain takes 2 ms
            if (requeue)
                m_Context->Post(self, nullptr);
        });
    m_Context->Post(self, nullptr);
    EXPECT_FALSE(QuarnSynchronizationContext::ExecutePendingTasks(5));
    EXPECT_EQ(runs, 3) << "drained at 0, 2 and 4 ms; 6 ms is past the time-out";
    requeue = false;
    // The request left by the last run is still queued. It runs once more without posting itself,
    // which brings the count to 4 and empties the queue.
    EXPECT_TRUE(QuarnSynchronizationContext::ExecutePendingTasks(5));
    EXPECT_EQ(runs, 4);
    self = nullptr;
}

TEST_F(SynchronizationContextScriptTest, ShutDownWithASenderWaitingRunsItsWorkAndRefusesLaterWork)
{
    Ref<SendOrPostCallback> callback = Record("sent before the shut-down");
    Ref<SendOrPostCallback> late = Record("late");
    std::atomic<bool> returned{false};
    std::atomic<bool> shutDown{false};
    // Plain strings are enough: the worker writes them and the main thread reads them after the
    // join.
    std::string lateSend;
    std::string latePost;
    Worker worker([&] {
        Ref<SynchronizationContext> captured = m_Context;
        captured->Send(callback, nullptr);
        returned = true;
        // Holds the worker back until the shut-down has finished, so that its next two calls are
        // certain to come too late.
        while (!shutDown.load())
            std::this_thread::yield();
        lateSend = RaisedBy([&] { captured->Send(late, nullptr); }).className;
        latePost = RaisedBy([&] { captured->Post(late, nullptr); }).className;
    });
    ASSERT_TRUE(WaitUntil([&] { return m_Context->HasPendingTasks(); }));
    // The main thread stops draining: scripting shuts down instead of running another frame.
    QuarnSynchronizationContext::ShutdownSynchronizationContext();
    shutDown = true;
    // The join can return because the shut-down ran the waiting request, which released the
    // blocked Send.
    worker.Join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"sent before the shut-down"}));
    EXPECT_EQ(lateSend, "InvalidOperationException");
    EXPECT_EQ(latePost, "InvalidOperationException");
    EXPECT_TRUE(SynchronizationContext::get_Current().IsNull());
    // A context that has been shut down can still be copied; it is the post through the copy that
    // is refused.
    EXPECT_EQ(RaisedBy([&] { m_Context->CreateCopy()->Post(late, nullptr); }).className, "InvalidOperationException")
        << "copies shut down with their original";
    Drain(); // no context: nothing to do
    EXPECT_EQ(m_Ran.size(), 1u);
}

TEST_F(SynchronizationContextScriptTest, InitializingAgainReplacesTheContextAfterRunningWhatTheOldOneHeld)
{
    m_Context->Post(Record("held by the old context"), nullptr);
    // Runs the old queue on this thread before the new context takes over, so the request is
    // neither lost nor carried across.
    Scripting::QuarnEngine::QuarnSynchronizationContextProxy::InitializeSynchronizationContext();
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"held by the old context"}));
    Ref<SynchronizationContext> current = SynchronizationContext::get_Current();
    ASSERT_FALSE(current.IsNull());
    // Both sides are compared as pointers to the base class, so the check is about which object it
    // is.
    EXPECT_NE(current.Get(), static_cast<SynchronizationContext*>(m_Context.Get()));
    EXPECT_EQ(current->GetClass(), QuarnSynchronizationContext::StaticClass());
}
} // namespace SynchronizationContextScriptTests
