// The class library's threading classes: monitors (exclusion, re-entry, ownership), wait handles,
// the per-thread current synchronization context, thread ids and the stopwatch.
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptRuntime;
using ScriptRuntimeTests::Node;
using ScriptRuntimeTests::RuntimeTest;
using System::Threading::EventResetMode;
using System::Threading::EventWaitHandle;
using System::Threading::ManualResetEvent;
using System::Threading::Monitor;
using System::Threading::SynchronizationContext;

namespace ThreadingTestsCpp
{
// Runs body on an attached thread and waits for it; the thread drains what it released before ending.
template <class Body> void RunOnAttachedThread(Body body)
{
    // The thread attaches before the body touches script objects. Joining before the return keeps
    // everything the body captured by reference alive. An exception leaving the body would end the
    // process, so calls expected to raise are wrapped in RaisedBy inside it.
    std::thread thread([&] {
        AttachCurrentThread();
        body();
        DrainDeferredReleases();
    });
    thread.join();
}

// The class name of what the call raises; "" when it returns.
template <class Call> std::string RaisedBy(Call call)
{
    try
    {
        call();
    }
    catch (const ManagedException& exception)
    {
        // Gives the class name without its namespace, so expectations read
        // "ArgumentNullException", not "System.ArgumentNullException". Exceptions other than
        // ManagedException pass through.
        return exception.Get()->GetClass()->GetName();
    }
    return "";
}

// A global because the callback is bound to a plain function, which cannot capture a local.
int32_t g_SeenId = 0;
void RecordNodeId(Ref<System::Object> value)
{
    g_SeenId = Cast<Node>(value)->m_Id;
}
} // namespace ThreadingTestsCpp

using namespace ThreadingTestsCpp;

class MonitorTest : public RuntimeTest
{
};

TEST_F(MonitorTest, OnlyOneThreadAtATimeRunsInsideTheLock)
{
    Ref<Node> gate = New<Node>(0);
    int32_t unguarded = 0; // a plain int: only the monitor keeps the increments apart
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            AttachCurrentThread();
            for (int i = 0; i < kRounds; ++i)
            {
                // Scoped to one round, so the threads compete for the monitor again on each of the
                // 2000 increments.
                MonitorLock lock(gate);
                ++unguarded;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Read only after all threads are joined, so the plain int needs no lock here. A single lost
    // increment would leave it below 4 * 2000 = 8000.
    EXPECT_EQ(unguarded, kThreads * kRounds);
}

TEST_F(MonitorTest, OwnerReentersAndOthersWaitUntilTheLastExit)
{
    Ref<Node> gate = New<Node>(0);
    Monitor::Enter(gate);
    Monitor::Enter(gate);
    Monitor::Exit(gate);
    // Two entries and one exit leave this thread as owner; the monitor comes free only when the
    // exits match the entries.
    EXPECT_TRUE(Monitor::IsEntered(gate)); // one entry left

    // Atomic because this thread reads it while the other may be writing.
    std::atomic<bool> entered{false};
    std::thread other([&] {
        AttachCurrentThread();
        // IsEntered answers for the calling thread, so it is false here although the monitor is
        // held.
        EXPECT_FALSE(Monitor::IsEntered(gate));
        Monitor::Enter(gate);
        entered = true;
        Monitor::Exit(gate);
        DrainDeferredReleases();
    });
    // The other thread cannot be inside while this one holds the monitor, however long it tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    // The last exit has to come before the join: the other thread is waiting in Enter, and joining
    // first would deadlock.
    Monitor::Exit(gate);
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_FALSE(Monitor::IsEntered(gate));
}

TEST_F(MonitorTest, ExitWithoutOwningRaisesAndLeavesTheOwnerHoldingIt)
{
    Ref<Node> gate = New<Node>(0);
    EXPECT_EQ(RaisedBy([&] { Monitor::Exit(gate); }), "SynchronizationLockException");
    Monitor::Enter(gate);
    // The monitor is owned this time, but by another thread, and Exit must refuse that just as it
    // refuses a free one.
    RunOnAttachedThread([&] {
        EXPECT_EQ(RaisedBy([&] { Monitor::Exit(gate); }), "SynchronizationLockException");
    });
    // The refused Exit must not have used up the owner's entry.
    EXPECT_TRUE(Monitor::IsEntered(gate));
    Monitor::Exit(gate);
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*call)();
    };
    const Case nullCases[] = {{"Enter", [] { Monitor::Enter(nullptr); }},
                              {"Exit", [] { Monitor::Exit(nullptr); }},
                              {"IsEntered", [] { Monitor::IsEntered(nullptr); }},
                              {"lock", [] { MonitorLock lock(static_cast<System::Object*>(nullptr)); }}};
    for (const Case& c : nullCases)
        EXPECT_EQ(RaisedBy(c.call), "ArgumentNullException") << c.what;
}

TEST_F(MonitorTest, LockedObjectIsHeldUntilTheLastExitAndAnExceptionLeavingTheScopeExits)
{
    Ref<Node> gate = New<Node>(0);
    // Taken as a baseline, so the test depends on the change in the count and not on its absolute
    // value.
    const int32_t before = GetReferenceCount(gate.GetObject());
    Monitor::Enter(gate);
    Monitor::Enter(gate);
    EXPECT_EQ(GetReferenceCount(gate.GetObject()), before + 1); // once, however often entered
    Monitor::Exit(gate);
    Monitor::Exit(gate);
    EXPECT_EQ(GetReferenceCount(gate.GetObject()), before);

    // By the time RaisedBy has caught the exception, unwinding has destroyed the MonitorLock, so
    // the monitor must be free again.
    EXPECT_EQ(RaisedBy([&] {
                  MonitorLock lock(gate);
                  ThrowInvalidOperation("inside the lock");
              }),
              "InvalidOperationException");
    EXPECT_FALSE(Monitor::IsEntered(gate));
}

class WaitHandleTest : public RuntimeTest
{
};

TEST_F(WaitHandleTest, ManualResetEventStaysSetForEveryWaiterUntilReset)
{
    Ref<ManualResetEvent> event = New<ManualResetEvent>(false);
    // A timeout of zero only polls the state; the next call really waits, for 5 milliseconds, and
    // still fails.
    EXPECT_FALSE(event->WaitOne(0));
    EXPECT_FALSE(event->WaitOne(5));

    constexpr int kWaiters = 3;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&] {
            AttachCurrentThread();
            // Waits without a timeout. A thread may arrive before or after Set and gets through
            // either way, because the event stays set; if it let only one waiter through, the
            // joins below would hang.
            if (event->WaitOne())
                released.fetch_add(1);
        });
    EXPECT_TRUE(event->Set());
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), kWaiters);
    EXPECT_TRUE(event->WaitOne(0)); // still set
    EXPECT_TRUE(event->Reset());
    EXPECT_FALSE(event->WaitOne(0));
    EXPECT_TRUE(New<ManualResetEvent>(true)->WaitOne(0));
}

TEST_F(WaitHandleTest, AutoResetEventLetsOneWaitThroughPerSet)
{
    Ref<EventWaitHandle> event = New<EventWaitHandle>(false, EventResetMode::AutoReset);
    event->Set();
    // The wait that succeeds also resets the event, so the single Set is used up and the next poll
    // fails.
    EXPECT_TRUE(event->WaitOne(0));
    EXPECT_FALSE(event->WaitOne(0));
}

TEST_F(WaitHandleTest, DisposedHandleAndBadTimeoutRaise)
{
    // Created already set, so a wait could succeed at once; the raises show that the timeout and
    // the disposed state are checked first.
    Ref<ManualResetEvent> event = New<ManualResetEvent>(true);
    // In .NET -1 means to wait forever, which makes -2 the first negative value out of range.
    EXPECT_EQ(RaisedBy([&] { event->WaitOne(-2); }), "ArgumentOutOfRangeException");
    event->Dispose();
    EXPECT_EQ(RaisedBy([&] { event->WaitOne(0); }), "ObjectDisposedException");
    EXPECT_EQ(RaisedBy([&] { event->Set(); }), "ObjectDisposedException");
    EXPECT_EQ(RaisedBy([&] { event->Reset(); }), "ObjectDisposedException");
}

TEST_F(WaitHandleTest, ClassesRegisterUnderTheirLibraryNamesAndBases)
{
    Class* manual = ClassOf<ManualResetEvent>();
    ASSERT_NE(manual, nullptr);
    EXPECT_STREQ(manual->GetNamespace(), "System.Threading");
    // The chain runs from ManualResetEvent to EventWaitHandle to WaitHandle, and IsSubclassOf also
    // finds the IDisposable interface along it.
    EXPECT_EQ(manual->GetParent(), ClassOf<EventWaitHandle>());
    EXPECT_EQ(ClassOf<EventWaitHandle>()->GetParent(), ClassOf<System::Threading::WaitHandle>());
    EXPECT_TRUE(manual->IsSubclassOf(ClassOf<System::IDisposable>()));
    // A lookup by name must return the same Class object as ClassOf, since these checks compare
    // pointers.
    EXPECT_EQ(GetCorlib()->FindClass("System.Threading", "Monitor"), ClassOf<Monitor>());
    EXPECT_EQ(GetCorlib()->FindClass("System.Diagnostics", "Stopwatch"), ClassOf<System::Diagnostics::Stopwatch>());
    EXPECT_EQ(GetCorlib()->FindClass("System.Threading", "SynchronizationContext"), ClassOf<SynchronizationContext>());
}

class CurrentSynchronizationContextTest : public RuntimeTest
{
protected:
    void TearDown() override
    {
        SynchronizationContext::SetSynchronizationContext(m_Saved);
        // Released before the base fixture tears down, after the thread's context has been
        // restored.
        m_Saved = nullptr;
        RuntimeTest::TearDown();
    }
    // Read while the fixture is constructed, before SetUp and the test body can change the
    // thread's context.
    Ref<SynchronizationContext> m_Saved = SynchronizationContext::get_Current();
};

TEST_F(CurrentSynchronizationContextTest, EachThreadHasItsOwnCurrentContextStartingNull)
{
    Ref<SynchronizationContext> mine = New<SynchronizationContext>();
    SynchronizationContext::SetSynchronizationContext(mine);
    EXPECT_EQ(SynchronizationContext::get_Current().Get(), mine.Get());
    RunOnAttachedThread([&] {
        // A new thread starts with null even though the thread that started it has a context set.
        EXPECT_TRUE(SynchronizationContext::get_Current().IsNull());
        SynchronizationContext::SetSynchronizationContext(New<SynchronizationContext>());
        EXPECT_FALSE(SynchronizationContext::get_Current().IsNull());
    });
    EXPECT_EQ(SynchronizationContext::get_Current().Get(), mine.Get()); // the other thread's set stayed there
    SynchronizationContext::SetSynchronizationContext(nullptr);
    EXPECT_TRUE(SynchronizationContext::get_Current().IsNull());
}

TEST_F(CurrentSynchronizationContextTest, ContextOfAThreadIsReleasedWhenTheThreadEnds)
{
    Ref<SynchronizationContext> context = New<SynchronizationContext>();
    const int32_t before = GetReferenceCount(context.GetObject());
    // Uses a bare thread, not RunOnAttachedThread, and leaves the context set without draining, so
    // the release has to come from the thread's own end.
    std::thread worker([&] {
        AttachCurrentThread();
        SynchronizationContext::SetSynchronizationContext(context);
        EXPECT_EQ(GetReferenceCount(context.GetObject()), before + 1);
    });
    // The count is compared only after the join, when the thread has finished its cleanup.
    worker.join();
    EXPECT_EQ(GetReferenceCount(context.GetObject()), before);
}

TEST_F(CurrentSynchronizationContextTest, BaseContextSendsInlineAndCannotPost)
{
    Ref<SynchronizationContext> context = New<SynchronizationContext>();
    Ref<Node> state = New<Node>(7);
    auto callback = System::Threading::SendOrPostCallback::Static<&RecordNodeId>();
    // Cleared so that the 7 can only come from this Send. It is checked right after the call with
    // no drain between, which shows that the callback ran inline.
    g_SeenId = 0;
    context->Send(callback, state);
    EXPECT_EQ(g_SeenId, 7);
    EXPECT_EQ(RaisedBy([&] { context->Send(nullptr, state); }), "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { context->Post(callback, state); }), "NotSupportedException");
    EXPECT_EQ(context->CreateCopy()->GetClass(), ClassOf<SynchronizationContext>());
}

class ManagedThreadTest : public RuntimeTest
{
};

TEST_F(ManagedThreadTest, EveryThreadHasItsOwnStableIdAndThreadObject)
{
    using System::Threading::Thread;
    const int32_t mine = System::Environment::get_CurrentManagedThreadId();
    EXPECT_GT(mine, 0);
    EXPECT_EQ(Thread::get_CurrentThread()->get_ManagedThreadId(), mine);
    // Repeated calls on one thread give the same object, not merely an equal one.
    EXPECT_EQ(Thread::get_CurrentThread().Get(), Thread::get_CurrentThread().Get());
    int32_t other = 0;
    // Zero would mean that the thread never wrote its id, which is why the result is tested for
    // being positive before it is compared.
    RunOnAttachedThread([&] { other = Thread::get_CurrentThread()->get_ManagedThreadId(); });
    EXPECT_GT(other, 0);
    EXPECT_NE(other, mine);
    EXPECT_EQ(System::Environment::get_CurrentManagedThreadId(), mine);
    EXPECT_EQ(RaisedBy([] { Thread::Sleep(-2); }), "ArgumentOutOfRangeException");
}

class StopwatchTest : public RuntimeTest
{
};

TEST_F(StopwatchTest, ElapsedGrowsOnlyWhileRunningAndResetsToZero)
{
    using System::Diagnostics::Stopwatch;
    Ref<Stopwatch> watch = Stopwatch::StartNew();
    EXPECT_TRUE(watch->get_IsRunning());
    System::Threading::Thread::Sleep(5);
    watch->Stop();
    const int64_t stopped = watch->get_ElapsedTicks();
    // Frequency is ticks per second, so this is the number of ticks in 5 ms; at 10,000,000 it
    // would be 50,000. Multiplying first avoids losing precision in the integer division. Only
    // lower bounds are tested, because a sleep may last longer than asked.
    EXPECT_GE(stopped, 5 * Stopwatch::Frequency / 1000);
    EXPECT_GE(watch->get_ElapsedMilliseconds(), 5);
    System::Threading::Thread::Sleep(2);
    EXPECT_EQ(watch->get_ElapsedTicks(), stopped); // frozen while stopped
    // Start continues from the stopped total, whereas Restart below begins again from zero.
    watch->Start();
    System::Threading::Thread::Sleep(1);
    EXPECT_GT(watch->get_ElapsedTicks(), stopped); // the new span adds to the old
    // Reset both stops the watch and clears it, so the zero that follows cannot have grown in the
    // meantime.
    watch->Reset();
    EXPECT_FALSE(watch->get_IsRunning());
    EXPECT_EQ(watch->get_ElapsedTicks(), 0);
    watch->Restart();
    EXPECT_TRUE(watch->get_IsRunning());
}
