// The player loop: the step table and the default tree, the executor (empty and late-filled slots,
// the FixedUpdate condition), the recursion guard, the pending loop, and the player's behaviour
// and end-of-frame steps.
#include "Runtime/Misc/PlayerLoop.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/PlayerProfilerMarkers.h"
#include "Runtime/Misc/Tests/PlayerLoopTestSupport.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/String.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace PlayerLoopTestsCpp
{
// The indices of the steps that ran, in the order they ran. The step callbacks take no arguments
// and capture nothing, so they report through this global.
std::vector<int32_t> g_Steps;

// A callback is not told which step it serves, so the index is made part of the function: one
// instance for each step, each pushing its own number.
template <int32_t I> void RecordStep()
{
    g_Steps.push_back(I);
}

// Expands the index sequence into one function pointer per index, so that element i of the array
// records i.
template <size_t... I> std::array<PlayerLoopCallback, sizeof...(I)> MakeRecorders(std::index_sequence<I...>)
{
    return {&RecordStep<static_cast<int32_t>(I)>...};
}

const std::array<PlayerLoopCallback, kPlayerLoopStepCount> kRecorders =
    MakeRecorders(std::make_index_sequence<kPlayerLoopStepCount>());

// Every test starts with an empty step table and no loop, and leaves the same.
class PlayerLoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before ClearSlots, or the copy restored in TearDown would be an empty table and
        // later tests would lose the player's steps.
        memcpy(&m_Saved, &GetPlayerLoopStepTable(), sizeof(m_Saved));
        ClearSlots();
        FreePlayerLoops();
        g_Steps.clear();
        g_LoopCalls.clear();
    }
    void TearDown() override
    {
        // Dropping the loop makes the next PlayerLoop call build its tree again, so no test sees
        // the tree or the pending loop of another.
        FreePlayerLoops();
        memcpy(&GetPlayerLoopStepTable(), &m_Saved, sizeof(m_Saved));
    }
    static void ClearSlots()
    {
        for (PlayerLoopCallback& slot : GetPlayerLoopStepTable().callbacks)
            slot = nullptr;
    }
    static PlayerLoopCallback& Slot(int32_t step) { return GetPlayerLoopStepTable().callbacks[step]; }

    PlayerLoopStepTable m_Saved;
};

std::vector<int32_t> AllStepsExceptFixed()
{
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < kPlayerLoopStepCount; ++i)
        if (GetPlayerLoopStepPhase(i) != kPlayerLoopFixedUpdate)
            steps.push_back(i);
    return steps;
}
} // namespace PlayerLoopTestsCpp

using namespace PlayerLoopTestsCpp;

// The samples pin the first and last step and both sides of several phase borders, such as 35 and
// 36 between EarlyUpdate and FixedUpdate.
TEST(PlayerLoopStepTable, QualifiedNamesAreUniqueAndFindTheirIndex)
{
    struct Case
    {
        int32_t index;
        const char* qualifiedName;
    };
    const Case cases[] = {{0, "Initialization/PlayerUpdateTime"},
                          {4, "Initialization/XREarlyUpdate"},
                          {5, "EarlyUpdate/PollPlayerConnection"},
                          {10, "EarlyUpdate/ExecuteMainThreadJobs"},
                          {13, "EarlyUpdate/ClearLines"},
                          {23, "EarlyUpdate/UpdateCanvasRectTransform"},
                          {35, "EarlyUpdate/PerformanceAnalyticsUpdate"},
                          {36, "FixedUpdate/ClearLines"},
                          {47, "FixedUpdate/ScriptRunDelayedFixedFrameRate"},
                          {48, "PreUpdate/PhysicsUpdate"},
                          {56, "PreUpdate/UpdateVideo"},
                          {58, "Update/ScriptRunDelayedDynamicFrameRate"},
                          {61, "PreLateUpdate/AIUpdatePostScript"},
                          {69, "PreLateUpdate/ScriptRunBehaviourLateUpdate"},
                          {70, "PostLateUpdate/PlayerSendFrameStarted"},
                          {72, "PostLateUpdate/ScriptRunDelayedDynamicFrameRate"},
                          {75, "PostLateUpdate/UpdateCanvasRectTransform"},
                          {88, "PostLateUpdate/UpdateVideo"},
                          {101, "PostLateUpdate/TriggerEndOfFrameCallbacks"},
                          {109, "PostLateUpdate/ProfilerEndFrame"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.qualifiedName);
        EXPECT_STREQ(GetPlayerLoopStepQualifiedName(c.index), c.qualifiedName);
        EXPECT_EQ(FindPlayerLoopStep(c.qualifiedName), c.index);
    }
    // The round trip proves uniqueness: if two steps shared a name, the look-up would return one
    // index for both and the other step would fail here.
    for (int32_t i = 0; i < kPlayerLoopStepCount; ++i)
        EXPECT_EQ(FindPlayerLoopStep(GetPlayerLoopStepQualifiedName(i)), i) << i;
    EXPECT_EQ(FindPlayerLoopStep("ClearLines"), -1); // a bare name is ambiguous
    EXPECT_EQ(FindPlayerLoopStep(nullptr), -1);
    // The count itself is the first index past the end; it and a negative index give null rather
    // than a neighbouring entry.
    EXPECT_EQ(GetPlayerLoopStepQualifiedName(kPlayerLoopStepCount), nullptr);
    EXPECT_EQ(GetPlayerLoopStepQualifiedName(-1), nullptr);
}

TEST_F(PlayerLoopTest, DefaultTreeHoldsSevenPhasesWithTheirStepSlotsInOrder)
{
    // The default tree is built by the first frame, so one has to run before the tree can be
    // looked at.
    PlayerLoop();
    const PlayerLoopNodes& nodes = GetDefaultPlayerLoop();
    // One root, 7 phases and 110 steps, stored as a flat array in depth-first order. A subtree
    // size leaves out the node itself, so the root has 117.
    ASSERT_EQ(nodes.size(), 118u);
    EXPECT_EQ(GetCurrentPlayerLoop(), &nodes);
    EXPECT_EQ(nodes[0].m_SubtreeSize, 117u);
    // Steps per phase, in phase order; they add up to 110. Adding or moving a step changes these,
    // the node counts above and the sampled indices of the name test.
    const uint64_t phaseSizes[] = {5, 31, 12, 9, 4, 9, 40};
    size_t next = 1;
    int32_t step = 0;
    for (int32_t phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        SCOPED_TRACE(GetPlayerLoopPhaseName(phase));
        EXPECT_EQ(nodes[next].m_SubtreeSize, phaseSizes[phase]);
        EXPECT_EQ(nodes[next].m_CallbackSlot, nullptr);
        // Only the fixed phase may repeat or be skipped in a frame, so it alone carries a loop
        // condition.
        EXPECT_EQ(nodes[next].m_LoopCondition != nullptr, phase == kPlayerLoopFixedUpdate);
        // The phase's steps follow it directly. The first phase is node 1 with 5 steps, so its
        // steps are nodes 2 to 6 and end is 7, the next phase.
        const size_t end = next + 1 + phaseSizes[phase];
        for (++next; next < end; ++next, ++step)
        {
            // A node points at the table's slot and does not copy the callback, which is why a
            // slot filled after the tree was built still takes effect.
            EXPECT_EQ(nodes[next].m_CallbackSlot, &GetPlayerLoopStepTable().callbacks[step]);
            EXPECT_EQ(nodes[next].m_SubtreeSize, 0u);
        }
    }
    EXPECT_EQ(step, kPlayerLoopStepCount);
}

TEST_F(PlayerLoopTest, EveryFilledStepRunsOnceInIndexOrderWithOneDueFixedStep)
{
    FakeLoopClock clock;
    ScopedTimeManager time;
    for (int32_t i = 0; i < kPlayerLoopStepCount; ++i)
        Slot(i) = kRecorders[i];
    // This step has to do its real work besides recording itself: the fixed phase's condition
    // depends on the time manager, which is moved on here.
    Slot(kInitializationPlayerUpdateTime) = [] {
        g_Steps.push_back(kInitializationPlayerUpdateTime);
        GetTimeManager().Update();
    };
    PlayerLoop(); // the first frame after a reset takes the nominal step: one fixed step is due
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < kPlayerLoopStepCount; ++i)
        expected.push_back(i);
    // Equality with the plain index sequence checks three things at once: no step is left out,
    // none runs twice, and the phases come in table order.
    EXPECT_EQ(g_Steps, expected);
}

TEST_F(PlayerLoopTest, FixedPhaseRunsOncePerDueStepAndNotAtAllWhenNoneIsDue)
{
    FakeLoopClock clock;
    ScopedTimeManager time;
    Slot(kInitializationPlayerUpdateTime) = [] { GetTimeManager().Update(); };
    Slot(kFixedUpdateClearLines) = kRecorders[kFixedUpdateClearLines];
    // The first frames after a reset take the nominal step; from then on real time counts.
    PlayerLoop();
    // Two frames of exactly one step each bring the loop onto the real clock with no time left
    // over for the cases below.
    clock.Advance(0.02);
    PlayerLoop();
    clock.Advance(0.02);
    PlayerLoop();
    struct Case
    {
        double advance;
        size_t fixedSteps;
    };
    // 0.02 s steps: a short frame runs none, a stall runs one pass per due step.
    const Case cases[] = {{0.005, 0}, {0.1, 5}, {0.001, 0}};
    // The cases build on each other. 0.005 s is below a step and is carried over; with 0.1 s more,
    // 0.105 s holds five steps and leaves 0.005; another 0.001 gives 0.006, again too little.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.advance);
        g_Steps.clear();
        const double fixedBefore = time->GetFixedTime();
        clock.Advance(c.advance);
        PlayerLoop();
        EXPECT_EQ(g_Steps.size(), c.fixedSteps);
        EXPECT_NEAR(time->GetFixedTime() - fixedBefore, 0.02 * c.fixedSteps, 1e-6); // a float step
        // Fixed time may lag behind the frame's time by less than a step but must not run ahead of
        // it.
        EXPECT_LE(time->GetFixedTime(), time->GetFrameTime());
    }
}

TEST_F(PlayerLoopTest, EmptySlotIsSkippedAndSlotFilledAfterBuildRunsNextFrame)
{
    PlayerLoop(); // built with every slot empty
    EXPECT_TRUE(g_Steps.empty());
    // The tree is not rebuilt here; the executor reads the slot when it reaches the node.
    Slot(kUpdateScriptRunBehaviourUpdate) = kRecorders[kUpdateScriptRunBehaviourUpdate];
    PlayerLoop();
    EXPECT_EQ(g_Steps, std::vector<int32_t>{kUpdateScriptRunBehaviourUpdate});
}

TEST_F(PlayerLoopTest, ReenteringFromAStepIsRefusedAndTheOuterFrameGoesOn)
{
    LogCapture log;
    // Two nested calls, so that the test also shows that the first refusal leaves the guard set:
    // if it were cleared, the second call would run a whole frame inside this one.
    Slot(kPreUpdateAIUpdate) = [] {
        g_Steps.push_back(kPreUpdateAIUpdate);
        PlayerLoop();
        PlayerLoop();
    };
    // A recorder in the last step shows that the outer frame went on to its end after the
    // refusals.
    Slot(kPostLateUpdateProfilerEndFrame) = kRecorders[kPostLateUpdateProfilerEndFrame];
    PlayerLoop();
    EXPECT_EQ(g_Steps, (std::vector<int32_t>{kPreUpdateAIUpdate, kPostLateUpdateProfilerEndFrame}));
    size_t refusals = 0;
    // Each comparison adds 0 or 1, so the sum is the number of matching log entries.
    for (const auto& entry : log.GetEntries())
        refusals += strstr(entry.message.c_str(), "PlayerLoop internal function has been called recursively") != nullptr;
    EXPECT_EQ(refusals, 2u); // once per attempt
    EXPECT_FALSE(IsInsidePlayerLoop());
    g_Steps.clear();
    // The step would call PlayerLoop again, so it is emptied to leave a plain frame.
    Slot(kPreUpdateAIUpdate) = nullptr;
    PlayerLoop(); // the guard was cleared
    EXPECT_EQ(g_Steps, std::vector<int32_t>{kPostLateUpdateProfilerEndFrame});
}

TEST_F(PlayerLoopTest, ReinstalledDefaultLoopIsPendingUntilTheNextFrameStarts)
{
    // Asks for the loop from inside a running frame. The running tree has to stay current, since
    // the executor is still walking it.
    Slot(kUpdateDirectorUpdate) = [] {
        ReinstallDefaultPlayerLoop();
        // Not switched while the loop runs.
        EXPECT_EQ(GetPendingPlayerLoop(), &GetDefaultPlayerLoop());
        EXPECT_EQ(GetCurrentPlayerLoop(), &GetDefaultPlayerLoop());
        g_Steps.push_back(kUpdateDirectorUpdate);
    };
    Slot(kPostLateUpdateProfilerEndFrame) = kRecorders[kPostLateUpdateProfilerEndFrame];
    PlayerLoop();
    EXPECT_EQ(g_Steps, (std::vector<int32_t>{kUpdateDirectorUpdate, kPostLateUpdateProfilerEndFrame}));
    // The frame that made the request ends without taking it up; the switch waits for the next
    // start.
    EXPECT_EQ(GetPendingPlayerLoop(), &GetDefaultPlayerLoop());
    // Left in place, the step would make the loop pending again during the next frame and hide
    // that its start had cleared the request.
    Slot(kUpdateDirectorUpdate) = nullptr;
    PlayerLoop();
    EXPECT_EQ(GetPendingPlayerLoop(), nullptr);
    EXPECT_EQ(GetCurrentPlayerLoop(), &GetDefaultPlayerLoop());

    // Quitting reinstalls it through the global callback list the first frame registered in.
    GetGlobalCallbacks().playerQuitting.Invoke();
    EXPECT_EQ(GetPendingPlayerLoop(), &GetDefaultPlayerLoop());
    FreePlayerLoops();
    // Freeing also takes the callback out of the quitting list, so a later quit does not reach a
    // loop that is gone.
    EXPECT_FALSE(GetGlobalCallbacks().playerQuitting.IsRegistered(ReinstallDefaultPlayerLoop));
    EXPECT_EQ(GetPendingPlayerLoop(), nullptr);
    EXPECT_EQ(GetCurrentPlayerLoop(), nullptr);
}

TEST_F(PlayerLoopTest, BehavioursGetFixedUpdatePerDueStepThenUpdateThenLateUpdate)
{
    FakeLoopClock clock;
    ScopedTimeManager time;
    RegisterPlayerCallbacks();
    LoopTestBehaviour* behaviour = Object::Produce<LoopTestBehaviour>();
    behaviour->m_Label = "B";
    behaviour->AddToManager();
    for (int frame = 0; frame < 3; ++frame) // past the nominal first frames, one step each
    {
        g_LoopCalls.clear();
        PlayerLoop();
        clock.Advance(0.02);
        EXPECT_EQ(g_LoopCalls, (std::vector<std::string>{"FixedUpdate:B", "Update:B", "LateUpdate:B"}));
    }
    g_LoopCalls.clear();
    // The last pass of the loop above already left 0.02 s on the clock, which makes 0.045 s for
    // this frame. Two steps use 0.04 and 0.005 stays over.
    clock.Advance(0.025); // two steps due (0.04 of 0.045)
    PlayerLoop();
    EXPECT_EQ(g_LoopCalls,
              (std::vector<std::string>{"FixedUpdate:B", "FixedUpdate:B", "Update:B", "LateUpdate:B"}));
    g_LoopCalls.clear();
    // With the 0.005 s left over this makes 0.006 s, less than a step, so FixedUpdate is not
    // called while the per-frame calls still are.
    clock.Advance(0.001);
    PlayerLoop();
    EXPECT_EQ(g_LoopCalls, (std::vector<std::string>{"Update:B", "LateUpdate:B"}));
    behaviour->RemoveFromManager();
    DestroySingleObject(behaviour);
}

// Without loaded script assemblies (no scripting manager) the frame has no script side to call: it
// logs nothing.
TEST_F(PlayerLoopTest, AFrameWithoutScriptAssembliesLogsNothing)
{
    // A precondition on the tests run before: each one that starts a scripting manager has to
    // destroy it again.
    ASSERT_EQ(GetScriptingManagerPtr(), nullptr);
    FakeLoopClock clock;
    ScopedTimeManager time;
    RegisterPlayerCallbacks();
    // The capture begins after the set-up, so that only messages of the frame itself count.
    LogCapture capture;
    PlayerLoop();
    for (const CapturedLogEntry& entry : capture.GetEntries())
        ADD_FAILURE() << "logged: " << entry.message.c_str();
}

TEST_F(PlayerLoopTest, ScriptObjectDroppedDuringAFrameIsDestroyedByItsEnd)
{
    // The runtime may already have been started by an earlier test in the same process.
    if (!ScriptRuntime::IsInitialized())
    {
        ASSERT_TRUE(ScriptRuntime::Initialize());
    }
    // Releases still waiting from earlier work would be carried out during the frame and lower the
    // count, so they are drained before the baseline is taken.
    ScriptRuntime::DrainDeferredReleases();
    const int64_t liveBefore = ScriptRuntime::GetHeapStatistics().liveObjects;
    static int64_t s_LiveDuringFrame = 0;
    Slot(kUpdateScriptRunBehaviourUpdate) = [] {
        // A fresh object nothing refers to: the runtime keeps it until the next safe point.
        ScriptRuntime::NewStringFromUtf8("dropped", 7);
        s_LiveDuringFrame = ScriptRuntime::GetHeapStatistics().liveObjects;
    };
    PlayerLoop();
    // The object is still alive inside the step; back at the baseline after the frame, it was
    // released between the step and the frame's end.
    EXPECT_EQ(s_LiveDuringFrame, liveBefore + 1);
    EXPECT_EQ(ScriptRuntime::GetHeapStatistics().liveObjects, liveBefore);
    EXPECT_EQ(ScriptRuntime::GetDeferredReleaseCount(), 0u);
}

TEST_F(PlayerLoopTest, WorldPlayingAtFrameStartIsRecordedBeforeTheSteps)
{
    // Static so that the captureless step can write it. The second frame overwrites the true of
    // the first, so the final false is a fresh reading.
    static bool s_Seen = false;
    Slot(kInitializationSynchronizeState) = [] { s_Seen = WasPlayingAtFrameStart(); };
    PlayerLoop();
    EXPECT_TRUE(s_Seen); // the world plays from the start in this engine
    SetIsPlaying(false);
    PlayerLoop();
    // The flag is not part of what the fixture restores, so it is set back here.
    SetIsPlaying(true);
    EXPECT_FALSE(s_Seen) << "a host that stops the world";
}

// Shows that each delayed-call mode is served by its own step, and that a call runs after the
// behaviours' method of the same phase.
TEST_F(PlayerLoopTest, DelayedCallsRunInTheStepsOfTheirModes)
{
    FakeLoopClock clock;
    ScopedTimeManager time;
    RegisterPlayerCallbacks();
    DelayedCallManager* calls = Object::Produce<DelayedCallManager>(0, kMemBaseObject, ObjectCreationMode::Default);
    calls->Reset();
    calls->AwakeFromLoad(AwakeFromLoadMode::Default);
    // The steps find the manager through its context slot, so it must be there before the frame
    // runs.
    SetManagerInContext(kDelayedCallManagerSlot, calls);
    LoopTestBehaviour* owner = Object::Produce<LoopTestBehaviour>();
    owner->m_Label = "B";
    owner->AddToManager();
    PlayerLoop(); // past the reset frame
    clock.Advance(0.02);
    // Drops what the first frame recorded, so that the list holds only the frame in which the
    // calls are due.
    g_LoopCalls.clear();
    auto record = [](Object*, void* userData) -> int32_t {
        g_LoopCalls.push_back(static_cast<const char*>(userData));
        return 0;
    };
    // Scheduled in this order, they run in the order of the steps that serve their modes.
    const struct
    {
        const char* label;
        int32_t mode;
    } scheduled[] = {{"end of frame", DelayedCallManager::kDelayedEndOfFrame},
                     {"frame", DelayedCallManager::kDelayedFrame},
                     {"fixed", DelayedCallManager::kDelayedFixedStep},
                     {"startup", DelayedCallManager::kDelayedStartupStep}};
    // The label travels as the user data. The labels are string literals, so the pointers stay
    // valid until the calls run.
    for (const auto& call : scheduled)
        calls->ScheduleCall(record, owner->GetInstanceID(), const_cast<char*>(call.label), nullptr, call.mode, -1.0f,
                            0.0f);
    PlayerLoop();
    // One fixed step is due after 0.02 s, so the fixed entries appear once.
    EXPECT_EQ(g_LoopCalls, (std::vector<std::string>{"startup", "FixedUpdate:B", "fixed", "Update:B", "frame",
                                                     "LateUpdate:B", "end of frame"}));
    // A call that has run is taken off the list; none stays behind for another frame.
    EXPECT_EQ(calls->GetCallCount(), 0u);
    owner->RemoveFromManager();
    DestroySingleObject(owner);
    DestroySingleObject(calls);
    // The slot would otherwise still point at the destroyed manager in later tests.
    SetManagerInContext(kDelayedCallManagerSlot, nullptr);
}

TEST_F(PlayerLoopTest, EveryFrameRaisesTheEndOfFrameMarkerOnce)
{
    ProfilerManager* profiler = GetProfilerManager();
    ASSERT_NE(profiler, nullptr);
    // The look-up by name must give the very marker object the player raises, or a recorder made
    // from the name would count nothing.
    EXPECT_EQ(profiler->FindMarker("PlayerEndOfFrame"), &gPlayerEndOfFrameMarker);
    RegisterPlayerCallbacks();
    // The recorder counts only while enabled, so it is switched on just around the three frames.
    MarkerRecorder* recorder = profiler->CreateRecorder(&gPlayerEndOfFrameMarker);
    recorder->SetEnabled(true);
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoop();
    recorder->SetEnabled(false);
    EXPECT_EQ(recorder->GetLastSampleCount(), 3);
    // A depth of 0 means that each begin of the marker was matched by an end.
    EXPECT_EQ(recorder->GetOpenDepth(), 0);
    profiler->ReleaseRecorder(recorder);
}
