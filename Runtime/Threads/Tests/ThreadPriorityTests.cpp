/*
 * Covers the mapping from priority levels to scheduler numbers, first as plain functions and then
 * on real threads. A level is looked up in a table and clamped to the range the scheduling policy
 * allows, and a reverse lookup turns a number back into a level. The thread tests read policy and
 * priority back through pthread calls and check that the Thread object keeps the level it was
 * given, even where clamping makes all levels equal to the system.
 */
#include "Runtime/ThreadPrimitives/ThreadPriority.h"

#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>

namespace ThreadPriorityTestsImpl
{
struct SchedulingProbe
{
    // Set last, and only when the query succeeded, so a test can tell real values from the -1
    // defaults.
    std::atomic<bool> read{false};
    int policy = -1;
    int priority = -1;
};

void* ReadScheduling(void* userData)
{
    SchedulingProbe* probe = static_cast<SchedulingProbe*>(userData);
    sched_param parameters{};
    if (pthread_getschedparam(pthread_self(), &probe->policy, &parameters) == 0)
    {
        probe->priority = parameters.sched_priority;
        probe->read = true;
    }
    return nullptr;
}

void* LoopUntilQuit(void* userData)
{
    // The user data is the Thread that runs this entry, so that object has to outlive the loop.
    Thread* self = static_cast<Thread*>(userData);
    while (!self->IsQuitSignaled())
        Thread::Sleep(0.001);
    return nullptr;
}
} // namespace ThreadPriorityTestsImpl

TEST(ThreadPriority, MapsLevelsToTableValuesWhenPolicyAllowsThem)
{
    struct Case
    {
        int level;
        int priority;
    };
    // AboveNormal shares Normal's 25, and a level outside 0..5 is treated as Normal.
    const Case cases[] = {{0, 15}, {1, 20}, {2, 25}, {3, 25}, {4, 35}, {5, 45}, {6, 25}, {7, 25}, {-1, 25}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(SchedulingPriorityForLevel(static_cast<ThreadPriority>(c.level)), c.priority);
        // The range 1 to 99 contains every table value, so clamping must change nothing: level 4
        // gives 35 both ways.
        EXPECT_EQ(ClampedSchedulingPriority(static_cast<ThreadPriority>(c.level), 1, 99), c.priority);
    }
}

TEST(ThreadPriority, ClampsIntoPolicyRangeWhenTableValueFallsOutside)
{
    const int otherMin = sched_get_priority_min(SCHED_OTHER);
    const int otherMax = sched_get_priority_max(SCHED_OTHER);
    for (int level = 0; level <= 7; ++level)
    {
        SCOPED_TRACE(level);
        // SCHED_OTHER has the single priority 0 on Linux: every level lands on it.
        EXPECT_EQ(ClampedSchedulingPriority(static_cast<ThreadPriority>(level), otherMin, otherMax), otherMin);
    }
    // A narrow range cuts both ends and keeps what lies inside.
    EXPECT_EQ(ClampedSchedulingPriority(ThreadPriority::Low, 20, 30), 20);
    // Normal's 25 lies inside the range and passes through, while Low's 15 above was raised to 20.
    EXPECT_EQ(ClampedSchedulingPriority(ThreadPriority::Normal, 20, 30), 25);
    // Realtime's 45 lies above the range and is cut to 30.
    EXPECT_EQ(ClampedSchedulingPriority(ThreadPriority::Realtime, 20, 30), 30);
}

TEST(ThreadPriority, MapsAdjustedPriorityBackToKnownLevelOrKeepsLevel)
{
    struct Case
    {
        int priority;
        ThreadPriority expected;
    };
    // The first five priorities are table values and map back to a level. The value 25 belongs to
    // both Normal and AboveNormal and resolves to Normal; 30, 0 and 99 have no entry and return
    // the level passed in.
    const Case cases[] = {{15, ThreadPriority::Low},        {20, ThreadPriority::BelowNormal},
                          {25, ThreadPriority::Normal},     {35, ThreadPriority::High},
                          {45, ThreadPriority::Realtime},   {30, ThreadPriority::AboveNormal},
                          {0, ThreadPriority::AboveNormal}, {99, ThreadPriority::AboveNormal}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.priority);
        // No table value maps back to AboveNormal, so getting it here can only mean that the
        // passed level was kept.
        EXPECT_EQ(LevelForSchedulingPriority(c.priority, ThreadPriority::AboveNormal), c.expected);
    }
}

TEST(ThreadPriority, RunsUnderInheritedPolicyWhenStartedWithAnyStackSize)
{
    // A new thread is expected to take over its creator's policy, so the creator's own settings
    // are the reference for every combination below.
    int creatorPolicy = -1;
    sched_param creatorParameters{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &creatorPolicy, &creatorParameters), 0);
    const uint32_t stackSizes[] = {0, 256 * 1024};
    const ThreadPriority levels[] = {ThreadPriority::Low, ThreadPriority::Normal, ThreadPriority::Realtime};
    for (uint32_t stackSize : stackSizes)
    {
        for (ThreadPriority level : levels)
        {
            SCOPED_TRACE(testing::Message() << "stack " << stackSize << " level " << static_cast<int>(level));
            Thread thread;
            thread.SetPriority(level);
            ThreadPriorityTestsImpl::SchedulingProbe probe;
            thread.Run(&ThreadPriorityTestsImpl::ReadScheduling, &probe, stackSize);
            thread.WaitForExit();
            ASSERT_TRUE(probe.read);
            EXPECT_EQ(probe.policy, creatorPolicy);
            // Under a policy with a single priority, Low, Normal and Realtime all clamp to the
            // creator's number, so one expected value fits them all.
            EXPECT_EQ(probe.priority, creatorParameters.sched_priority);
            // Clamping to the policy's one value is no adjustment by the system: the level stays.
            EXPECT_EQ(thread.GetPriority(), level);
        }
    }
}

TEST(ThreadPriority, KeepsLevelAndSchedulingWhenChangedOnRunningThread)
{
    Thread thread;
    thread.Run(&ThreadPriorityTestsImpl::LoopUntilQuit, &thread);
    const ThreadPriority levels[] = {ThreadPriority::High, ThreadPriority::Low, ThreadPriority::AboveNormal};
    for (ThreadPriority level : levels)
    {
        SCOPED_TRACE(static_cast<int>(level));
        thread.SetPriority(level);
        EXPECT_EQ(thread.GetPriority(), level);
        int policy = -1;
        sched_param parameters{};
        // The handle is valid here because the thread loops until the join at the end of the test.
        ASSERT_EQ(pthread_getschedparam(thread.GetThreadId(), &policy, &parameters), 0);
        // The expected number is computed from the policy the thread really has, which was read
        // back just above.
        EXPECT_EQ(parameters.sched_priority,
                  ClampedSchedulingPriority(level, sched_get_priority_min(policy), sched_get_priority_max(policy)));
    }
    // This compares with the minimum of SCHED_OTHER, 0 on Linux, and so expects the test process
    // to run under that policy.
    EXPECT_EQ(thread.GetPlatformThread().GetReportedPriority(), sched_get_priority_min(SCHED_OTHER));
    // Called without an argument, this also signals quit; otherwise the loop would never end and
    // the join would hang.
    thread.WaitForExit();
}
