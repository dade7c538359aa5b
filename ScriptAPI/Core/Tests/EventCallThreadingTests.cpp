/*
 * Checks that an EventCall loses no callback when several threads add to it or remove from it at
 * once. Threads change the shared list concurrently, then the main thread invokes it alone and
 * compares two global counters with the expected totals.
 */
#include "ScriptAPI/Core/Events/EventCalls.h"

#include "ScriptAPI/Core/Tests/ScriptAPITestRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace EventCallThreadingTests
{
using namespace ScriptRuntime;
using QuarnEngine::Events::EventCall;

std::atomic<int32_t> g_FirstCalls{0};
std::atomic<int32_t> g_SecondCalls{0};
void First()
{
    // Relaxed order is enough, as only the total matters and it is read after Invoke returns.
    g_FirstCalls.fetch_add(1, std::memory_order_relaxed);
}
void Second()
{
    g_SecondCalls.fetch_add(1, std::memory_order_relaxed);
}

// Runs body on several attached threads at once; their released objects die only after all stopped,
// since another thread may still be reading one of them.
template <class Body> void RunOnThreads(int threadCount, Body body)
{
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(
            [&]
            {
                // Comes first because the body creates and releases runtime objects on this
                // thread.
                AttachCurrentThread();
                body();
                finished.fetch_add(1);
                // Holds each thread here until every body has ended, so no release below can free
                // an object another thread is reading.
                while (finished.load() < threadCount)
                    std::this_thread::yield();
                DrainDeferredReleases();
            });
    for (std::thread& thread : threads)
        thread.join();
}

TEST(EventCall, CallbacksAddedAndRemovedFromSeveralThreadsAreAllKept)
{
    ScriptAPITests::EnsureCoreModuleScripts();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 100;
    // This initial Second callback is the extra one in the expected totals.
    Ref<EventCall> call = New<EventCall>(System::Action<>::Static<&Second>());

    RunOnThreads(kThreads,
                 [&]
                 {
                     for (int i = 0; i < kPerThread; ++i)
                     {
                         call->add_callback(System::Action<>::Static<&First>());
                         call->add_callback(System::Action<>::Static<&Second>());
                     }
                 });
    // Clears counts left by an earlier run of the test in the same process.
    g_FirstCalls = 0;
    g_SecondCalls = 0;
    call->Invoke();
    // Four threads adding 100 each give 400 First calls, and 401 Second calls with the initial
    // one.
    EXPECT_EQ(g_FirstCalls.load(), kThreads * kPerThread);
    EXPECT_EQ(g_SecondCalls.load(), kThreads * kPerThread + 1);

    // Every thread removes what it added of one kind: only the other kind (and the first) stays.
    RunOnThreads(kThreads,
                 [&]
                 {
                     // 400 removals meet 400 additions, so First drops to zero while the
                     // interleaved Second callbacks must all survive.
                     for (int i = 0; i < kPerThread; ++i)
                         call->remove_callback(System::Action<>::Static<&First>());
                 });
    g_FirstCalls = 0;
    g_SecondCalls = 0;
    call->Invoke();
    EXPECT_EQ(g_FirstCalls.load(), 0);
    EXPECT_EQ(g_SecondCalls.load(), kThreads * kPerThread + 1);
    DrainDeferredReleases();
}
} // namespace EventCallThreadingTests
