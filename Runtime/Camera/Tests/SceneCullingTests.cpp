#include "Runtime/Camera/SceneCulling.h"

#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// A box is outside a plane when n.c + d + |n|.e < 0, summed in this order.
bool OracleInside(const AABB& box, const Vector4f& p)
{
    const float distance = p.x * box.m_Center.x + p.y * box.m_Center.y + p.z * box.m_Center.z + p.w +
                           std::fabs(p.x) * box.m_Extent.x + std::fabs(p.y) * box.m_Extent.y +
                           std::fabs(p.z) * box.m_Extent.z;
    return distance >= 0.0f;
}

// The single-threaded culling of one list, written from the rules rather than the code.
std::vector<int32_t> OracleCull(const std::vector<SceneNode>& nodes, const std::vector<AABB>& bounds,
                                const SceneCullingParameters& parameters)
{
    std::vector<int32_t> visible;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const SceneNode& node = nodes[i];
        if ((node.flags >> 30) == 3 || (parameters.cullingMask & (1u << (node.layer & 31))) == 0 ||
            node.renderer == nullptr || (node.flags & (1u << 29)) != 0)
            continue;
        bool inside = true;
        for (int p = 0; p < parameters.cullingPlaneCount; ++p)
            inside = inside && OracleInside(bounds[i], parameters.cullingPlanes[p]);
        if (!inside)
            continue;
        const float distance = parameters.layerCullDistances[node.layer & 31];
        if (distance != 0.0f)
        {
            const Vector3f d = bounds[i].m_Center - parameters.position;
            if (d.x * d.x + d.y * d.y + d.z * d.z > distance * distance)
                continue;
        }
        visible.push_back(static_cast<int32_t>(i));
    }
    return visible;
}

struct RandomScene
{
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SceneCullingParameters parameters;
    RendererCullList list;
};

// A box frustum |x|, |y|, |z| <= 50 around the origin, spherical layer distances on some layers.
void MakeRandomScene(RandomScene& scene, size_t count, uint32_t seed, BaseRenderer* renderer)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(-80.0f, 80.0f);
    std::uniform_real_distribution<float> extent(0.0f, 6.0f);
    std::uniform_int_distribution<uint32_t> layer(0, 31);
    std::uniform_int_distribution<int> percent(0, 99);
    scene.nodes.resize(count);
    scene.bounds.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        SceneNode& node = scene.nodes[i];
        node.renderer = percent(random) < 2 ? nullptr : renderer;
        node.layer = layer(random);
        node.flags = static_cast<uint32_t>(percent(random) % 4) << 30;
        if (percent(random) < 5)
            node.flags |= 1u << 29;
        scene.bounds[i] = AABB(Vector3f(position(random), position(random), position(random)),
                               Vector3f(extent(random), extent(random), extent(random)));
    }
    SceneCullingParameters& p = scene.parameters;
    const Vector4f planes[6] = {{1, 0, 0, 50}, {-1, 0, 0, 50}, {0, 1, 0, 50}, {0, -1, 0, 50}, {0, 0, 1, 50}, {0, 0, -1, 50}};
    for (int i = 0; i < 6; ++i)
        p.cullingPlanes[i] = planes[i];
    p.cullingPlaneCount = 6;
    p.cullingMask = 0xFFFFFFFFu & ~(1u << 7) & ~(1u << 19);
    p.layerCullMode = LayerCullMode::Spherical;
    for (int l = 0; l < 32; ++l)
        p.layerCullDistances[l] = (l % 3 == 0) ? 30.0f + static_cast<float>(l) : 0.0f;
    p.position = Vector3f(5.0f, -3.0f, 2.0f);
    scene.list = RendererCullList{scene.bounds.data(), scene.nodes.data(), count};
    p.renderers = &scene.list;
    p.rendererListCount = 1;
}

std::vector<int32_t> CullWithJobs(const RandomScene& scene)
{
    std::vector<int32_t> storage(scene.nodes.size() + 1, -1);
    VisibleIndexList visible;
    visible.indices = storage.data();
    visible.capacity = static_cast<int32_t>(scene.nodes.size());
    CullingOutput output;
    output.visible = &visible;
    output.listCount = 1;
    JobFence fence;
    CullRendererLists(fence, JobFence(), scene.parameters, output);
    SyncFence(fence);
    return std::vector<int32_t>(storage.begin(), storage.begin() + visible.size);
}
} // namespace

TEST(SceneCulling, RandomSceneEqualsTheSingleThreadedOracleWhenCulledOnOneAndSevenWorkers)
{
    TestRenderer renderer;
    RandomScene scene;
    MakeRandomScene(scene, 10000, 1234u, &renderer);
    const std::vector<int32_t> expected = OracleCull(scene.nodes, scene.bounds, scene.parameters);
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
    const Vector4f planes[6] = {{1, 0, 0, 10}, {-1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, 1, 10}, {0, 0, -1, 10}};
    for (int i = 0; i < 6; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = 6;
    parameters.cullingMask = ~(1u << 4);
    parameters.layerCullMode = LayerCullMode::Spherical;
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
    EXPECT_FALSE(fence.HasJob());
    EXPECT_EQ(visible[0].size, 0);
    EXPECT_EQ(visible[1].size, 0);
}
