/*
 * Exercises two ways in which transform changes reach their consumers. The change dispatch gathers
 * value changes until a system collects and clears them, while the hierarchy dispatch calls a
 * registered function during the structural change itself. The tests that follow transforms
 * register a system, mark it interested per hierarchy slot, make a change and check what comes
 * out. Tests using the shared dispatchers also unregister their systems, because that state
 * outlives a test. Where old changes could disturb the counts, a first collection empties them
 * before the change under test.
 */
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/Tests/TransformTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

using TransformChangeDispatchTest = TransformTest;

// Position and scale systems follow overlapping sets of transforms, so a report that ignores
// either the kind of change or the interest of the slot gives a wrong count.
TEST_F(TransformChangeDispatchTest, ChangeDispatchReportsExactlyTheChangedTransformsOfInterestedSystems)
{
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    TransformChangeSystemHandle positions =
        dispatch.RegisterSystem("test positions", TransformChangeKind::kPositionChanged);
    TransformChangeSystemHandle scales = dispatch.RegisterSystem("test scales", TransformChangeKind::kScaleChanged);
    Transform* father = MakeTransform("Father");
    Transform* child = MakeTransform("Child", father);
    Transform* bystander = MakeTransform("Bystander");
    for (Transform* t : {father, child, bystander})
    {
        const TransformAccess access = t->GetTransformAccess();
        dispatch.SetSystemInterested(*access.hierarchy, access.index, positions, true);
        // The scale system follows the father and the bystander but not the child. This lets one
        // change of the father give a different result for each system.
        dispatch.SetSystemInterested(*access.hierarchy, access.index, scales, t != child);
    }
    // Collect once for both systems so that changes from creating the transforms don't enter the
    // counts below.
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch.GetAndClearChangedTransforms(positions, changed);
    dispatch.GetAndClearChangedTransforms(scales, changed);

    // The father's own position stays the same, so the position system gets one entry, the child,
    // which is carried along by the father's scale. The scale system gets one entry too, the
    // father, since the child's scale change has no interested system.
    father->SetLocalScale(Vector3f(2, 2, 2));
    // A scale change is kinds 2 and 7 on the father itself, kinds 0, 1 and 2 on its descendants.
    ASSERT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), 1u) << "only the child moved";
    EXPECT_EQ(changed[0], child->GetTransformAccess());
    // The first collection cleared the child's position change, so asking again returns nothing.
    // The father's scale change is still there for the other system, because collecting clears
    // just the bits of the system that asks.
    EXPECT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), 0u) << "collected once";
    ASSERT_EQ(dispatch.GetAndClearChangedTransforms(scales, changed), 1u) << "the child does not follow scales";
    EXPECT_EQ(changed[0], father->GetTransformAccess());

    // Writing back the current value must not count as a change, or code that sets positions every
    // frame would queue work for nothing.
    father->SetLocalPosition(father->GetLocalPosition());
    EXPECT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), 0u) << "an equal value is invisible";

    // The child's move concerns the position system, and its scale has no interested system. The
    // bystander's scale gives the following scale collection something to take without touching
    // the child's pending position.
    child->SetLocalPosition(Vector3f(1, 0, 0));
    child->SetLocalScale(Vector3f(3, 3, 3));
    bystander->SetLocalScale(Vector3f(3, 3, 3));
    dispatch.GetAndClearChangedTransforms(scales, changed);
    EXPECT_EQ(child->GetTransformAccess().hierarchy->pendingListIndex >= 0, true)
        << "still listed while the position system has a change";
    EXPECT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), 1u);
    // The hierarchy leaves the pending list once its last pending change is collected, and an
    // index of -1 marks it as not listed.
    EXPECT_EQ(child->GetTransformAccess().hierarchy->pendingListIndex, -1);
    dispatch.UnregisterSystem(positions);
    dispatch.UnregisterSystem(scales);
    // Unregistering resets the caller's handle to -1, so the variable no longer names an index
    // that a later registration may receive.
    EXPECT_EQ(positions, -1);
}

// The changed flag behaves as a sticky bit per transform: reading it does not clear it, and a move
// of the father sets it again on the child, whose local values are untouched.
TEST_F(TransformChangeDispatchTest, HasChangedStaysUntilClearedAndReturnsWhenTheFatherMoves)
{
    Transform* father = MakeTransform("Father");
    Transform* child = MakeTransform("Child", father);
    EXPECT_TRUE(child->GetHasChanged()) << "new transforms start changed";
    // Clear the initial flag first; otherwise the check after the father's move would pass without
    // the move having done anything.
    child->SetHasChanged(false);
    EXPECT_FALSE(child->GetHasChanged());
    father->SetLocalPosition(Vector3f(0, 5, 0));
    EXPECT_TRUE(child->GetHasChanged());
}

// Works on a dispatch of its own, so indices start at 0 and filling it up takes no places from the
// shared one.
TEST(TransformChangeDispatch, RegistrationIsRefusedPastSixtyFourAndFreedIndicesAreReused)
{
    LogCapture log;
    TransformChangeDispatch dispatch(kMemDefault);
    // Indices are handed out in ascending order, 0 to 63. The loop has to fill every place, since
    // the next registration is expected to fail.
    for (int i = 0; i < TransformChangeDispatch::kMaxSystems; ++i)
        ASSERT_EQ(dispatch.RegisterSystem("system", TransformChangeKind::kPositionChanged), i);
    // A full dispatch refuses with -1 and a log entry instead of replacing a system. The log
    // capture has to exist before this call to catch the entry.
    EXPECT_EQ(dispatch.RegisterSystem("one too many", TransformChangeKind::kPositionChanged), -1);
    EXPECT_TRUE(log.HasEntryContaining("Only up to 64 systems are supported in TransformChangeDispatch"));
    // The handle needs a variable because unregistering writes -1 into it. That is also why the
    // checks below use the literal 3.
    TransformChangeSystemHandle third = 3;
    dispatch.UnregisterSystem(third);
    EXPECT_STREQ(dispatch.GetSystemName(3), "(old system)");
    // The other 63 places are still taken, so the freed index 3 is the one place left. The new
    // name replaces the placeholder that marked the free entry.
    EXPECT_EQ(dispatch.RegisterSystem("again", TransformChangeKind::kRotationChanged), 3);
    EXPECT_STREQ(dispatch.GetSystemName(3), "again");
}

// Same contract as for the value dispatch with a smaller limit: indices 0 to 30 are given out, the
// next request gets -1, and a freed index comes back. The callbacks may be null here because no
// hierarchy change is dispatched through this instance.
TEST(TransformHierarchyChangeDispatch, RegistrationIsRefusedPastThirtyOne)
{
    LogCapture log;
    TransformHierarchyChangeDispatch dispatch(kMemDefault);
    for (int i = 0; i < TransformHierarchyChangeDispatch::kMaxSystems; ++i)
        ASSERT_EQ(dispatch.RegisterSystem("system", TransformHierarchyChangeKind::kHierarchyParentChanged, nullptr), i);
    EXPECT_EQ(dispatch.RegisterSystem("late", 4, nullptr), -1);
    EXPECT_TRUE(log.HasEntryContaining("TransformHierarchyChangeDispatch only supports up to 31 systems"));
    TransformHierarchySystemHandle fifth = 5;
    dispatch.UnregisterSystem(fifth);
    EXPECT_EQ(dispatch.RegisterSystem("again", 4, nullptr), 5);
}

// Moving the top of a subtree must reach followers deep inside it, although their direct fathers
// stay the same. The order has to come from the tree and not from the order in which interest was
// set.
TEST_F(TransformChangeDispatchTest, HierarchyDispatchCallsAParentSystemOnceWithItsFollowersInDepthFirstOrder)
{
    TransformHierarchyChangeDispatch& dispatch = *GetTransformHierarchyChangeDispatch();
    TransformHierarchySystemHandle parents = dispatch.RegisterSystem(
        "test parents", TransformHierarchyChangeKind::kHierarchyParentChanged, &RecordDispatchedTransforms);
    // This system follows the same three transforms with the same callback. If the kind were
    // ignored, the recorded list would hold six entries instead of three.
    TransformHierarchySystemHandle children =
        dispatch.RegisterSystem("test children", 64, &RecordDispatchedTransforms); // a kind nobody dispatches
    Transform* moving = MakeTransform("Moving");
    std::vector<Transform*> subtree = {moving};
    // Node i hangs under node (i - 1) / 2, as in a binary heap: 1 and 2 under 0, 3 and 4 under 1,
    // 5 and 6 under 2, 7 and 8 under 3, and 9 under 4. A depth-first walk therefore visits 0, 1,
    // 3, 7, 8, 4, 9, 2, 5, 6.
    for (int i = 1; i < 10; ++i)
        subtree.push_back(MakeTransform("Node", subtree[(i - 1) / 2]));
    std::vector<Transform*> followers;
    // Interest is set in the order 7, 2, 4, which differs from the expected call order 7, 4, 2, so
    // a dispatch in order of registration would fail.
    for (int i : {7, 2, 4})
    {
        const TransformAccess access = subtree[i]->GetTransformAccess();
        dispatch.SetSystemInterested(*access.hierarchy, access.index, parents, true);
        dispatch.SetSystemInterested(*access.hierarchy, access.index, children, true);
    }
    Transform* father = MakeTransform("Father");
    // The recording list is global, so entries from earlier dispatches must go before the move.
    g_DispatchedTransforms.clear();
    ASSERT_TRUE(moving->SetParent(father));
    ASSERT_EQ(g_DispatchedTransforms.size(), 3u);
    // Depth-first: node 2 is a child of node 0, nodes 7 and 4 lie below node 1, 7 under 3.
    const TransformAccess order[] = {subtree[7]->GetTransformAccess(), subtree[4]->GetTransformAccess(),
                                     subtree[2]->GetTransformAccess()};
    EXPECT_EQ(g_DispatchedTransforms[0], order[0]);
    EXPECT_EQ(g_DispatchedTransforms[1], order[1]);
    EXPECT_EQ(g_DispatchedTransforms[2], order[2]);
    dispatch.UnregisterSystem(parents);
    dispatch.UnregisterSystem(children);
}

// --- replacement, cloning and transfer ---

namespace TransformChangeDispatchTestsLocal
{
// Ties the job queue to a scope, so it is destroyed even when a failed ASSERT leaves the test
// early.
struct ScopedJobQueue
{
    explicit ScopedJobQueue(int workers) { CreateJobQueue("Job", "Worker", workers); }
    ~ScopedJobQueue() { DestroyJobQueue(); }
};

// A job still writing a hierarchy when the collection starts; the collection must wait for it.
struct SlowWriter
{
    // Atomic because a worker writes it while the test thread reads it.
    std::atomic<bool> done{false};
    static void Job(void* userData)
    {
        // The sleep keeps the job running when the collection begins. A collection that did not
        // wait would then find the flag still false.
        Thread::Sleep(0.01);
        static_cast<SlowWriter*>(userData)->done.store(true);
    }
};
} // namespace TransformChangeDispatchTestsLocal

// Covers the collection with three workers present: the result must be complete, free of
// duplicates and delayed until the job on one hierarchy has finished.
TEST_F(TransformChangeDispatchTest, CollectionOnWorkersReturnsEachChangeOnceAfterTheHierarchiesJobs)
{
    TransformChangeDispatchTestsLocal::ScopedJobQueue queue(3);
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    TransformChangeSystemHandle positions =
        dispatch.RegisterSystem("test positions", TransformChangeKind::kPositionChanged);
    std::vector<Transform*> roots;
    std::vector<Transform*> all;
    // Builds 40 separate hierarchies of one root and three children, 160 transforms in total, so
    // that there are many pending hierarchies to share out.
    for (int tree = 0; tree < 40; ++tree)
    {
        Transform* root = MakeTransform("Root");
        roots.push_back(root);
        all.push_back(root);
        for (int child = 0; child < 3; ++child)
            all.push_back(MakeTransform("Child", root));
    }
    for (Transform* t : all)
    {
        const TransformAccess access = t->GetTransformAccess();
        dispatch.SetSystemInterested(*access.hierarchy, access.index, positions, true);
    }
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch.GetAndClearChangedTransforms(positions, changed);

    // Only the roots are moved, yet the collection must return all 160 transforms, because the
    // children's world positions follow.
    for (Transform* root : roots)
        root->SetLocalPosition(Vector3f(1, 0, 0));
    TransformChangeDispatchTestsLocal::SlowWriter writer;
    // The job is attached to the fence of one of the pending hierarchies, so the collection can't
    // finish that tree before the job does. The other 39 trees have no such job from this test.
    ScheduleJob(roots[7]->GetTransformAccessUnsynced().hierarchy->jobFence,
                &TransformChangeDispatchTestsLocal::SlowWriter::Job, &writer);

    ASSERT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), all.size());
    EXPECT_TRUE(writer.done.load()) << "the collection waited for the hierarchy's job";
    // The check does not depend on the order of the results. A total of 160 together with a count
    // of one for each transform rules out both gaps and duplicates.
    std::vector<TransformAccess> seen(changed.begin(), changed.end());
    for (Transform* t : all)
        EXPECT_EQ(std::count(seen.begin(), seen.end(), t->GetTransformAccess()), 1);
    EXPECT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), 0u);
    // Emptied hierarchies must also have left the pending list, or they would be visited again by
    // later collections.
    for (Transform* root : roots)
        EXPECT_EQ(root->GetTransformAccess().hierarchy->pendingListIndex, -1);
    dispatch.UnregisterSystem(positions);
}

// A new child is reported to its father and then upwards along the ancestors, the opposite
// direction to a parent change, which goes down the subtree.
TEST_F(TransformChangeDispatchTest, ChildrenChangedReachesTheFatherAndItsFollowingAncestorsNearestFirst)
{
    TransformHierarchyChangeDispatch& dispatch = *GetTransformHierarchyChangeDispatch();
    TransformHierarchySystemHandle children = dispatch.RegisterSystem(
        "test children", TransformHierarchyChangeKind::kHierarchyChildrenChanged, &RecordDispatchedTransforms);
    Transform* a = MakeTransform("A");
    Transform* b = MakeTransform("B", a);
    Transform* c = MakeTransform("C", b);
    Transform* d = MakeTransform("D", c);
    // C is left out on purpose. The walk from D upwards must pass over it and still reach B and A.
    for (Transform* t : {a, b, d})
    {
        const TransformAccess access = t->GetTransformAccess();
        dispatch.SetSystemInterested(*access.hierarchy, access.index, children, true);
    }
    g_DispatchedTransforms.clear();
    Transform* added = MakeTransform("Added");
    ASSERT_TRUE(added->SetParent(d));
    ASSERT_EQ(g_DispatchedTransforms.size(), 3u);
    // The accesses are read after the attachment, since taking in another transform may have moved
    // the tree to a larger hierarchy.
    EXPECT_EQ(g_DispatchedTransforms[0], d->GetTransformAccess());
    EXPECT_EQ(g_DispatchedTransforms[1], b->GetTransformAccess());
    EXPECT_EQ(g_DispatchedTransforms[2], a->GetTransformAccess());
    dispatch.UnregisterSystem(children);
}

// Removal from the pending list fills the gap with the last entry, so one index has to be
// corrected. A stale index would make a later removal take out the wrong hierarchy.
TEST_F(TransformChangeDispatchTest, PendingListRenumbersOnlyTheMovedEntryWhenAQueuedHierarchyGoes)
{
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    TransformChangeSystemHandle positions =
        dispatch.RegisterSystem("test positions", TransformChangeKind::kPositionChanged);
    std::vector<Transform*> roots;
    for (int i = 0; i < 3; ++i)
    {
        roots.push_back(MakeTransform("Root"));
        const TransformAccess access = roots.back()->GetTransformAccess();
        dispatch.SetSystemInterested(*access.hierarchy, access.index, positions, true);
    }
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch.GetAndClearChangedTransforms(positions, changed);
    // Counts are compared with this baseline, because other hierarchies may already be listed in
    // the shared dispatch.
    const size_t listedBefore = dispatch.GetPendingHierarchyCount();
    for (Transform* root : roots)
        root->SetLocalPosition(Vector3f(0, 1, 0));
    ASSERT_EQ(dispatch.GetPendingHierarchyCount(), listedBefore + 3);
    // Note the places before the removal. With an empty list at the start, the roots hold 0, 1 and
    // 2; after the first goes, the third holds 0 and the second keeps 1.
    const int32_t firstIndex = roots[0]->GetTransformAccess().hierarchy->pendingListIndex;
    TransformHierarchy* last = roots[2]->GetTransformAccess().hierarchy;
    const int32_t middleIndex = roots[1]->GetTransformAccess().hierarchy->pendingListIndex;

    DestroyGameObjectForTest(roots[0]->GetGameObjectPtr());
    EXPECT_EQ(dispatch.GetPendingHierarchyCount(), listedBefore + 2);
    EXPECT_EQ(last->pendingListIndex, firstIndex) << "the last entry took the freed place";
    EXPECT_EQ(roots[1]->GetTransformAccess().hierarchy->pendingListIndex, middleIndex);
    // The destroyed root's pending change disappears with it, leaving the two surviving roots to
    // report.
    EXPECT_EQ(dispatch.GetAndClearChangedTransforms(positions, changed), 2u);
    dispatch.UnregisterSystem(positions);
}

// The changed flag shares the per-system bits but must not put a hierarchy on the pending list, or
// flags that nobody clears would keep hierarchies listed.
TEST_F(TransformChangeDispatchTest, NeverQueuedBitsListNoHierarchyAndStayUntilCleared)
{
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    Transform* root = MakeTransform("Root");
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    // Whatever other tests left queued is collected first.
    dispatch.GetAndClearChangedTransformsAndMasks(dispatch.GetRegisteredSystems(), changed, masks);
    // Clearing before setting makes the second call a real transition of the bit. Even an explicit
    // request to queue must then leave the hierarchy unlisted.
    root->SetHasChanged(false);
    root->SetHasChanged(true);
    root->QueueForChangeDispatch();
    EXPECT_EQ(root->GetTransformAccess().hierarchy->pendingListIndex, -1);
    // Collecting with the flag's own mask finds no entry and leaves the bit set, so collection
    // can't replace SetHasChanged(false).
    EXPECT_EQ(dispatch.GetAndClearChangedTransformsAndMasks(Transform::GetHasChangedSystemMask(), changed, masks), 0u);
    EXPECT_TRUE(root->GetHasChanged());
}

// Collecting for several systems at once returns one entry per transform, with a parallel mask
// that tells which of the systems had a change there.
TEST_F(TransformChangeDispatchTest, MasksTellWhichSystemsHadEachChangeWhenCollectedTogether)
{
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    TransformChangeSystemHandle positions =
        dispatch.RegisterSystem("test positions", TransformChangeKind::kPositionChanged);
    TransformChangeSystemHandle rotations =
        dispatch.RegisterSystem("test rotations", TransformChangeKind::kRotationChanged);
    Transform* father = MakeTransform("Father");
    Transform* child = MakeTransform("Child", father);
    for (Transform* t : {father, child})
    {
        const TransformAccess access = t->GetTransformAccess();
        dispatch.SetSystemInterested(*access.hierarchy, access.index, positions, true);
        dispatch.SetSystemInterested(*access.hierarchy, access.index, rotations, true);
    }
    // The 64-bit one is needed because handles go up to 63, and shifting a plain int that far is
    // undefined. With handles 4 and 5, the rotation mask is 32 and the combined mask 48.
    const uint64_t both = (uint64_t{1} << positions) | (uint64_t{1} << rotations);
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    dispatch.GetAndClearChangedTransformsAndMasks(both, changed, masks);

    // A rotation of the father: kind 1 on itself, kinds 0 and 1 on the child.
    father->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 30));
    ASSERT_EQ(dispatch.GetAndClearChangedTransformsAndMasks(both, changed, masks), 2u);
    // The father comes first and has only turned in place. The child has turned and also been
    // carried around him, so its mask has both bits.
    EXPECT_EQ(masks[0], uint64_t{1} << rotations);
    EXPECT_EQ(masks[1], both);
    // The collection above already cleared both bits. The pair of calls further down shows that
    // this query clears what it finds as well, so it can't be used as a mere peek.
    EXPECT_FALSE(dispatch.AnyChangedAndClear(both));
    child->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_TRUE(dispatch.AnyChangedAndClear(both));
    EXPECT_FALSE(dispatch.AnyChangedAndClear(both));
    dispatch.UnregisterSystem(positions);
    dispatch.UnregisterSystem(rotations);
}

// Tearing down a hierarchy must not lose values: they move to the transforms' serialized copies
// and return from there on rebuilding.
TEST_F(TransformChangeDispatchTest, TearDownWritesValuesBackAndReportsTheClearedTree)
{
    TransformHierarchyChangeDispatch& dispatch = *GetTransformHierarchyChangeDispatch();
    TransformHierarchySystemHandle cleared = dispatch.RegisterSystem(
        "test cleared", TransformHierarchyChangeKind::kHierarchyCleared, &RecordDispatchedTransforms);
    Transform* root = MakeTransform("Root");
    Transform* child = MakeTransform("Child", root);
    // A position other than the default makes a lost write-back visible.
    child->SetLocalPosition(Vector3f(4, 5, 6));
    for (Transform* t : {root, child})
    {
        const TransformAccess access = t->GetTransformAccess();
        dispatch.SetSystemInterested(*access.hierarchy, access.index, cleared, true);
    }
    root->TearDownTransformHierarchy();
    EXPECT_EQ(g_DispatchedTransforms.size(), 2u);
    EXPECT_FALSE(root->HasHierarchy());
    EXPECT_FALSE(child->HasHierarchy());
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(4, 5, 6)) << "read from the serialized copy now";
    // Rebuilding creates the hierarchy from the serialized values. An empty fault description
    // means that its links are consistent, and the position shows that the value survived the
    // round trip.
    root->RebuildTransformHierarchy();
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(4, 5, 6));
    dispatch.UnregisterSystem(cleared);
}
