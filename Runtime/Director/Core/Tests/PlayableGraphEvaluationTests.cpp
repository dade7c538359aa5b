// The evaluation walk over small graphs: weights, speeds, delays and play states combine along the
// way, each playable advances once per frame index, wrap modes hold, cycles are found once and a
// graph evaluated from inside its own evaluation is refused; the process visitor takes only playing
// playables outside any delay, and a script output's process pass walks no further than it processes.
#include "Runtime/Director/Core/PlayableGraphEvaluation.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PlayableGraphEvaluationTests
{
// A native playable that records what the walk hands it.
class RecordingPlayable : public Playable
{
public:
    explicit RecordingPlayable(PlayableGraph& graph) : Playable(graph, kPlayableKindAny) {}
    // Keeps the values of the latest call and counts how many there were. The hook runs last, so
    // when a test evaluates the graph again from inside it, this call's count and values are
    // already recorded.
    void PrepareFrame(const PlayableVisitContext& context) override
    {
        ++m_Prepared;
        m_Delta = context.m_Delta;
        m_EffectiveWeight = context.m_Frame->m_EffectiveWeight;
        m_LocalWeight = context.m_Frame->m_LocalWeight;
        if (m_OnPrepare)
            m_OnPrepare();
    }
    // Every notification is appended in order, so a state reported twice shows up as two entries
    // instead of hiding behind the last one.
    void OnPlayStateChanged(int32_t state) override { m_States.push_back(state); }
    void ProcessFrame(int32_t port, const PlayableFrameInfo& frame, ScriptingObjectPtr playerData) override
    {
        ++m_Processed;
        m_ProcessedPort = port;
        m_ProcessedData = playerData;
        static_cast<void>(frame);
    }

    int32_t m_Prepared = 0;
    int32_t m_Processed = 0;
    int32_t m_ProcessedPort = -1;
    ScriptingObjectPtr m_ProcessedData = nullptr;
    // The -1 defaults differ from any delta or weight the tests expect of a prepared playable, so
    // a playable that was never reached cannot pass for one given zero.
    double m_Delta = -1.0;
    float m_EffectiveWeight = -1.0f;
    float m_LocalWeight = -1.0f;
    std::vector<int32_t> m_States;
    // A plain function pointer takes only lambdas without captures, so whatever a hook needs has
    // to be reachable through static storage.
    void (*m_OnPrepare)() = nullptr;
};

class PlayableGraphEvaluationTest : public testing::Test
{
protected:
    // Also called by hand from a test that rebuilds the graph for each table row, so it has to
    // assign all three members again.
    void SetUp() override
    {
        m_Handle = CreatePlayableGraph("evaluation");
        m_Graph = ResolvePlayableGraph(m_Handle);
        m_Output = m_Graph->CreateScriptOutput("out");
    }
    void TearDown() override { DestroyAllPlayableGraphs(); }

    // The downcast holds because the object handed to AddPlayable was created as a
    // RecordingPlayable on the same line. Tests never delete it; it goes away with its graph.
    RecordingPlayable& Make()
    {
        return *static_cast<RecordingPlayable*>(
            m_Graph->AddPlayable(QUARN_NEW_ARGS(RecordingPlayable, kMemDirector, *m_Graph)));
    }
    // Adds one input and connects port 0 of the source to it: a second call on the same
    // destination raises the count from 1 to 2 and uses input 1. A failed assertion returns from
    // this helper only, so the weight stays unset and the calling test carries on.
    static void Feed(Playable& destination, Playable& source, float weight)
    {
        destination.SetInputCount(destination.GetInputCount() + 1);
        ASSERT_TRUE(Playable::Connect(&source, 0, &destination, destination.GetInputCount() - 1));
        destination.SetInputWeight(destination.GetInputCount() - 1, weight);
    }
    // One regular pass of a new frame.
    void Step(double delta)
    {
        // The index must move before the pass. With the old index, playables already visited would
        // count as done for this frame and their clocks would stand still.
        m_Graph->AdvanceFrameIndex();
        EvaluateGraph(*m_Graph, EvaluationKind::kRegular, 0, 0, false, delta);
    }

    PlayableGraphHandle m_Handle;
    PlayableGraph* m_Graph = nullptr;
    PlayableOutput* m_Output = nullptr;
};

TEST_F(PlayableGraphEvaluationTest, CombinesWeightsSpeedsAndDelaysDownTheTreeWhenPlaying)
{
    struct Case
    {
        const char* name;
        double parentSpeed, childSpeed, childDelay, delta;
        float weightToChild, weightToGrandchild;
        double childDelayAfter, grandchildDelta, childTime;
        float grandchildEffective, grandchildLocal;
    };
    // Row by row: the effective weight is 0.5 * 0.4 = 0.2 while the local one stays 0.4; speeds
    // 0.5 * 2.0 cancel out, so 0.3 arrives as 0.3; a delay of 1.0 less a step of 0.4 leaves 0.6
    // and nothing plays; a step of 1.5 uses up the delay of 1.0 and passes on the remaining 0.5.
    const Case cases[] = {
        {"weights multiply", 1.0, 1.0, 0.0, 0.1, 0.5f, 0.4f, 0.0, 0.1, 0.1, 0.2f, 0.4f},
        {"speeds multiply", 0.5, 2.0, 0.0, 0.3, 1.0f, 1.0f, 0.0, 0.3, 0.3, 1.0f, 1.0f},
        {"a delay holds the subtree", 1.0, 1.0, 1.0, 0.4, 1.0f, 1.0f, 0.6, -1.0, 0.0, -1.0f, -1.0f},
        {"a delay runs out inside the frame", 1.0, 1.0, 1.0, 1.5, 1.0f, 1.0f, 0.0, 0.5, 0.5, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh graph, because time, delay and counts persist in the playables.
        // Destroying the graphs leaves m_Graph and m_Output dangling until SetUp assigns them
        // again.
        DestroyAllPlayableGraphs();
        SetUp();
        RecordingPlayable& root = Make();
        RecordingPlayable& child = Make();
        RecordingPlayable& grandchild = Make();
        Feed(root, child, c.weightToChild);
        Feed(child, grandchild, c.weightToGrandchild);
        root.SetSpeed(c.parentSpeed);
        child.SetSpeed(c.childSpeed);
        child.SetDelay(c.childDelay);
        m_Output->SetSourcePlayable(&root);

        Step(c.delta);
        EXPECT_DOUBLE_EQ(child.GetDelay(), c.childDelayAfter);
        EXPECT_NEAR(child.GetTime(), c.childTime, 1e-12);
        // A negative expected delta marks a row whose grandchild must not be prepared; the weight
        // columns of such a row are not compared.
        if (c.grandchildDelta < 0.0)
        {
            EXPECT_EQ(grandchild.m_Prepared, 0) << "a delayed parent's subtree does not play";
            EXPECT_EQ(grandchild.GetTime(), 0.0);
            continue;
        }
        EXPECT_EQ(grandchild.m_Prepared, 1);
        EXPECT_NEAR(grandchild.m_Delta, c.grandchildDelta, 1e-12);
        EXPECT_FLOAT_EQ(grandchild.m_EffectiveWeight, c.grandchildEffective);
        EXPECT_FLOAT_EQ(grandchild.m_LocalWeight, c.grandchildLocal);
    }
}

TEST_F(PlayableGraphEvaluationTest, HoldsAPlayingChildWhenItsParentIsPaused)
{
    RecordingPlayable& parent = Make();
    RecordingPlayable& child = Make();
    Feed(parent, child, 1.0f);
    m_Output->SetSourcePlayable(&parent);
    Step(0.25);
    ASSERT_DOUBLE_EQ(child.GetTime(), 0.25);
    parent.Pause();
    // If the child ran on under its paused parent, these three steps would take its clock from
    // 0.25 to 1.0.
    for (int frame = 0; frame < 3; ++frame)
        Step(0.25);
    EXPECT_DOUBLE_EQ(child.GetTime(), 0.25) << "the child's clock stays";
    // The pause reaches the child as a notification only; its own stored state remains playing.
    EXPECT_EQ(child.GetStoredPlayState(), kPlaybackPlaying);
    EXPECT_EQ(child.m_States, (std::vector<int32_t>{kPlaybackPlaying, kPlaybackPaused}))
        << "one pause, however many frames it lasts";
}

TEST_F(PlayableGraphEvaluationTest, AdvancesEachPlayableOncePerFrameIndex)
{
    RecordingPlayable& shared = Make();
    ScriptPlayableOutput* second = m_Graph->CreateScriptOutput("second");
    m_Output->SetSourcePlayable(&shared);
    second->SetSourcePlayable(&shared);
    Step(0.1);
    EXPECT_DOUBLE_EQ(shared.GetTime(), 0.1) << "two outputs, one advance";
    EXPECT_EQ(shared.m_Prepared, 1);

    // Calls EvaluateGraph directly instead of Step, so the frame index stays the same as in the
    // pass before.
    EvaluateGraph(*m_Graph, EvaluationKind::kRegular, 0, 0, false, 0.1);
    EXPECT_DOUBLE_EQ(shared.GetTime(), 0.1) << "a second pass in the same frame advances nothing visited";
    EXPECT_EQ(shared.m_Prepared, 1);
}

TEST_F(PlayableGraphEvaluationTest, WrapsOrEndsTheClockAtTheDurationWhenItRunsPast)
{
    RecordingPlayable& looping = Make();
    looping.SetDuration(2.0);
    looping.SetTimeWrapMode(kDirectorWrapLoop);
    looping.SetTime(1.5);
    m_Output->SetSourcePlayable(&looping);
    Step(0.0); // the explicit time is taken
    Step(1.0);
    // 1.5 + 1.0 = 2.5 runs past the duration of 2.0, and the loop carries the remaining 0.5 over.
    EXPECT_NEAR(looping.GetTime(), 0.5, 1e-12);
    EXPECT_TRUE(looping.HasFlag(kPlayableWrapped));
    EXPECT_FALSE(looping.IsDone());

    RecordingPlayable& ending = Make();
    ending.SetDuration(1.0);
    ending.SetTimeWrapMode(kDirectorWrapNone);
    m_Output->SetSourcePlayable(&ending);
    Step(0.75);
    EXPECT_FALSE(ending.IsDone());
    Step(0.75);
    // Two steps of 0.75 add up to 1.5, but without wrapping the clock is held at the duration of
    // 1.0 and the playable is done.
    EXPECT_DOUBLE_EQ(ending.GetTime(), 1.0);
    EXPECT_TRUE(ending.IsDone());
}

TEST_F(PlayableGraphEvaluationTest, WarnsOfACycleOnceAfterTheChangeAndLeavesOutputsUnfinished)
{
    RecordingPlayable& a = Make();
    RecordingPlayable& b = Make();
    Feed(a, b, 1.0f);
    // Closes the loop: each of the two is now an input of the other.
    Feed(b, a, 1.0f);
    m_Output->SetSourcePlayable(&a);
    LogCapture log;
    Step(0.1);
    EXPECT_TRUE(m_Graph->CheckCycles());
    EXPECT_EQ(a.m_Prepared, 1) << "a plain cycle is still walked, each playable once";
    EXPECT_EQ(b.m_Prepared, 1);
    Step(0.1);
    EXPECT_TRUE(m_Graph->CheckCycles());
    int warnings = 0;
    // Each comparison adds 0 or 1. Counting matters here, since the total covers both steps and
    // both direct CheckCycles calls, which together may log one warning.
    for (const CapturedLogEntry& entry : log.GetEntries())
        warnings += std::string(entry.message.c_str()).find("A cycle has been detected") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(m_Output->HasSourceChanged()) << "the manager does not finish a graph with a cycle";

    // A cycle through pass-through playables would never end: the walk refuses it.
    a.SetTraversalMode(1);
    b.SetTraversalMode(1);
    // Has the next pass judge the cycle anew with the traversal modes just set, rather than rely
    // on what was found before.
    m_Graph->MarkChanged();
    Step(0.1);
    // The two earlier steps prepared this playable once each, so a count still at 2 shows that the
    // third step did not reach it.
    EXPECT_EQ(a.m_Prepared, 2);
}

namespace
{
// Static because the hook that uses it cannot capture the fixture's graph.
PlayableGraph* s_Reentered = nullptr;
}

TEST_F(PlayableGraphEvaluationTest, RefusesToEvaluateAGraphFromInsideItsOwnEvaluation)
{
    RecordingPlayable& playable = Make();
    m_Output->SetSourcePlayable(&playable);
    s_Reentered = m_Graph;
    playable.m_OnPrepare = [] { s_Reentered->Evaluate(0.5); };
    LogCapture log;
    Step(0.1);
    EXPECT_TRUE(log.HasEntryContaining("A PlayableGraph is being directly or indirectly evaluated recursively."));
    // Had the nested call with 0.5 been carried out, the clock would not read just the outer step
    // of 0.1.
    EXPECT_DOUBLE_EQ(playable.GetTime(), 0.1) << "the outer pass goes on, the inner one does nothing";
    // The refused call must not leave the graph marked as evaluating once the outer pass has
    // ended.
    EXPECT_FALSE(m_Graph->IsEvaluating());
}

TEST_F(PlayableGraphEvaluationTest, WarnsOnEveryPassWhenTheGraphHasNoOutputs)
{
    // A second graph is needed because SetUp already gave the fixture's own graph an output.
    PlayableGraph* bare = ResolvePlayableGraph(CreatePlayableGraph("bare"));
    LogCapture log;
    EvaluateGraph(*bare, EvaluationKind::kRegular, 0, 0, false, 0.1);
    EXPECT_TRUE(log.HasEntryContaining("PlayableGraph being evaluated with no outputs. Playables will not be updated"));
}

// Calls the visitor directly with a hand-built context, without a walk, so each row tests one
// condition by itself.
TEST_F(PlayableGraphEvaluationTest, ProcessVisitorProcessesOnlyPlayingPlayablesOutsideDelays)
{
    struct Case
    {
        const char* name;
        double ownDelay;
        bool paused;
        double accumulatedDelay;
        bool processed;
    };
    const Case cases[] = {
        {"playing, no delay", 0.0, false, 0.0, true},
        {"delayed itself (play state 2)", 0.5, false, 0.0, false},
        {"paused", 0.0, true, 0.0, false},
        {"under an accumulated delay", 0.0, false, 0.25, false},
    };
    int marker = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingPlayable& playable = Make();
        if (c.paused)
            playable.Pause();
        else
            playable.Play();
        playable.SetDelay(c.ownDelay);
        PlayableFrameInfo frame;
        frame.m_ParentDelay = c.accumulatedDelay;
        // The address serves only as a recognisable non-null value to compare later; the recording
        // playable stores it and never reads through it.
        frame.m_PlayerData = reinterpret_cast<ScriptingObjectPtr>(&marker);
        PlayableVisitContext context;
        context.m_Frame = &frame;
        context.m_Playable = &playable;
        // Port 2 differs from both the recorder's default of -1 and the usual port 0, so a match
        // proves the port was passed through.
        context.m_EntryPort = 2;
        EXPECT_EQ(ProcessPlayingPlayableVisitor(context), c.processed);
        EXPECT_EQ(playable.m_Processed, c.processed ? 1 : 0);
        if (c.processed)
        {
            EXPECT_EQ(playable.m_ProcessedPort, 2);
            EXPECT_EQ(playable.m_ProcessedData, frame.m_PlayerData);
        }
    }
}
TEST_F(PlayableGraphEvaluationTest, ProcessPassOfAScriptOutputStopsAtAPlayableItDoesNotProcess)
{
    RecordingPlayable& root = Make();
    RecordingPlayable& playing = Make();
    RecordingPlayable& paused = Make();
    RecordingPlayable& underPaused = Make();
    Feed(root, playing, 1.0f);
    Feed(root, paused, 0.5f);
    Feed(paused, underPaused, 1.0f);
    paused.Pause();
    m_Output->SetSourcePlayable(&root);
    // The counts of exactly 1 below also require that this step prepares without processing.
    Step(0.1);

    PlayableOutput* const outputs[] = {m_Output};
    ProcessScriptOutputs(outputs, 1);
    EXPECT_EQ(root.m_Processed, 1);
    EXPECT_EQ(playing.m_Processed, 1);
    EXPECT_EQ(paused.m_Processed, 0);
    EXPECT_EQ(underPaused.m_Processed, 0) << "a playing playable under a paused one is not reached";
}
} // namespace PlayableGraphEvaluationTests
