// The end-of-frame queues: callbacks run at the end of the current or the next frame, in order, once.
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/BaseClasses/Serialize/EndOfFrameRetirement.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EndOfFrameCallbackTestsLocal
{
// The names of the callbacks in the order they ran.
std::vector<std::string> g_Runs;

// Records its name when run; optionally queues a follow-up from inside its run.
class NamedCallback : public EndOfFrameCallback
{
public:
    explicit NamedCallback(std::string name) : m_Name(std::move(name)) {}
    void Run() override
    {
        g_Runs.push_back(m_Name);
        // The name is recorded before the follow-up is queued, and the queueing happens while a
        // trigger is still running.
        if (m_FollowUp != nullptr)
            QueueEndOfFrameCallback(m_FollowUp, m_FollowUpNextFrame);
    }
    std::string m_Name;
    // Not owned. The tests keep callbacks on their own stack, so each must have run before its
    // test returns.
    EndOfFrameCallback* m_FollowUp = nullptr;
    bool m_FollowUpNextFrame = false;
};

class EndOfFrameCallbackTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Registration has to come first, as the registry can only initialise what it has been
        // given.
        RegisterEndOfFrameCallbackQueue();
        InitCleanupRegistry::ExecuteInitializations();
    }
    void SetUp() override
    {
        // Two triggers are needed to drain leftovers: a callback queued for the next frame runs at
        // the second. Clearing the record afterwards drops whatever names they added.
        EndFrame();
        EndFrame();
        g_Runs.clear();
    }
    static void EndFrame() { TriggerEndOfFrameCallbacks(); }
};
} // namespace EndOfFrameCallbackTestsLocal

using EndOfFrameQueueTest = EndOfFrameCallbackTestsLocal::EndOfFrameCallbackTest;

TEST_F(EndOfFrameQueueTest, RunsCurrentFrameCallbacksInOrderAtTheNextTrigger)
{
    using namespace EndOfFrameCallbackTestsLocal;
    NamedCallback a("a"), b("b");
    ASSERT_TRUE(QueueEndOfFrameCallback(&a, false));
    ASSERT_TRUE(QueueEndOfFrameCallback(&b, false));
    EndFrame();
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"a", "b"}));
    // With nothing queued in between, a second trigger must leave the record at two names.
    EndFrame();
    EXPECT_EQ(g_Runs.size(), 2u) << "each callback runs once";
}

TEST_F(EndOfFrameQueueTest, RunsNextFrameCallbacksOneTriggerLater)
{
    using namespace EndOfFrameCallbackTestsLocal;
    NamedCallback later("later");
    QueueEndOfFrameCallback(&later, true);
    EndFrame();
    // The first trigger ends the current frame and passes over the callback; the second ends the
    // frame it was queued for.
    EXPECT_TRUE(g_Runs.empty());
    EndFrame();
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"later"}));
}

TEST_F(EndOfFrameQueueTest, RunsFollowUpQueuedForNextFrameFromACallbackOneTriggerLater)
{
    using namespace EndOfFrameCallbackTestsLocal;
    NamedCallback followUp("follow-up");
    NamedCallback first("first");
    first.m_FollowUp = &followUp;
    // Queued from inside the first trigger, the follow-up counts that frame as current and so
    // waits for the second.
    first.m_FollowUpNextFrame = true;
    QueueEndOfFrameCallback(&first, false);
    EndFrame();
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"first"})) << "not in the same trigger";
    EndFrame();
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"first", "follow-up"}));
}

TEST_F(EndOfFrameQueueTest, RunsCallbackQueuedAfterTheTriggerAtTheEndOfTheNextFrame)
{
    using namespace EndOfFrameCallbackTestsLocal;
    EndFrame(); // this frame's trigger has run
    NamedCallback late("late");
    // False means the next trigger to come, even when one has just run.
    QueueEndOfFrameCallback(&late, false);
    EXPECT_TRUE(g_Runs.empty());
    EndFrame();
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"late"}));
}

namespace EndOfFrameCallbackTestsLocal
{
int g_Retired = 0;
void CountRetirement(void* userData)
{
    ++*static_cast<int*>(userData);
}
} // namespace EndOfFrameCallbackTestsLocal

TEST_F(EndOfFrameQueueTest, RetiresSerializationMemoryAtTheEndOfTheNextFrame)
{
    using namespace EndOfFrameCallbackTestsLocal;
    ASSERT_TRUE(HasEndOfFrameRetirementHook()) << "the queues serve the serialization layer while they exist";
    int retired = 0;
    // The address of a local is handed over, so both triggers must happen before the test returns.
    ASSERT_TRUE(RetireAtEndOfNextFrame(&CountRetirement, &retired));
    EndFrame();
    EXPECT_EQ(retired, 0) << "lock-free readers may still hold it during the next frame";
    EndFrame();
    EXPECT_EQ(retired, 1);
}
