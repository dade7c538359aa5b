/*
 * Exercises the per-camera lists of intermediate renderers: clearing in part and in full, lookups
 * for absent cameras, growth of the hash table, and the player loop steps that empty the lists.
 * Renderers made here add one to a counter owned by the test when they are destroyed, so a release
 * shows up as a number. The renderer holds that counter by reference, so a list has to be emptied
 * before the counter it reports to goes out of scope.
 */
#include "Runtime/Camera/IntermediateRenderers.h"

#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Camera/IntermediateRenderer.h"

#include <gtest/gtest.h>

namespace IntermediateRenderersTestsCpp
{
// Counts its destructions in a shared counter.
class CountedRenderer : public IntermediateRenderer
{
public:
    explicit CountedRenderer(int32_t& released) : m_Released(released) {}
    ~CountedRenderer() override { ++m_Released; }

private:
    int32_t& m_Released;
};
} // namespace IntermediateRenderersTestsCpp

using namespace IntermediateRenderersTestsCpp;

TEST(IntermediateRendererManager, ClearingFromAnIndexReleasesOnlyTheEntriesFromThere)
{
    IntermediateRendererManager manager;
    int32_t released = 0;
    IntermediateRenderers& list = manager.GetOrCreateList(7);
    for (int i = 0; i < 5; ++i)
        list.Add(new CountedRenderer(released));
    // Of entries 0 to 4, the ones at 3 and 4 go and three stay.
    manager.ClearList(7, 3);
    EXPECT_EQ(released, 2);
    EXPECT_EQ(list.Count(), 3u);
    manager.ClearAll();
    EXPECT_EQ(released, 5);
    EXPECT_EQ(list.Count(), 0u);
    // The reference taken before clearing must remain valid, so clearing empties a list without
    // removing it from the table.
    EXPECT_EQ(manager.FindList(7), &list) << "cleared lists stay";
}

TEST(IntermediateRendererManager, AbsentCamerasGetNoListAndRemovedOnesAFreshOne)
{
    IntermediateRendererManager manager;
    // Clearing a camera that has no list must not create one as a side effect.
    manager.ClearList(3, 0);
    EXPECT_EQ(manager.FindList(3), nullptr);
    EXPECT_EQ(manager.GetListCount(), 0u);
    int32_t released = 0;
    manager.GetOrCreateList(3).Add(new CountedRenderer(released));
    manager.RemoveCamera(3);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(manager.FindList(3), nullptr);
    EXPECT_EQ(manager.GetOrCreateList(3).Count(), 0u);
    // Destruction releases what the lists still hold.
    {
        IntermediateRendererManager scoped;
        scoped.GetOrCreateList(1).Add(new CountedRenderer(released));
    }
    EXPECT_EQ(released, 2);
}

TEST(IntermediateRendererManager, TableGrowsAfterTwoThirdsOfItsBuckets)
{
    IntermediateRendererManager manager;
    for (int32_t id = 1; id <= 42; ++id)
        manager.GetOrCreateList(id);
    // Two thirds of 64 is about 42.7, so 42 lists still fit and the 43rd doubles the table.
    EXPECT_EQ(manager.GetBucketCount(), 64u);
    manager.GetOrCreateList(43);
    EXPECT_EQ(manager.GetBucketCount(), 128u);
    EXPECT_EQ(manager.GetListCount(), 43u);
}

TEST(IntermediateRendererManager, PlayerLoopStepsClearEveryList)
{
    RegisterIntermediateRendererSteps();
    PlayerLoopStepTable& loop = GetPlayerLoopStepTable();
    for (int32_t step : {kEarlyUpdateClearIntermediateRenderers, kPostLateUpdateClearImmediateRenderers})
    {
        int32_t released = 0;
        GetIntermediateRendererManager().GetOrCreateList(11).Add(new CountedRenderer(released));
        ASSERT_NE(loop.callbacks[step], nullptr);
        loop.callbacks[step]();
        EXPECT_EQ(released, 1);
    }
    // This manager is global and outlives the test, so the list is removed for the tests that
    // follow.
    GetIntermediateRendererManager().RemoveCamera(11);
}

