// The preload manager: which operation the loading thread takes next, when the main thread
// completes them (activation held or allowed, must-complete, blocking waits), operations that
// hold the thread until they are integrated, and stopping with work left.
#include "Runtime/Misc/PreloadManager/PreloadManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Misc/PreloadManager/PreloadManagerOperation.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PreloadManagerTestsLocal
{
// What happened, in order, across both threads.
class EventLog
{
public:
    // Called from the loading thread by Perform and from the main thread by the integration steps;
    // the lock gives their events one common order.
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(event);
    }
    // Returns a copy made under the lock, so a test can walk it while the loading thread goes on
    // adding.
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
};

// An operation that logs each step under its name and answers the manager's questions from fields
// the test sets. Two atomics let a test stop the loading thread inside Perform and see that it got
// there.
class PreloadTestOperation final : public PreloadManagerOperation
{
public:
    PreloadTestOperation(EventLog& log, const char* name) : PreloadManagerOperation(kMemTest), m_Log(log), m_Name(name) {}

    void Perform() override
    {
        // Set before the hold, so it means that Perform was entered, not that it finished; the log
        // entry comes only after the hold is lifted.
        m_Performing = true;
        while (m_HoldPerform.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_Log.Add(m_Name + ".perform");
    }
    void IntegrateMainThread() override { m_Log.Add(m_Name + ".integrate"); }
    bool GetAllowSceneActivation() override { return m_Allow; }
    void SetAllowSceneActivation(bool allow) override { m_Allow = allow; }
    bool MustCompleteNextFrame() override { return m_MustComplete; }
    bool AllowsThreadToContinue() override { return m_ThreadContinues; }
    // Refuses the first m_SlicesLeft time-sliced steps, as a scene's held step or a long integration.
    bool IntegrateTimeSliced(int32_t) override
    {
        // With m_SlicesLeft at 3, three calls log a slice and return false, and the fourth returns
        // true. The time budget passed in is ignored.
        if (m_SlicesLeft == 0)
            return true;
        --m_SlicesLeft;
        m_Log.Add(m_Name + ".slice");
        return false;
    }

    // A test that sets this must clear it again, or Perform never returns.
    std::atomic<bool> m_HoldPerform{false};
    std::atomic<bool> m_Performing{false};
    // The defaults describe an operation that nothing delays. These fields are plain, not atomic:
    // tests set them before the first update starts the loading thread, except that one test
    // allows a held activation between two updates.
    bool m_Allow = true;
    bool m_MustComplete = false;
    bool m_ThreadContinues = true;
    int32_t m_SlicesLeft = 0;

private:
    // Private, so a test cannot delete an operation directly and has to drop its reference with
    // Release.
    ~PreloadTestOperation() override = default;

    EventLog& m_Log;
    std::string m_Name;
};

// Waits (bounded) until the condition holds; the loading thread needs a moment.
template <class Condition> bool WaitUntil(Condition condition)
{
    // Up to 5000 sleeps of at least 1 ms, so about five seconds or more before giving up. The
    // condition runs many times and must have no side effects.
    for (int i = 0; i < 5000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asked once more, so a condition that came true during the last sleep still counts.
    return condition();
}

class PreloadManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // TearDown leaves the script runtime running, so a later test finds it initialized.
        if (!ScriptRuntime::IsInitialized())
            ScriptRuntime::Initialize();
        m_Manager = QUARN_NEW(PreloadManager, kMemTest);
    }
    void TearDown() override
    {
        // The manager goes first, while the test's references still keep the operations alive. The
        // log they write to is a member of the fixture and outlives both.
        QUARN_DELETE(m_Manager, kMemTest);
        for (PreloadTestOperation* operation : m_Operations)
            operation->Release();
    }
    // Queued; the test keeps a reference.
    PreloadTestOperation* Queue(const char* name, int32_t priority = 0)
    {
        PreloadTestOperation* operation = QUARN_NEW_ARGS(PreloadTestOperation, kMemTest, m_Log, name);
        // Set before AddToQueue, so the operation is queued with its final priority. Other fields
        // can still be set on the returned pointer, as no thread runs before the first update.
        operation->SetPriority(priority);
        m_Operations.push_back(operation);
        m_Manager->AddToQueue(operation);
        return operation;
    }
    // Updates like frames until nothing is pending (bounded).
    void RunFrames(int frames)
    {
        // Reaching the bound is not a failure here; the caller's own checks must notice work that
        // is left. An operation whose activation stays held uses up all the frames.
        for (int i = 0; i < frames && m_Manager->HasPendingOperations(); ++i)
        {
            m_Manager->UpdatePreloading();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    EventLog m_Log;
    PreloadManager* m_Manager = nullptr;
    std::vector<PreloadTestOperation*> m_Operations;
};
} // namespace PreloadManagerTestsLocal

using namespace PreloadManagerTestsLocal;

TEST_F(PreloadManagerTest, TakesHighestPriorityFirstAndTiesInQueueOrder)
{
    Queue("a");
    Queue("b");
    Queue("urgent", 5);
    Queue("c");
    RunFrames(5000);
    std::vector<std::string> performed;
    std::vector<std::string> integrated;
    // The two kinds are compared apart because the threads interleave: a.perform may land before
    // or after urgent.integrate.
    for (const std::string& event : m_Log.Get())
        (event.find(".perform") != std::string::npos ? performed : integrated).push_back(event);
    EXPECT_EQ(performed, (std::vector<std::string>{"urgent.perform", "a.perform", "b.perform", "c.perform"}));
    EXPECT_EQ(integrated,
              (std::vector<std::string>{"urgent.integrate", "a.integrate", "b.integrate", "c.integrate"}))
        << "completed in the order the thread took them";
    for (PreloadTestOperation* operation : m_Operations)
        EXPECT_TRUE(operation->IsDone());
}

TEST_F(PreloadManagerTest, NothingLoadsBeforeTheFirstUpdateFindsQueuedWork)
{
    PreloadTestOperation* operation = Queue("a");
    // Time for a thread started too early to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(m_Manager->IsThreadRunning());
    EXPECT_FALSE(operation->m_Performing.load());
    m_Manager->UpdatePreloading();
    EXPECT_TRUE(m_Manager->IsThreadRunning());
    // A quick thread may finish before the update looks at the head, and the update then completes
    // the operation at once: either later status shows the thread did the work.
    EXPECT_TRUE(WaitUntil([&] { return operation->GetStatus() != PreloadManagerOperation::kQueued; }));
    const std::vector<std::string> events = m_Log.Get();
    ASSERT_FALSE(events.empty());
    // Only the first event is fixed, since the update may already have added a.integrate.
    EXPECT_EQ(events.front(), "a.perform");
}

TEST_F(PreloadManagerTest, HeldActivationBlocksLaterCompletionsUntilAllowedOrWaitedFor)
{
    PreloadTestOperation* held = Queue("held");
    held->m_Allow = false;
    PreloadTestOperation* later = Queue("later");
    // The held operation stays pending, so all 200 frames run.
    RunFrames(200);
    EXPECT_TRUE(WaitUntil([&] { return later->GetStatus() == PreloadManagerOperation::kThreadWorkDone; }))
        << "later operations still finish their loading-thread work";
    // One more update now that the later operation is known to be ready: if it is still not done,
    // the held one ahead of it is the reason, not a slow thread.
    m_Manager->UpdatePreloading();
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(later->IsDone());

    held->m_Allow = true;
    m_Manager->UpdatePreloading();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(later->IsDone()) << "the frame's budget goes on to the next operation";
}

TEST_F(PreloadManagerTest, BlockingWaitCompletesHeldActivations)
{
    PreloadTestOperation* held = Queue("held");
    held->m_Allow = false;
    PreloadTestOperation* later = Queue("later");
    // No update came before, so the wait itself has to get the loading started, and nothing ever
    // allows the held activation.
    m_Manager->WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(later->IsDone());
    EXPECT_FALSE(m_Manager->HasPendingOperations());
}

// A step that completes nothing after the thread's work is done (the integration still to finish)
// steps again: every slice is taken, in queue order, by the one wait.
TEST_F(PreloadManagerTest, BlockingWaitTakesEveryIntegrationSliceOfOperationsInQueueOrder)
{
    const int32_t slices[] = {0, 1, 3};
    const char* const names[] = {"none", "one", "three"};
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(slices); ++i)
    {
        Queue(names[i])->m_SlicesLeft = slices[i];
        // For 0, 1 and 3 slices the list becomes none.integrate, one.slice, one.integrate, three
        // slices of "three", three.integrate.
        for (int32_t slice = 0; slice < slices[i]; ++slice)
            expected.push_back(std::string(names[i]) + ".slice");
        expected.push_back(std::string(names[i]) + ".integrate");
    }
    m_Manager->WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(m_Manager->HasPendingOperations());
    std::vector<std::string> integration;
    for (const std::string& event : m_Log.Get())
        if (event.find(".perform") == std::string::npos)
            integration.push_back(event);
    EXPECT_EQ(expected, integration);
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameTurnsTheUpdateIntoABlockingWait)
{
    PreloadTestOperation* first = Queue("first");
    first->m_Allow = false;
    // The flag is on the second operation, behind a held one, so the update must look past the
    // head of the queue and complete both.
    Queue("second")->m_MustComplete = true;
    m_Manager->UpdatePreloading();
    EXPECT_FALSE(m_Manager->HasPendingOperations());
    EXPECT_TRUE(first->IsDone());
}

TEST_F(PreloadManagerTest, OperationThatHoldsTheThreadRunsBeforeAnyLaterPerform)
{
    PreloadTestOperation* unload = Queue("unload");
    unload->m_ThreadContinues = false;
    Queue("next");
    {
        // Held at its first operation until this step is over, so the step finds nothing to
        // complete and only the thread moves on.
        Mutex::AutoLock hold(m_Manager->GetSuspensionMutex());
        m_Manager->UpdatePreloadingSingleStep(0, 0);
        ASSERT_TRUE(m_Manager->IsThreadRunning());
    }
    ASSERT_TRUE(WaitUntil([&] { return unload->GetStatus() == PreloadManagerOperation::kThreadWorkDone; }));
    // Time for a thread that did not wait to log next.perform.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_Log.Get(), (std::vector<std::string>{"unload.perform"})) << "the thread waits for the main thread";
    RunFrames(5000);
    // The whole log can be compared here, because next.perform cannot come before
    // unload.integrate.
    EXPECT_EQ(m_Log.Get(),
              (std::vector<std::string>{"unload.perform", "unload.integrate", "next.perform", "next.integrate"}));
}

TEST_F(PreloadManagerTest, StopCompletesTakenOperationsAndDropsQueuedOnesWithTheirCleanUp)
{
    // Static because the callbacks are plain function pointers and cannot capture; reset below so
    // that a repeated run starts from zero.
    static int s_Resumed = 0;
    static int s_CleanedUp = 0;
    s_Resumed = s_CleanedUp = 0;
    PreloadTestOperation* taken = Queue("taken");
    taken->m_HoldPerform = true;
    taken->m_Allow = false;
    PreloadTestOperation* queued = Queue("queued");
    queued->SetCoroutineCallback([](Object*, void*) { ++s_Resumed; }, nullptr, nullptr, [](void*) { ++s_CleanedUp; });
    m_Manager->UpdatePreloadingSingleStep(0, 0);
    // Stop must find the first operation inside Perform and the second still queued.
    ASSERT_TRUE(WaitUntil([&] { return taken->m_Performing.load(); }));
    // Let go only once Stop has begun: released before, the thread would go on to the queued one.
    std::thread release([&] {
        // EXPECT rather than ASSERT: after a timeout the hold is still lifted, where an early
        // return would leave Perform looping.
        EXPECT_TRUE(WaitUntil([&] { return m_Manager->IsStopping(); }));
        taken->m_HoldPerform = false;
    });
    // Perform is still held when this is called, so the release has to come from another thread.
    m_Manager->Stop();
    release.join();
    EXPECT_TRUE(taken->IsDone()) << "completed although its activation was held";
    EXPECT_FALSE(queued->IsDone());
    EXPECT_EQ(s_Resumed, 0);
    EXPECT_EQ(s_CleanedUp, 1);
    EXPECT_FALSE(m_Manager->HasPendingOperations());
    EXPECT_FALSE(m_Manager->IsThreadRunning());
}

TEST(PreloadManager, BudgetFollowsTheLoadingThreadsPriority)
{
    struct Case
    {
        int level;
        int32_t budget;
    };
    // The budget does not simply rise with the level: 2 gives 10, 3 drops to 4, 4 gives 50, and 5
    // is back at 4.
    const Case cases[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level=" << c.level);
        EXPECT_EQ(PreloadManager::BudgetForPriority(static_cast<ThreadPriority>(c.level)), c.budget);
    }
}
