/*
 * Exercises the one shared renderer scene: how nodes enter and leave, how handles follow them, and
 * when visibility callbacks fire. A renderer's handle is its node's index, so removing a node can
 * change another renderer's handle. While the scene is locked, requests are queued and the node
 * array keeps its order, which keeps the indices in a cull result valid. A frame is played as
 * calls of NotifySeen, one per camera, closed by NotifyInvisible, which also applies what was
 * queued. As the scene outlives each test, the fixture checks that it is empty before and after.
 */
#include "Runtime/Camera/RendererScene.h"

#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
class RendererSceneTest : public testing::Test
{
protected:
    // The tests expect exact handles such as 0 and 1, which a node left over from an earlier test
    // would shift.
    void SetUp() override { ASSERT_EQ(GetRendererScene().GetNodeCount(), 0u); }
    void TearDown() override
    {
        // The renderers must go first: their destructors take them out of the scene. Pending
        // changes are applied next, and only then does a count of zero mean that nothing was left
        // behind.
        m_Renderers.clear();
        GetRendererScene().ApplyPendingAddRemove();
        EXPECT_EQ(GetRendererScene().GetNodeCount(), 0u);
        EXPECT_FALSE(GetRendererScene().IsPreventingAddRemove());
    }
    TestRenderer& Make(uint32_t layer = 0)
    {
        m_Renderers.push_back(std::make_unique<TestRenderer>());
        m_Renderers.back()->SetLayer(layer);
        return *m_Renderers.back();
    }
    // One camera's output naming the given dynamic nodes.
    static void NotifySeen(const std::vector<int32_t>& handles)
    {
        // The list takes a pointer to mutable indices, hence the copy. The array lives only until
        // this function returns, so the output is good for this one call.
        std::vector<int32_t> indices(handles);
        VisibleIndexList lists[2];
        lists[1] = VisibleIndexList{indices.data(), static_cast<int32_t>(indices.size()), static_cast<int32_t>(indices.size())};
        CullingOutput output{lists, 2, 0};
        GetRendererScene().NotifyVisible(output);
    }

    // Held by pointer so that a renderer keeps its address when the vector grows; the scene and
    // the references returned by Make both depend on that.
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    LogCapture m_Log;
};
} // namespace

TEST_F(RendererSceneTest, NodesAreSwapRemovedAndHandlesRewrittenWhenUnlocked)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& a = Make(3);
    TestRenderer& b = Make(4);
    TestRenderer& c = Make(5);
    a.AddToScene();
    b.AddToScene();
    c.AddToScene();
    EXPECT_EQ(b.GetSceneHandle(), 1);
    EXPECT_EQ(scene.GetNode(2).layer, 5u);
    EXPECT_EQ(scene.GetNode(0).dynamicOccludee, 1);
    EXPECT_EQ(scene.GetNode(0).staticIndex, -1);

    // The last node fills the gap: c moves from index 2 to 0 and its handle is rewritten, while b
    // stays at 1.
    a.RemoveFromScene();
    EXPECT_EQ(a.GetSceneHandle(), -1);
    EXPECT_EQ(scene.GetNodeCount(), 2u);
    EXPECT_EQ(c.GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetNode(0).renderer, &c);

    // Removing the last node moves nothing.
    b.RemoveFromScene();
    EXPECT_EQ(c.GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetNodeCount(), 1u);
}

TEST_F(RendererSceneTest, HandleOutsideTheNodesIsRefusedWhenRemoved)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& a = Make();
    a.AddToScene();
    // With one node the only valid handle is 0, so these are the "not in scene" value, one past
    // the end, and one far outside.
    for (int32_t handle : {-1, 1, 7})
    {
        SCOPED_TRACE(handle);
        // Cleared on each turn so that the count of one belongs to this handle alone.
        m_Log.Clear();
        EXPECT_EQ(scene.RemoveRenderer(handle), nullptr);
        EXPECT_EQ(CountLogEntries(m_Log, "Invalid SceneHandle"), 1u);
        EXPECT_EQ(scene.GetNodeCount(), 1u);
    }
}

TEST_F(RendererSceneTest, ChangesWhileLockedAreQueuedAndAppliedInTheStateOfTheLastRequest)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& kept = Make(1);
    TestRenderer& removed = Make(2);
    TestRenderer& readded = Make(3);
    TestRenderer& addedTwice = Make(4);
    TestRenderer& addedAndRemoved = Make(5);
    kept.AddToScene();
    removed.AddToScene();
    readded.AddToScene();

    scene.SetPreventAddRemove(true);
    // Taken before the removal request, because the repeated request and the look at the queued
    // node below both need the index.
    const int32_t removedHandle = removed.GetSceneHandle();
    removed.RemoveFromScene();
    scene.RemoveRenderer(removedHandle); // twice: queued once
    readded.RemoveFromScene();
    readded.AddToScene();
    addedTwice.AddToScene();
    addedTwice.AddToScene();
    addedAndRemoved.AddToScene();
    addedAndRemoved.RemoveFromScene();
    // The queues grow but the array does not: nodes waiting for removal stay in place, marked
    // disabled, and renderers waiting to enter have no handle yet.
    EXPECT_EQ(scene.GetNodeCount(), 3u);
    EXPECT_EQ(scene.GetPendingRemoveCount(), 2u);
    EXPECT_EQ(scene.GetPendingAddCount(), 3u);
    EXPECT_NE(scene.GetNode(removedHandle).flags & SceneNodeFlags::kDisabled, 0u);
    EXPECT_EQ(addedTwice.GetSceneHandle(), -1);
    // Nothing applies while the lock is up.
    scene.ApplyPendingAddRemove();
    EXPECT_EQ(scene.GetNodeCount(), 3u);
    scene.SetPreventAddRemove(false);

    scene.ApplyPendingAddRemove();
    EXPECT_EQ(scene.GetPendingAddCount(), 0u);
    EXPECT_EQ(scene.GetPendingRemoveCount(), 0u);
    ASSERT_EQ(scene.GetNodeCount(), 3u);
    std::vector<BaseRenderer*> present;
    // Handles must match indices again after the removals and additions, and a renderer that was
    // removed and added back must not keep the disabled mark.
    for (size_t i = 0; i < scene.GetNodeCount(); ++i)
    {
        present.push_back(scene.GetNode(static_cast<int32_t>(i)).renderer);
        EXPECT_EQ(present.back()->GetSceneHandle(), static_cast<int32_t>(i));
        EXPECT_EQ(scene.GetNode(static_cast<int32_t>(i)).flags & SceneNodeFlags::kDisabled, 0u);
    }
    // Three nodes and three renderers found once each leave no room for a duplicate or for either
    // of the two whose last request was a removal.
    EXPECT_EQ(std::count(present.begin(), present.end(), &kept), 1);
    EXPECT_EQ(std::count(present.begin(), present.end(), &readded), 1);
    EXPECT_EQ(std::count(present.begin(), present.end(), &addedTwice), 1);
    EXPECT_EQ(removed.GetSceneHandle(), -1);
    EXPECT_EQ(addedAndRemoved.GetSceneHandle(), -1);
}

TEST_F(RendererSceneTest, BecameVisibleOncePerFrameAndInvisibleAtTheEndOfTheFirstUnseenFrameWhenNotified)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& a = Make();
    a.AddToScene();
    // Frame 1: two cameras see it.
    NotifySeen({a.GetSceneHandle()});
    // A second camera in the same frame must not report the renderer as newly visible again.
    NotifySeen({a.GetSceneHandle()});
    EXPECT_EQ(a.m_BecameVisible, 1);
    EXPECT_TRUE(a.IsVisibleInScene());
    // Closes frame 1. The renderer was seen during it, so it stays visible and gets no call.
    scene.NotifyInvisible();
    EXPECT_EQ(a.m_BecameInvisible, 0);
    // Frame 2: seen again, no new call.
    NotifySeen({a.GetSceneHandle()});
    scene.NotifyInvisible();
    EXPECT_EQ(a.m_BecameVisible, 1);
    EXPECT_EQ(a.m_BecameInvisible, 0);
    // Frame 3: nobody sees it.
    scene.NotifyInvisible();
    EXPECT_EQ(a.m_BecameInvisible, 1);
    EXPECT_FALSE(a.IsVisibleInScene());
    // Frame 4: still unseen, no second call.
    scene.NotifyInvisible();
    EXPECT_EQ(a.m_BecameInvisible, 1);
    // Once it has been reported invisible, the next sighting counts as a new appearance and the
    // counter goes to 2.
    NotifySeen({a.GetSceneHandle()});
    EXPECT_EQ(a.m_BecameVisible, 2);
}

TEST_F(RendererSceneTest, AdditionsAndRemovalsFromBecameVisibleAreQueuedUntilTheFrameEnds)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& seen = Make(1);
    TestRenderer& other = Make(2);
    TestRenderer& added = Make(3);
    seen.AddToScene();
    other.AddToScene();
    const int32_t otherHandle = other.GetSceneHandle();
    // Runs inside NotifyVisible, which holds the lock around the callbacks. Without it, removing a
    // node here could move others under the indices still being walked.
    seen.m_OnBecameVisible = [&] {
        EXPECT_TRUE(scene.IsPreventingAddRemove());
        added.AddToScene();
        other.RemoveFromScene();
        // The indices a cull result holds still name the same nodes.
        EXPECT_EQ(scene.GetNodeCount(), 2u);
        EXPECT_EQ(scene.GetNode(otherHandle).renderer, &other);
    };
    NotifySeen({seen.GetSceneHandle()});
    EXPECT_EQ(seen.m_BecameVisible, 1);
    // The changes outlast the notification: they wait for the end of the frame, since other
    // cameras may still hold indices into the same array.
    EXPECT_EQ(added.GetSceneHandle(), -1);
    EXPECT_EQ(scene.GetNodeCount(), 2u);
    scene.NotifyInvisible();
    EXPECT_EQ(scene.GetNodeCount(), 2u);
    // Only membership is checked, as the exact index depends on the order in which the queued
    // removal and addition are applied.
    EXPECT_GE(added.GetSceneHandle(), 0);
    EXPECT_EQ(other.GetSceneHandle(), -1);
    EXPECT_EQ(scene.GetNode(seen.GetSceneHandle()).renderer, &seen);
    EXPECT_EQ(scene.GetNode(added.GetSceneHandle()).renderer, &added);
}

TEST_F(RendererSceneTest, RendererLeavingWhileLockedGetsOneBecameInvisibleWhenItWasVisible)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& a = Make();
    a.AddToScene();
    NotifySeen({a.GetSceneHandle()});
    // The renderer was seen in frame 1, so it is still marked visible when frame 2 starts.
    scene.NotifyInvisible();
    // Frame 2: removed during a locked callback while it is still marked visible.
    scene.SetPreventAddRemove(true);
    a.RemoveFromScene();
    scene.SetPreventAddRemove(false);
    // The call has already come before the frame ends, so the end of the frame, which drops the
    // node, must not send it a second time.
    EXPECT_EQ(a.m_BecameInvisible, 1);
    scene.NotifyInvisible();
    EXPECT_EQ(a.m_BecameInvisible, 1);
    EXPECT_EQ(scene.GetNodeCount(), 0u);
}

TEST_F(RendererSceneTest, DestroyedRendererLeavesNoNodeWhenDestroyedInTheScene)
{
    RendererScene& scene = GetRendererScene();
    {
        TestRenderer kept;
        kept.AddToScene();
        {
            // A plain BaseRenderer shows that the base destructor itself takes the node out,
            // without help from the test subclass.
            BaseRenderer plain(RendererType::SpriteRenderer);
            plain.AddToScene();
            EXPECT_EQ(scene.GetNodeCount(), 2u);
        }
        EXPECT_EQ(scene.GetNodeCount(), 1u);
        EXPECT_EQ(scene.GetNode(0).renderer, &kept);
        scene.SetPreventAddRemove(true);
        {
            // Destroyed while its addition is still queued. The queue must forget it, or applying
            // the queue would put a pointer to a dead object into the scene.
            BaseRenderer queued(RendererType::SpriteRenderer);
            queued.AddToScene();
        }
        scene.SetPreventAddRemove(false);
        scene.ApplyPendingAddRemove();
        EXPECT_EQ(scene.GetNodeCount(), 1u);
    }
    EXPECT_EQ(scene.GetNodeCount(), 0u);
}

// The scene makes a renderer's whole node when it enters, at once or from the queue of a locked
// scene: culling reads the layer, LOD, occludee, shadow and message fields from it before anything
// writes them again.
TEST_F(RendererSceneTest, AnEnteringRendererBringsItsWholeNodeAndBounds)
{
    enum class Entry
    {
        AtOnce,
        Queued,
    };
    RendererScene& scene = GetRendererScene();
    for (const Entry entry : {Entry::AtOnce, Entry::Queued})
    {
        SCOPED_TRACE(entry == Entry::AtOnce ? "at once" : "queued");
        TestRenderer& renderer = Make(6);
        // The three values differ so that swapped fields would show: 9 is expected in the low bits
        // of the flags, 0x5 as the mask and 3 as the data index.
        renderer.SetLOD(9, 0x5, 3);
        renderer.SetDynamicOccludee(false);
        renderer.SetShadowCastingMode(ShadowCastingMode::ShadowsOnly);
        renderer.m_WantsWillRenderObject = true;
        const AABB bounds(Vector3f(4, 5, 6), Vector3f(1, 2, 3));
        renderer.SetWorldBounds(bounds);
        if (entry == Entry::Queued)
            scene.SetPreventAddRemove(true);
        renderer.AddToScene();
        if (entry == Entry::Queued)
        {
            // Nothing may be visible to culling yet; the node has to be built when the queue is
            // applied, from the state set above.
            EXPECT_FALSE(renderer.IsInScene());
            scene.SetPreventAddRemove(false);
            scene.ApplyPendingAddRemove();
        }
        ASSERT_TRUE(renderer.IsInScene());
        const SceneNode& node = scene.GetNode(renderer.GetSceneHandle());
        EXPECT_EQ(node.renderer, &renderer);
        EXPECT_EQ(node.layer, 6u);
        EXPECT_EQ(node.lodDataIndex, 3u);
        EXPECT_EQ(node.lodMask, 0x5u);
        EXPECT_EQ(node.dynamicOccludee, 0u);
        EXPECT_EQ(node.staticIndex, -1);
        // Compares the whole flag word, so a stray bit such as the disabled mark would fail as
        // well.
        EXPECT_EQ(node.flags, 9u | SceneNodeFlags::kWillRenderObject |
                                  (SceneNodeFlags::kShadowsOnly << SceneNodeFlags::kShadowCastingShift));
        EXPECT_EQ(scene.GetBounds(renderer.GetSceneHandle()).m_Center, bounds.m_Center);
        EXPECT_EQ(scene.GetBounds(renderer.GetSceneHandle()).m_Extent, bounds.m_Extent);
        // Leaves the scene empty for the next turn, as the fixture destroys its renderers only at
        // the end.
        renderer.RemoveFromScene();
    }
}
