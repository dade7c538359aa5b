/*
 * Checks how transforms are stored in the slots of a shared hierarchy and how their scales are
 * classified. The structural tests note slot indices, capacity or the hierarchy pointer, change a
 * father, and compare them afterwards to tell reuse from reallocation. They finish with a
 * consistency check of the links, where an empty description means no faults. The last test copies
 * the slot data first and then attaches new transforms and rebuilds the links through a map from
 * source to copy slots.
 */
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/Tests/TransformTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using TransformHierarchyTest = TransformTest;

TEST(TransformHierarchy, ScaleClassFollowsSignsAndToleranceWhenComputed)
{
    struct Case
    {
        Vector3f scale;
        uint8_t expected;
    };
    // Class 0 is a unit scale within tolerance, so 1.00005 still counts as 1. Class 1 is uniform
    // and 2 is non-uniform. An odd number of negative axes adds 4 for mirroring, giving 2 + 4 = 6,
    // while two negative axes cancel and stay at 2. Three equal negative axes also give 6, not a
    // uniform class.
    const Case cases[] = {{{1, 1, 1.00005f}, 0}, {{2, 2, 2}, 1},  {{1, 2, 1}, 2},
                          {{-1, -1, 1}, 2},      {{-1, 1, 1}, 6}, {{-1, -1, -1}, 6}};
    for (const Case& c : cases)
    {
        // Adds the scale to a failure message, since all cases share one expectation.
        SCOPED_TRACE(testing::Message() << c.scale.x << "," << c.scale.y << "," << c.scale.z);
        EXPECT_EQ(ComputeScaleClass(c.scale), c.expected);
    }
}

// Both levels mirror on their own, each with class 6. Together the reflections cancel, but the
// non-uniform part must remain.
TEST_F(TransformHierarchyTest, CombinedScaleClassCancelsMirroringWhenTwoLevelsMirror)
{
    Transform* father = MakeTransform("Father");
    Transform* child = MakeTransform("Child", father);
    father->SetLocalScale(Vector3f(-1, 1, 1));
    child->SetLocalScale(Vector3f(-1, -1, -1));
    EXPECT_EQ(child->GetCombinedScaleClass(), ScaleClass::kScaledNonUniformly);
}

TEST_F(TransformHierarchyTest, HierarchyGrowsToTwiceTheNeedWhenASubtreeArrives)
{
    Transform* root = MakeTransform("Root");
    MakeTransform("A", root);
    Transform* b = MakeTransform("B", root);
    Transform* other = MakeTransform("Other");
    MakeTransform("OtherChild", other);
    // Rebuilding gives a capacity that fits the three transforms exactly, so the arrival below is
    // sure to need growth.
    root->RebuildTransformHierarchy();
    ASSERT_EQ(root->GetTransformAccessUnsynced().hierarchy->slotCapacity, 3u);

    ASSERT_TRUE(other->SetParent(b, Transform::SetParentMode::LocalValuesStay));
    // The hierarchy is fetched again because growth may replace it. Three present and two arriving
    // transforms need 5 slots, and twice that is 10.
    const TransformHierarchy& h = *root->GetTransformAccessUnsynced().hierarchy;
    EXPECT_EQ(h.slotCapacity, 10u);
    EXPECT_EQ(root->GetTransformAccessUnsynced().index, 0u);
    // Slots already in use keep their indices through the growth, and the arriving subtree is
    // placed behind them at 3 and 4.
    EXPECT_EQ(b->GetTransformAccessUnsynced().index, 2u);
    EXPECT_EQ(other->GetTransformAccessUnsynced().index, 3u);
    EXPECT_EQ(other->GetChild(0).GetTransformAccessUnsynced().index, 4u);
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");
}

// Detaching a subtree gives it a new hierarchy of exactly its size, two slots here, and returns
// its old slots to the hierarchy it left.
TEST_F(TransformHierarchyTest, SubtreeMadeRootGetsExactCapacityAndItsSlotsAreReusedFirst)
{
    Transform* root = MakeTransform("Root");
    Transform* moving = MakeTransform("Moving", root);
    MakeTransform("MovingChild", moving);
    Transform* stay = MakeTransform("Stay", root);
    // Pointer, slot and capacity are noted before the detachment, since the moving transform's own
    // access refers to its new hierarchy afterwards.
    TransformHierarchy* rootHierarchy = root->GetTransformAccessUnsynced().hierarchy;
    const uint32_t movingSlot = moving->GetTransformAccessUnsynced().index;
    const uint32_t capacity = rootHierarchy->slotCapacity;

    ASSERT_TRUE(moving->SetParent(nullptr));
    EXPECT_EQ(moving->GetTransformAccessUnsynced().hierarchy->slotCapacity, 2u);
    EXPECT_EQ(moving->GetTransformAccessUnsynced().index, 0u);
    EXPECT_EQ(DescribeHierarchyFaults(*moving), "");
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");

    Transform* arriving = MakeTransform("Arriving");
    ASSERT_TRUE(arriving->SetParent(stay));
    EXPECT_EQ(root->GetTransformAccessUnsynced().hierarchy, rootHierarchy) << "no growth was needed";
    EXPECT_EQ(rootHierarchy->slotCapacity, capacity);
    // The newcomer gets the slot that the detached root had, so freed slots are used before the
    // capacity has to grow.
    EXPECT_EQ(arriving->GetTransformAccessUnsynced().index, movingSlot);
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");
}

// A move within one hierarchy changes links and not storage. Slot indices held for the moved
// subtree therefore stay valid.
TEST_F(TransformHierarchyTest, MovingBetweenFathersOfOneHierarchyKeepsSlotsWithoutReallocating)
{
    Transform* root = MakeTransform("Root");
    Transform* left = MakeTransform("Left", root);
    Transform* right = MakeTransform("Right", root);
    Transform* moving = MakeTransform("Moving", left);
    Transform* below = MakeTransform("Below", moving);
    TransformHierarchy* h = root->GetTransformAccessUnsynced().hierarchy;
    const uint32_t slots[] = {moving->GetTransformAccessUnsynced().index, below->GetTransformAccessUnsynced().index};

    ASSERT_TRUE(moving->SetParent(right));
    EXPECT_EQ(root->GetTransformAccessUnsynced().hierarchy, h);
    EXPECT_EQ(moving->GetTransformAccessUnsynced().index, slots[0]);
    EXPECT_EQ(below->GetTransformAccessUnsynced().index, slots[1]);
    EXPECT_EQ(DescribeHierarchyFaults(*root), "");
}

// --- local and world values ---

TEST_F(TransformHierarchyTest, ClonedSubtreeIsRelinkedThroughTheSlotMapWhenCopiedFiltered)
{
    Transform* root = MakeTransform("Root");
    Transform* a = MakeTransform("A", root);
    MakeTransform("A1", a);
    MakeTransform("B", root);
    a->SetLocalPosition(Vector3f(7, 0, 0));
    // Follows the nextSlot chain from the root's slot until a negative index ends it. The position
    // of a transform in this list becomes its slot in the copy.
    const TransformHierarchy& source = *root->GetTransformAccess().hierarchy;
    std::vector<Transform*> sources;
    for (int32_t s = 0; s >= 0; s = source.nextSlot[s])
        sources.push_back(source.slotTransform[s]);

    TransformHierarchy* copy = CreateTransformHierarchy(static_cast<uint32_t>(sources.size()), kMemTransform);
    TransformSlotCopyFilter filter{GetTypeFilteredChangeSystems(), Transform::GetHasChangedSystemMask(),
                                   GetTypeFilteredHierarchySystems()};
    // This copies the slot data under the filter's masks. The copy still has no transforms of its
    // own, which the loop below supplies.
    CopySubtreeToNewHierarchy(source, 0, *copy, &filter);
    // Maps a source slot to its copy slot. It is sized by capacity, not by the number of
    // transforms, because source indices can have gaps; -1 marks slots outside the subtree.
    std::vector<int32_t> slotMap(source.slotCapacity, -1);
    std::vector<GameObject*> clones;
    for (size_t i = 0; i < sources.size(); ++i)
    {
        slotMap[sources[i]->GetTransformAccess().index] = static_cast<int32_t>(i);
        GameObject* clone = MakeBareGameObject("Clone");
        Transform* transform = Produce<Transform>();
        // The component is added without waking it, and its slot in the copy is filled by hand
        // before the links are rebuilt.
        clone->AddComponentNoAwake(transform);
        copy->slotTransform[i] = transform;
    }
    // The copied root has no father, so its parent slot is set to -1 before the links are rebuilt.
    copy->parentSlot[0] = -1;
    Transform::RebuildClonedHierarchyLinks(*copy, sources.data(), slotMap.data(), 0, static_cast<int32_t>(sources.size()));
    Transform& cloneRoot = *copy->slotTransform[0];
    EXPECT_EQ(DescribeHierarchyFaults(cloneRoot), "");
    ASSERT_EQ(cloneRoot.GetChildrenCount(), 2u);
    // The first child corresponds to A, so its x of 7 shows that values and links still belong
    // together after the copy.
    EXPECT_EQ(cloneRoot.GetChild(0).GetLocalPosition(), Vector3f(7, 0, 0));
    EXPECT_TRUE(cloneRoot.GetChild(0).GetHasChanged()) << "the copy starts changed";
    cloneRoot.PreDestroyCleanup();
}
