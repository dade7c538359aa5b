/*
 * Supplies test renderers with prepare callbacks and builds, by a second and simpler route, the
 * queue those callbacks should produce. LoadTestCull turns hand-made lists into cull results;
 * PrepareOracle walks the same results on one thread and fills a queue field by field.
 * CanonicalNodes then turns a queue into byte strings without the addresses that differ between
 * two queues, so results can be compared directly. The callback side and the oracle state the same
 * rules separately, so a change to a node field or a deferral rule has to be made in both.
 */
#include "Runtime/Camera/Tests/RenderNodeTestSupport.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>
#include <new>

namespace RenderNodeTestSupportCpp
{
// The cast is unchecked: scene nodes passed to these helpers must point to a TestRenderer.
TestRenderer& RendererOf(const SceneNode& node)
{
    return static_cast<TestRenderer&>(*node.renderer);
}

// Tells whether a job could flatten the materials without the main thread. One stale snapshot, or
// one id without a live material, is enough for false; a renderer with no materials gives true.
bool AreMaterialsCurrent(const TestRenderer& renderer)
{
    for (int32_t id : renderer.m_Materials)
    {
        // An empty slot takes the default snapshot, which the main thread makes here, before any job.
        if (id == 0 && GetDefaultSharedMaterialData() != nullptr)
            continue;
        // Id 0 gets this far when there is no default snapshot, and then counts as not current.
        const Material* material = id != 0 ? DynamicObjectCast<Material>(FindLiveObject(id)) : nullptr;
        if (material == nullptr || material->GetSharedMaterialDataIfCurrent() == nullptr)
            return false;
    }
    return true;
}

// The node of a registered test kind; false, on the job side, when the materials need the main thread.
bool FillTestKindNode(RenderNodeQueuePrepareJobContext& job, bool mainThread)
{
    TestRenderer& renderer = RendererOf(GetCurrentSceneNode(job));
    RenderNode& node = job.outputNodes[job.outputIndex];
    // Must come first: it resets the materials and the draw flags, and would wipe what the later
    // steps write.
    BaseRenderer::FillRenderNodeTransform(renderer, GetCurrentLODFade(job), node);
    if (mainThread)
        BaseRenderer::FlattenSharedMaterials(renderer, job.cursor, node);
    else if (!BaseRenderer::FlattenSharedMaterialsJob(renderer, job.cursor, node))
        return false;
    // The list counts from two sheets up. With one or none in it, the renderer's own property
    // sheet is used instead.
    if (renderer.m_Sheets.size() > 1)
        BaseRenderer::FillRenderNodeCustomProperties(renderer.m_Sheets.data(), static_cast<int32_t>(renderer.m_Sheets.size()),
                                                     job.cursor, node);
    else
    {
        // May be null, for a renderer without custom properties. It is passed as an array of one.
        ShaderPropertySheet* sheet = renderer.GetCustomProperties();
        BaseRenderer::FillRenderNodeCustomProperties(&sheet, 1, job.cursor, node);
    }
    // Has to follow the transform fill, which copies the probe usage bits from the renderer's
    // flags.
    BaseRenderer::ClearRenderNodeProbes(node);
    node.meshWord = renderer.m_MeshWord;
    // A mesh renderer with a sub-mesh count of 0 gets 2; the same renderer with a count of 3, or a
    // sprite renderer, gets 0.
    node.drawFlags = renderer.GetRendererType() == RendererType::MeshRenderer && node.staticBatchSubMeshCount == 0 ? 2u : 0u;
    return true;
}

// Instantiated twice, once for the main thread and once for jobs. The job form may defer a
// renderer; the main-thread form reports each node as written, because its fill cannot return
// false.
template <bool kMainThread> void TestKindPrepare(RenderNodeQueuePrepareJobContext& job)
{
    PrepareRenderNodeRun<TestRenderer>(job, !kMainThread, [](TestRenderer& renderer, RenderNodeQueuePrepareJobContext& run) {
        // The request to defer is ignored on the main thread, where a deferred renderer ends up
        // and must be written.
        if (!kMainThread && renderer.m_DeferPreparation)
            return RenderNodePrepareResult::Deferred;
        return FillTestKindNode(run, kMainThread) ? RenderNodePrepareResult::Written : RenderNodePrepareResult::Deferred;
    });
}

// Must name the same types as ScopedTestRendererCallbacks registers, since the oracle expects
// every other type to be deferred.
bool IsTestKind(RendererType type)
{
    return type == RendererType::MeshRenderer || type == RendererType::SpriteRenderer;
}

void AppendBytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// The oracle's own fill: every field from the renderer, by name.
void OracleFill(TestRenderer& renderer, uint32_t lodFade, RenderNodeQueue& queue, RenderNode& node)
{
    // CanonicalNodes compares whole structs, so padding and fields not set below need a fixed
    // value too.
    std::memset(static_cast<void*>(&node), 0, sizeof(RenderNode));
    const RendererDataBlock& block = renderer.GetDataBlock();
    node.localToWorld = block.localToWorld;
    node.secondMatrix = block.secondMatrix;
    node.worldAABB = block.worldAABB;
    node.localAABB = block.localAABB;
    node.transformType = block.transformType;
    node.blockWord0 = block.blockWord0;
    node.staticBatchFirstSubMesh = block.staticBatchFirstSubMesh;
    node.staticBatchSubMeshCount = block.staticBatchSubMeshCount;
    node.sortingData = block.sortingData;
    node.lightmapST = block.lightmapST;
    node.realtimeLightmapST = block.realtimeLightmapST;
    node.lightmapIndex = block.lightmapIndex;
    node.realtimeLightmapIndex = block.realtimeLightmapIndex;
    // Probes cleared: reflection- and light-probe usage bits 13..17 off.
    node.rendererFlags = block.rendererFlags & ~(0x1Fu << 13);
    node.blockWord1 = block.blockWord1;
    node.blockWord2 = block.blockWord2;
    node.layer = renderer.GetLayer();
    // Unpacks the fade value: 0x18000 gives a fade of 0x8000 and mode 1.
    node.lodFade = static_cast<uint16_t>(lodFade & 0xFFFF);
    node.lodFadeMode = static_cast<uint8_t>(lodFade >> 16);
    node.lightProbeProxyVolumeIndex = -1;
    node.probeAnchorIndex = -1;
    node.probeAnchorImportance = -1;
    node.lightProbeSample = LightProbeSample();
    node.renderer = &renderer;
    const int32_t count = static_cast<int32_t>(renderer.m_Materials.size());
    node.materialCount = count;
    if (count > 0)
    {
        // The array lives in the queue's pages and goes with them, but the references stored in it
        // have to be released separately.
        node.materials = static_cast<RenderNodeMaterial*>(queue.AllocateNodeData(sizeof(RenderNodeMaterial) * count));
        for (int32_t slot = 0; slot < count; ++slot)
        {
            const int32_t id = renderer.m_Materials[slot];
            Material* material = id != 0 ? DynamicObjectCast<Material>(FindLiveObject(id)) : nullptr;
            // Acquiring takes the reference that the node will own, and also brings a stale
            // snapshot up to date.
            if (material != nullptr)
                node.materials[slot] = RenderNodeMaterial{material->AcquireSharedMaterialData(), material->GetCustomRenderQueue()};
            else
            {
                // Getting the default snapshot adds no reference, so one is added by hand for the
                // node to release later. Empty slots and ids whose material is gone both end here.
                GetDefaultSharedMaterialData()->AddRef();
                node.materials[slot] = RenderNodeMaterial{GetDefaultSharedMaterialData(), -1};
            }
        }
    }
    const bool testKind = IsTestKind(renderer.GetRendererType());
    if (testKind && renderer.m_Sheets.size() > 1)
    {
        const size_t sheets = renderer.m_Sheets.size();
        RenderNodeCustomProperties* entries =
            static_cast<RenderNodeCustomProperties*>(queue.AllocateNodeData(sizeof(RenderNodeCustomProperties) * sheets));
        for (size_t i = 0; i < sheets; ++i)
        {
            ShaderPropertySheet* sheet = renderer.m_Sheets[i];
            sheet->AddRef();
            // Each entry owns a reference to its sheet. The hash is shifted up by one, so a full
            // hash of 5 is stored as 10 and bit 0 stays clear.
            entries[i] = RenderNodeCustomProperties{sheet, sheet->GetFullHash() << 1, sheet->GetLayoutHash()};
        }
        node.customProperties = entries;
        node.customPropertiesFlags = kRenderNodeSeveralCustomProperties;
    }
    else if (ShaderPropertySheet* sheet = renderer.GetCustomProperties())
    {
        sheet->AddRef();
        node.customProperties = sheet;
        node.customPropertiesFlags = sheet->GetFullHash() << 1;
        node.customPropertiesValue = sheet->GetLayoutHash();
    }
    // For other types both fields keep the zero from the memset.
    if (testKind)
    {
        node.meshWord = renderer.m_MeshWord;
        node.drawFlags =
            renderer.GetRendererType() == RendererType::MeshRenderer && block.staticBatchSubMeshCount == 0 ? 2u : 0u;
    }
}

// Gives 0, meaning no fade, for a node without a LOD group or mask and for an index outside the
// tables.
uint32_t OracleLODFade(const CullResults& results, const SceneNode& node)
{
    const uint32_t group = node.flags & SceneNodeFlags::kLODGroupIndexMask;
    // Checked before the table is read, as the data index may lie past its end.
    if (group == 0 || node.lodMask == 0 || node.lodDataIndex >= results.parameters.lodDataCount)
        return 0;
    const LODDataRecord& record = results.parameters.lodData[node.lodDataIndex];
    // The group must be inside the record as well: with a count of 3, group 2 is looked up and
    // group 3 gives 0.
    return group < record.count ? ComputeLODFadeValue(node.lodMask, record.masks[group], record.fades[group]) : 0;
}
} // namespace RenderNodeTestSupportCpp

// The sheet comes back with one reference, which the caller must release.
ShaderPropertySheet* MakeTestSheet(float value)
{
    void* memory = AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, alignof(ShaderPropertySheet), __FILE__, __LINE__);
    ShaderPropertySheet* sheet = new (memory) ShaderPropertySheet(kMemShader);
    sheet->SetFloat(FastPropertyName::ToID("_RenderNodeTestValue"), 0, value);
    // Comes after the value is set, so that the hashes copied into nodes cover it.
    sheet->ComputeHash();
    return sheet;
}

// The caller owns the material and ends it with DestroyTestMaterial.
Material* MakeTestMaterial(const char* name, int32_t customRenderQueue)
{
    Material* material = Material::CreateMaterial(name);
    material->SetCustomRenderQueue(customRenderQueue);
    return material;
}

void DestroyTestMaterial(Material* material)
{
    DestroySingleObject(material);
}

void TouchTestMaterial(Material& material)
{
    material.SetFloat(FastPropertyName::ToID("_RenderNodeTestTouch"), 1.0f);
}

ScopedTestRendererCallbacks::ScopedTestRendererCallbacks()
{
    using namespace RenderNodeTestSupportCpp;
    // The first callback is the main-thread form and the second the job form; swapped, jobs would
    // run the path that needs the main thread.
    for (RendererType type : {RendererType::MeshRenderer, RendererType::SpriteRenderer})
        RegisterRendererTypeCallbacks(type, &TestKindPrepare<true>, &TestKindPrepare<false>);
}

ScopedTestRendererCallbacks::~ScopedTestRendererCallbacks()
{
    // Sets the entries to null and does not bring back earlier ones, so two of these objects must
    // not overlap in lifetime.
    for (RendererType type : {RendererType::MeshRenderer, RendererType::SpriteRenderer})
        RegisterRendererTypeCallbacks(type, nullptr, nullptr);
}

// The results borrow the bounds, nodes and LOD arrays from the cull, which must outlive them and
// not be resized meanwhile. The visible indices are copied. Bounds and visible lists need an entry
// for each node list.
void LoadTestCull(TestCull& cull, CullResults& results)
{
    const int32_t lists = static_cast<int32_t>(cull.nodes.size());
    results.AllocateLists(lists);
    for (int32_t list = 0; list < lists; ++list)
    {
        results.cullLists[list] = RendererCullList{cull.bounds[list].data(), cull.nodes[list].data(), cull.nodes[list].size()};
        const std::vector<int32_t>& visible = cull.visible[list];
        results.AllocateVisibleList(list, visible.size());
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!visible.empty())
            std::memcpy(results.output.visible[list].indices, visible.data(), sizeof(int32_t) * visible.size());
        results.output.visible[list].size = static_cast<int32_t>(visible.size());
    }
    cull.lodRecord = LODDataRecord{cull.lodMasks.data(), cull.lodFades.data(), cull.lodMasks.size()};
    results.lodData.push_back(cull.lodRecord);
    // Taken after the push_back, which may move the array.
    results.parameters.lodData = results.lodData.data();
    results.parameters.lodDataCount = results.lodData.size();
}

// Gives one byte string per node, in queue order. The renderer pointer and a single sheet's
// pointer stay in, so both queues must be made from the same objects.
std::vector<std::vector<uint8_t>> CanonicalNodes(const RenderNodeQueue& queue)
{
    using namespace RenderNodeTestSupportCpp;
    std::vector<std::vector<uint8_t>> out;
    for (size_t i = 0; i < queue.GetNodeCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        RenderNode copy = node;
        // These arrays lie in each queue's own pages, so their addresses differ between equal
        // queues. The material contents are appended below instead.
        copy.materials = nullptr;
        copy.customData = nullptr;
        const bool several = (node.customPropertiesFlags & kRenderNodeSeveralCustomProperties) != 0;
        if (several)
            copy.customProperties = nullptr;
        std::vector<uint8_t> bytes;
        AppendBytes(bytes, &copy, sizeof(copy));
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            // The instance id stands in for the snapshot pointer, so two snapshots of one material
            // compare equal.
            AppendBytes(bytes, &node.materials[slot].sharedMaterialData->materialInstanceID, sizeof(int32_t));
            AppendBytes(bytes, &node.materials[slot].customRenderQueue, sizeof(int32_t));
        }
        // The array's length is not stored in the node; the material count is used, so a renderer
        // with several sheets needs one for each material.
        if (several)
            AppendBytes(bytes, node.customProperties, sizeof(RenderNodeCustomProperties) * node.materialCount);
        out.push_back(std::move(bytes));
    }
    return out;
}

void PrepareOracle(const CullResults& results, RenderNodeQueue& queue)
{
    using namespace RenderNodeTestSupportCpp;
    // A visible renderer together with the decision made about it before any node was filled.
    struct Entry
    {
        const SceneNode* node;
        bool deferred;
    };
    // Every decision comes first: filling makes stale snapshots current.
    std::vector<Entry> entries;
    for (int32_t list = 0; list < results.output.listCount; ++list)
    {
        if (list == kCullListAuxiliary1)
            continue;
        const VisibleIndexList& visible = results.output.visible[list];
        for (int32_t i = 0; i < visible.size; ++i)
        {
            const SceneNode& node = results.cullLists[list].nodes[visible.indices[i]];
            if ((node.flags & SceneNodeFlags::kDisabled) != 0)
                continue;
            const TestRenderer& renderer = RendererOf(node);
            // Mirrors the job side: a type without test callbacks, a renderer that asks for it, or
            // materials that need the main thread.
            const bool deferred =
                !IsTestKind(renderer.GetRendererType()) || renderer.m_DeferPreparation || !AreMaterialsCurrent(renderer);
            entries.push_back(Entry{&node, deferred});
        }
    }
    // Releases what an earlier run left in the queue, so the same queue can be passed again.
    queue.Clear(true);
    dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
    // Nodes a job can write come first and deferred ones after them, each group in cull order.
    // With A and C deferred, A, B, C, D ends up as B, D, A, C.
    for (bool deferredPass : {false, true})
        for (const Entry& entry : entries)
        {
            TestRenderer& renderer = RendererOf(*entry.node);
            // A refusing renderer is skipped in both passes and leaves no gap in the array.
            if (entry.deferred != deferredPass || renderer.m_RefuseNode)
                continue;
            // Growing may move the array, so the new node is looked up afterwards and no reference
            // to a node is kept across turns.
            nodes.resize_uninitialized(nodes.size() + 1);
            OracleFill(renderer, OracleLODFade(results, *entry.node), queue, nodes.back());
        }
}
