// Mesh and sprite renderers prepared into render nodes by culling's preparation jobs: the nodes made
// on job workers equal the renderers' own main-thread nodes byte for byte on 1 and 7 workers, with
// the LOD fade of their entries and the mesh draw flags; an entry that needs the main thread (a mesh
// edit to upload) still gets its node, after the jobs' nodes; an empty material slot is drawn by the
// job with the default snapshot the main thread made; each material slot of a node draws with its own
// property overrides or the renderer-wide ones; each mesh node holds one reference of its renderer's
// rendering data and of the shared data until the queue is cleared; mesh nodes join one run of the
// draw batcher; sprite nodes made on jobs are snapped, sorted, deformed and given their secondary
// textures as the main thread's are.
#include "Runtime/Renderers/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Renderers/2D/Tests/SpriteTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/Tests/RenderNodeTestSupport.h"
#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderScriptBindings.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <vector>

namespace RendererPrepareTestsLocal
{
class RendererPrepareTest : public SpriteTest
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        m_Objects.clear();
        SpriteTest::TearDown();
        SetGfxDevice(m_Previous);
    }
    GameObject& MakeObject(const char* name, const char* const* components, const Vector3f& position)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, components);
        m_Objects.push_back(&gameObject);
        gameObject.QueryTransform()->SetPosition(position);
        return gameObject;
    }
    MeshRenderer& MakeMeshRenderer(Mesh& mesh, int32_t materials, const Vector3f& position)
    {
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject& gameObject = MakeObject("Mesh", kComponents, position);
        gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        MeshRenderer& renderer = *gameObject.QueryComponent<MeshRenderer>();
        for (int32_t slot = 0; slot < materials; ++slot)
            renderer.SetMaterial(m_Materials[slot % m_Materials.size()], slot);
        return renderer;
    }
    // One loose material and one cull list with a single LOD group that does not fade.
    void UseOneMaterialAndOneCullList()
    {
        m_Materials.push_back(&MakeLoose<Material>());
        m_Cull.nodes.resize(1);
        m_Cull.bounds.resize(1);
        m_Cull.visible.resize(1);
        m_Cull.lodMasks = {0};
        m_Cull.lodFades = {0.0f};
    }
    SpriteRenderer& MakeSpriteRenderer(Sprite& sprite, const Vector3f& position)
    {
        static const char* const kComponents[] = {"Transform", "SpriteRenderer", nullptr};
        SpriteRenderer& renderer = *MakeObject("Sprite", kComponents, position).QueryComponent<SpriteRenderer>();
        renderer.SetMaterial(m_Materials[0], 0);
        renderer.SetSprite(&sprite);
        return renderer;
    }
    // Two triangles as sub-meshes 0 and 1.
    Mesh& MakeMesh()
    {
        Mesh& mesh = MakeLoose<Mesh>();
        const Vector3f corners[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}};
        mesh.SetVertices(corners, 6);
        mesh.SetSubMeshCount(2);
        for (uint32_t i = 0; i < 2; ++i)
        {
            const uint32_t indices[3] = {3 * i, 3 * i + 1, 3 * i + 2};
            mesh.SetIndices(indices, 3, static_cast<int32_t>(i), MeshTopology::Triangles);
        }
        return mesh;
    }
    void AddEntry(BaseRenderer& renderer, uint32_t lodGroup, uint8_t lodMask)
    {
        SceneNode node;
        node.renderer = &renderer;
        node.layer = renderer.GetLayer();
        node.flags = lodGroup;
        node.lodMask = lodMask;
        m_Cull.visible[0].push_back(static_cast<int32_t>(m_Cull.nodes[0].size()));
        m_Cull.nodes[0].push_back(node);
        m_Cull.bounds[0].push_back(renderer.GetWorldBounds());
        m_Fades.push_back(lodGroup == 0 ? 0u : ComputeLODFadeValue(lodMask, m_Cull.lodMasks[lodGroup], m_Cull.lodFades[lodGroup]));
    }
    // The renderers' own main-thread nodes, entry by entry in the order given.
    std::vector<std::vector<uint8_t>> MainThreadNodes(const std::vector<size_t>& order)
    {
        RenderNodeQueue queue(kMemRenderer);
        queue.GetNodeArray().resize_initialized(order.size());
        uint32_t written = 0;
        for (size_t entry : order)
        {
            BaseRenderer& renderer = *m_Cull.nodes[0][entry].renderer;
            EXPECT_EQ(renderer.AddAsRenderNode(queue, RenderNodeRequest{m_Fades[entry], written}), int32_t(written));
            ++written;
        }
        std::vector<std::vector<uint8_t>> nodes = CanonicalNodes(queue);
        queue.Clear();
        return nodes;
    }

    GfxDeviceNull m_Device;
    GfxDevice* m_Previous = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Material*> m_Materials;
    TestCull m_Cull;
    std::vector<uint32_t> m_Fades;
};
} // namespace RendererPrepareTestsLocal
using namespace RendererPrepareTestsLocal;

TEST_F(RendererPrepareTest, JobNodesEqualTheMainThreadsOnOneAndSevenWorkersAndTheDeferredComeLast)
{
    ASSERT_NE(GetRendererTypeCallbacks(RendererType::MeshRenderer).jobPrepare, nullptr);
    ASSERT_NE(GetRendererTypeCallbacks(RendererType::SpriteRenderer).jobPrepare, nullptr);
    for (int i = 0; i < 2; ++i)
        m_Materials.push_back(&MakeLoose<Material>());
    m_Cull.nodes.resize(1);
    m_Cull.bounds.resize(1);
    m_Cull.visible.resize(1);
    // Group 1 cross-fades between two levels, group 2 fades one level out.
    m_Cull.lodMasks = {0, 0x3, 0x1};
    m_Cull.lodFades = {0.0f, 0.3f, 0.7f};

    Mesh& shared = MakeMesh();
    Mesh& edited = MakeMesh();
    Mesh& streams = MakeMesh();
    Texture2D& sheet = MakeSheet();
    Sprite& sprite = MakeSprite(&sheet, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f));
    Sprite& bordered = MakeSprite(&sheet, Rectf(32, 0, 32, 32), Vector2f(0, 0), 32, Vector4f(8, 8, 8, 8));
    std::vector<size_t> deferred;
    size_t emptySlot = 0;
    constexpr int kRenderers = 400;
    for (int i = 0; i < kRenderers; ++i)
    {
        const Vector3f position(float(i % 20), float(i / 20), 0.0f);
        const uint32_t lodGroup = static_cast<uint32_t>(i % 3);
        const uint8_t lodMask = static_cast<uint8_t>(1 + i % 2);
        if (i % 4 == 3)
        {
            // Every other sprite renderer draws its own sliced mesh.
            const bool sliced = i % 8 == 7;
            SpriteRenderer& renderer = MakeSpriteRenderer(sliced ? bordered : sprite, position);
            if (sliced)
            {
                renderer.SetDrawMode(SpriteDrawMode::Sliced);
                renderer.SetSize(Vector2f(3, 2));
            }
            AddEntry(renderer, lodGroup, lodMask);
            continue;
        }
        MeshRenderer& renderer = MakeMeshRenderer(i == 150 ? edited : shared, 1 + i % 2, position);
        if (i % 8 == 1)
            renderer.SetStaticBatchInfo(0, 2);
        if (i % 8 == 2)
            renderer.SetAdditionalVertexStreams(&streams);
        if (i == 150)
            deferred.push_back(m_Cull.nodes[0].size());
        if (i == 301)
            emptySlot = m_Cull.nodes[0].size();
        AddEntry(renderer, lodGroup, lodMask);
    }
    // Both threads draw an empty slot with the default snapshot (made below by the main thread).
    BaseRenderer* emptySlotRenderer = m_Cull.nodes[0][emptySlot].renderer;
    static_cast<MeshRenderer*>(emptySlotRenderer)->SetMaterial(PPtr<Material>(), 1);

    std::vector<size_t> order;
    for (size_t entry = 0; entry < m_Cull.nodes[0].size(); ++entry)
        if (entry != deferred[0])
            order.push_back(entry);
    order.insert(order.end(), deferred.begin(), deferred.end());
    // Made once on the main thread, every renderer's rendering data and snapshot is current.
    const std::vector<std::vector<uint8_t>> expected = MainThreadNodes(order);
    ASSERT_EQ(expected.size(), size_t(kRenderers));

    CullResults results;
    LoadTestCull(m_Cull, results);
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(testing::Message() << "workers=" << workers);
        // An edit to upload needs the main thread.
        const Vector3f corners[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}};
        edited.SetVertices(corners, 6);
        CreateJobQueue("Job", "Worker", workers);
        RenderNodeQueue queue(kMemRenderer);
        PrepareRenderNodeQueue(results, kPrepareAddProjectorNodes | kPrepareComputeProbes, queue);
        const std::vector<std::vector<uint8_t>> nodes = CanonicalNodes(queue);
        ASSERT_EQ(nodes.size(), expected.size());
        for (size_t i = 0; i < nodes.size(); ++i)
            ASSERT_EQ(nodes[i], expected[i]) << "node " << i << " (entry " << order[i] << ")";
        int faded = 0;
        for (size_t i = 0; i < queue.GetNodeCount(); ++i)
        {
            const RenderNode& node = queue.GetNode(i);
            if (node.renderer == emptySlotRenderer)
            {
                ASSERT_EQ(node.materialCount, 2);
                EXPECT_EQ(node.materials[1].sharedMaterialData, GetDefaultSharedMaterialData());
                EXPECT_EQ(node.materials[1].customRenderQueue, -1);
            }
            faded += node.lodFadeMode != 0 ? 1 : 0;
            if (node.renderer->GetRendererType() != RendererType::MeshRenderer)
                continue;
            EXPECT_EQ(node.drawFlags, node.staticBatchSubMeshCount != 0 ? 1u : 3u) << "node " << i;
        }
        EXPECT_GT(faded, kRenderers / 3);
        queue.Clear();
        DestroyJobQueue();
    }
}

TEST_F(RendererPrepareTest, MeshNodesDrawAsOneRunOfTheBatcherWhenStaticallyBatchedOrNot)
{
    UseOneMaterialAndOneCullList();
    Mesh& mesh = MakeMesh();
    constexpr uint32_t kNodes = 4;
    RenderNodeQueue queue(kMemRenderer);
    queue.GetNodeArray().resize_initialized(kNodes);
    for (uint32_t i = 0; i < kNodes; ++i)
    {
        MeshRenderer& renderer = MakeMeshRenderer(mesh, 1, Vector3f(static_cast<float>(i), 0, 0));
        if (i % 2 == 1)
            renderer.SetStaticBatchInfo(0, 1);
        ASSERT_EQ(renderer.AddAsRenderNode(queue, RenderNodeRequest{0, i}), static_cast<int32_t>(i));
    }
    ASSERT_EQ(queue.GetNode(0).staticBatchSubMeshCount, 0);
    ASSERT_NE(queue.GetNode(1).staticBatchSubMeshCount, 0);

    ShaderPassContext passContext;
    BatchPassFacts facts;
    facts.shaderChannels = 0x1;
    facts.dynamicBatchingCapable = true;
    const GfxDeviceStats before = m_Device.GetStats();
    {
        DrawBatcher batcher(m_Device, queue, true, false, false);
        batcher.SetPass(passContext, facts, false, nullptr, nullptr);
        for (uint32_t i = 0; i < kNodes; ++i)
            batcher.AddDraw(i, 0);
        EXPECT_EQ(batcher.GetPendingCount(), kNodes) << "every mesh node joins the run";
        batcher.Flush(BatchFlushReason::LoopEnd);
    }
    const GfxDeviceStats& after = m_Device.GetStats();
    const auto flushes = [&](BatchFlushReason reason) {
        const size_t index = static_cast<size_t>(reason);
        return after.batchFlushes[index] - before.batchFlushes[index];
    };
    EXPECT_EQ(flushes(BatchFlushReason::LoopEnd), 1u);
    EXPECT_EQ(flushes(BatchFlushReason::DrawAlone), 0u);
    // The run goes to the mesh nodes' run callback; static and unbatched nodes alternate, so none
    // follows another of its kind and each is one draw.
    EXPECT_EQ(after.drawCalls - before.drawCalls, kNodes);
    queue.Clear();
}

// Many mesh renderers of one mesh and one material, their nodes made on the main thread (the first
// round makes the renderers' rendering data, one record all of them share) and then on the jobs, whose
// batches count the shared references: while the queue holds them each node has one reference of the
// renderers' rendering data, of the mesh's shared data and of the material's snapshot, and the queue's
// clear gives each back.
TEST_F(RendererPrepareTest, EachMeshNodeHoldsOneReferenceOfItsRecordAndOfTheSharedDataUntilTheQueueIsCleared)
{
    UseOneMaterialAndOneCullList();
    Mesh& mesh = MakeMesh();
    // Far more renderers than a batch has slots.
    constexpr int32_t kRenderers = 40;
    for (int32_t i = 0; i < kRenderers; ++i)
        AddEntry(MakeMeshRenderer(mesh, 1, Vector3f(static_cast<float>(i), 0, 0)), 0, 0);
    CullResults results;
    LoadTestCull(m_Cull, results);
    CreateJobQueue("Job", "Worker", 7);
    RenderNodeQueue queue(kMemRenderer);
    const int32_t sharedBefore = mesh.GetSharedMeshData().GetRefCount();
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "main thread" : "jobs");
        PrepareRenderNodeQueue(results, 0, queue);
        ASSERT_EQ(queue.GetNodeCount(), static_cast<size_t>(kRenderers));
        EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), sharedBefore + kRenderers);
        const SharedMaterialData* snapshot = queue.GetNode(0).materials[0].sharedMaterialData;
        ASSERT_NE(snapshot, nullptr);
        const MeshRenderingData* record = static_cast<const MeshRenderNodeData*>(queue.GetNode(0).customData)->mesh;
        ASSERT_NE(record, nullptr);
        for (int32_t i = 0; i < kRenderers; ++i)
        {
            const RenderNode& node = queue.GetNode(i);
            const auto* data = static_cast<const MeshRenderNodeData*>(node.customData);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->mesh, record) << "node " << i;
            EXPECT_EQ(node.materials[0].sharedMaterialData, snapshot);
        }
        EXPECT_EQ(record->GetRefCount(), 2 * kRenderers) << "the renderers' and the nodes'";
        // Held here, so the snapshot can be read after the clear.
        snapshot->AddRef();
        const int32_t held = snapshot->GetRefCount();
        queue.Clear();
        EXPECT_EQ(snapshot->GetRefCount(), held - kRenderers) << "one reference a node";
        snapshot->Release();
        EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), sharedBefore);
        EXPECT_EQ(record->GetRefCount(), kRenderers) << "the renderers' own";
    }
    DestroyJobQueue();
}

namespace RendererPrepareTestsLocal
{
// The float a node's slot draws with: -1 without a sheet, 0 for a sheet without the property.
float SlotValue(const RenderNode& node, int32_t slot)
{
    const ShaderPropertySheet* sheet = GetRenderNodeCustomProps(node, GetRenderNodeSubMeshForMaterial(node, slot));
    if (sheet == nullptr)
        return -1.0f;
    const int32_t index =
        sheet->FindPropertyIndex(FastPropertyName::ToID("_PrepareTestValue"), ShaderPropertyKind::Float);
    return index >= 0 ? sheet->GetFloat(index) : 0.0f;
}

ShaderPropertySheet& MakeBlock(std::vector<ShaderPropertySheet*>& blocks, float value)
{
    ShaderPropertySheet* block = ShaderScriptBindings::CreatePropertyBlock();
    block->SetFloat(FastPropertyName::ToID("_PrepareTestValue"), 0, value);
    blocks.push_back(block);
    return *block;
}
} // namespace RendererPrepareTestsLocal

TEST_F(RendererPrepareTest, EachSlotOfANodeDrawsWithItsOwnOverridesOrTheRendererWideOnesOnJobsAndTheMainThread)
{
    UseOneMaterialAndOneCullList();
    Mesh& mesh = MakeMesh();
    std::vector<ShaderPropertySheet*> blocks;
    struct Case
    {
        const char* name;
        float wide;                   // 0: no renderer-wide block
        std::vector<float> ownBySlot; // 0: none; -1: set, then cleared with null
        std::vector<float> drawn;     // per slot; -1 draws without a sheet
        bool perSlotRecords;
    };
    const Case cases[] = {
        {"slot 1 of 3 over the renderer-wide block", 5, {0, 7, 0}, {5, 7, 5}, true},
        {"slot 1 of 3 without a renderer-wide block", 0, {0, 7, 0}, {-1, 7, -1}, true},
        {"every slot its own", 5, {6, 7, 8}, {6, 7, 8}, true},
        {"the renderer-wide block alone", 5, {0, 0, 0}, {5, 5, 5}, false},
        {"a cleared slot leaves the renderer-wide block alone", 5, {0, -1, 0}, {5, 5, 5}, false},
        {"one material with its own", 5, {7}, {7}, false},
    };
    std::vector<MeshRenderer*> renderers;
    for (const Case& c : cases)
    {
        MeshRenderer& renderer = MakeMeshRenderer(mesh, static_cast<int32_t>(c.ownBySlot.size()), Vector3f(0, 0, 0));
        if (c.wide != 0)
            renderer.SetPropertyBlock(&MakeBlock(blocks, c.wide));
        for (size_t slot = 0; slot < c.ownBySlot.size(); ++slot)
        {
            if (c.ownBySlot[slot] == 0)
                continue;
            EXPECT_TRUE(renderer.SetPropertyBlock(&MakeBlock(blocks, c.ownBySlot[slot]), static_cast<int32_t>(slot)));
            if (c.ownBySlot[slot] < 0)
            {
                EXPECT_TRUE(renderer.SetPropertyBlock(nullptr, static_cast<int32_t>(slot)));
            }
        }
        renderers.push_back(&renderer);
        AddEntry(renderer, 0, 0);
    }
    // More slots than the list kept on the stack (its node is made on the main thread, last).
    constexpr int32_t kManySlots = 300;
    MeshRenderer& many = MakeMeshRenderer(mesh, kManySlots, Vector3f(0, 0, 0));
    many.SetPropertyBlock(&MakeBlock(blocks, 5));
    EXPECT_TRUE(many.SetPropertyBlock(&MakeBlock(blocks, 9), kManySlots - 1));
    renderers.push_back(&many);
    AddEntry(many, 0, 0);
    std::vector<size_t> order(renderers.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const std::vector<std::vector<uint8_t>> expected = MainThreadNodes(order);

    CullResults results;
    LoadTestCull(m_Cull, results);
    CreateJobQueue("Job", "Worker", 2);
    RenderNodeQueue queue(kMemRenderer);
    PrepareRenderNodeQueue(results, kPrepareComputeProbes, queue);
    ASSERT_EQ(queue.GetNodeCount(), std::size(cases) + 1);
    EXPECT_EQ(CanonicalNodes(queue), expected) << "the jobs' nodes equal the main thread's";
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const RenderNode& node = queue.GetNode(i);
        ASSERT_EQ(node.renderer, renderers[i]);
        EXPECT_EQ((node.customPropertiesFlags & kRenderNodeSeveralCustomProperties) != 0, c.perSlotRecords);
        for (size_t slot = 0; slot < c.drawn.size(); ++slot)
            EXPECT_EQ(SlotValue(node, static_cast<int32_t>(slot)), c.drawn[slot]) << "slot " << slot;
    }
    const RenderNode& manyNode = queue.GetNode(std::size(cases));
    ASSERT_EQ(manyNode.renderer, &many);
    EXPECT_EQ(SlotValue(manyNode, 0), 5.0f);
    EXPECT_EQ(SlotValue(manyNode, kManySlots - 2), 5.0f);
    EXPECT_EQ(SlotValue(manyNode, kManySlots - 1), 9.0f);
    // Each sheet a node holds has the node's reference until the queue is cleared.
    ShaderPropertySheet* own = renderers[0]->GetPerMaterialCustomProperties(1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetRefCount(), 2);
    queue.Clear();
    EXPECT_EQ(own->GetRefCount(), 1);
    DestroyJobQueue();
    for (ShaderPropertySheet* block : blocks)
        ShaderScriptBindings::ReleasePropertyBlock(block);
}

// A read of a stored material list changes the count behind the per-slot list: the node still has
// one record per slot, the slots past the list taking the renderer-wide sheet, and a later per-slot
// block fits the list to the count again.
TEST_F(RendererPrepareTest, ANodeKeepsOneRecordPerSlotAfterAReadChangedTheMaterialCount)
{
    m_Materials.push_back(&MakeLoose<Material>());
    Mesh& mesh = MakeMesh();
    MeshRenderer& stored = MakeMeshRenderer(mesh, 3, Vector3f(0, 0, 0));
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(stored, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(stored, tree);
    // The target keeps its own game object.
    ASSERT_TRUE(RenameStoredField(tree, 1, "m_GameObject", "m_RendererTestUnknown"));

    std::vector<ShaderPropertySheet*> blocks;
    MeshRenderer& renderer = MakeMeshRenderer(mesh, 1, Vector3f(0, 0, 0));
    renderer.SetPropertyBlock(&MakeBlock(blocks, 5));
    ASSERT_TRUE(renderer.SetPropertyBlock(&MakeBlock(blocks, 7), 0));
    EXPECT_EQ(SafeReadObject(renderer, tree, bytes), bytes.size());
    ASSERT_EQ(renderer.GetMaterialCount(), 3);

    for (const std::vector<float>& drawn : {std::vector<float>{7, 5, 5}, std::vector<float>{7, 5, 8}})
    {
        RenderNodeQueue queue(kMemRenderer);
        queue.GetNodeArray().resize_initialized(1);
        ASSERT_EQ(renderer.AddAsRenderNode(queue, RenderNodeRequest{0, 0}), 0);
        for (int32_t slot = 0; slot < 3; ++slot)
            EXPECT_EQ(SlotValue(queue.GetNode(0), slot), drawn[slot]) << "slot " << slot;
        queue.Clear();
        ASSERT_TRUE(renderer.SetPropertyBlock(&MakeBlock(blocks, 8), 2));
    }
    for (ShaderPropertySheet* block : blocks)
        ShaderScriptBindings::ReleasePropertyBlock(block);
}

TEST_F(RendererPrepareTest, AStandInOfTheMeshTypeIsPreparedByItsOwnAddAsRenderNodeAfterTheJobsNodes)
{
    UseOneMaterialAndOneCullList();
    Mesh& mesh = MakeMesh();
    // Another class of the mesh renderer type: the mesh callbacks must not take it for a MeshRenderer.
    TestRenderer standIn(RendererType::MeshRenderer);
    constexpr int kRenderers = 300;
    size_t standInEntry = 0;
    for (int i = 0; i < kRenderers; ++i)
    {
        if (i == kRenderers / 3)
        {
            standInEntry = m_Cull.nodes[0].size();
            AddEntry(standIn, 0, 0);
        }
        AddEntry(MakeMeshRenderer(mesh, 1, Vector3f(float(i), 0.0f, 0.0f)), 0, 0);
    }
    std::vector<size_t> order;
    for (size_t entry = 0; entry < m_Cull.nodes[0].size(); ++entry)
        if (entry != standInEntry)
            order.push_back(entry);
    order.push_back(standInEntry);
    const std::vector<std::vector<uint8_t>> expected = MainThreadNodes(order);

    CullResults results;
    LoadTestCull(m_Cull, results);
    CreateJobQueue("Job", "Worker", 7);
    RenderNodeQueue queue(kMemRenderer);
    standIn.m_AddAsRenderNode = 0;
    PrepareRenderNodeQueue(results, kPrepareAddProjectorNodes | kPrepareComputeProbes, queue);
    EXPECT_EQ(standIn.m_AddAsRenderNode, 1);
    const std::vector<std::vector<uint8_t>> nodes = CanonicalNodes(queue);
    ASSERT_EQ(nodes.size(), expected.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        ASSERT_EQ(nodes[i], expected[i]) << "node " << i << " (entry " << order[i] << ")";
    EXPECT_EQ(queue.GetNode(nodes.size() - 1).renderer, &standIn);
    queue.Clear();
    DestroyJobQueue();
}

TEST_F(RendererPrepareTest, SpriteNodesMadeOnJobsSnapSortDeformAndCarrySecondaryTexturesAsTheMainThreadsDo)
{
    UseOneMaterialAndOneCullList();
    Texture2D& sheet = MakeSheet();
    Texture2D& normals = MakeLoose<Texture2D>();
    ASSERT_TRUE(normals.InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
    const dynamic_array<SecondarySpriteTexture> secondary = MakeSecondaryTextures({{"_NormalMap", &normals}});
    SpriteCreationOptions options;
    options.secondaryTextures = &secondary;
    Sprite& sprite = MakeLoose<Sprite>();
    sprite.AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    sprite.Initialize(&sheet, Rectf(0, 0, 32, 32), Vector2f(0.25f, 0.75f), 32, 0, SpriteMeshType::FullRect,
                      Vector4f(8, 8, 8, 8), options);
    ASSERT_TRUE(SetSpriteSnapStep(0.25f));
    const Vector3f bent[4] = {{-0.3f, 0.2f, 0}, {0.8f, 0.3f, 0}, {-0.2f, -0.7f, 0}, {0.7f, -0.8f, 0}};
    // An entry the jobs leave to the main thread comes first; nodes the jobs make come before it.
    Mesh& edited = MakeMesh();
    MeshRenderer& meshRenderer = MakeMeshRenderer(edited, 1, Vector3f(0, 0, 0));
    AddEntry(meshRenderer, 0, 0);
    struct Case
    {
        const char* name;
        bool pivot;
        bool deform;
        bool sliced;
    };
    const Case cases[] = {
        {"pivot sort point", true, false, false},
        {"deformed", false, true, false},
        {"sliced about its pivot", true, false, true},
        {"deformed for another mesh: left to the main thread", false, true, true},
    };
    std::vector<SpriteRenderer*> renderers;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SpriteRenderer& renderer = MakeSpriteRenderer(sprite, Vector3f(1.13f + i, -2.4f, 0.6f));
        renderer.SetSpriteSortPoint(static_cast<int32_t>(c.pivot ? SpriteSortPoint::Pivot : SpriteSortPoint::Center));
        if (c.deform)
        {
            EXPECT_TRUE(renderer.SetDeformedVertices(bent, 4));
        }
        if (c.sliced)
        {
            renderer.SetDrawMode(SpriteDrawMode::Sliced);
            renderer.SetSize(Vector2f(3, 2));
        }
        UpdateRendererWorldMatrix(renderer, GetRendererUpdateFrame()); // no update manager runs here
        renderers.push_back(&renderer);
        AddEntry(renderer, 0, 0);
    }
    const std::vector<size_t> order = {1, 2, 3, 0, 4};
    std::vector<std::vector<uint8_t>> expected;
    {
        LogCapture capture; // the mismatch is warned about once, here
        expected = MainThreadNodes(order);
    }
    const Vector3f corners[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}};
    edited.SetVertices(corners, 6); // an edit to upload needs the main thread

    CullResults results;
    LoadTestCull(m_Cull, results);
    CreateJobQueue("Job", "Worker", 3);
    RenderNodeQueue queue(kMemRenderer);
    {
        LogCapture capture;
        PrepareRenderNodeQueue(results, kPrepareComputeProbes, queue);
        EXPECT_TRUE(capture.GetEntries().empty()) << "warned once already";
    }
    ASSERT_EQ(queue.GetNodeCount(), order.size());
    EXPECT_EQ(CanonicalNodes(queue), expected) << "the jobs' nodes equal the main thread's, in that order";
    for (size_t i = 0; i < queue.GetNodeCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        if (node.renderer->GetRendererType() != RendererType::SpriteRenderer)
            continue;
        const auto& renderer = static_cast<const SpriteRenderer&>(*node.renderer);
        const Case& c = cases[order[i] - 1];
        SCOPED_TRACE(c.name);
        const SpriteNodeData& data = *static_cast<const SpriteNodeData*>(node.customData);
        const Vector3f translation = node.localToWorld.GetPosition();
        EXPECT_EQ(translation, Vector3f(std::nearbyint((1.13f + (order[i] - 1)) * 4) / 4, -2.5f, 0.5f));
        const bool deformed = c.deform && !c.sliced;
        EXPECT_EQ(data.deformed, deformed ? renderer.GetDeformedVertices() : nullptr);
        EXPECT_EQ(node.drawFlags, deformed ? kSpriteNodeDeformedDrawKind : kSpriteNodeDrawKind);
        EXPECT_EQ(data.propertyBlock, renderer.GetSecondaryTextureSheet());
        EXPECT_EQ(data.propertyBlockHash, renderer.GetSecondaryTextureSheet()->GetFullHash());
        if (c.pivot)
        {
            EXPECT_EQ(node.worldAABB.m_Center, translation) << "the pivot is the sort point";
        }
    }
    queue.Clear();
    DestroyJobQueue();
    SetSpriteSnapStep(0.0f);
}
