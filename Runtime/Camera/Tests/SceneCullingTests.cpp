/*
 * Checks scene culling against a single-threaded oracle on a random scene, then on hand-made nodes
 * that try the rules one at a time, on LOD masks and on empty lists. The hand-made nodes go
 * through both the single-node test and the scheduled cull, so the two must agree. In a scheduled
 * cull the caller owns the index storage and the VisibleIndexList, CullRendererLists fills them
 * behind a fence, and sizes and indices are read once SyncFence returns.
 */
#include "Runtime/Camera/SceneCulling.h"

#include "Runtime/Camera/Tests/SceneCullingOracle.h"
#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SceneCullingOracle;

namespace
{
std::vector<int32_t> CullWithJobs(const RandomScene& scene)
{
    // One slot more than the capacity, so an empty scene still has storage to point at. The -1
    // fill is no valid index: an unwritten slot counted in size would fail the comparison.
    std::vector<int32_t> storage(scene.nodes.size() + 1, -1);
    VisibleIndexList visible;
    visible.indices = storage.data();
    visible.capacity = static_cast<int32_t>(scene.nodes.size());
    CullingOutput output;
    output.visible = &visible;
    output.listCount = 1;
    JobFence fence;
    CullRendererLists(fence, JobFence(), scene.parameters, output);
    // The jobs write through pointers to these locals, so they must finish before size is read and
    // the function returns.
    SyncFence(fence);
    return std::vector<int32_t>(storage.begin(), storage.begin() + visible.size);
}
} // namespace

TEST(SceneCulling, RandomSceneEqualsTheSingleThreadedOracleWhenCulledOnOneAndSevenWorkers)
{
    TestRenderer renderer;
    RandomScene scene;
    MakeRandomScene(scene, 10000, 1234u, &renderer);
    // The oracle walks the nodes once, so its indices ascend; equality below therefore demands
    // node order too, whichever worker finishes first.
    const std::vector<int32_t> expected = OracleCull(scene.nodes, scene.bounds, scene.parameters);
    // Nearly none or nearly all of the 10000 nodes visible would make the comparison prove little.
    ASSERT_GT(expected.size(), 500u);
    ASSERT_LT(expected.size(), 9000u);
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(testing::Message() << "workers=" << workers);
        CreateJobQueue("Job", "Worker", workers);
        EXPECT_EQ(GetJobWorkerCount(), workers);
        EXPECT_EQ(CullWithJobs(scene), expected);
        DestroyJobQueue();
    }
}

TEST(SceneCulling, NodeTestRefusesEachRuleWhenItsConditionHolds)
{
    TestRenderer renderer;
    SceneCullingParameters parameters;
    // The box |x|, |y|, |z| <= 10, met by boxes of half-extent 1: a centre at x = 12 gives -12 +
    // 10 + 1 = -1 and is refused, one at 11 gives 0 and passes.
    const Vector4f planes[6] = {{1, 0, 0, 10}, {-1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, 1, 10}, {0, 0, -1, 10}};
    for (int i = 0; i < 6; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = 6;
    parameters.cullingMask = ~(1u << 4);
    parameters.layerCullMode = LayerCullMode::Spherical;
    // Measured to the box centre and inclusive: 5.5 squared is 30.25, over 25, although the box
    // itself reaches in to 4.5; exactly 5 passes.
    parameters.layerCullDistances[2] = 5.0f;

    struct Case
    {
        const char* name;
        uint32_t layer;
        uint32_t flags;
        Vector3f centre;
        bool refuseByCallback;
        bool visible;
    };
    const Case cases[] = {
        {"inside", 0, 0, Vector3f(0, 0, 0), false, true},
        {"layer outside the mask", 4, 0, Vector3f(0, 0, 0), false, false},
        {"layer 36 reads as layer 4", 36, 0, Vector3f(0, 0, 0), false, false},
        {"disabled bit", 0, 1u << 29, Vector3f(0, 0, 0), false, false},
        {"shadows only", 0, 3u << 30, Vector3f(0, 0, 0), false, false},
        {"casting shadows two-sided", 0, 2u << 30, Vector3f(0, 0, 0), false, true},
        {"outside left", 0, 0, Vector3f(-12, 0, 0), false, false},
        {"outside right", 0, 0, Vector3f(12, 0, 0), false, false},
        {"outside bottom", 0, 0, Vector3f(0, -12, 0), false, false},
        {"outside top", 0, 0, Vector3f(0, 12, 0), false, false},
        {"outside near", 0, 0, Vector3f(0, 0, -12), false, false},
        {"outside far", 0, 0, Vector3f(0, 0, 12), false, false},
        {"touching a plane", 0, 0, Vector3f(11, 0, 0), false, true},
        {"beyond the layer's distance", 2, 0, Vector3f(0, 5.5f, 0), false, false},
        {"exactly at the layer's distance", 2, 0, Vector3f(0, 5.0f, 0), false, true},
        {"custom callback refusing", 0, 0, Vector3f(0, 0, 0), true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneNode node;
        node.renderer = &renderer;
        node.layer = c.layer;
        node.flags = c.flags;
        const AABB box(c.centre, Vector3f(1, 1, 1));
        // The cases share parameters, so a callback set by an earlier one has to be cleared.
        parameters.customCullCallback = nullptr;
        if (c.refuseByCallback)
            parameters.customCullCallback = [](const SceneNode*, const AABB*, int32_t*, int32_t& size, void*) { size = 0; };
        EXPECT_EQ(IsSceneNodeVisible(node, box, parameters), c.visible);
        // The same answer through the block path.
        std::vector<SceneNode> nodes{node};
        std::vector<AABB> bounds{box};
        RendererCullList list{bounds.data(), nodes.data(), 1};
        parameters.renderers = &list;
        parameters.rendererListCount = 1;
        int32_t index = -1;
        VisibleIndexList visible{&index, 0, 1};
        CullingOutput output{&visible, 1, 0};
        JobFence fence;
        CullRendererLists(fence, JobFence(), parameters, output);
        SyncFence(fence);
        EXPECT_EQ(visible.size, c.visible ? 1 : 0);
    }
}

TEST(SceneCulling, LODGroupMaskDecidesWhenTheNodeHasAGroup)
{
    TestRenderer renderer;
    SceneCullingParameters parameters;
    parameters.cullingMask = 0xFFFFFFFFu;
    const uint8_t masks[3] = {0, 0x1, 0x4};
    const LODDataRecord record{masks, nullptr, 3};
    parameters.lodData = &record;
    parameters.lodDataCount = 1;
    struct Case
    {
        uint32_t group;
        uint8_t lodMask;
        bool passes;
    };
    // The flags hold the group here, and a bit shared with masks[group] passes: 0x4 & 0x6 is 4,
    // 0x4 & 0x1 is 0. Group 0 means no group, so its zero mask doesn't matter; group 5 is past the
    // 3 masks and is refused even with 0xFF.
    const Case cases[] = {{0, 0, true}, {1, 0x1, true}, {1, 0x2, false}, {2, 0x6, true}, {2, 0x1, false}, {5, 0xFF, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "group=" << c.group << " mask=" << int(c.lodMask));
        SceneNode node;
        node.renderer = &renderer;
        node.flags = c.group;
        node.lodMask = c.lodMask;
        EXPECT_EQ(SceneNodePassesLayerAndLOD(node, parameters), c.passes);
    }
}

TEST(SceneCulling, EmptyListGivesAnEmptyOutputWhenCulled)
{
    SceneCullingParameters parameters;
    RendererCullList lists[2];
    parameters.renderers = lists;
    parameters.rendererListCount = 2;
    VisibleIndexList visible[2];
    visible[0].size = 3; // left over from an earlier use
    CullingOutput output{visible, 2, 0};
    JobFence fence;
    CullRendererLists(fence, JobFence(), parameters, output);
    // With no job there is nothing to sync, so the stale size has to be gone when the call
    // returns.
    EXPECT_FALSE(fence.HasJob());
    EXPECT_EQ(visible[0].size, 0);
    EXPECT_EQ(visible[1].size, 0);
}
