// The director manager's scheduling: commands run at the next phase boundary in posting order,
// each graph takes its delta from the clock its time mode names once per step of its phase, manual
// graphs are left to their owner, thread-safe graphs go to the job workers and come back only
// after a recheck, and a pause resets the clocks.
#include "Runtime/Director/Core/DirectorManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphEvaluation.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Scripting/Tests/BehaviourModuleFakes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace DirectorManagerTests
{
// Collects the playables in the order their ProcessFrame ran, across graphs. It outlives a test,
// so a test that compares it clears it first.
std::vector<const void*> g_Processed;

// Records what the manager does to it, so that tests can check how often, in which order and on
// which thread it was called. Left as it is, it lets its graph enter the job list; tests that need
// the graph kept on the main thread call SetThreadSafe(false).
class StatePlayable : public Playable
{
public:
    explicit StatePlayable(PlayableGraph& graph) : Playable(graph, kPlayableKindAny) {}
    void ProcessFrame(int32_t, const PlayableFrameInfo&, ScriptingObjectPtr) override { g_Processed.push_back(this); }
    void PrepareFrame(const PlayableVisitContext&) override
    {
        ++m_Prepared;
        m_PreparedOn = std::this_thread::get_id();
    }
    void OnPlayStateChanged(int32_t state) override { m_States.push_back(state); }
    void OnPauseChanged(bool paused) override { m_Pauses.push_back(paused); }

    int32_t m_Prepared = 0;
    std::thread::id m_PreparedOn;
    std::vector<int32_t> m_States;
    std::vector<bool> m_Pauses;
};

class DirectorManagerTest : public testing::Test
{
protected:
    // Playables go with their graphs, so a reference from MakeGraph must not be used after this
    // call.
    void TearDown() override { DestroyAllPlayableGraphs(); }

    // A graph of one playable behind a script output.
    StatePlayable& MakeGraph(PlayableGraphHandle& handle, int32_t mode, int32_t phase)
    {
        handle = GetDirectorManager().CreateGraph("g");
        PlayableGraph& graph = *ResolvePlayableGraph(handle);
        graph.SetTimeUpdateMode(mode);
        // Phase 2 is Update and 0 is FixedUpdate, as the cases of the clock test name them. The
        // graph is not played here; each test decides when that happens.
        graph.SetUpdatePhase(phase);
        auto* playable = static_cast<StatePlayable*>(graph.AddPlayable(QUARN_NEW_ARGS(StatePlayable, kMemDirector, graph)));
        graph.CreateScriptOutput("out")->SetSourcePlayable(playable);
        return *playable;
    }
    // The normal frame's director steps that evaluate.
    static void Frame(float delta, float unscaled)
    {
        DirectorManager& manager = GetDirectorManager();
        // The clocks are sampled before the phase that reads them, and commands posted earlier are
        // carried out at the boundary inside RunPhase. No fixed step and no LateUpdate phase run
        // here, so a test that needs them calls them itself.
        manager.SampleTime(DirectorFrameTimes{delta, unscaled, 0.02f});
        manager.RunPhase(DirectorPhase::kUpdate);
        manager.DeferredEvaluate();
    }
};

TEST_F(DirectorManagerTest, StartsThenStopsAtTheNextPhaseBoundaryWhenPlayedAndStoppedInOneFrame)
{
    PlayableGraphHandle handle;
    StatePlayable& playable = MakeGraph(handle, kDirectorUpdateGameTime, 2);
    PlayableGraph& graph = *ResolvePlayableGraph(handle);
    graph.Play();
    graph.Stop();
    EXPECT_TRUE(playable.m_States.empty()) << "nothing runs before the boundary";
    GetDirectorManager().RunPhase(DirectorPhase::kUpdate);
    // The two commands do not cancel out: the playable hears of the start first and then of the
    // stop, which reaches it as the paused state.
    EXPECT_EQ(playable.m_States, (std::vector<int32_t>{kPlaybackPlaying, kPlaybackPaused}));
    EXPECT_TRUE(playable.HasFlag(kPlayableGraphStartDelivered));
    EXPECT_TRUE(playable.HasFlag(kPlayableGraphStopDelivered));
    EXPECT_EQ(GetDirectorManager().GetPlayingGraphCount(), 0u);
    EXPECT_EQ(playable.m_Prepared, 0) << "a stopped graph is not evaluated";
}

TEST_F(DirectorManagerTest, TakesEachGraphsDeltaFromTheClockItsModeAndPhaseName)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t phase;
        double expected; // after two frames of delta 0.01 / unscaled 0.02 (or two fixed steps of 0.02)
    };
    // Two rows expect 0.04 from different sources: 2 x 0.02 of the unscaled delta in Update, and 2
    // x 0.02 of the fixed delta in FixedUpdate. Plain game time gives 2 x 0.01 = 0.02. Without an
    // audio clock the time stays at 0, though the graph is still prepared twice.
    const Case cases[] = {
        {"game time in Update", kDirectorUpdateGameTime, 2, 0.02},
        {"unscaled time in Update", kDirectorUpdateUnscaledGameTime, 2, 0.04},
        {"game time in FixedUpdate", kDirectorUpdateGameTime, 0, 0.04},
        {"audio clock without an audio system", kDirectorUpdateDSPClock, 2, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlayableGraphHandle handle;
        StatePlayable& playable = MakeGraph(handle, c.mode, c.phase);
        ResolvePlayableGraph(handle)->Play();
        DirectorManager& manager = GetDirectorManager();
        // Carries out the play command before the loop, so that both frames count towards the
        // expected time.
        manager.ProcessCommands();
        for (int frame = 0; frame < 2; ++frame)
        {
            manager.SampleTime(DirectorFrameTimes{0.01f, 0.02f, 0.02f});
            manager.FixedSampleTime(DirectorFrameTimes{0.01f, 0.02f, 0.02f});
            // Every case goes through the same four phases. A graph evaluated in a phase other
            // than its own would raise m_Prepared above 2.
            manager.RunPhase(DirectorPhase::kFixedUpdate);
            manager.RunPhase(DirectorPhase::kFixedUpdatePostPhysics);
            manager.RunPhase(DirectorPhase::kUpdate);
            manager.RunPhase(DirectorPhase::kLateUpdate);
        }
        // The deltas are floats added up in a double, so the sum is close to the expected value
        // but not equal to it.
        EXPECT_NEAR(playable.GetTime(), c.expected, 1e-6);
        EXPECT_EQ(playable.m_Prepared, 2) << "once per step of its phase";
        // Without this the graph of one case would still be playing during the next.
        DestroyAllPlayableGraphs();
    }
}

TEST_F(DirectorManagerTest, LeavesManualGraphsToTheirOwnerWhenPlaying)
{
    PlayableGraphHandle handle;
    StatePlayable& playable = MakeGraph(handle, kDirectorUpdateManual, 2);
    PlayableGraph& graph = *ResolvePlayableGraph(handle);
    graph.Play();
    // The graph reports playing at once, yet the manager's count below stays 0: a playing manual
    // graph is not among those the manager steps.
    EXPECT_TRUE(graph.IsPlaying());
    Frame(0.1f, 0.1f);
    EXPECT_EQ(playable.m_Prepared, 0);
    EXPECT_EQ(GetDirectorManager().GetPlayingGraphCount(), 0u);
    graph.Evaluate(0.25);
    EXPECT_EQ(playable.m_Prepared, 1);
    // The 0.1 of the earlier frame must not show up here. 0.25 is exact in binary, so the
    // comparison needs no wider tolerance.
    EXPECT_DOUBLE_EQ(playable.GetTime(), 0.25);
    EXPECT_TRUE(playable.HasFlag(kPlayableGraphStartDelivered)) << "a manual evaluation starts the playable";
}

TEST_F(DirectorManagerTest, ZeroesTheClocksAndTellsEveryPlayableWhenPausedAndResumed)
{
    PlayableGraphHandle handle;
    StatePlayable& playable = MakeGraph(handle, kDirectorUpdateGameTime, 2);
    ResolvePlayableGraph(handle)->Play();
    Frame(0.1f, 0.2f);
    DirectorManager& manager = GetDirectorManager();
    // Shows that the clock held a delta before the pause; otherwise the zeros checked below would
    // prove nothing.
    ASSERT_FLOAT_EQ(manager.GetClock(false).m_ScaledDelta, 0.1f);
    manager.SetPaused(true);
    manager.SetPaused(false);
    // Each change reaches the playable once, during SetPaused itself, with no phase boundary in
    // between.
    EXPECT_EQ(playable.m_Pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(manager.GetClock(false).m_ScaledDelta, 0.0f);
    EXPECT_EQ(manager.GetClock(false).m_UnscaledDelta, 0.0f);
    EXPECT_EQ(manager.GetClock(false).m_SmoothedAudioPosition, 0u);
    EXPECT_EQ(manager.GetClock(true).m_ScaledDelta, 0.0f);
}

TEST_F(DirectorManagerTest, CarriesOutCommandsPostedFromAnotherThreadOnTheMainThread)
{
    PlayableGraphHandle handle;
    StatePlayable& playable = MakeGraph(handle, kDirectorUpdateGameTime, 2);
    std::thread poster([handle] { GetDirectorManager().PostCommand(handle, GraphCommand::kPlay); });
    // Joining first guarantees that the command is in the queue before the frame starts; otherwise
    // the frame could run without it.
    poster.join();
    Frame(0.1f, 0.1f);
    EXPECT_EQ(GetDirectorManager().GetPlayingGraphCount(), 1u);
    EXPECT_EQ(playable.m_Prepared, 1);
    EXPECT_EQ(playable.m_PreparedOn, std::this_thread::get_id());
}

TEST_F(DirectorManagerTest, DropsTheCommandOfAHandleThatDied)
{
    PlayableGraphHandle handle;
    MakeGraph(handle, kDirectorUpdateGameTime, 2);
    DirectorManager& manager = GetDirectorManager();
    // Posted while the handle is still valid. Its fate is decided when the commands run, and by
    // then the handle is dead.
    manager.PostCommand(handle, GraphCommand::kPlay);
    manager.DestroyGraph(handle);
    EXPECT_FALSE(handle.IsValid()) << "the handle dies at once";
    EXPECT_EQ(GetPlayableGraphCount(), 1u) << "the teardown waits for its command";
    manager.ProcessCommands();
    EXPECT_EQ(manager.GetPlayingGraphCount(), 0u) << "the play command of the dead handle was dropped";
    EXPECT_EQ(GetPlayableGraphCount(), 0u);
}

TEST_F(DirectorManagerTest, KeepsAGraphOnTheMainThreadUntilARecheckOnceAPlayableWasNotThreadSafe)
{
    PlayableGraphHandle handle;
    StatePlayable& playable = MakeGraph(handle, kDirectorUpdateGameTime, 2);
    PlayableGraph& graph = *ResolvePlayableGraph(handle);
    graph.Play();
    Frame(0.1f, 0.1f);
    DirectorManager& manager = GetDirectorManager();
    EXPECT_TRUE(manager.IsInJobList(&graph));

    Playable* unsafe = graph.CreatePlayable(kPlayableKindAny);
    // The playable's flag and the graph's own mark are cleared in two separate steps here, unlike
    // the SetThreadSafe calls further down, which also bring about the recheck.
    unsafe->SetFlag(kPlayableThreadSafe, false);
    graph.ClearThreadSafe();
    Frame(0.1f, 0.1f);
    EXPECT_FALSE(manager.IsInJobList(&graph));

    graph.DestroyPlayable(unsafe->GetHandle());
    Frame(0.1f, 0.1f);
    EXPECT_FALSE(manager.IsInJobList(&graph)) << "removing it is not enough";
    // Two calls leave the playable thread-safe as it was before, so the graph returns to the job
    // list because of the recheck and not because of a different final state.
    playable.SetThreadSafe(false);
    playable.SetThreadSafe(true); // a change of a playable's flag posts the recheck
    Frame(0.1f, 0.1f);
    EXPECT_TRUE(manager.IsInJobList(&graph));
}

TEST_F(DirectorManagerTest, GivesThreadSafeGraphsTheSameClocksWithOneOrSevenWorkers)
{
    std::vector<double> times[2];
    const int workerCounts[] = {1, 7};
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(workerCounts[run]);
        CreateJobQueue("Job", "Worker", workerCounts[run]);
        std::vector<StatePlayable*> playables;
        for (int i = 0; i < 50; ++i)
        {
            PlayableGraphHandle handle;
            StatePlayable& playable = MakeGraph(handle, kDirectorUpdateGameTime, 2);
            // Speeds run from 1.00 to 1.49 and the frame deltas below from 0.01 to 0.05, so graphs
            // and frames all differ and a mixed-up clock or graph would change the recorded times.
            playable.SetSpeed(1.0 + i * 0.01);
            ResolvePlayableGraph(handle)->Play();
            playables.push_back(&playable);
        }
        for (int frame = 0; frame < 5; ++frame)
            Frame(0.01f * (frame + 1), 0.01f);
        // With all 50 graphs in the job list, the comparison really covers graphs handed to the
        // workers.
        EXPECT_EQ(GetDirectorManager().GetJobListCount(DirectorPhase::kUpdate), 50u);
        for (StatePlayable* playable : playables)
            times[run].push_back(playable->GetTime());
        // The graphs go before the job queue, and the next run then makes both again with its own
        // worker count.
        DestroyAllPlayableGraphs();
        DestroyJobQueue();
    }
    // Compares doubles exactly: each graph adds the same deltas in the same order, so the number
    // of workers must not change even the last bit.
    EXPECT_EQ(times[0], times[1]);
}
// An audio output whose clock a test sets, installed for its lifetime.
class FakeAudioModule : public BehaviourModuleFakes::FakeModules
{
public:
    uint64_t GetDSPClock() override { return m_Position; }
    // At this rate the 960 samples added between the two frames of the test are 960 / 48000 = 0.02
    // seconds.
    int32_t GetOutputSampleRate() override { return 48000; }
    int32_t GetDSPBufferSize() override { return 1024; }
    uint64_t m_Position = 0;
};

TEST_F(DirectorManagerTest, FollowsTheAudioClockOnceItHasTwoReadingsWhenAnAudioModuleRuns)
{
    FakeAudioModule audio;
    PlayableGraphHandle handle;
    StatePlayable& playable = MakeGraph(handle, kDirectorUpdateDSPClock, 2);
    ResolvePlayableGraph(handle)->Play();
    DirectorManager& manager = GetDirectorManager();
    audio.m_Position = 48000; // one second into the output
    Frame(0.02f, 0.02f);
    EXPECT_EQ(manager.GetClock(false).m_SampleRate, 48000u);
    EXPECT_EQ(manager.GetClock(false).m_AudioDelta, 0.0f) << "the first reading only places the clock";
    EXPECT_EQ(manager.GetClock(false).m_SmoothedAudioPosition, 48000u);
    audio.m_Position += 960;
    Frame(0.02f, 0.02f);
    EXPECT_FLOAT_EQ(manager.GetClock(false).m_AudioDelta, 0.02f);
    // 48000 x 0.02f is a hair under 960 samples: the fraction carries the rest.
    EXPECT_NEAR(static_cast<double>(manager.GetClock(false).m_ExpectedAudioPosition) +
                    manager.GetClock(false).m_ExpectedAudioFraction,
                48960.0, 1e-3);
    // Two frames ran but the time is 0.02, not 0.04, because the first reading gave a delta of 0.
    EXPECT_NEAR(playable.GetTime(), 0.02, 1e-6);
}

TEST_F(DirectorManagerTest, ProcessesTheScriptOutputsOfAllPlayingGraphsInOneCallInTheOrderTheyStarted)
{
    PlayableGraphHandle first;
    PlayableGraphHandle second;
    StatePlayable& a = MakeGraph(first, kDirectorUpdateGameTime, 2);
    StatePlayable& b = MakeGraph(second, kDirectorUpdateGameTime, 2);
    // Started in the reverse of the order they were made, so the expected b before a can come from
    // the start order but not from creation order.
    ResolvePlayableGraph(second)->Play();
    ResolvePlayableGraph(first)->Play();
    g_Processed.clear();
    Frame(0.1f, 0.1f);
    // Both graphs have a script output, yet the phase holds one stage callback that serves them
    // together.
    EXPECT_EQ(GetDirectorManager().GetStageCallbackCount(DirectorPhase::kUpdate), 1u);
    EXPECT_EQ(g_Processed, (std::vector<const void*>{&b, &a}));
}

// On the main thread, it destroys another graph when it is prepared (a script destroying a graph
// from its own graph's callback).
class GraphDestroyingPlayable : public Playable
{
public:
    explicit GraphDestroyingPlayable(PlayableGraph& graph) : Playable(graph, kPlayableKindAny) {}
    void PrepareFrame(const PlayableVisitContext&) override
    {
        if (m_Victim.IsValid())
            DestroyPlayableGraph(m_Victim);
        // Resetting the handle makes later calls do nothing. A playable that was given no victim
        // skips the destruction in the same way.
        m_Victim = PlayableGraphHandle();
    }
    PlayableGraphHandle m_Victim;
};

TEST_F(DirectorManagerTest, SkipsTheGraphsOfAPhaseThatAnEarlierGraphOfItDestroyed)
{
    struct Case
    {
        const char* name;
        int victims;    // graphs played after the destroying one; the middle one destroyed
        bool destroyer; // false: nothing destroyed, every graph runs
    };
    const Case cases[] = {{"one graph destroyed of three", 3, true}, {"none destroyed", 3, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made again for each case: the graphs' clean-up destroys it.
        DirectorManager& manager = GetDirectorManager();
        PlayableGraphHandle first = manager.CreateGraph("destroyer");
        PlayableGraph& destroyerGraph = *ResolvePlayableGraph(first);
        destroyerGraph.SetUpdatePhase(2);
        auto* destroyer = static_cast<GraphDestroyingPlayable*>(
            destroyerGraph.AddPlayable(QUARN_NEW_ARGS(GraphDestroyingPlayable, kMemDirector, destroyerGraph)));
        // Keeps this graph on the main thread, where its PrepareFrame may destroy another graph.
        destroyer->SetThreadSafe(false);
        destroyerGraph.CreateScriptOutput("out")->SetSourcePlayable(destroyer);
        // Played before the others, so it comes ahead of them in start order and the victim is
        // destroyed while its own turn is still to come.
        destroyerGraph.Play();
        std::vector<PlayableGraphHandle> handles(static_cast<size_t>(c.victims));
        std::vector<StatePlayable*> playables;
        for (PlayableGraphHandle& handle : handles)
        {
            StatePlayable& playable = MakeGraph(handle, kDirectorUpdateGameTime, 2);
            playable.SetThreadSafe(false);
            ResolvePlayableGraph(handle)->Play();
            playables.push_back(&playable);
        }
        manager.ProcessCommands();
        // For three graphs this is 3 / 2 = 1, which leaves one graph before the gap and one after
        // it to show that the phase skips just the destroyed one.
        const size_t middle = handles.size() / 2;
        if (c.destroyer)
            destroyer->m_Victim = handles[middle];
        Frame(0.1f, 0.1f);
        EXPECT_FALSE(manager.IsInJobList(&destroyerGraph));
        for (size_t i = 0; i < handles.size(); ++i)
        {
            if (c.destroyer && i == middle)
            {
                EXPECT_EQ(ResolvePlayableGraph(handles[i]), nullptr);
                // The playable died with its graph, so its entry in playables must not be read.
                continue;
            }
            EXPECT_EQ(playables[i]->m_Prepared, 1) << "graph " << i;
        }
        // Four graphs were played, the destroyer and three others. Destroying one leaves 3, which
        // equals victims; the case without destruction keeps 3 + 1 = 4.
        EXPECT_EQ(manager.GetPlayingGraphCount(), static_cast<uint32_t>(c.destroyer ? c.victims : c.victims + 1));
        DestroyAllPlayableGraphs();
    }
}

TEST_F(DirectorManagerTest, ReportsPlayingGraphsAsNotPlayingWhileTheApplicationIsPausedInPlay)
{
    PlayableGraphHandle handle;
    MakeGraph(handle, kDirectorUpdateGameTime, 2);
    PlayableGraph& graph = *ResolvePlayableGraph(handle);
    graph.Play();
    // The flag is shared beyond this test, so its value is kept here and put back at the end. The
    // checks in between are EXPECT, which go on after a failure, so the last line still runs.
    const bool wasPlaying = WasPlayingAtFrameStart();
    SetWasPlayingAtFrameStart(true);
    GetDirectorManager().SetPaused(true);
    // GraphIsPlaying takes the application's pause into account, while IsPlaying reports the
    // graph's own state, which the pause leaves alone.
    EXPECT_FALSE(graph.GraphIsPlaying());
    EXPECT_TRUE(graph.IsPlaying());
    GetDirectorManager().SetPaused(false);
    EXPECT_TRUE(graph.GraphIsPlaying());
    SetWasPlayingAtFrameStart(wasPlaying);
}
} // namespace DirectorManagerTests
