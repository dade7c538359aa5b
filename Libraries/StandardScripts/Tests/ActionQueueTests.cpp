// Main-thread action queues fed by worker threads attached to the runtime: order, actions queued while a
// batch runs, a Process inside an action, the release of what ran, failing actions, wrapped callbacks, InvokeAndWait's result, exception and refusal, and the
// dispatcher's and the frame-callback behaviour's frame messages. These tests run again under
// ThreadSanitizer (scripts/test).
#include "Libraries/StandardScripts/Tests/QueueTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Threading/ActionQueue.h"
#include "Libraries/StandardScripts/Threading/MainThreadDispatcher.h"
#include "Runtime/Export/Tests/AttachedWorker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace StandardScriptsTests
{
using Ostrevan::ActionQueue;
using Ostrevan::SimpleCallback;
using ScriptAPIFixtures::RaisedBy;
using Strings = std::vector<std::string>;
using TextCallback = Ostrevan::PairCallback<int32_t, Ref<System::String>>;

namespace
{
using Worker = ScriptAPIFixtures::AttachedWorker;

// Runs step until the condition holds or ten seconds pass (a hung worker fails the test instead of hanging
// it); whether it held.
template <class Condition, class Step> bool RunUntil(Condition condition, Step step)
{
    // A steady clock, so that a change of the system time neither shortens nor stretches the
    // limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested first: if it holds already, step never runs, and after it turns true
    // no further step follows. Callers that need a last Process make it themselves.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace

// Gives each test a queue of its own, so that no action left by one test can run in another. The
// test body runs on the main thread and mostly plays the processing side itself.
class ActionQueueTest : public StandardScriptsFixture
{
protected:
    void SetUp() override
    {
        StandardScriptsFixture::SetUp();
        m_Queue = ScriptRuntime::New<ActionQueue>();
    }
    void TearDown() override
    {
        // The queue and whatever it still holds are let go while the base fixture is still set up.
        m_Queue = nullptr;
        StandardScriptsFixture::TearDown();
    }
    // An action recording its label (main thread only).
    static Ref<SimpleCallback> Records(std::string label)
    {
        return SimpleCallback::FromLambda([label] { LifeRecorder::Record(label); });
    }

    Ref<ActionQueue> m_Queue;
};

// The second Process is what proves "once": it would record the labels again if the first had left
// the actions in the queue.
TEST_F(ActionQueueTest, ActionsRunInTheOrderQueuedAndOnce)
{
    for (const char* label : {"A", "B", "C"})
        m_Queue->Enqueue(Records(label));
    EXPECT_EQ(TakeEvents(), Strings{}) << "nothing runs before Process";
    m_Queue->Process();
    EXPECT_EQ(TakeEvents(), (Strings{"A", "B", "C"}));
    m_Queue->Process();
    EXPECT_EQ(TakeEvents(), Strings{});
}

TEST_F(ActionQueueTest, AnActionQueuedWhileTheBatchRunsRunsAtTheNextProcess)
{
    // The lambda holds its own reference to the queue it adds to.
    Ref<ActionQueue> queue = m_Queue;
    m_Queue->Enqueue(SimpleCallback::FromLambda(
        [queue]
        {
            LifeRecorder::Record("outer");
            queue->Enqueue(Records("inner"));
        }));
    // Runs only what was queued when it began. Were "inner" taken into the running batch, the
    // first check would see both labels, and an action that queues itself again would keep Process
    // from returning.
    m_Queue->Process();
    EXPECT_EQ(TakeEvents(), Strings{"outer"});
    m_Queue->Process();
    EXPECT_EQ(TakeEvents(), Strings{"inner"});
}

// What an action holds lives as long as the action: whether the queue still holds any action that ran.
struct Held
{
    // Weak, so that the list itself keeps no token alive.
    std::vector<std::weak_ptr<int>> tokens;
    // An action recording its label and holding a token of its own.
    Ref<SimpleCallback> Records(std::string label, std::function<void()> then = {})
    {
        // Once this function returns, the lambda's copy is the only strong reference, so the token
        // expires exactly when the action is destroyed.
        auto token = std::make_shared<int>(0);
        tokens.push_back(token);
        return SimpleCallback::FromLambda(
            [label, then, token]
            {
                LifeRecorder::Record(label);
                if (then)
                    then();
            });
    }
    int Alive() const
    {
        // Releases can be deferred; without this an action already let go could still count as
        // alive.
        ScriptRuntime::DrainDeferredReleases();
        return static_cast<int>(std::count_if(tokens.begin(), tokens.end(), [](auto& t) { return !t.expired(); }));
    }
};

// Covers the two ways a batch can end: run through, with one action failing, and cut short by a
// C++ exception. In both, the tokens must be gone before another Process is called.
TEST_F(ActionQueueTest, WhatRanIsReleasedByTheProcessThatRanIt)
{
    Held held;
    m_Queue->Enqueue(held.Records("A"));
    m_Queue->Enqueue(held.Records("B", [] { ScriptRuntime::ThrowInvalidOperation("B failed"); }));
    m_Queue->Process();
    EXPECT_EQ(TakeEvents(), (Strings{"A", "B"}));
    EXPECT_EQ(held.Alive(), 0) << "no later Process is needed to let the batch go";

    // A batch cut short by an exception the loop does not catch releases the actions it did not reach.
    m_Queue->Enqueue(SimpleCallback::FromLambda([] { throw std::runtime_error("not a script exception"); }));
    // Sits behind the throwing action in the same batch. It must neither run nor remain queued:
    // the later check sees "C" alone, with no "never" before it.
    m_Queue->Enqueue(held.Records("never"));
    EXPECT_THROW(m_Queue->Process(), std::runtime_error);
    EXPECT_EQ(held.Alive(), 0);
    m_Queue->Enqueue(held.Records("C"));
    m_Queue->Process();
    EXPECT_EQ(TakeEvents(), Strings{"C"}) << "the queue runs on after it";
}

// The order traced: "outer" runs and queues "inner"; its nested Process runs "inner", whose own
// Process has nothing new to run; control returns to "outer", which records "outer again"; only
// then does the outermost Process go on to "after".
TEST_F(ActionQueueTest, AProcessInsideAnActionRunsWhatWasQueuedSinceThenTheRestOfTheBatch)
{
    Held held;
    Ref<ActionQueue> queue = m_Queue;
    m_Queue->Enqueue(held.Records("outer",
                                  [&held, queue]
                                  {
                                      // A third level of Process, entered while two batches are
                                      // unfinished. It must not pick up "after", which belongs to
                                      // the outermost batch.
                                      queue->Enqueue(held.Records("inner", [queue] { queue->Process(); }));
                                      queue->Process();
                                      LifeRecorder::Record("outer again");
                                  }));
    m_Queue->Enqueue(held.Records("after"));
    m_Queue->Process();
    EXPECT_EQ(TakeEvents(), (Strings{"outer", "inner", "outer again", "after"}));
    EXPECT_EQ(held.Alive(), 0);
    EXPECT_EQ(m_Queue->PendingCount(), 0);
    // Two more rounds show that the nesting left the queue in a usable state, with each action run
    // once and released.
    for (const char* label : {"next", "last"})
    {
        m_Queue->Enqueue(held.Records(label));
        m_Queue->Process();
    }
    EXPECT_EQ(TakeEvents(), (Strings{"next", "last"}));
    EXPECT_EQ(held.Alive(), 0);
}

TEST_F(ActionQueueTest, AnActionThatRaisesIsLoggedAndTheRestOfItsBatchRuns)
{
    m_Queue->Enqueue(Records("A"));
    m_Queue->Enqueue(SimpleCallback::FromLambda([] { ScriptRuntime::ThrowInvalidOperation("the action failed"); }));
    // Enqueue accepts a null reference; the failure shows up only in Process, where it is logged
    // like one raised by an action, and "B" still runs.
    m_Queue->Enqueue(Ref<SimpleCallback>());
    m_Queue->Enqueue(Records("B"));
    m_Queue->Process();
    EXPECT_EQ(TakeEvents(), (Strings{"A", "B"}));
    EXPECT_EQ(CountLogged("the action failed"), 1);
    EXPECT_EQ(CountLogged("NullReferenceException"), 1) << "a null action fails when it runs";
}

// Four workers queue 200 actions each while the main thread processes. No order is expected
// between workers, only within each one, so the check keeps a separate counter per worker.
TEST_F(ActionQueueTest, ActionsFromManyWorkersRunOnceEachInTheirWorkersOrder)
{
    constexpr int kWorkers = 4;
    constexpr int kPerWorker = 200;
    // Starts at -1 so that action 0 is the expected successor.
    std::vector<int> last(kWorkers, -1); // main thread only
    int outOfOrder = 0;
    std::vector<std::vector<Ref<SimpleCallback>>> actions(kWorkers); // made here: they touch main-thread data
    for (int w = 0; w < kWorkers; ++w)
        for (int i = 0; i < kPerWorker; ++i)
            actions[w].push_back(SimpleCallback::FromLambda(
                [&last, &outOfOrder, w, i]
                {
                    // Counts any gap, repeat or swap: after action 3 only 4 fits (3 + 1 == 4), so
                    // running 5 next, or 3 again, adds one. No lock is needed, as the actions run
                    // inside Process on the main thread.
                    outOfOrder += last[w] + 1 == i ? 0 : 1;
                    last[w] = i;
                }));
    {
        std::vector<std::unique_ptr<Worker>> workers;
        // The worker takes w by value, since the loop variable has moved on by the time the thread
        // reads it; actions can be held by reference because it outlives the block.
        for (int w = 0; w < kWorkers; ++w)
            workers.push_back(std::make_unique<Worker>(
                [this, &actions, w]
                {
                    for (const Ref<SimpleCallback>& action : actions[w])
                        m_Queue->Enqueue(action);
                }));
        // Processing while they queue: batches split anywhere.
        EXPECT_TRUE(RunUntil([&]
                             { return std::all_of(workers.begin(), workers.end(), [](auto& w) { return w->Done(); }); },
                             [&] { m_Queue->Process(); }));
    }
    // Picks up what was queued after the last step: RunUntil returns as soon as the workers are
    // done, without processing again.
    m_Queue->Process();
    EXPECT_EQ(outOfOrder, 0) << "each action once, in its worker's order";
    // Together with the zero above, ending at 199 proves that all 200 actions of the worker ran.
    for (int w = 0; w < kWorkers; ++w)
        EXPECT_EQ(last[w], kPerWorker - 1);
}

// Calling the wrapper queues a call instead of making it. The arguments are fixed at call time,
// but the target is looked up only when the queue runs, and the two halves of the test check these
// separately.
TEST_F(ActionQueueTest, AWrappedCallbackCalledFromAWorkerRunsAtTheNextProcessWithItsCallTimeArguments)
{
    Strings heard; // main thread only
    bool onMainThread = true;
    Ref<TextCallback> target = TextCallback::FromLambda(
        [&](int32_t number, Ref<System::String> text)
        {
            heard.push_back(std::to_string(number) + " " + text->ToUtf8());
            onMainThread = onMainThread && ScriptRuntime::IsMainThread();
        });
    Ref<TextCallback> wrapped = ActionQueue::Wrap<int32_t, System::String>(m_Queue, target);
    {
        // The worker's scope ends before the check below, so both calls are meant to be queued by
        // then and an empty list shows they were not run directly.
        Worker worker(
            [&]
            {
                Ref<System::String> text = System::String::FromUtf8("one");
                wrapped->Invoke(1, text);
                // Reuses the same variable: if the wrapper kept a reference to it rather than the
                // string it held, both entries would read "two".
                text = System::String::FromUtf8("two"); // the call took the first text
                wrapped->Invoke(2, text);
            });
    }
    EXPECT_TRUE(heard.empty()) << "nothing runs at call time";
    m_Queue->Process();
    EXPECT_EQ(heard, (Strings{"1 one", "2 two"}));
    EXPECT_TRUE(onMainThread);

    // The wrapper reads the wrapped callback when the call runs: null by then, nothing is called.
    {
        Worker worker([&] { wrapped->Invoke(3, System::String::FromUtf8("three")); });
    }
    // The wrapper's target is the QueuedCallback object, so the field can be cleared after call 3
    // was queued and before it runs.
    ScriptRuntime::Cast<Ostrevan::QueuedCallback<int32_t, System::String>>(wrapped->GetTarget())->callback =
        Ref<TextCallback>();
    m_Queue->Process();
    // Still the two earlier entries: the third call was dropped without an error.
    EXPECT_EQ(heard.size(), 2u);
}

// Each AddWrapped makes a new wrapper even for the same target, so the returned one is the handle
// needed to remove it. With two in the field and one taken out, a single Invoke queues one call
// and the count ends at 1.
TEST_F(ActionQueueTest, AddWrappedTwiceAddsTwoWrappersAndRemovingOneLeavesTheOther)
{
    int calls = 0;
    Ref<TextCallback> target = TextCallback::FromLambda([&](int32_t, Ref<System::String>) { ++calls; });
    Ref<TextCallback> field;
    Ref<TextCallback> first = ActionQueue::AddWrapped<int32_t, System::String>(m_Queue, field, target);
    ActionQueue::AddWrapped<int32_t, System::String>(m_Queue, field, target);
    ASSERT_EQ(field->GetInvocationCount(), 2);
    // Removes by the returned wrapper; target itself was never added to the field.
    field -= first;
    field->Invoke(1, System::String::Empty());
    m_Queue->Process();
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionQueueTest, InvokeAndWaitFromAWorkerReturnsTheResultOnceTheQueueRanTheFunction)
{
    // Atomic because the worker writes it and the main thread reads it.
    std::atomic<int32_t> result{0};
    std::atomic<bool> ranOnMainThread{false};
    auto function = System::Func<int32_t()>::FromLambda(
        [&]
        {
            ranOnMainThread = ScriptRuntime::IsMainThread();
            return 42;
        });
    // The worker blocks inside this call until the function has run, so the main thread has to
    // keep processing; RunUntil does so at each step.
    Worker worker([&] { result = ActionQueue::InvokeAndWait<int32_t>(m_Queue, function); });
    EXPECT_TRUE(RunUntil([&] { return worker.Done(); }, [&] { m_Queue->Process(); }));
    worker.Join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_TRUE(ranOnMainThread.load());
}

// The exception is raised on the main thread inside Process and must come out of the worker's call
// as the same object, not as a copy or a wrapper. Comparing the two pointers shows this.
TEST_F(ActionQueueTest, InvokeAndWaitRaisesTheFunctionsOwnExceptionOnTheCaller)
{
    std::atomic<System::Exception*> thrown{nullptr};
    std::atomic<System::Exception*> caught{nullptr};
    std::atomic<bool> invalidOperation{false};
    auto function = System::Func<int32_t()>::FromLambda(
        [&]() -> int32_t
        {
            System::Exception* exception = ScriptRuntime::CreateException(
                ScriptRuntime::ClassOf<System::InvalidOperationException>(), "no answer");
            // Noted before Raise, which does not return.
            thrown = exception;
            ScriptRuntime::Raise(exception);
        });
    Ref<System::Exception> keep; // the caught exception stays alive until the comparison
    Worker worker(
        [&]
        {
            try
            {
                ActionQueue::InvokeAndWait<int32_t>(m_Queue, function);
            }
            catch (const ScriptRuntime::ManagedException& exception)
            {
                caught = exception.Get();
                invalidOperation = exception.Is<System::InvalidOperationException>();
                // Without this reference the object could be freed after the catch block, and an
                // equal address would then prove nothing.
                keep = exception.GetRef();
            }
        });
    EXPECT_TRUE(RunUntil([&] { return worker.Done(); }, [&] { m_Queue->Process(); }));
    worker.Join();
    EXPECT_NE(caught.load(), nullptr);
    EXPECT_EQ(caught.load(), thrown.load()) << "the same exception object";
    EXPECT_TRUE(invalidOperation.load());
    keep = nullptr;
}

// Waiting on the thread that should run the function would block forever, so the call has to
// refuse. The processing thread is the one that last called Process, not necessarily the main
// thread, which is why the second half hands the queue to a worker.
TEST_F(ActionQueueTest, InvokeAndWaitOnTheThreadThatProcessesTheQueueRaisesAtOnce)
{
    auto function = System::Func<int32_t()>::FromLambda([] { return 1; });
    EXPECT_EQ(RaisedBy([&] { ActionQueue::InvokeAndWait<int32_t>(m_Queue, function); }).className,
              "InvalidOperationException")
        << "the main thread processes a queue until another thread does";
    EXPECT_EQ(
        RaisedBy([&] { ActionQueue::InvokeAndWait<int32_t>(Ostrevan::MainThreadDispatcher::get_QueueA(), function); })
            .className,
        "InvalidOperationException");
    EXPECT_EQ(m_Queue->PendingCount(), 0) << "nothing was queued";

    // A queue a worker processes: there the call is refused, from the main thread it waits for the worker.
    std::string raisedOnWorker;
    std::atomic<bool> stop{false};
    std::atomic<bool> processed{false};
    Worker processor(
        [&]
        {
            // This first Process, on an empty queue, makes the worker the queue's processing
            // thread.
            m_Queue->Process();
            // Set only after that Process; the main thread waits for it, as its own InvokeAndWait
            // would otherwise be refused.
            processed = true;
            raisedOnWorker = RaisedBy([&] { ActionQueue::InvokeAndWait<int32_t>(m_Queue, function); }).className;
            // Keeps serving the queue until told to stop, since the main thread's call below
            // returns only once this loop has run the function.
            while (!stop.load())
            {
                m_Queue->Process();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    ASSERT_TRUE(RunUntil([&] { return processed.load(); }, [] {}));
    EXPECT_EQ(ActionQueue::InvokeAndWait<int32_t>(m_Queue, function), 1);
    // Only after the call returned: a worker stopped earlier would leave the main thread waiting.
    stop = true;
    processor.Join();
    // A plain string is enough here because it is read after Join.
    EXPECT_EQ(raisedOnWorker, "InvalidOperationException");
}

// A failure earlier in the batch must not keep the waiting worker from being released: the
// function behind it still runs and returns 7.
TEST_F(ActionQueueTest, AnActionThatRaisesAheadOfAnInvokeAndWaitLeavesItsCallerNoWait)
{
    m_Queue->Enqueue(SimpleCallback::FromLambda([] { ScriptRuntime::ThrowInvalidOperation("first action failed"); }));
    std::atomic<int32_t> result{0};
    auto function = System::Func<int32_t()>::FromLambda([] { return 7; });
    Worker worker([&] { result = ActionQueue::InvokeAndWait<int32_t>(m_Queue, function); });
    // Two pending means the worker's call has arrived behind the failing action, so the single
    // Process below takes both together.
    ASSERT_TRUE(RunUntil([&] { return m_Queue->PendingCount() == 2; }, [] {})) << "both wait in one batch";
    m_Queue->Process();
    // The empty step matters: nothing processes the queue again, so the worker can finish only
    // through that one Process.
    EXPECT_TRUE(RunUntil([&] { return worker.Done(); }, [] {}));
    worker.Join();
    EXPECT_EQ(result.load(), 7);
    EXPECT_EQ(CountLogged("first action failed"), 1);
}

// The three queues are static and outlive a test's scene, so unlike the tests above these have to
// clean up shared state.
class MainThreadDispatcherTest : public StandardScriptsFixture
{
protected:
    void TearDown() override
    {
        // Other tests' frames must not run what this one left.
        for (Ref<ActionQueue> queue :
             {Ostrevan::MainThreadDispatcher::get_QueueA(), Ostrevan::MainThreadDispatcher::get_QueueB(),
              Ostrevan::MainThreadDispatcher::get_QueueC()})
            queue->Process();
        StandardScriptsFixture::TearDown();
    }
};

// Checks the pairing of message and queue by direct calls first, then that the engine delivers the
// messages by itself, and last that a replaced queue is noticed by an existing dispatcher.
TEST_F(MainThreadDispatcherTest, UpdateLateUpdateAndFixedUpdateRunQueuesAToC)
{
    using Ostrevan::MainThreadDispatcher;
    auto queueAll = []
    {
        MainThreadDispatcher::get_QueueA()->Enqueue(SimpleCallback::FromLambda([] { LifeRecorder::Record("A"); }));
        MainThreadDispatcher::get_QueueB()->Enqueue(SimpleCallback::FromLambda([] { LifeRecorder::Record("B"); }));
        MainThreadDispatcher::get_QueueC()->Enqueue(SimpleCallback::FromLambda([] { LifeRecorder::Record("C"); }));
    };
    queueAll();
    RunFrame();
    EXPECT_EQ(TakeEvents(), Strings{}) << "without a dispatcher the actions wait";

    Ref<MainThreadDispatcher> dispatcher = Make("Dispatcher")->AddComponent<MainThreadDispatcher>();
    // Called in reverse so that the recorded order tells which message runs which queue:
    // FixedUpdate gives "C", LateUpdate "B" and Update "A".
    dispatcher->FixedUpdate();
    dispatcher->LateUpdate();
    dispatcher->Update();
    EXPECT_EQ(TakeEvents(), (Strings{"C", "B", "A"}));
    queueAll();
    RunFrame();
    Strings ran = TakeEvents();
    // Sorted because only the set of messages is checked here, not their order within the frame.
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (Strings{"A", "B", "C"})) << "the engine sends the three messages in a frame";

    // Holds the old queue so that it can be put back, along with the action still waiting in it.
    Ref<ActionQueue> replaced = MainThreadDispatcher::get_QueueA();
    replaced->Enqueue(SimpleCallback::FromLambda([] { LifeRecorder::Record("old"); }));
    MainThreadDispatcher::set_QueueA(ScriptRuntime::New<ActionQueue>());
    MainThreadDispatcher::get_QueueA()->Enqueue(SimpleCallback::FromLambda([] { LifeRecorder::Record("new"); }));
    dispatcher->Update();
    EXPECT_EQ(TakeEvents(), Strings{"new"}) << "the old queue's actions stay with it";
    // Restored for later tests; TearDown then processes it, which runs the leftover "old".
    MainThreadDispatcher::set_QueueA(replaced);
}

// The direct calls fix which operation belongs to which message; the frame that follows shows that
// the engine sends them too.
TEST_F(MainThreadDispatcherTest, AFrameCallbackBehaviourHandsItsFrameMessagesToItsThreeOperations)
{
    Ref<FrameCallbackRecorder> recorder = Make("Callbacks")->AddComponent<FrameCallbackRecorder>();
    recorder->Update();
    recorder->LateUpdate();
    recorder->FixedUpdate();
    EXPECT_EQ(TakeEvents(), (Strings{"first", "second", "third"}));
    RunFrame();
    Strings ran = TakeEvents();
    // Only "first" and "second" are counted for the engine's frame; how often "third" came is left
    // open.
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "first"), 1);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "second"), 1);
}
} // namespace StandardScriptsTests
