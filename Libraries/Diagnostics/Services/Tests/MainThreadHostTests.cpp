// The main-thread host: the discarding dispatcher before any host, callbacks queued from eight threads
// run once each on the main thread in queue order, a raising callback ending its frame's run, and a
// second host destroying its own object while the first one's queue stays.
#include "Libraries/Diagnostics/Services/InertServiceCalls.h"
#include "Libraries/Diagnostics/Services/MainThreadHost.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace DiagnosticsTests
{
using namespace OstrevanDiagnostics;
using ScriptAPIFixtures::RaisedBy;

// Runs each test in the playing state with the host's static state reset on both sides, so no
// queue or registered host carries over from one test to the next.
class MainThreadHostTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // The playing flag outlives the test, so its earlier value is kept here and put back in
        // TearDown.
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
        MainThreadHost::ResetForTests();
    }
    void TearDown() override
    {
        // Find returns one object at a time, so each name is looked up until nothing is left;
        // DestroyImmediate acts at once, which lets the loop end. The second name is the one the
        // last test gives its extra object.
        for (const char* name : {MainThreadHost::kObjectName, "second host"})
            while (const Ref<QuarnEngine::GameObject> host =
                       QuarnEngine::GameObject::Find(System::String::FromUtf8(name)))
                QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(host.Get()));
        MainThreadHost::ResetForTests();
        SetIsPlaying(m_WasPlaying);
        ScriptAPIFixture::TearDown();
    }
    bool m_WasPlaying = false;
};

TEST_F(MainThreadHostTest, BeforeAnyHostTheDispatcherDiscards)
{
    const Ref<ActionDispatcher> dispatcher = MainThreadHost::get_Dispatcher();
    EXPECT_TRUE(ScriptRuntime::Is<DiscardingDispatcher>(dispatcher));
    // Asking again yields the same dispatcher object, not a new one for each call.
    EXPECT_EQ(MainThreadHost::get_Dispatcher().Get(), dispatcher.Get());
    int runs = 0;
    dispatcher->Enqueue(MainThreadCallback::FromLambda([&runs] { ++runs; }));
    // A host made afterwards and run for one frame shows that the callback was dropped, not kept
    // until a queue existed.
    MainThreadHost::EnsureCreated();
    MainThreadHost::instance->Update();
    EXPECT_EQ(runs, 0);
    // Nothing is checked after these two calls: the test passes if they return without raising,
    // with a null second argument too.
    InertServiceCalls::Signal();
    InertServiceCalls::Send(System::String::FromUtf8("name"), nullptr);
}

TEST_F(MainThreadHostTest, CallbacksFromEightThreadsRunOnceEachOnTheMainThreadInQueueOrder)
{
    MainThreadHost::EnsureCreated();
    const Ref<ActionDispatcher> dispatcher = MainThreadHost::get_Dispatcher();
    ASSERT_TRUE(ScriptRuntime::Is<MainThreadQueue>(dispatcher));
    EXPECT_EQ(QuarnEngine::GameObject::Find(System::String::FromUtf8(MainThreadHost::kObjectName)).Get(),
              MainThreadHost::instance->get_gameObject().Get());

    constexpr int32_t kThreads = 8;
    constexpr int32_t kEach = 50;
    // Each callback records its thread and number; a thread's own callbacks are queued in its order.
    std::vector<std::pair<int32_t, int32_t>> ran;
    // Atomic because the increment would come from several threads at once if callbacks ran where
    // they are queued, which is the failure this counter is there to show.
    std::atomic<int32_t> offMain{0};
    // The callbacks are created here on the main thread; the worker threads only hand them over.
    std::vector<std::vector<Ref<MainThreadCallback>>> callbacks(kThreads);
    for (int32_t t = 0; t < kThreads; ++t)
        for (int32_t i = 0; i < kEach; ++i)
            callbacks[t].push_back(MainThreadCallback::FromLambda(
                [&ran, &offMain, t, i]
                {
                    offMain += ScriptRuntime::IsMainThread() ? 0 : 1;
                    ran.emplace_back(t, i);
                }));
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // A thread the runtime did not start has to be attached before it works with
                // runtime objects, as Enqueue does below.
                ScriptRuntime::AttachCurrentThread();
                // Holds each thread back until go is set, so that they enqueue at the same time
                // and not one after another as they start.
                while (!go)
                    std::this_thread::yield();
                for (const Ref<MainThreadCallback>& callback : callbacks[t])
                    dispatcher->Enqueue(callback);
            });
    go = true;
    // Joining first guarantees that all 400 callbacks (8 threads of 50) are queued before the
    // checks and the single Update.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(ran.empty()); // nothing runs until the frame
    MainThreadHost::instance->Update();
    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(offMain.load(), 0);
    // next[t] is the number expected next from thread t. Threads may interleave freely: (0,0),
    // (3,0), (0,1) passes, while (0,1) ahead of (0,0) fails because next[0] is still 0.
    std::vector<int32_t> next(kThreads, 0);
    for (const auto& [thread, number] : ran)
        EXPECT_EQ(number, next[thread]++);
    // A second frame adds nothing, so the first one emptied the queue.
    MainThreadHost::instance->Update();
    EXPECT_EQ(ran.size(), static_cast<size_t>(kThreads * kEach));
}

// Three callbacks form one batch: the first records 1 and queues a further one, the second raises,
// and the third, which would record 3, never runs.
TEST_F(MainThreadHostTest, ARaisingCallbackEndsItsRunAndTheRestOfItsBatchIsDropped)
{
    MainThreadHost::EnsureCreated();
    const Ref<ActionDispatcher> dispatcher = MainThreadHost::get_Dispatcher();
    std::vector<int> ran;
    dispatcher->Enqueue(MainThreadCallback::FromLambda(
        [&ran, dispatcher]
        {
            ran.push_back(1);
            dispatcher->Enqueue(MainThreadCallback::FromLambda([&ran] { ran.push_back(4); })); // next frame
        }));
    dispatcher->Enqueue(
        MainThreadCallback::FromLambda([] { ScriptRuntime::ThrowInvalidOperation("callback failed"); }));
    dispatcher->Enqueue(MainThreadCallback::FromLambda([&ran] { ran.push_back(3); }));
    // The error leaves Update and reaches its caller; it is not swallowed by the host.
    EXPECT_EQ(RaisedBy([] { MainThreadHost::instance->Update(); }).message, "callback failed");
    EXPECT_EQ(ran, std::vector<int>{1});
    MainThreadHost::instance->Update();
    // 4 still runs because it was queued while the batch was already running and so belongs to the
    // next one; 3 was lost with the failed batch.
    EXPECT_EQ(ran, (std::vector<int>{1, 4}));
}

TEST_F(MainThreadHostTest, ASecondHostDestroysItsOwnObjectAndTheFirstQueueStays)
{
    MainThreadHost::EnsureCreated();
    const Ref<MainThreadHost> first = MainThreadHost::instance;
    const Ref<ActionDispatcher> queue = MainThreadHost::get_Dispatcher();
    const Ref<QuarnEngine::GameObject> later =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("second host"));
    const Ref<MainThreadHost> second = later->AddComponent<MainThreadHost>();
    QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(later.Get())); // what the deferred destroy ends in
    // The reference is still held but tests false once its object has been destroyed.
    EXPECT_FALSE(later);
    // The newcomer has replaced neither the registered host nor the queue, so work handed over
    // through the dispatcher fetched earlier still reaches the first host.
    EXPECT_EQ(MainThreadHost::instance.Get(), first.Get());
    EXPECT_EQ(MainThreadHost::get_Dispatcher().Get(), queue.Get());

    // Destroying the registered host drops its queue: work handed over later is discarded.
    QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(first->get_gameObject().Get()));
    EXPECT_TRUE(ScriptRuntime::Is<DiscardingDispatcher>(MainThreadHost::get_Dispatcher()));
}
} // namespace DiagnosticsTests
