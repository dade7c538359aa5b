/*
 * Checks how a graph output accepts, keeps and loses its source playable, and what handles report
 * while their object lives and after it is gone. The fixture gives a test a fresh graph, from
 * which the playables and script outputs come; two output classes are also built directly on the
 * stack. Changes show up in two places: a flag on the graph and a notification to the output.
 * Destroying a playable takes two steps, a request and a flush, and some checks fall between them.
 */
#include "Runtime/Director/Core/PlayableOutput.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"
#include "Runtime/Director/Core/TexturePlayableOutput.h"

#include <gtest/gtest.h>

namespace
{
// An animation-kind output that counts the source changes it is told about.
class CountingOutput : public PlayableOutput
{
public:
    explicit CountingOutput(PlayableGraph& graph) : PlayableOutput(graph, kPlayableOutputAnimation) {}
    void OnSourceChanged() override { ++m_Changes; }
    int m_Changes = 0;
};
} // namespace

class PlayableOutputTests : public testing::Test
{
protected:
    void SetUp() override { m_Graph = ResolvePlayableGraph(CreatePlayableGraph("g")); }
    // Takes no pointer from the fixture, so it also works after a test has destroyed m_Graph
    // itself, and it removes the extra graph another test creates.
    void TearDown() override { DestroyAllPlayableGraphs(); }
    PlayableGraph* m_Graph = nullptr;
};

TEST_F(PlayableOutputTests, RefusesSourceOfOtherKindWhenSet)
{
    CountingOutput output(*m_Graph);
    Playable* any = m_Graph->CreatePlayable(kPlayableKindAny);
    Playable* audio = m_Graph->CreatePlayable(kPlayableKindAudio);
    Playable* animation = m_Graph->CreatePlayable(kPlayableKindAnimation);
    EXPECT_TRUE(output.SetSourcePlayable(any));
    EXPECT_FALSE(output.SetSourcePlayable(audio));
    // A refused source leaves the earlier one in place instead of clearing it.
    EXPECT_EQ(output.GetSourcePlayableHandle(), any->GetHandle());
    EXPECT_TRUE(output.SetSourcePlayable(animation));
    EXPECT_EQ(output.GetValidSource(), animation);
    // The output is a local, so it is gone before TearDown destroys the graph; Destroy has to come
    // first.
    output.Destroy();
}

TEST_F(PlayableOutputTests, MarksGraphChangedOnlyWhenSourceDiffers)
{
    CountingOutput output(*m_Graph);
    Playable* p = m_Graph->CreatePlayable(kPlayableKindAny);
    ASSERT_TRUE(output.SetSourcePlayable(p));
    output.FinishEvaluation();
    EXPECT_EQ(output.m_Changes, 1);
    // Clearing the flag raised by the first set means the check below can only see one raised by
    // the second.
    m_Graph->ClearFlags(kGraphChanged);

    ASSERT_TRUE(output.SetSourcePlayable(p));
    EXPECT_EQ(m_Graph->GetFlags() & kGraphChanged, 0);
    output.FinishEvaluation();
    EXPECT_EQ(output.m_Changes, 1) << "the same source is no change";
    output.Destroy();
}

TEST_F(PlayableOutputTests, LosesSourceWhenItsPlayableIsDestroyed)
{
    ScriptPlayableOutput* output = m_Graph->CreateScriptOutput("out");
    Playable* p = m_Graph->CreatePlayable(kPlayableKindAny);
    ASSERT_TRUE(output->SetSourcePlayable(p));
    // Copied while p is alive, because the pointer must not be used once the flush has run.
    const PlayableHandle handle = p->GetHandle();
    m_Graph->DestroyPlayable(handle);
    // The output loses its source at the request already, before the flush.
    EXPECT_TRUE(output->GetSourcePlayableHandle().IsNull()) << "a playable waiting for destruction is no source";
    m_Graph->FlushDestroyedPlayables();
    EXPECT_TRUE(output->HasSourceChanged());
    EXPECT_TRUE(output->GetSourcePlayableHandle().IsNull());
}

TEST_F(PlayableOutputTests, KillsOutputHandlesWhenGraphIsDestroyed)
{
    // Only the handle is kept, since the output belongs to the graph and dies with it. A null name
    // is accepted.
    const PlayableOutputHandle handle = m_Graph->CreateScriptOutput(nullptr)->GetHandle();
    EXPECT_EQ(m_Graph->GetOutputCount(), 1u);
    EXPECT_EQ(ResolvePlayableOutput(handle)->GetKind(), kPlayableOutputScript);
    EXPECT_EQ(ResolvePlayableOutput(handle)->GetSourceOutputPort(), 0);
    EXPECT_EQ(ResolvePlayableOutput(handle)->GetWeight(), 1.0f);
    DestroyPlayableGraph(m_Graph->GetHandle());
    EXPECT_FALSE(handle.IsValid());
    // A handle whose object has died is told apart from one that never named anything, which gives
    // kNull.
    EXPECT_EQ(CheckPlayableOutputHandle(handle), DirectorHandleCheck::kInvalid);
}

TEST_F(PlayableOutputTests, ClassifiesHandlesWhenChecked)
{
    Playable* p = m_Graph->CreatePlayable(kPlayableKindAny);
    const PlayableHandle live = p->GetHandle();
    const PlayableGraphHandle graph = m_Graph->GetHandle();
    EXPECT_EQ(CheckPlayableGraphHandle(graph), DirectorHandleCheck::kPasses);
    EXPECT_EQ(CheckPlayableGraphHandle(PlayableGraphHandle()), DirectorHandleCheck::kNull);
    EXPECT_EQ(CheckPlayableOutputHandle(PlayableOutputHandle()), DirectorHandleCheck::kNull);
    EXPECT_EQ(CheckPlayableHandle(live, false), DirectorHandleCheck::kPasses);
    // The second argument says whether a null handle is acceptable: the same empty handle passes
    // with true and is kNull with false.
    EXPECT_EQ(CheckPlayableHandle(PlayableHandle(), true), DirectorHandleCheck::kPasses);
    EXPECT_EQ(CheckPlayableHandle(PlayableHandle(), false), DirectorHandleCheck::kNull);

    PlayableGraph* other = ResolvePlayableGraph(CreatePlayableGraph("other"));
    EXPECT_TRUE(IsPlayableInGraph(*m_Graph, live));
    EXPECT_FALSE(IsPlayableInGraph(*other, live));

    m_Graph->DestroyPlayable(live);
    m_Graph->FlushDestroyedPlayables();
    // Accepting null does not extend to dead handles: this one once named a playable, so it fails
    // even with true.
    EXPECT_EQ(CheckPlayableHandle(live, true), DirectorHandleCheck::kInvalid);
    EXPECT_FALSE(IsPlayableInGraph(*m_Graph, live));
    DestroyPlayableGraph(graph);
    EXPECT_EQ(CheckPlayableGraphHandle(graph), DirectorHandleCheck::kInvalid);
}

TEST_F(PlayableOutputTests, ConnectsThroughGraphWhenBothSidesAgree)
{
    Playable* src = m_Graph->CreatePlayable(kPlayableKindAny);
    Playable* dst = m_Graph->CreatePlayable(kPlayableKindAny);
    // Port -1 on the destination appends an input, so dst goes from 0 inputs to 1 here and to 2
    // with the next call, although that one has no source.
    EXPECT_TRUE(m_Graph->Connect(src, -1, dst, -1));
    EXPECT_TRUE(m_Graph->Connect(nullptr, 0, dst, -1)) << "an absent source makes an empty input";
    EXPECT_EQ(dst->GetInputCount(), 2);
    EXPECT_TRUE(m_Graph->Connect(src, 0, nullptr, 0)) << "no destination: nothing to do";
    // The call without a destination succeeded but left the existing link from src to dst alone.
    EXPECT_EQ(src->GetOutput(0), dst);
}

TEST_F(PlayableOutputTests, TextureOutputTargetIsClearedBySetTargetZeroAndByTeardown)
{
    TexturePlayableOutput output(*m_Graph);
    EXPECT_EQ(output.GetKind(), kPlayableOutputTexture);
    EXPECT_EQ(output.GetTarget(), 0);
    output.SetTarget(41);
    EXPECT_EQ(output.GetTarget(), 41);
    output.SetTarget(0);
    EXPECT_EQ(output.GetTarget(), 0) << "no target";
    // Set to a nonzero value again so that the 0 below can only come from BindTarget.
    output.SetTarget(41);
    output.BindTarget(nullptr);
    EXPECT_EQ(output.GetTarget(), 0) << "nothing bound: no target";
    output.SetTarget(41);
    // Called directly to run the teardown hook while the output can still be queried.
    output.OnDestroy();
    EXPECT_EQ(output.GetTarget(), 0) << "the graph going away clears it";
    output.Destroy();
}
