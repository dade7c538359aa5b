/*
 * Gives each render node its own list of the active lights that can reach it, by falling
 * importance. Schedule sizes the offset array, splits the nodes into blocks and starts a
 * CullBlockJob for each; the job runs its nodes through NodeNeedsLights and CullNodeLights and
 * appends to its block's own array. CombineJob then joins the arrays, rebases the offsets and
 * frees the job data. The light array must hold directional lights first, then the on-screen ones
 * by kind, then the off-screen ones by kind.
 */
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/LightUtil.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MatrixOperations.h"

#include <algorithm>
#include <new>

namespace PerObjectLightCullingCpp
{
// Lightmap indices from this value up mean no lightmap: 0xFFFD still counts as lightmapped, 0xFFFE
// and 0xFFFF do not.
constexpr uint16_t kFirstNonLightmapIndex = 0xFFFE;
constexpr float kShadowedDirectionalWeight = 16.0f;
constexpr uint32_t kTransformScaleBits = Geometry::kTransformUniformScale | Geometry::kTransformNonUniformScale;

struct BlockOutput
{
    explicit BlockOutput(MemLabelId label) : entries(label) {}
    dynamic_array<LightEntry> entries;
};

// State shared by the block jobs and the combine job. It keeps references, so the output lists
// must outlive the fence too. It must not be copied or moved, because outputs points into the
// object itself.
struct CullJobData
{
    CullJobData(const RenderNodeQueue& n, const ActiveLights& l, PerObjectLightLists& o, int32_t p)
        : nodes(n), lights(l), out(o), path(p)
    {
    }
    ~CullJobData()
    {
        for (size_t b = 0; b < blockCount; ++b)
            outputs[b].~BlockOutput();
    }

    const RenderNodeQueue& nodes;
    const ActiveLights& lights;
    PerObjectLightLists& out;
    int32_t path;
    BlockRange blocks[kMaxBlockRanges];
    size_t blockCount = 0;
    // Raw storage, because BlockOutput needs a memory label and has no default constructor.
    // Schedule constructs the first blockCount outputs, and the destructor destroys exactly those.
    alignas(BlockOutput) unsigned char outputStorage[kMaxBlockRanges * sizeof(BlockOutput)];
    BlockOutput* outputs = reinterpret_cast<BlockOutput*>(outputStorage);
};

bool IsLightmapped(const RenderNode& node)
{
    return node.lightmapIndex < kFirstNonLightmapIndex;
}

bool AllowedOn(const ActiveLight& light, bool lightmapped)
{
    // A lightmapped node takes realtime lights only; a node without a lightmap takes every bake
    // class.
    return !lightmapped || light.bakeClass == LightBakeClass::kRealtime;
}

// The positional light's sphere against the world box first, then against the node's placed local box.
bool SphereLightAffects(const ActiveLight& light, uint32_t layerBit, bool lightmapped, const RenderNode& node)
{
    if (!AllowedOn(light, lightmapped) || (light.cullingMask & layerBit) == 0)
        return false;
    const Geometry::Sphere sphere{light.position, light.range};
    if (!Geometry::IntersectAABBSphere(node.worldAABB, sphere))
        return false;
    return Geometry::IntersectSphereOrientedBox(sphere, node.localAABB, node.localToWorld,
                                                static_cast<uint32_t>(node.transformType) & kTransformScaleBits);
}

bool LightAffects(const ActiveLight& light, uint32_t layerBit, bool lightmapped, const RenderNode& node)
{
    if (light.type == LightType::kSpot)
        return PerObjectLightCulling::SpotLightAffects(light, layerBit, lightmapped, node);
    return SphereLightAffects(light, layerBit, lightmapped, node);
}

void AddRange(const ActiveLights& lights, const RenderNode& node, uint32_t layerBit, bool lightmapped, int32_t first,
              int32_t count, dynamic_array<LightEntry>& list)
{
    for (int32_t i = first; i < first + count; ++i)
        if (LightAffects(lights.lights[static_cast<size_t>(i)], layerBit, lightmapped, node))
            PerObjectLightCulling::AddLight(lights, node.worldAABB.m_Center, i, list);
}

void CullBlockJob(void* userData, unsigned block)
{
    CullJobData& data = *static_cast<CullJobData*>(userData);
    const BlockRange& range = data.blocks[block];
    dynamic_array<LightEntry>& entries = data.outputs[block].entries;
    entries.reserve(range.m_RangeSize * PerObjectLightCulling::kReservedEntriesPerNode);
    int32_t* offsets = data.out.offsets.data() + range.m_StartIndex;
    for (size_t i = 0; i < range.m_RangeSize; ++i)
    {
        const RenderNode& node = data.nodes.GetNode(range.m_StartIndex + i);
        // The start is taken before the node's lights are appended. A node that needs none adds
        // nothing, so its start equals the next node's and its count is zero.
        uint32_t word = static_cast<uint32_t>(entries.size());
        if (PerObjectLightCulling::NodeNeedsLights(data.path, node, data.lights) &&
            PerObjectLightCulling::CullNodeLights(data.lights, node, entries))
            word |= kPerObjectListHasOffScreenLights;
        offsets[i] = static_cast<int32_t>(word);
    }
}

// Appends the blocks in order, each block's offsets moved past the entries before it.
void CombineJob(void* userData)
{
    CullJobData* data = static_cast<CullJobData*>(userData);
    PerObjectLightLists& out = data->out;
    size_t total = 0;
    for (size_t b = 0; b < data->blockCount; ++b)
        total += data->outputs[b].entries.size();
    out.entries.reserve(total);
    for (size_t b = 0; b < data->blockCount; ++b)
    {
        const BlockRange& range = data->blocks[b];
        const uint32_t before = static_cast<uint32_t>(out.entries.size());
        // The addition leaves bit 31 alone as long as the total stays below 2^31 entries: with 7
        // entries before the block, 0x80000003 becomes 0x8000000A, still flagged and now starting
        // at 10.
        for (size_t i = range.m_StartIndex; i < range.m_StartIndex + range.m_RangeSize; ++i)
            out.offsets[i] = static_cast<int32_t>(static_cast<uint32_t>(out.offsets[i]) + before);
        const dynamic_array<LightEntry>& entries = data->outputs[b].entries;
        out.entries.insert(out.entries.end(), entries.begin(), entries.end());
    }
    out.offsets.back() = static_cast<int32_t>(out.entries.size());
    // The combine job runs after the blocks, so it is the one to free the shared data, and the
    // block arrays with it.
    QUARN_DELETE(data, kMemTempJobAlloc);
}
} // namespace PerObjectLightCullingCpp

float PerObjectLightCulling::RenderModeBonus(int32_t renderMode)
{
    switch (static_cast<LightRenderMode>(renderMode))
    {
        case LightRenderMode::kImportant:
            return 1000.0f;
        case LightRenderMode::kNotImportant:
            return -1000.0f;
        default:
            return 0.0f;
    }
}

float PerObjectLightCulling::Importance(const ActiveLight& light, const Vector3f& centre)
{
    float importance = light.luminanceIntensity;
    if (light.type == LightType::kDirectional)
    {
        if (light.light->m_Shadows.m_Type != kLightShadowsNone)
            importance *= PerObjectLightCullingCpp::kShadowedDirectionalWeight;
    }
    else
    {
        importance *= LightUtil::AttenuationImportance(SqrMagnitude(centre - light.position), light.range * light.range);
    }
    // The bonus is added after the weighting, so it is not scaled: an important shadowed
    // directional light of intensity 1 scores 16 + 1000 = 1016.
    return importance + RenderModeBonus(light.renderMode);
}

void PerObjectLightCulling::AddLight(const ActiveLights& lights, const Vector3f& centre, int32_t index,
                                     dynamic_array<LightEntry>& list)
{
    LightEntry entry;
    entry.index = index;
    entry.importance = Importance(lights.lights[static_cast<size_t>(index)], centre);
    list.push_back(entry);
}

bool PerObjectLightCulling::SpotLightAffects(const ActiveLight& light, uint32_t layerBit, bool lightmapped,
                                             const RenderNode& node)
{
    if (!PerObjectLightCullingCpp::AllowedOn(light, lightmapped) || (light.cullingMask & layerBit) == 0)
        return false;
    if (!Geometry::IntersectAABBAABB(light.bounds, node.worldAABB))
        return false;
    const SharedLightData& record = *light.light;
    // The far plane must stay beyond the near one even for a tiny range: range 0 gives near 0.0001
    // and far 0.0002, range 100 gives 0.001 and 100.
    const float nearClip = std::max(light.range * 0.00001f, 0.0001f);
    const float farClip = std::max(nearClip + 0.0001f, light.range);
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(record.m_CotanHalfSpotAngle, nearClip, farClip);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f flipped, toLight, clip;
    // The product applies to a point from right to left: node to world, world to light, z negated,
    // then projection.
    MultiplyMatrices4x4(projection, flip, &flipped);
    MultiplyMatrices4x4(flipped, record.m_WorldToLight, &toLight);
    MultiplyMatrices4x4(toLight, node.localToWorld, &clip);
    Vector4f planes[6];
    // Planes taken from the full local-to-clip matrix lie in the node's local space, so the local
    // box is tested as it is, without being transformed.
    ExtractProjectionPlanes(clip, planes);
    return Geometry::AABBVersusPlanes(node.localAABB, planes);
}

bool PerObjectLightCulling::NodeNeedsLights(int32_t renderingPath, const RenderNode& node, const ActiveLights& lights)
{
    if (renderingPath < kFirstDeferredRenderingPath)
        return true;
    const bool lightmapped = PerObjectLightCullingCpp::IsLightmapped(node);
    if (lightmapped && lights.hasMainLight && lights.lights[0].type == LightType::kDirectional)
        return true;
    if ((node.rendererFlags & RendererFlags::kLightProbeUsageMask) != 0)
        return true;
    // One material past the deferred queues is enough: queues 2000 and 3000 pass, 2000 and 2500 do
    // not.
    for (int32_t m = 0; m < node.materialCount; ++m)
        if (node.materials[m].customRenderQueue > kLastDeferredQueue)
            return true;
    return false;
}

bool PerObjectLightCulling::CullNodeLights(const ActiveLights& lights, const RenderNode& node,
                                           dynamic_array<LightEntry>& list)
{
    using namespace PerObjectLightCullingCpp;
    // The list already holds the block's earlier nodes, so the steps below must touch only the
    // entries from here on.
    const size_t start = list.size();
    const uint32_t layerBit = 1u << (node.layer & 31u);
    const bool lightmapped = IsLightmapped(node);
    const Vector3f centre = node.worldAABB.m_Center;
    for (int32_t i = 0; i < lights.directionalCount; ++i)
    {
        const ActiveLight& light = lights.lights[static_cast<size_t>(i)];
        if (AllowedOn(light, lightmapped) && (light.cullingMask & layerBit) != 0)
            AddLight(lights, centre, i, list);
    }
    // next walks the light array and must advance by each full count, whether or not those lights
    // affect the node. With 1 directional light and on-screen counts adding up to 5, off-screen
    // lights start at index 6.
    int32_t next = lights.directionalCount;
    for (int32_t kind = 0; kind < kActiveLightKindCount; ++kind)
    {
        AddRange(lights, node, layerBit, lightmapped, next, lights.onScreenCounts[kind], list);
        next += lights.onScreenCounts[kind];
    }
    const size_t onScreenEnd = list.size();
    for (int32_t kind = 0; kind < kActiveLightKindCount; ++kind)
    {
        AddRange(lights, node, layerBit, lightmapped, next, lights.offScreenCounts[kind], list);
        next += lights.offScreenCounts[kind];
    }
    // Sorting from start leaves the earlier nodes' entries in place. On-screen and off-screen
    // lights get mixed, so the result can only flag the list as a whole. Lights of equal
    // importance come in no guaranteed order.
    std::sort(list.begin() + start, list.end(),
              [](const LightEntry& a, const LightEntry& b) { return a.importance > b.importance; });
    return list.size() != onScreenEnd;
}

void PerObjectLightCulling::Schedule(JobFence& fence, int32_t renderingPath, const RenderNodeQueue& nodes,
                                     const ActiveLights& lights, PerObjectLightLists& out)
{
    using namespace PerObjectLightCullingCpp;
    out.Clear();
    const size_t nodeCount = nodes.GetNodeCount();
    const size_t lightCount = lights.lights.size();
    if (nodeCount == 0 || lightCount == 0)
        return;
    // Rounded up to at least one chunk: 100 nodes and 12 lights are 1200 pairs, so 3 chunks and 33
    // nodes per block. With 10 nodes and 1000 lights there are 20 chunks, 10 / 20 is 0, and the
    // maximum makes it one node.
    const size_t chunks = (nodeCount * lightCount + kPairsPerBlock - 1) / kPairsPerBlock;
    const size_t perBlock = std::max<size_t>(1, nodeCount / chunks);
    out.offsets.resize_initialized(nodeCount + 1, 0);
    CullJobData* data = QUARN_NEW_ARGS(CullJobData, kMemTempJobAlloc, nodes, lights, out, renderingPath);
    data->blockCount = SplitIntoBlockRangesForWorkers(data->blocks, nodeCount, perBlock);
    for (size_t b = 0; b < data->blockCount; ++b)
        new (&data->outputs[b]) BlockOutput(kMemTempJobAlloc);
    ScheduleJobForEach(fence, &CullBlockJob, data, static_cast<uint32_t>(data->blockCount), &CombineJob);
}
