/*
 * Builds small graphs and checks what stays alive, what dies and at which moment when graphs and
 * playables are destroyed. The tests resolve a graph handle to a raw pointer, create playables
 * through it and then compare a handle's validity with what resolving it returns, since the two
 * can differ. Destroying a playable takes two steps: it is disconnected and marked at once, then
 * deleted when the graph flushes its pending list. Further tests cover the version match behind
 * handles and the rules for play state and update phase.
 */
#include "Runtime/Director/Core/PlayableGraph.h"

#include "Runtime/Director/Core/Playable.h"

#include <gtest/gtest.h>

class PlayableGraphTests : public testing::Test
{
protected:
    // Graphs are counted across the whole process, so the exact counts expected in the tests hold
    // only if no graph outlives the test that made it.
    void TearDown() override { DestroyAllPlayableGraphs(); }
};

TEST_F(PlayableGraphTests, KillsEveryHandleWhenGraphIsDestroyed)
{
    const PlayableGraphHandle graphHandle = CreatePlayableGraph("g");
    PlayableGraph* graph = ResolvePlayableGraph(graphHandle);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetName(), "g");
    const PlayableHandle playable = graph->CreatePlayable(kPlayableKindAny)->GetHandle();
    EXPECT_TRUE(playable.IsValid());
    EXPECT_EQ(GetPlayableGraphCount(), 1u);

    DestroyPlayableGraph(graphHandle);
    EXPECT_FALSE(graphHandle.IsValid());
    EXPECT_FALSE(playable.IsValid());
    EXPECT_EQ(ResolvePlayableGraph(graphHandle), nullptr);
    EXPECT_EQ(ResolvePlayable(playable), nullptr);
    EXPECT_EQ(GetPlayableGraphCount(), 0u);
    DestroyPlayableGraph(graphHandle); // a second destruction of a dead handle does nothing

    // A recycled node does not bring the old handles back to life.
    const PlayableGraphHandle next = CreatePlayableGraph(nullptr);
    EXPECT_TRUE(next.IsValid());
    EXPECT_FALSE(graphHandle.IsValid());
    // A null name reads back as an empty string.
    EXPECT_EQ(ResolvePlayableGraph(next)->GetName(), "");
}

TEST_F(PlayableGraphTests, TellsHandlesApartByVersion)
{
    HandleNode node;
    node.m_Version = 4;
    struct Case { HandleNode* node; uint32_t version; bool valid; };
    // Versions match when they agree apart from the lowest bit: 4 and 5 differ only there and both
    // pass, while 2 and 6 differ from 4 in higher bits and fail. A handle without a node is
    // invalid.
    const Case cases[] = {{&node, 4, true}, {&node, 5, true}, {&node, 2, false}, {&node, 6, false}, {nullptr, 0, false}};
    for (const Case& c : cases)
    {
        const PlayableHandle h{c.node, c.version};
        EXPECT_EQ(h.IsValid(), c.valid) << c.version;
    }
    EXPECT_TRUE(PlayableHandle().IsNull());
}

TEST_F(PlayableGraphTests, DeletesPlayableOnlyAtFlushWhenDestroyed)
{
    PlayableGraph* graph = ResolvePlayableGraph(CreatePlayableGraph("g"));
    Playable* src = graph->CreatePlayable(kPlayableKindAny);
    Playable* dst = graph->CreatePlayable(kPlayableKindAny);
    // Port -1 appends a new input to the destination, which is why input 0 can be read below.
    ASSERT_TRUE(Playable::Connect(src, 0, dst, -1));
    const PlayableHandle handle = src->GetHandle();
    // A new graph starts out marked as changed, so the flag is cleared first; finding it set later
    // is then due to the destruction.
    graph->ClearFlags(kGraphChanged);

    graph->DestroyPlayable(handle);
    EXPECT_TRUE(src->IsDestroyed());
    EXPECT_EQ(dst->GetInput(0).m_Source, nullptr) << "disconnected at once";
    EXPECT_TRUE(handle.IsValid()) << "alive until the flush";
    EXPECT_EQ(ResolvePlayable(handle), nullptr) << "but not handed out";
    EXPECT_EQ(graph->GetPlayableCount(), 2u);
    EXPECT_NE(graph->GetFlags() & kGraphChanged, 0);
    graph->DestroyPlayable(handle); // twice: one pending entry
    EXPECT_EQ(graph->GetPendingDestructionCount(), 1u);

    // From here on src points to a deleted object, so the checks go through the handle and the
    // graph.
    graph->FlushDestroyedPlayables();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(graph->GetPlayableCount(), 1u);
    EXPECT_EQ(graph->GetPendingDestructionCount(), 0u);
}

TEST_F(PlayableGraphTests, DestroysInputsDepthFirstWhenSubgraphIsDestroyed)
{
    PlayableGraph* graph = ResolvePlayableGraph(CreatePlayableGraph("g"));
    Playable* root = graph->CreatePlayable(kPlayableKindAny);
    Playable* a = graph->CreatePlayable(kPlayableKindAny);
    Playable* b = graph->CreatePlayable(kPlayableKindAny);
    Playable* leaf = graph->CreatePlayable(kPlayableKindAny);
    Playable* parent = graph->CreatePlayable(kPlayableKindAny);
    ASSERT_TRUE(Playable::Connect(a, 0, root, -1));
    ASSERT_TRUE(Playable::Connect(b, 0, root, -1));
    ASSERT_TRUE(Playable::Connect(leaf, 0, a, -1));
    ASSERT_TRUE(Playable::Connect(root, 0, parent, -1));

    graph->DestroySubgraph(root->GetHandle());
    graph->FlushDestroyedPlayables();
    EXPECT_EQ(graph->GetPlayableCount(), 1u) << "only the parent above the subgraph stays";
    EXPECT_FALSE(parent->IsDestroyed());
    EXPECT_EQ(parent->GetInput(0).m_Source, nullptr);
}

TEST_F(PlayableGraphTests, IgnoresPlayableOfOtherGraphWhenDestroying)
{
    PlayableGraph* one = ResolvePlayableGraph(CreatePlayableGraph("one"));
    PlayableGraph* two = ResolvePlayableGraph(CreatePlayableGraph("two"));
    Playable* p = one->CreatePlayable(kPlayableKindAny);
    two->DestroyPlayable(p->GetHandle());
    EXPECT_FALSE(p->IsDestroyed());
    EXPECT_EQ(two->GetPendingDestructionCount(), 0u);
}

TEST_F(PlayableGraphTests, FollowsPlayAndModeRulesWhenChanged)
{
    PlayableGraph* graph = ResolvePlayableGraph(CreatePlayableGraph("g"));
    EXPECT_EQ(graph->GetFlags(), kGraphThreadSafe | kGraphChanged);
    graph->Play();
    EXPECT_TRUE(graph->IsPlaying());
    graph->SetUpdatePhase(4);
    EXPECT_EQ(graph->GetUpdatePhase(), kDirectorPhaseUpdate) << "fixed while playing";
    // Switching to manual mode stops the graph, which also frees the update phase: the same call
    // with 4 that was ignored above now takes effect.
    graph->SetTimeUpdateMode(kDirectorUpdateManual);
    EXPECT_FALSE(graph->IsPlaying());
    graph->SetUpdatePhase(4);
    EXPECT_EQ(graph->GetUpdatePhase(), 4);
}
