// Playable graphs in the player's frames: the director manager's steps run inside the player loop,
// a graph made through the manager and played advances once a frame by the frame's delta and its
// script output processes it once a frame, and the player's pause reaches the playables.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerRendering.h"
#include "Runtime/Misc/Tests/PlayerLoopTestSupport.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/Settings/BuildSettings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace PlayerDirectorTests
{
// Counts the calls a graph makes on its playable: m_Prepared rises with each PrepareFrame and
// m_Processed with each ProcessFrame, which comes through the script output. m_Paused keeps the
// last pause notice.
class CountingPlayable : public Playable
{
public:
    explicit CountingPlayable(PlayableGraph& graph) : Playable(graph, kPlayableKindAny) {}
    void PrepareFrame(const PlayableVisitContext&) override { ++m_Prepared; }
    void ProcessFrame(int32_t, const PlayableFrameInfo&, ScriptingObjectPtr) override { ++m_Processed; }
    void OnPauseChanged(bool paused) override { m_Paused = paused; }

    int32_t m_Prepared = 0;
    int32_t m_Processed = 0;
    bool m_Paused = false;
};

// What a component owning a graph keeps: the graph handle and its one playable behind a script output.
struct GraphOwner
{
    // The order is fixed by what each step needs: the playable is built on the graph, the output
    // takes the playable as its source, and only the complete graph is played. Nothing is freed
    // here, as there is no destructor; the graph stays until the fixture's
    // DestroyAllPlayableGraphs.
    explicit GraphOwner(int32_t mode = kDirectorUpdateGameTime, int32_t phase = kDirectorPhaseUpdate)
    {
        m_Graph = GetDirectorManager().CreateGraph("owner");
        PlayableGraph& graph = *ResolvePlayableGraph(m_Graph);
        graph.SetTimeUpdateMode(mode);
        graph.SetUpdatePhase(phase);
        m_Playable = static_cast<CountingPlayable*>(graph.AddPlayable(QUARN_NEW_ARGS(CountingPlayable, kMemDirector, graph)));
        graph.CreateScriptOutput("owner")->SetSourcePlayable(m_Playable);
        graph.Play();
    }
    PlayableGraphHandle m_Graph;
    CountingPlayable* m_Playable = nullptr;
};

class PlayerDirectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        memcpy(&m_Saved, &GetPlayerLoopStepTable(), sizeof(m_Saved));
        // With every slot emptied, a frame runs just the steps that the test or the managers it
        // uses put in.
        for (PlayerLoopCallback& slot : GetPlayerLoopStepTable().callbacks)
            slot = nullptr;
        FreePlayerLoops();
    }
    void TearDown() override
    {
        DestroyAllPlayableGraphs();
        FreePlayerLoops();
        // The query installed by a test is kept outside the fixture and would otherwise decide
        // about rendering in later tests too.
        SetDirectorRenderFrameQuery(nullptr);
        memcpy(&GetPlayerLoopStepTable(), &m_Saved, sizeof(m_Saved));
    }
    PlayerLoopStepTable m_Saved;
};

TEST_F(PlayerDirectorTest, AdvancesAPlayingGraphOnceAFrameByTheFramesDeltaWhenStepped)
{
    FakeLoopClock clock;
    ScopedTimeManager time;
    // The time manager has to be updated by the first phase, since the director's later steps take
    // the frame's delta from it.
    GetPlayerLoopStepTable().callbacks[kInitializationPlayerUpdateTime] = [] { GetTimeManager().Update(); };
    GetDirectorManager(); // fills the director's steps, as the player's start-up does
    GraphOwner owner;
    constexpr int kFrames = 25;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        // The clock moves before the frame, so each frame finds 0.02 s gone by.
        clock.Advance(0.02);
        PlayerLoop();
    }
    EXPECT_EQ(owner.m_Playable->m_Prepared, kFrames);
    EXPECT_EQ(owner.m_Playable->m_Processed, kFrames);
    // 25 frames of 0.02 s make 0.5 s; the tolerance covers rounding in the summed deltas.
    EXPECT_NEAR(owner.m_Playable->GetTime(), kFrames * 0.02, 1e-5);
}

TEST_F(PlayerDirectorTest, EvaluatesRenderImageGraphsOnlyOnFramesThePlayerRenders)
{
    FakeLoopClock clock;
    ScopedTimeManager time;
    GetPlayerLoopStepTable().callbacks[kInitializationPlayerUpdateTime] = [] { GetTimeManager().Update(); };
    GetDirectorManager();
    RegisterPlayerRenderingStep(); // the player's frame test: no graphics device here, so no frame renders
    // The control graph: it shows that frames did run and evaluate graphs while the render-image
    // graph stood still.
    GraphOwner everyFrame;
    GraphOwner rendered(kDirectorUpdateGameTime, static_cast<int32_t>(DirectorPhase::kRenderImage));
    constexpr int kFrames = 5;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        clock.Advance(0.02);
        PlayerLoop();
    }
    EXPECT_EQ(everyFrame.m_Playable->m_Prepared, kFrames);
    EXPECT_EQ(rendered.m_Playable->m_Prepared, 0) << "no frame was drawn";
    // Replaces the player's own frame test with one that reports each frame as rendered.
    SetDirectorRenderFrameQuery([] { return true; });
    for (int frame = 0; frame < kFrames; ++frame)
    {
        clock.Advance(0.02);
        PlayerLoop();
    }
    // The count was still 0 after the first five frames, so 5 here comes from the second five
    // alone.
    EXPECT_EQ(rendered.m_Playable->m_Prepared, kFrames) << "one evaluation a drawn frame";
}

TEST_F(PlayerDirectorTest, FollowsEachGraphsClockUnderATimeScaleAndInTheFixedSteps)
{
    FakeLoopClock clock;
    ScopedTimeManager time;
    GetPlayerLoopStepTable().callbacks[kInitializationPlayerUpdateTime] = [] { GetTimeManager().Update(); };
    GetDirectorManager();
    GraphOwner scaled(kDirectorUpdateGameTime);
    GraphOwner unscaled(kDirectorUpdateUnscaledGameTime);
    // Runs on scaled game time like the first graph, but is evaluated in the fixed steps instead
    // of once in the frame's update.
    GraphOwner fixed(kDirectorUpdateGameTime, static_cast<int32_t>(DirectorPhase::kFixedUpdate));
    // The first frames after the reset take the nominal step; from then on the clock counts.
    time->SetTimeScale(0.5f);
    for (int frame = 0; frame < 3; ++frame)
    {
        clock.Advance(0.04);
        PlayerLoop();
    }
    // The baselines are taken after the warm-up frames, so that their nominal steps do not enter
    // the differences below.
    const double scaledBefore = scaled.m_Playable->GetTime();
    const double unscaledBefore = unscaled.m_Playable->GetTime();
    const double fixedBefore = fixed.m_Playable->GetTime();
    const int32_t fixedStepsBefore = fixed.m_Playable->m_Prepared;
    constexpr int kFrames = 10;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        clock.Advance(0.04);
        PlayerLoop();
    }
    EXPECT_NEAR(unscaled.m_Playable->GetTime() - unscaledBefore, kFrames * 0.04, 1e-5);
    // A clock step of 0.04 s at scale 0.5 gives 0.02 s a frame, 0.2 s over ten frames; the
    // unscaled graph above gains 0.4 s.
    EXPECT_NEAR(scaled.m_Playable->GetTime() - scaledBefore, kFrames * 0.02, 1e-5);
    // Game time moves 0.02 a frame: one fixed step of 0.02 each.
    EXPECT_EQ(fixed.m_Playable->m_Prepared - fixedStepsBefore, kFrames);
    EXPECT_NEAR(fixed.m_Playable->GetTime() - fixedBefore, kFrames * 0.02, 1e-5);
}

TEST_F(PlayerDirectorTest, TellsThePlayablesWhenThePlayerPausesAndResumes)
{
    ScopedTimeManager time;
    GraphOwner owner;
    // No frame runs in this test, so the manager's commands are processed by hand before the
    // playing graphs are counted.
    GetDirectorManager().ProcessCommands();
    ASSERT_EQ(GetDirectorManager().GetPlayingGraphCount(), 1u);
    // Starts from a known state, so that the call with 2 is a real change whatever an earlier test
    // left behind.
    ForcePlayerPauseState(0);
    ScopedSettings<BuildSettings> build(kBuildSettingsSlot);
    DirectorManager& manager = GetDirectorManager();
    SetPlayerPause(2, true);
    EXPECT_TRUE(owner.m_Playable->m_Paused);
    EXPECT_TRUE(manager.IsPaused());
    SetPlayerPause(0, true);
    EXPECT_FALSE(owner.m_Playable->m_Paused);
    EXPECT_FALSE(manager.IsPaused());
    // The pause state belongs to the process, so it is left at 0 for the tests that follow.
    ForcePlayerPauseState(0);
}
} // namespace PlayerDirectorTests
