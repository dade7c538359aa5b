/*
 * Checks how PrepareRenderNodeQueue turns cull results into render nodes, by itself and with
 * worker jobs. Tests describe a scene in a TestCull, load it into CullResults, prepare a queue and
 * inspect its nodes. Two tests share a large seeded scene and create a job queue around it; one of
 * them compares the nodes with those of PrepareOracle. The others use a few renderers to pin down
 * single rules. Reference counts run through the file: each node holds its material snapshots and
 * property sheets until its queue is cleared or prepared again.
 */
#include "Runtime/Camera/RenderNodeQueuePrepare.h"

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/RenderNodeTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{
// A seeded scene of test renderers over the cull lists 0 to 6: mixed kinds (two registered, the
// intermediate one left to the defaults), LOD groups, disabled nodes, deferred preparation, several
// materials (some missing, some with stale snapshots), single and per-material property sheets.
struct SeededScene
{
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    std::vector<Material*> materials;
    // Points at entries of materials and owns nothing, so the destructor leaves it alone.
    std::vector<Material*> staleMaterials;
    std::vector<ShaderPropertySheet*> sheets;
    // Its nodes hold raw pointers to the renderers above, so it is usable only while they live.
    TestCull cull;

    ~SeededScene()
    {
        // The renderers go first because they refer to the sheets and materials released after
        // them. Each sheet loses only the scene's own reference.
        renderers.clear();
        for (ShaderPropertySheet* sheet : sheets)
            sheet->Release();
        for (Material* material : materials)
            DestroyTestMaterial(material);
    }
    void TouchStale()
    {
        // Puts these materials' snapshots out of date. It is called before each preparation, since
        // preparing brings them up to date again and the path for stale snapshots would then go
        // untested.
        for (Material* material : staleMaterials)
            TouchTestMaterial(*material);
    }
};

void MakeSeededScene(SeededScene& scene, uint32_t seed)
{
    // Every choice below draws from this one generator in sequence, so adding, removing or moving
    // a draw changes everything after it for the same seed.
    std::mt19937 random(seed);
    auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
    // Gives hundredths from -10 to 10: a draw of 0 becomes -10.0 and one of 2000 becomes 10.0.
    auto value = [&random]() { return static_cast<float>(random() % 2001) / 100.0f - 10.0f; };
    // The first five materials get -1 and the other five get 2005 to 2009, so nodes see both kinds
    // of queue setting.
    for (int i = 0; i < 10; ++i)
        scene.materials.push_back(MakeTestMaterial("Seeded", i < 5 ? -1 : 2000 + i));
    // Every snapshot exists before the first preparation; two materials change before each one.
    for (Material* material : scene.materials)
        material->AcquireSharedMaterialData()->Release();
    scene.staleMaterials = {scene.materials[7], scene.materials[8]};
    for (int i = 0; i < 12; ++i)
        scene.sheets.push_back(MakeTestSheet(static_cast<float>(i)));
    // Five entries in each table, matching the values 0 to 4 that a node's flags take below before
    // kDisabled is added.
    scene.cull.lodMasks = {0, 1, 3, 2, 6};
    scene.cull.lodFades = {0.0f, 0.25f, 0.5f, 1.0f, 0.75f};

    // Adds up to 5000 renderers, most of them in list 1. Lists 0 and 3 stay empty so that
    // preparation also meets lists with nothing in them.
    const size_t counts[7] = {0, 3800, 600, 0, 200, 200, 200};
    // Picked by i / 7, so indices 0 to 6 are mesh renderers, 7 to 13 sprite renderers and so on; a
    // shift by one in a fifth of the cases breaks the run.
    const RendererType kinds[3] = {RendererType::MeshRenderer, RendererType::SpriteRenderer,
                                   RendererType::IntermediateRenderer};
    scene.cull.nodes.resize(7);
    scene.cull.bounds.resize(7);
    scene.cull.visible.resize(7);
    for (int list = 0; list < 7; ++list)
        for (size_t i = 0; i < counts[list]; ++i)
        {
            // Runs of one kind, as renderer lists hold them, broken up now and then.
            const RendererType type = kinds[(i / 7 + (chance(20) ? 1 : 0)) % 3];
            auto renderer = std::make_unique<TestRenderer>(type);
            renderer->SetLayer(random() % 32);
            RendererDataBlock& block = renderer->GetDataBlock();
            for (int k = 0; k < 16; ++k)
            {
                block.localToWorld.m_Data[k] = value();
                block.secondMatrix.m_Data[k] = value();
            }
            block.worldAABB = AABB(Vector3f(value(), value(), value()), Vector3f(1, 2, 3));
            block.localAABB = AABB(Vector3f(value(), 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
            block.transformType = static_cast<int32_t>(random() % 8);
            if (chance(10))
            {
                // Covers one to three sub-meshes starting at 0 to 3, so the count is never 0 for a
                // renderer that is in a static batch.
                block.staticBatchFirstSubMesh = static_cast<int16_t>(random() % 4);
                block.staticBatchSubMeshCount = static_cast<uint16_t>(1 + random() % 3);
            }
            renderer->SetSortingData(random());
            renderer->SetLightmapST(Vector4f(value(), value(), value(), value()), static_cast<int32_t>(random() % 2));
            block.lightmapIndex = static_cast<uint16_t>(chance(50) ? random() % 4 : kNoLightmapIndex);
            block.rendererFlags |= (random() % 32) << RendererFlags::kReflectionProbeUsageShift;
            renderer->m_MeshWord = random();
            // Ranges from 0 to 3, so some renderers have no material at all; an instance ID of 0
            // in the next loop stands for a missing one.
            const int materialCount = static_cast<int>(random() % 4);
            for (int m = 0; m < materialCount; ++m)
                renderer->m_Materials.push_back(chance(5) ? 0 : scene.materials[random() % 10]->GetInstanceID());
            // A renderer gets one sheet for the whole node or one per material, never both, and
            // the second form only when it has several materials. These are the two layouts
            // NodeReferences has to tell apart.
            if (chance(25))
                renderer->SetCustomProperties(scene.sheets[random() % 12]);
            else if (materialCount > 1 && chance(20))
                for (int m = 0; m < materialCount; ++m)
                    renderer->m_Sheets.push_back(scene.sheets[random() % 12]);
            renderer->m_DeferPreparation = chance(10);
            // The type is tested first, so chance() draws a number only for intermediate
            // renderers.
            renderer->m_RefuseNode = type == RendererType::IntermediateRenderer && chance(5);

            SceneNode node;
            node.renderer = renderer.get();
            node.layer = renderer->GetLayer();
            if (chance(25))
            {
                node.flags = 1 + random() % 4;
                node.lodMask = static_cast<uint8_t>(random() % 8);
            }
            if (chance(2))
                node.flags |= SceneNodeFlags::kDisabled;
            // Nodes and bounds grow together, so index i means the same renderer in both; the
            // visible list then holds such indices for about 70 percent of them.
            scene.cull.nodes[list].push_back(node);
            scene.cull.bounds[list].push_back(block.worldAABB);
            if (chance(70))
                scene.cull.visible[list].push_back(static_cast<int32_t>(i));
            // Moving the unique_ptr leaves the renderer where it is on the heap, so the raw
            // pointer already stored in the node stays valid.
            scene.renderers.push_back(std::move(renderer));
        }
}

// How many references the queue's nodes hold of each material snapshot and property sheet.
std::map<const void*, int32_t> NodeReferences(const RenderNodeQueue& queue)
{
    std::map<const void*, int32_t> held;
    for (size_t i = 0; i < queue.GetNodeCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        // Counts once per material slot, so a node that uses the same material twice counts as two
        // references to its snapshot.
        for (int32_t m = 0; node.materials != nullptr && m < node.materialCount; ++m)
            ++held[node.materials[m].sharedMaterialData];
        // customProperties has two layouts. With the flag set it points to an array with one entry
        // per material, where an entry may have no sheet; otherwise it is the node's single sheet
        // or null. Reading it without the flag would treat one as the other.
        if ((node.customPropertiesFlags & kRenderNodeSeveralCustomProperties) != 0)
        {
            const auto* entries = static_cast<const RenderNodeCustomProperties*>(node.customProperties);
            for (int32_t m = 0; m < node.materialCount; ++m)
                if (entries[m].sheet != nullptr)
                    ++held[entries[m].sheet];
        }
        else if (node.customProperties != nullptr)
            ++held[node.customProperties];
    }
    return held;
}

int32_t SnapshotCount(Material& material)
{
    SharedMaterialData* data = material.AcquireSharedMaterialData();
    // Acquiring the snapshot adds a reference of its own, which is taken off here. A result of 1
    // therefore means that only the material still holds it.
    const int32_t count = data->GetRefCount() - 1;
    data->Release();
    return count;
}
} // namespace

TEST(RenderNodeQueuePrepare, SeededSceneEqualsTheMainThreadOracleWhenPreparedOnOneAndSevenWorkers)
{
    ScopedTestRendererCallbacks callbacks;
    SeededScene scene;
    MakeSeededScene(scene, 104u);
    ASSERT_EQ(scene.renderers.size(), 5000u);
    CullResults results;
    LoadTestCull(scene.cull, results);

    RenderNodeQueue oracle(kMemRenderer);
    // The oracle starts from the same stale snapshots as the worker runs below, so all three
    // preparations face the same work.
    scene.TouchStale();
    PrepareOracle(results, oracle);
    // The nodes are compared as bytes in the form CanonicalNodes gives them, which lets queues
    // built separately be matched node by node.
    const std::vector<std::vector<uint8_t>> expected = CanonicalNodes(oracle);
    ASSERT_GT(expected.size(), 2500u);

    int severalNodes = 0;
    int multiMaterialNodes = 0;
    for (size_t i = 0; i < oracle.GetNodeCount(); ++i)
    {
        severalNodes += (oracle.GetNode(i).customPropertiesFlags & kRenderNodeSeveralCustomProperties) != 0 ? 1 : 0;
        multiMaterialNodes += oracle.GetNode(i).materialCount > 1 ? 1 : 0;
    }
    // Guards the scene itself: without enough nodes of these two kinds, equal results would say
    // little about how they are prepared.
    EXPECT_GT(severalNodes, 50);
    EXPECT_GT(multiMaterialNodes, 500);

    std::vector<std::vector<uint8_t>> byWorkers[2];
    const int workerCounts[2] = {1, 7};
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(testing::Message() << "workers=" << workerCounts[run]);
        CreateJobQueue("Job", "Worker", workerCounts[run]);
        RenderNodeQueue queue(kMemRenderer);
        scene.TouchStale();
        // The snapshots the jobs may take (the stale ones wait for the main thread).
        std::map<const SharedMaterialData*, int32_t> snapshotsBefore;
        for (Material* material : scene.materials)
        {
            // Asks for the snapshot only if it is current, which adds no reference and so leaves
            // the counts being recorded unchanged.
            const SharedMaterialData* snapshot = material->GetSharedMaterialDataIfCurrent();
            if (std::find(scene.staleMaterials.begin(), scene.staleMaterials.end(), material) == scene.staleMaterials.end())
                snapshotsBefore[snapshot] = snapshot != nullptr ? snapshot->GetRefCount() : 0;
        }
        std::vector<int32_t> sheetsBefore;
        for (ShaderPropertySheet* sheet : scene.sheets)
            sheetsBefore.push_back(sheet->GetRefCount());
        EXPECT_TRUE(PrepareRenderNodeQueue(results, kPrepareAddProjectorNodes | kPrepareComputeProbes, queue));
        // The jobs count each shared object's references and add them at their end: every node
        // still holds exactly one.
        const std::map<const void*, int32_t> held = NodeReferences(queue);
        // Ten materials less two stale ones leave eight. A smaller map would mean that materials
        // shared a key, for instance several without a current snapshot.
        ASSERT_EQ(snapshotsBefore.size(), scene.materials.size() - scene.staleMaterials.size());
        for (const auto& [snapshot, before] : snapshotsBefore)
        {
            ASSERT_NE(snapshot, nullptr);
            const auto found = held.find(snapshot);
            ASSERT_NE(found, held.end());
            // Compared with the count taken before, not with a fixed number, because the oracle
            // queue is still holding references of its own.
            EXPECT_EQ(snapshot->GetRefCount(), before + found->second);
        }
        for (size_t i = 0; i < scene.sheets.size(); ++i)
        {
            // No node may have ended up with this sheet; it is then missing from the map and its
            // count must not have moved.
            const auto found = held.find(scene.sheets[i]);
            const int32_t nodes = found != held.end() ? found->second : 0;
            EXPECT_EQ(scene.sheets[i]->GetRefCount(), sheetsBefore[i] + nodes) << "sheet " << i;
        }
        byWorkers[run] = CanonicalNodes(queue);
        ASSERT_EQ(byWorkers[run].size(), expected.size());
        // Stops at the first node that differs and names its index, which a comparison of the
        // whole vectors would bury.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(byWorkers[run][i], expected[i]) << "node " << i;
        EXPECT_EQ(queue.GetPreparedNodeCount(), queue.GetNodeCount())
            << "the main thread's nodes count as prepared; no projector nodes follow";
        DestroyJobQueue();
    }
    EXPECT_EQ(byWorkers[0], byWorkers[1]);
    // The queues of both runs ended with their loop iterations, so the oracle is the last holder.
    // Once it is cleared, each snapshot must be back to its material's single reference.
    oracle.Clear();
    for (Material* material : scene.materials)
        EXPECT_EQ(SnapshotCount(*material), 1) << "every queue released its references";
}

TEST(RenderNodeQueuePrepare, PagesTheJobsTookGoBackCleanlyWhenTheQueueIsBuiltAsItsCallersBuildIt)
{
    ScopedTestRendererCallbacks callbacks;
    SeededScene scene;
    MakeSeededScene(scene, 105u);
    CullResults results;
    LoadTestCull(scene.cull, results);
    struct Case
    {
        const char* what;
        // Returns the queue to inspect. A case that builds one itself puts it in own, which keeps
        // it alive after the call; the shared scene's queue belongs to the cull results and leaves
        // own empty.
        RenderNodeQueue& (*prepare)(CullResults& results, std::unique_ptr<RenderNodeQueue>& own);
    };
    const Case cases[] = {
        // The camera's render: the cull results' shared scene prepares its queue when first asked.
        {"the camera's shared renderer scene",
         [](CullResults& results, std::unique_ptr<RenderNodeQueue>&) -> RenderNodeQueue& {
             return results.GetOrCreateSharedRendererScene()->queue;
         }},
        // A caller's scratch queue under the thread's temporary label, as benchmarks and tests made them:
        // the jobs take their pages on the workers and the caller gives them back on its own thread.
        {"a queue under the thread's temporary label",
         [](CullResults& results, std::unique_ptr<RenderNodeQueue>& own) -> RenderNodeQueue& {
             own = std::make_unique<RenderNodeQueue>(kMemTempAlloc);
             PrepareRenderNodeQueue(results, kPrepareAddProjectorNodes | kPrepareComputeProbes, *own);
             return *own;
         }},
    };
    CreateJobQueue("Job", "Worker", 7);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Collects what is logged from here on, since trouble with returning memory would show up
        // as a message and not as a wrong value.
        LogCapture capture;
        scene.TouchStale();
        std::unique_ptr<RenderNodeQueue> own;
        RenderNodeQueue& queue = c.prepare(results, own);
        EXPECT_GT(queue.GetNodeCount(), 2500u);
        EXPECT_GT(queue.GetPageCount(), 1) << "the preparation jobs took pages of their own";
        queue.Clear();
        EXPECT_EQ(queue.GetPageCount(), 0);
        // Destroyed before the log is read, so that messages from the queue's own destruction
        // count too. For the shared scene this does nothing.
        own.reset();
        for (const CapturedLogEntry& entry : capture.GetEntries())
            ADD_FAILURE() << entry.message.c_str();
    }
    DestroyJobQueue();
}

TEST(RenderNodeQueuePrepare, RendererDestroyedAfterCullingMakesNoNodeAndNodesOutliveTheirRenderer)
{
    ScopedTestRendererCallbacks callbacks;
    RendererScene& scene = GetRendererScene();
    // The test uses the scene that GetRendererScene returns and later addresses nodes by index, so
    // the three renderers must take the places 0 to 2.
    ASSERT_EQ(scene.GetNodeCount(), 0u);
    Material* material = MakeTestMaterial("Kept", 2450);
    std::unique_ptr<TestRenderer> renderers[3];
    for (std::unique_ptr<TestRenderer>& renderer : renderers)
    {
        renderer = std::make_unique<TestRenderer>(RendererType::MeshRenderer);
        renderer->m_Materials = {material->GetInstanceID()};
        renderer->AddToScene();
    }
    SharedMaterialData* snapshot = material->AcquireSharedMaterialData();
    // The pointer stays usable after this release because the material keeps its own reference,
    // and the counts checked below then don't include the test.
    snapshot->Release();
    CullResults results;
    results.AllocateLists(2);
    // Takes the scene's own arrays, not copies, so the disabled flag set after this point is
    // visible to the preparation.
    results.cullLists[1] = RendererCullList{scene.GetDynamicBounds(), scene.GetDynamicNodes(), scene.GetDynamicRendererCount()};
    results.AllocateVisibleList(1, 3);
    for (int32_t i = 0; i < 3; ++i)
        results.output.visible[1].indices[i] = i;
    results.output.visible[1].size = 3;

    // A script run during the camera's render destroys the middle renderer: the scene queues the
    // removal and the node keeps its place, disabled, while the renderer itself is gone.
    scene.SetPreventAddRemove(true);
    // Kept only to compare addresses; the renderer behind it is destroyed on the next line and
    // must not be read.
    TestRenderer* gone = renderers[1].get();
    renderers[1].reset();
    ASSERT_NE(scene.GetNode(1).flags & SceneNodeFlags::kDisabled, 0u);

    RenderNodeQueue queue(kMemRenderer);
    EXPECT_TRUE(PrepareRenderNodeQueue(results, kPrepareComputeProbes, queue));
    // All three indices are still in the visible list, so the missing node comes from the disabled
    // flag and not from culling.
    ASSERT_EQ(queue.GetNodeCount(), 2u);
    EXPECT_EQ(queue.GetNode(0).renderer, renderers[0].get());
    EXPECT_EQ(queue.GetNode(1).renderer, renderers[2].get());
    EXPECT_NE(queue.GetNode(1).renderer, gone);
    EXPECT_EQ(snapshot->GetRefCount(), 3) << "the material and two nodes";

    // A renderer destroyed after preparation leaves its node whole until the queue is cleared.
    renderers[0].reset();
    const RenderNode& node = queue.GetNode(0);
    ASSERT_EQ(node.materialCount, 1);
    EXPECT_EQ(node.materials[0].sharedMaterialData, snapshot);
    EXPECT_EQ(node.materials[0].customRenderQueue, 2450);
    queue.Clear();
    EXPECT_EQ(snapshot->GetRefCount(), 1);

    // Additions and removals have to be allowed again before the queued ones are applied. The last
    // renderer is destroyed after that, and the empty scene shows that every removal arrived.
    scene.SetPreventAddRemove(false);
    scene.ApplyPendingAddRemove();
    renderers[2].reset();
    EXPECT_EQ(scene.GetNodeCount(), 0u);
    DestroyTestMaterial(material);
}

TEST(RenderNodeQueuePrepare, DefaultsPrepareThroughAddAsRenderNodeAndSkipListFiveWhenNoKindRegistered)
{
    // No callbacks are registered in this test, so the renderers go through the default path,
    // which asks each one to add itself as a node.
    TestRenderer plain(RendererType::IntermediateRenderer);
    TestRenderer refused(RendererType::IntermediateRenderer);
    refused.m_RefuseNode = true;
    TestRenderer inListFive(RendererType::IntermediateRenderer);
    TestCull cull;
    // Six lists are needed so that index 5 exists; the lists between stay empty.
    cull.nodes.resize(6);
    cull.bounds.resize(6);
    cull.visible.resize(6);
    for (TestRenderer* renderer : {&plain, &refused})
    {
        SceneNode node;
        node.renderer = renderer;
        cull.nodes[2].push_back(node);
        cull.bounds[2].push_back(AABB());
    }
    cull.visible[2] = {0, 1};
    SceneNode fifth;
    fifth.renderer = &inListFive;
    cull.nodes[5].push_back(fifth);
    cull.bounds[5].push_back(AABB());
    cull.visible[5] = {0};
    CullResults results;
    LoadTestCull(cull, results);

    RenderNodeQueue queue(kMemRenderer);
    EXPECT_TRUE(PrepareRenderNodeQueue(results, 0, queue));
    // Three renderers are visible but only one gives a node: the refused one was asked and
    // declined, and the one in list 5 was never asked, as the counters below show.
    ASSERT_EQ(queue.GetNodeCount(), 1u);
    EXPECT_EQ(queue.GetNode(0).renderer, &plain);
    EXPECT_EQ(plain.m_AddAsRenderNode, 1);
    EXPECT_EQ(refused.m_AddAsRenderNode, 1);
    EXPECT_EQ(inListFive.m_AddAsRenderNode, 0);
    // The result tells whether the node count changed: the first call went from 0 to 1 and
    // returned true, this one goes from 1 to 1. It runs after the counters are checked because it
    // asks the renderers again.
    EXPECT_FALSE(PrepareRenderNodeQueue(results, 0, queue)) << "the same count again";

    // Nothing visible: no preparation, the queue keeps its nodes.
    cull.visible[2].clear();
    cull.visible[5].clear();
    LoadTestCull(cull, results);
    // With no visible entry in any list the call returns before it discards anything, so the node
    // from the last preparation is still there.
    EXPECT_FALSE(PrepareRenderNodeQueue(results, 0, queue));
    EXPECT_EQ(queue.GetNodeCount(), 1u);
}

TEST(RenderNodeQueuePrepare, LaterRegistrationReplacesAndBeginEndSeeTheirDataWhenRegistered)
{
    // Static, because the lambdas below are registered as plain function pointers and can't
    // capture locals.
    static int s_Begins = 0;
    static int s_Ends = 0;
    static int s_DataSeen = 0;
    auto begin = [](RenderNodeQueuePrepareContext& context) -> void* {
        ++s_Begins;
        return context.queue;
    };
    auto end = [](RenderNodeQueuePrepareContext& context, void* data) {
        ++s_Ends;
        // begin returned the queue's address as its data, so a match shows that end is handed the
        // value of the begin from the same preparation.
        s_DataSeen += data == context.queue ? 1 : 0;
    };
    auto first = [](RenderNodeQueuePrepareJobContext&) {};
    RegisterRendererTypeCallbacks(RendererType::TrailRenderer, first, first);
    // The plus sign turns the lambda into a function pointer, so that it can be compared with the
    // stored one.
    EXPECT_EQ(GetRendererTypeCallbacks(RendererType::TrailRenderer).jobPrepare, +first);
    // Replaces the whole entry: the null job callback overwrites the earlier one instead of
    // leaving it in place.
    RegisterRendererTypeCallbacks(RendererType::TrailRenderer, nullptr, nullptr, begin, end);
    EXPECT_EQ(GetRendererTypeCallbacks(RendererType::TrailRenderer).jobPrepare, nullptr);

    // Deliberately of another kind than the one registered. begin and end still run once, so they
    // belong to the preparation and not to the presence of a trail renderer.
    TestRenderer renderer(RendererType::IntermediateRenderer);
    TestCull cull;
    cull.nodes = {{SceneNode{&renderer}}};
    cull.bounds = {{AABB()}};
    cull.visible = {{0}};
    CullResults results;
    LoadTestCull(cull, results);
    RenderNodeQueue queue(kMemRenderer);
    PrepareRenderNodeQueue(results, 0, queue);
    EXPECT_EQ(s_Begins, 1);
    EXPECT_EQ(s_Ends, 1);
    EXPECT_EQ(s_DataSeen, 1);
    // Takes begin and end out again, since the registration would otherwise stay for tests that
    // run later.
    RegisterRendererTypeCallbacks(RendererType::TrailRenderer, nullptr, nullptr);
}

TEST(RenderNodeQueuePrepare, LODFadeValueFollowsTheGroupMaskWhenCrossFadingOrSingle)
{
    struct Case
    {
        uint8_t nodeMask;
        uint8_t groupMask;
        float fade;
        uint32_t expected;
    };
    // The high half of the result names the case and the low 16 bits hold the fade. Node mask 1 in
    // group mask 3 has its partner one level up and gives 0x20000; 0.5 is first lowered to 0.499,
    // and 0.499 * 65535 cuts to 32701, so the whole is 0x27FBD. A group with the node's level
    // alone gives 0x10000, or 0 when the fade is 0. Groups with no level or with three give 0.
    const Case cases[] = {
        {1, 3, 0.5f, 0x20000u | uint16_t(0.499f * 65535.0f)},  // cross-fade 0.5 clamps to 0.499
        {1, 3, 1.0f, 0x20000u | uint16_t(0.999f * 65535.0f)},  // 1.0 clamps to 0.999
        {1, 3, 0.0f, 0x20000u | uint16_t(0.001f * 65535.0f)},
        {4, 6, 0.25f, 0x30000u | uint16_t(0.25f * 65535.0f)},   // the level below the node's is in the group
        {3, 3, 0.5f, 0u},                                       // both levels are the node's: no cross-fade
        {1, 1, 0.25f, 0x10000u | uint16_t(0.25f * 65535.0f)},
        {1, 1, 0.0f, 0u},
        {1, 7, 0.5f, 0u},
        {1, 0, 0.5f, 0u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.nodeMask) << " " << int(c.groupMask) << " " << c.fade);
        EXPECT_EQ(ComputeLODFadeValue(c.nodeMask, c.groupMask, c.fade), c.expected);
    }
}

TEST(RenderNodeQueuePrepare, PreparingAgainReleasesTheEarlierNodesWhenTheQueueWasNotCleared)
{
    Material* material = MakeTestMaterial("Again", 2000);
    TestRenderer renderer(RendererType::IntermediateRenderer);
    renderer.m_Materials = {material->GetInstanceID()};
    TestCull cull;
    cull.nodes = {{SceneNode{&renderer}}};
    cull.bounds = {{AABB()}};
    cull.visible = {{0}};
    CullResults results;
    LoadTestCull(cull, results);
    RenderNodeQueue queue(kMemRenderer);
    // Kept for the whole test, so the snapshot starts at 2: the material's reference and this one.
    SharedMaterialData* snapshot = material->AcquireSharedMaterialData();
    for (int round = 0; round < 3; ++round)
    {
        // The queue is not cleared between rounds. If the earlier node kept its reference, the
        // count would climb to 4 and then 5 instead of staying at 3.
        PrepareRenderNodeQueue(results, 0, queue);
        EXPECT_EQ(snapshot->GetRefCount(), 3) << "the material, the test and the one node, round " << round;
    }
    queue.Clear();
    EXPECT_EQ(snapshot->GetRefCount(), 2);
    // Given back only after the last count was read, and before the material itself is destroyed.
    snapshot->Release();
    DestroyTestMaterial(material);
}
