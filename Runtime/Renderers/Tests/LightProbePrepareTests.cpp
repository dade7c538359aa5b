// Mesh renderers that blend light probes, prepared into render nodes by culling's preparation jobs:
// the cell and weights every node finds are the same on 1 and 7 job workers, each renderer's
// last-cell hint (written by the job that prepares it, and by no other) is the cell its node holds,
// and a renderer that moved little is found again from its hint.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/Tests/RenderNodeTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/LightProbes/Tests/LightProbeTestSupport.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

using namespace LightProbeTestSupport;

namespace LightProbePrepareTestsLocal
{
// Builds real game objects with mesh renderers, sends them through PrepareRenderNodeQueue on a
// null graphics device and checks the light-probe data in the resulting nodes. The fixture puts a
// set of five probes into the lightmap settings slot; each test fills a TestCull by hand, loads it
// into CullResults and prepares a queue from that. Nodes are matched to renderers by pointer, so
// the tests don't rely on the queue's order. Game objects a test creates must go into m_Objects,
// which TearDown destroys.
class LightProbePrepareTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        m_PreviousSettings = GetManagerPtrFromContext(kLightmapSettingsSlot);
        LightProbes& probes = MakeLoose<LightProbes>();
        dynamic_array<SphericalHarmonicsL2> coefficients(kMemTempAlloc);
        dynamic_array<LightProbeOcclusion> occlusion(kMemTempAlloc);
        MakeConstantProbes(std::vector<Vector3f>(5, Vector3f(0.5f, 0.5f, 0.5f)), coefficients, occlusion);
        ASSERT_TRUE(probes.SetData(MakeProbeData(BipyramidPositions(), BipyramidTetrahedra()), coefficients, occlusion));
        m_Probes = &probes;
        LightmapSettings& settings = MakeLoose<LightmapSettings>();
        settings.SetLightProbes(PPtr<Object>(&probes));
        SetManagerInContext(kLightmapSettingsSlot, &settings);
    }
    // The order matters: the game objects go while the test's settings and device are still in
    // place, and the old device comes back last, because m_Device is a member that dies with the
    // fixture and must not stay current.
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        m_Objects.clear();
        SetManagerInContext(kLightmapSettingsSlot, m_PreviousSettings);
        GraphicsObjectTest::TearDown();
        SetGfxDevice(m_Previous);
    }

    // A triangle a hundredth of a unit wide: its renderer's bounds sample the probes at one point.
    Mesh& MakeTinyTriangle()
    {
        Mesh& mesh = MakeLoose<Mesh>();
        const Vector3f corners[3] = {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}};
        mesh.SetVertices(corners, 3);
        const uint32_t indices[3] = {0, 1, 2};
        mesh.SetIndices(indices, 3, 0, MeshTopology::Triangles);
        return mesh;
    }
    // A cull of one list without LOD groups; the test adds its nodes.
    static TestCull OneListCull()
    {
        TestCull cull;
        // The outer arrays have one entry per list. For each node a test adds to nodes[0] it must
        // also add its bounds to bounds[0] and its index to visible[0], in step.
        cull.nodes.resize(1);
        cull.bounds.resize(1);
        cull.visible.resize(1);
        cull.lodMasks = {0};
        cull.lodFades = {0.0f};
        return cull;
    }

    GfxDeviceNull m_Device;
    GfxDevice* m_Previous = nullptr;
    Object* m_PreviousSettings = nullptr;
    LightProbes* m_Probes = nullptr;
    std::vector<GameObject*> m_Objects;
};

struct NodeProbes
{
    int32_t cell;
    std::array<float, 4> weights;
    // Compares the cell and the four floats exactly, with no tolerance, so even a rounding
    // difference between two runs is a failure. A NaN weight fails too, as NaN equals nothing.
    bool operator==(const NodeProbes&) const = default;
};
} // namespace LightProbePrepareTestsLocal
using namespace LightProbePrepareTestsLocal;

TEST_F(LightProbePrepareTest, TenThousandRenderersFindTheSameCellsOnOneAndSevenWorkers)
{
    Material& material = MakeLoose<Material>();
    Mesh& mesh = MakeTinyTriangle();
    TestCull cull = OneListCull();
    static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    constexpr int kRenderers = 10000;
    std::unordered_map<const BaseRenderer*, size_t> slots;
    // x and y take 21 steps each from -1 to 1, and z rises by 0.12 after every 441 renderers. For
    // i = 9999, 9999 % 21 = 3 gives x = -0.7, 476 % 21 = 14 gives y = 0.4 and 9999 / 441 = 22
    // gives z = 6.14.
    for (int i = 0; i < kRenderers; ++i)
    {
        // A lattice through the hull and out past it on every side.
        const Vector3f position(-1.0f + 0.1f * static_cast<float>(i % 21), -1.0f + 0.1f * static_cast<float>((i / 21) % 21),
                                3.5f + 0.12f * static_cast<float>(i / 441));
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Probed", kComponents);
        m_Objects.push_back(&gameObject);
        gameObject.QueryTransform()->SetPosition(position);
        gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        MeshRenderer& renderer = *gameObject.QueryComponent<MeshRenderer>();
        renderer.SetMaterial(&material, 0);
        renderer.SetLightProbeUsage(1);
        // Slots number the renderers from 0 in creation order, which gives both runs a common key
        // whatever the order of the nodes.
        const size_t slot = slots.size();
        slots[&renderer] = slot;
        SceneNode node;
        node.renderer = &renderer;
        node.layer = renderer.GetLayer();
        // The size before the push is the index of the node added next, so this line has to come
        // first.
        cull.visible[0].push_back(static_cast<int32_t>(cull.nodes[0].size()));
        cull.nodes[0].push_back(node);
        cull.bounds[0].push_back(renderer.GetWorldBounds());
    }
    CullResults results;
    LoadTestCull(cull, results);
    const LightProbeSceneData view = m_Probes->GetSceneData();
    std::vector<std::vector<NodeProbes>> runs;
    // Both passes prepare the same renderers and nothing resets their hints in between, so the
    // second pass starts with the hints the first one left and must still reach the same cells.
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(testing::Message() << "workers=" << workers);
        CreateJobQueue("Job", "Worker", workers);
        RenderNodeQueue queue(kMemRenderer);
        PrepareRenderNodeQueue(results, kPrepareComputeProbes, queue);
        // With fewer nodes, some entries of found would stay zeroed in both runs and compare equal
        // without having been tested.
        ASSERT_EQ(queue.GetNodeCount(), size_t(kRenderers));
        std::vector<NodeProbes> found(kRenderers);
        int outside = 0;
        for (size_t i = 0; i < queue.GetNodeCount(); ++i)
        {
            const RenderNode& node = queue.GetNode(i);
            const auto* renderer = static_cast<const MeshRenderer*>(node.renderer);
            // Checked first because operator[] would insert an unknown renderer with slot 0 and so
            // overwrite the first renderer's result.
            ASSERT_EQ(slots.count(renderer), 1u);
            const size_t slot = slots[renderer];
            ASSERT_EQ(node.lightProbeSample.valid, 1);
            ASSERT_EQ(node.lightProbeSample.tetrahedronIndex, renderer->GetLightProbeLookupHint()) << "node " << i;
            NodeProbes& entry = found[slot];
            entry.cell = node.lightProbeSample.tetrahedronIndex;
            // The weights are worked out here from the node's cell and the centre of its bounds,
            // not read from the node. A clearly negative weight means the point lies outside the
            // cell; -1e-4 leaves room for rounding at points on a face.
            EvaluateLightProbeCell(view, entry.cell, node.worldAABB.m_Center, entry.weights.data());
            for (float w : entry.weights)
                ASSERT_GE(w, -1e-4f) << "node " << i << " found its cell";
            outside += view.tetrahedra[entry.cell].IsOuterCell() ? 1 : 0;
        }
        // More than 5000 renderers must land in outer cells, which shows that the lattice really
        // reaches well past the hull.
        EXPECT_GT(outside, kRenderers / 2);
        runs.push_back(found);
        queue.Clear();
        DestroyJobQueue();
    }
    ASSERT_EQ(runs.size(), 2u);
    for (size_t i = 0; i < runs[0].size(); ++i)
        ASSERT_EQ(runs[0][i], runs[1][i]) << "renderer " << i;
}

// A renderer using a proxy volume (usage 2) takes the volume on its own game object, else the one on
// its override's; without either, or with another usage, its node names none (and usage 2 reads as
// 1).
TEST_F(LightProbePrepareTest, RenderersUsingAProxyVolumeTakeTheirOwnOrTheirOverridesVolume)
{
    Material& material = MakeLoose<Material>();
    Mesh& mesh = MakeTinyTriangle();
    static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    // The table names the expected volume by kind because the indices are known only once
    // AddVolume has returned them.
    enum class Expect
    {
        Own,
        Override,
        None,
    };
    struct Case
    {
        const char* what;
        int32_t usage;
        bool ownVolume;
        bool overrideWithVolume;
        Expect expected;
        uint32_t expectedUsage;
    };
    const Case cases[] = {
        {"its own volume", 2, true, false, Expect::Own, 2},
        {"its override's volume", 2, false, true, Expect::Override, 2},
        {"its own before its override's", 2, true, true, Expect::Own, 2},
        {"no volume", 2, false, false, Expect::None, 1},
        {"blended probes", 1, true, true, Expect::None, 1},
    };
    LightProbeProxyVolumeManager& manager = GetLightProbeProxyVolumeManager();
    ProbeVolumeSupport support;
    support.sceneHasLightProbes = support.has3DTextures = support.hasFormat52 = support.tierEnablesProxyVolumes = true;
    support.rendererType = kGfxRendererOpenGLES3;
    manager.ResetProbeVolumes(support);
    ASSERT_TRUE(manager.IsEnabled());
    LightProbeProxyVolumeRecord record;
    InitEmptyProbeVolumeRecord(record);
    // This object has a renderer as well, but no SceneNode is added for it, so the queue holds
    // just the five cases.
    GameObject& overrideObject = CreateActiveGameObjectWithComponents("Override", kComponents);
    m_Objects.push_back(&overrideObject);
    const int32_t overrideIndex = manager.AddVolume(record, 1000, overrideObject.GetInstanceID());

    TestCull cull = OneListCull();
    std::vector<const BaseRenderer*> renderers;
    std::vector<int32_t> expected;
    for (const Case& c : cases)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Probed", kComponents);
        m_Objects.push_back(&gameObject);
        // renderers.size() is still this case's index, as the renderer is pushed at the end of the
        // loop. Cases 0, 2 and 4 have their own volume, so they pass 1001, 1003 and 1005, none of
        // which repeats the override's 1000.
        const int32_t own = c.ownVolume ? manager.AddVolume(record, 1001 + static_cast<int32_t>(renderers.size()),
                                                            gameObject.GetInstanceID())
                                        : -1;
        // -1 stands for no volume. The last case has both volumes and still expects -1, because
        // its usage is 1.
        expected.push_back(c.expected == Expect::Own ? own : c.expected == Expect::Override ? overrideIndex : -1);
        gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        MeshRenderer& renderer = *gameObject.QueryComponent<MeshRenderer>();
        renderer.SetMaterial(&material, 0);
        renderer.SetLightProbeUsage(c.usage);
        if (c.overrideWithVolume)
            renderer.SetLightProbeVolumeOverride(PPtr<GameObject>(&overrideObject));
        SceneNode node;
        node.renderer = &renderer;
        cull.visible[0].push_back(static_cast<int32_t>(cull.nodes[0].size()));
        cull.nodes[0].push_back(node);
        cull.bounds[0].push_back(renderer.GetWorldBounds());
        renderers.push_back(&renderer);
    }
    CullResults results;
    LoadTestCull(cull, results);
    RenderNodeQueue queue(kMemRenderer);
    PrepareRenderNodeQueue(results, kPrepareComputeProbes, queue);
    // The manager outlives this test, so it is reset before the first check that could return
    // early. The nodes already hold their volume indices, so the checks below can still compare
    // them.
    manager.ResetProbeVolumes(ProbeVolumeSupport());
    ASSERT_EQ(queue.GetNodeCount(), std::size(cases));
    for (size_t i = 0; i < queue.GetNodeCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        // A renderer missing from the list gives end(), so c becomes 5 and the next check stops
        // before it indexes cases.
        const size_t c = static_cast<size_t>(std::find(renderers.begin(), renderers.end(), node.renderer) - renderers.begin());
        ASSERT_LT(c, std::size(cases));
        SCOPED_TRACE(cases[c].what);
        EXPECT_EQ(node.lightProbeProxyVolumeIndex, expected[c]);
        EXPECT_EQ((node.rendererFlags & RendererFlags::kLightProbeUsageMask) >> RendererFlags::kLightProbeUsageShift,
                  cases[c].expectedUsage);
    }
    queue.Clear();
}
