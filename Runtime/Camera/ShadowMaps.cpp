/*
 * Makes one light's shadow map in two stages. PrepareShadowMap collects the casters, picks size
 * and format and schedules FitJob; RenderShadowMap waits for that job and draws each split through
 * render jobs. The reference-counted ShadowMapJobHeader carries the data between them: the fitting
 * job fills it, and the drawing reads it once the fence has completed. In the job, a node becomes
 * a record, its usable material slots become items, and each item becomes a draw, which then gets
 * its split mask and is sorted. A small table of kept casters lets a light's next map take over
 * results whose inputs are equal.
 */
#include "Runtime/Camera/ShadowMaps.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecute.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/ScriptableRenderLoop/RenderLoopMarkers.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/GfxDevice/GfxViewProjectionScope.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/ActiveLights.h"
#include "Runtime/LightData/LightKeywords.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shadows/ShadowMapDrawing.h"
#include "Runtime/Utilities/LookAheadLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>

namespace ShadowMapsCpp
{
constexpr uint16_t kMarkerCategory = 8;
constexpr uint32_t kShadowCastingTwoSided = 2;
constexpr uint32_t kTransformOddNegativeScale = 1u << 2;
// Renderer types drawn without the normal bias (the billboard-like kinds).
constexpr uint32_t kFirstNoNormalBiasType = 5;
constexpr uint32_t kLastNoNormalBiasType = 7;
constexpr int32_t kFilterPoint = 0;
constexpr int32_t kFilterBilinear = 1;
constexpr int32_t kSoftShadows = 2;

// The constructor creates the whole set at once, so a marker reached through GetMarkers is ready
// to use.
struct Markers
{
    ProfilerMarker prepare;
    ProfilerMarker render;
    ProfilerMarker renderJob;
    ProfilerMarker renderJobDirectional;
    ProfilerMarker renderJobPoint;
    ProfilerMarker renderJobSpot;
    ProfilerMarker generateQueue;
    ProfilerMarker prepareJob;
    Markers()
    {
        ProfilerMarker::Create(prepare, kMarkerCategory, "Shadows.PrepareShadowmap", 0);
        ProfilerMarker::Create(render, kMarkerCategory, "Shadows.RenderShadowMap", 0);
        ProfilerMarker::Create(renderJob, kMarkerCategory, "Shadows.RenderJob", 0);
        ProfilerMarker::Create(renderJobDirectional, kMarkerCategory, "Shadows.RenderJobDir", 0);
        ProfilerMarker::Create(renderJobPoint, kMarkerCategory, "Shadows.RenderJobPoint", 0);
        ProfilerMarker::Create(renderJobSpot, kMarkerCategory, "Shadows.RenderJobSpot", 0);
        ProfilerMarker::Create(generateQueue, kMarkerCategory, "Shadows.GenerateRenderNodeQueue", 0);
        ProfilerMarker::Create(prepareJob, kMarkerCategory, "Shadows.PrepareJob", 0);
    }
};
const Markers& GetMarkers()
{
    // A local static is built once even when several threads arrive together, so the main thread
    // and the jobs can both call this first.
    static const Markers s_Markers;
    return s_Markers;
}

bool IsEmpty(const MinMaxAABB& box)
{
    // The test is written as a negated "min <= max on each axis", so a box with a NaN bound counts
    // as empty too. A flat box, with min equal to max, is not empty.
    return !(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z);
}

MinMaxAABB EmptyBox()
{
    MinMaxAABB box;
    // With the minimum at plus infinity and the maximum at minus infinity, the first box passed to
    // Encapsulate sets the corners by itself, and IsEmpty holds until then.
    const float infinity = std::numeric_limits<float>::infinity();
    box.m_Min = Vector3f(infinity, infinity, infinity);
    box.m_Max = Vector3f(-infinity, -infinity, -infinity);
    return box;
}

void Encapsulate(MinMaxAABB& box, const AABB& bounds)
{
    const Vector3f low = bounds.m_Center - bounds.m_Extent, high = bounds.m_Center + bounds.m_Extent;
    box.m_Min = Vector3f(std::min(box.m_Min.x, low.x), std::min(box.m_Min.y, low.y), std::min(box.m_Min.z, low.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, high.x), std::max(box.m_Max.y, high.y), std::max(box.m_Max.z, high.z));
}

AABB ToAABB(const MinMaxAABB& box)
{
    // Not for an empty box: its infinities would cancel to a NaN centre, so check IsEmpty first.
    return AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}

int32_t SplitCount(const ShadowMapJobHeader& header)
{
    switch (header.m_LightValues.type)
    {
        case LightType::kPoint: return 6;
        case LightType::kDirectional: return header.m_Splits.count;
        default: return 1;
    }
}

// The job that finishes the header: casters and bounds, matrices, masks.
void FitJob(void* userData)
{
    // The job has a reference of its own, taken before it was scheduled and given back by its last
    // statement, so the header lives through the job even when the caller lets go of it early.
    auto& header = *static_cast<ShadowMapJobHeader*>(userData);
    const Markers& markers = GetMarkers();
    ProfilerMarkerScope marker(markers.prepareJob);
    const SharedLightData& light = *header.m_Light;
    ShadowLightValues& values = header.m_LightValues;
    // The light's values are copied here; the drawing reads these copies once the fence has
    // completed.
    values.range = light.GetRange();
    values.shadowType = light.m_Shadows.m_Type;
    values.bias = light.m_Shadows.m_Bias;
    values.normalBias = light.m_Shadows.m_NormalBias;
    values.nearPlane = light.m_Shadows.m_NearPlane;
    values.type = light.GetType();
    values.position = light.GetPosition();
    values.forward = light.GetForward();
    values.lightToWorld = light.m_LightToWorld;

    // Only a directional light's casters can go into the inside box. For other lights it stays
    // empty and the outside box collects them all.
    MinMaxAABB inside = EmptyBox(), outside = EmptyBox();
    {
        ProfilerMarkerScope extract(GetRenderLoopMarkers().shadowExtractCasters);
        ShaderPassContext none;
        const RenderNodeQueue& nodes = header.m_Nodes;
        const bool directional = values.type == LightType::kDirectional;
        // Most nodes are casters of one item: the lists grow once, not by copies.
        const size_t nodeCount = nodes.GetNodeCount();
        header.m_Records.reserve(nodeCount);
        header.m_Items.reserve(nodeCount);
        header.m_Draws.reserve(nodeCount);
        header.m_CasterBounds.reserve(nodeCount);
        for (uint32_t i = 0; i < static_cast<uint32_t>(nodes.GetNodeCount()); ++i)
        {
            const RenderNode& node = nodes.GetNode(i);
            if (!ShadowMaps::ExtractShadowCasters(header.m_Records, header.m_Items, node, static_cast<int32_t>(i), none))
                continue;
            ShadowMaps::AppendShadowCasterDraws(header, node);
            // Bounds are added only for nodes that made a record, so index r means the same caster
            // in the records, the bounds and the masks.
            header.m_CasterBounds.push_back(node.worldAABB);
            const bool inFrustum = directional &&
                                   IsAABBInsidePlanes(node.worldAABB, header.m_CullData.frustumPlanes, kShadowFrustumPlaneCount);
            Encapsulate(inFrustum ? inside : outside, node.worldAABB);
        }
    }
    // For a directional light, casters inside the camera's frustum set the fitted bounds alone,
    // and those outside count only when there are none inside. The outside ones still keep their
    // records and draws, so leaving them out of the box does not drop them from the map.
    MinMaxAABB bounds = inside;
    if (IsEmpty(bounds))
        bounds = outside;
    else if (!IsEmpty(outside) && values.type != LightType::kDirectional)
        Encapsulate(bounds, ToAABB(outside));
    header.m_CasterBoundsTotal = bounds;
    // A directional light sets the first four of these below, a spot light only the first and a
    // point light none, so they all start from the reset matrix.
    for (Matrix4x4f& matrix : header.m_ReceiverMatrices)
        matrix = ShadowMapSetup::GetResetReceiverMatrix(header.m_Settings.reversedDepth);
    // A mask of 1 means split 0. That is already right for a spot light and for a single
    // directional cascade, which compute no masks; several cascades and cube faces have theirs
    // computed below.
    header.m_Masks.resize_initialized(header.m_Records.size(), 1);

    switch (values.type)
    {
        case LightType::kDirectional: {
            DirectionalShadowFitInput input;
            input.cullData = &header.m_CullData;
            input.cameraProjection = header.m_CameraProjection;
            input.cameraToWorld = header.m_CameraToWorld;
            input.shadowProjection = header.m_ShadowProjection;
            input.splits = header.m_Splits;
            input.mapWidth = header.m_Width;
            input.mapHeight = header.m_Height;
            input.casterBounds = bounds;
            input.receiverBounds = header.m_ReceiverBounds;
            input.lightToWorld = values.lightToWorld;
            input.shadowNearPlaneOffset = header.m_Settings.shadowNearPlaneOffset;
            input.reversedDepth = header.m_Settings.reversedDepth;
            ShadowMapSetup::FitDirectionalCascades(input, header.m_Fit);
            ShadowCascadeInfo cascades[kMaxShadowCascades];
            // Reads the cascades that the fitting has just written to the header, so it cannot
            // move above that call.
            const int32_t count = ShadowMaps::GetCascadeInfos(header, cascades);
            Matrix4x4f worldToLight;
            InvertMatrix4x4Full(values.lightToWorld, &worldToLight);
            // With one cascade, the starting mask of 1 already puts each caster in it. The kept
            // masks are passed only if this map got an entry in the table.
            if (count > 1)
                ShadowCulling::ComputeCascadeCasterMasks(header.m_Masks.data(), header.m_CasterBounds.data(),
                                                         header.m_CasterBounds.size(), cascades, count, worldToLight,
                                                         header.m_CullData, true, values.forward,
                                                         header.m_Kept != nullptr ? &header.m_Kept->masks : nullptr);
            for (int32_t k = 0; k < 4; ++k)
                header.m_ReceiverMatrices[k] = header.m_Fit.receiverWorldToShadow[k];
            break;
        }
        case LightType::kPoint:
            ShadowMapSetup::CalculatePointShadowFaces(values.position, values.range, values.nearPlane, header.m_FaceViews,
                                                      header.m_FaceProjections);
            // The face matrices must be computed first, as each caster's box is tested against the
            // planes they give.
            ShadowCulling::ComputeCubeFaceCasterMasks(header.m_Masks.data(), header.m_CasterBounds.data(),
                                                      header.m_CasterBounds.size(), header.m_FaceViews,
                                                      header.m_FaceProjections, header.m_CullData);
            break;
        default:
            ShadowMapSetup::CalculateSpotShadowMatrices(light, header.m_Settings.reversedDepth, header.m_SpotView,
                                                        header.m_SpotProjection, header.m_ReceiverMatrices[0]);
            break;
    }
    // Comes after the masks, which it copies into the draws before it sorts them.
    ShadowMaps::PrepareShadowCasterDraws(header);
    // This can free the header, so nothing may touch it afterwards.
    ShadowMaps::ReleaseShadowMapHeader(&header);
}

// One render job's share of a split.
class ShadowRenderScratch final : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    ShadowRenderScratch(const ShaderPassContext& passContext, int32_t split, int32_t first, int32_t end)
        : GfxDeviceAsyncCommand::ArgScratch(kMemTempJobAlloc), m_Split(split), m_First(first), m_End(end)
    {
        // Drawing takes the pass context by non-const reference and several jobs can run at once,
        // so each job works on its own copy.
        m_PassContext.CopyFrom(passContext);
    }
    ShaderPassContext m_PassContext;
    int32_t m_Split;
    int32_t m_First;
    int32_t m_End;
};

void ShadowRenderJob(GfxDeviceAsyncCommand::ArgScratch& base, GfxDeviceAsyncCommand::Arg& arg)
{
    auto& scratch = static_cast<ShadowRenderScratch&>(base);
    // The header is shared by the jobs of a split and is therefore read as const; what differs
    // between jobs is in the scratch.
    const auto& header = static_cast<const ShadowMapJobHeader&>(arg);
    const Markers& markers = GetMarkers();
    GfxDevice& device = *scratch.m_Device;
    ProfilerMarkerScope marker(markers.renderJob);
    GfxProfileScope gpu(device, markers.renderJob);
    const ProfilerMarker& kind = header.m_LightValues.type == LightType::kDirectional ? markers.renderJobDirectional
                                 : header.m_LightValues.type == LightType::kPoint     ? markers.renderJobPoint
                                                                                     : markers.renderJobSpot;
    ProfilerMarkerScope kindMarker(kind);
    ShadowMaps::DrawShadowCasters(device, header, scratch.m_Split, scratch.m_First, scratch.m_End,
                                  scratch.m_PassContext);
}

// The records of one split shared among the device's render jobs.
void RunSplitJobs(GfxDevice& device, ShadowMapJobHeader& header, int32_t split, ShaderPassContext& passContext)
{
    // Counts casters, not draws: it only tells whether anything falls into this split, so that an
    // empty one starts no jobs. Its part of the map then stays as it was cleared.
    int32_t items = 0;
    const uint8_t bit = static_cast<uint8_t>(1u << split);
    for (uint8_t mask : header.m_Masks)
        items += (mask & bit) != 0 ? 1 : 0;
    if (items == 0)
        return;
    // The jobs share the draw list: each one's entries stay in key order.
    const int32_t draws = static_cast<int32_t>(header.m_Draws.size());
    ShadowRenderJobRange ranges[kMaxShadowRenderJobs];
    // The ranges divide the whole draw list, not just this split's part of it. DrawShadowCasters
    // passes over entries without the split's bit, so a job may find little or nothing to draw in
    // its range.
    const int32_t jobs = ShadowMapDrawing::SplitShadowRenderJobs(draws, device.GetRenderJobCount(draws), ranges);
    GfxDeviceAsyncCommand::ArgScratch* scratches[kMaxShadowRenderJobs] = {};
    for (int32_t j = 0; j < jobs; ++j)
        scratches[j] = QUARN_NEW_ARGS(ShadowRenderScratch, kMemTempJobAlloc, passContext, split, ranges[j].first,
                                      ranges[j].first + ranges[j].count);
    JobFence none;
    ExecuteAsyncCommandJobs(device, jobs, &ShadowRenderJob, scratches, header, none);
    for (int32_t j = 0; j < jobs; ++j)
        device.ReleaseAsyncCommandArg(scratches[j]);
}

void ClearMap(GfxDevice& device)
{
    // Depth 1 is the far end, so a texel that no caster covers gives no shadow.
    device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
}

// A draw list entry's key and its place in record order.
struct CasterOrder
{
    uint64_t key;
    uint32_t index;
};

// Sorts the first count entries by key, ties in their order (a stable sort's order): byte by byte
// from the lowest (each pass stable), skipping the bytes every key shares (most of the material
// and mesh bytes of a scene of few materials).
void SortCasterOrder(dynamic_array<CasterOrder>& order, size_t count)
{
    // Fewer than two entries are already in order, and the loop below reads the first key, which
    // an empty list does not have.
    if (count < 2)
        return;
    dynamic_array<CasterOrder> scratch(kMemTempJobAlloc);
    scratch.resize_uninitialized(count);
    CasterOrder* from = order.data();
    CasterOrder* to = scratch.data();
    for (uint32_t shift = 0; shift < 64; shift += 8)
    {
        size_t offsets[256] = {};
        for (size_t i = 0; i < count; ++i)
            ++offsets[(from[i].key >> shift) & 0xFFu];
        // If the first key's byte value accounts for all the entries, this pass would change
        // nothing. Skipping it also skips the swap, so the current data stays where it is.
        if (offsets[(from[0].key >> shift) & 0xFFu] == count)
            continue;
        size_t total = 0;
        for (size_t& offset : offsets)
        {
            // Turns the counts into start positions: counts of 2, 0 and 3 become 0, 2 and 2.
            const size_t bucket = offset;
            offset = total;
            total += bucket;
        }
        // Going forward and raising the position after each entry keeps entries with equal bytes
        // in their order. The passes over the higher bytes need this to preserve what the lower
        // ones sorted.
        for (size_t i = 0; i < count; ++i)
            to[offsets[(from[i].key >> shift) & 0xFFu]++] = from[i];
        std::swap(from, to);
    }
    // After an odd number of passes that moved entries, the result is in the scratch array and
    // must be copied back.
    if (from != order.data())
        std::copy(from, from + count, order.data());
}

constexpr int32_t kCasterNodePrefetchDistance = 8;

void PrefetchDrawnNode(const RenderNode& node)
{
    KeepPrefetchingCall();
    const char* record = reinterpret_cast<const char*>(&node);
    __builtin_prefetch(record);
    // One byte before the box is the end of what precedes it in the node, so this asks for the
    // cache line holding those bytes. A prefetch is only a hint and does not change what the code
    // computes.
    __builtin_prefetch(record + offsetof(RenderNode, worldAABB) - 1);
    __builtin_prefetch(record + offsetof(RenderNode, customData));
    __builtin_prefetch(record + offsetof(RenderNode, drawFlags));
}

// Each light's last map's casters, by light (compared only: kept masks and sort orders are taken only
// for equal inputs, so a light freed and another made at its address reuses nothing wrong). A map takes
// its light's entry on the main thread and gives it back when its header is freed, which follows its
// fitting job; a map whose light's entry is taken, or that finds no free one, keeps nothing.
struct KeptCastersEntry
{
    const SharedLightData* light = nullptr;
    // Atomic because the entry is taken on the main thread but given back wherever the header's
    // last reference goes, which may be a job worker.
    std::atomic<bool> taken{false};
    KeptShadowCasters kept;
};
constexpr int32_t kKeptCasterEntries = 4;
struct KeptCastersTable
{
    KeptCastersEntry entries[kKeptCasterEntries];
    int32_t next = 0; // the entry a light without one tries first
};

// Never destroyed: at process exit it would give its storage back after the memory manager shut
// down, leaving it unreachable.
KeptCastersTable& GetKeptCasters()
{
    static KeptCastersTable& s_Table = *QUARN_NEW(KeptCastersTable, kMemShadow);
    return s_Table;
}

KeptShadowCasters* TakeKeptCasters(const SharedLightData& light)
{
    KeptCastersTable& table = GetKeptCasters();
    KeptCastersEntry* chosen = nullptr;
    // The light's own entry is chosen even while another map holds it. The exchange below then
    // fails and this map keeps nothing, so one light does not spread over several entries.
    for (KeptCastersEntry& entry : table.entries)
        if (entry.light == &light)
            chosen = &entry;
    // Tries each entry at most once, starting at next, which moves on with every try so that new
    // lights take turns. If next is 0 and entries 0 and 1 are taken, entry 2 is chosen and next
    // ends at 3. A free entry of another light can be chosen too, and is then relabelled.
    for (int32_t tried = 0; tried < kKeptCasterEntries && chosen == nullptr; ++tried)
    {
        KeptCastersEntry& entry = table.entries[table.next];
        table.next = (table.next + 1) % kKeptCasterEntries;
        if (!entry.taken.load(std::memory_order_acquire))
            chosen = &entry;
    }
    bool expected = false;
    // The acquire here pairs with the release in GiveBackKeptCasters: whoever takes the entry sees
    // all that the previous holder wrote to it.
    if (chosen == nullptr || !chosen->taken.compare_exchange_strong(expected, true, std::memory_order_acquire))
        return nullptr;
    chosen->light = &light;
    return &chosen->kept;
}

void GiveBackKeptCasters(KeptShadowCasters* kept)
{
    if (kept == nullptr)
        return;
    // The entry is found by the address of its kept part, as the header stores only that pointer.
    // Null comes from a map that had no entry.
    for (KeptCastersEntry& entry : GetKeptCasters().entries)
        if (&entry.kept == kept)
            entry.taken.store(false, std::memory_order_release);
}

bool SoftCascadedBias(const ShadowMapJobHeader& header)
{
    // The light must ask for soft shadows and the tier must use cascades, and soft shadows must
    // also still be enabled after the build, device and quality settings are considered. The
    // answer only chooses the normal bias factor.
    return header.m_LightValues.shadowType == kSoftShadows && header.m_Settings.useCascadedShadowMaps &&
           LightKeywords::AreSoftShadowsEnabled(LightKeywords::BuildHasShadows(), LightKeywords::BuildHasSoftShadows(),
                                                GetGraphicsCaps().m_DisablesSoftShadows, header.m_Settings.shadows,
                                                header.m_Settings.shadowDistance);
}
} // namespace ShadowMapsCpp

ShadowMapJobHeader::ShadowMapJobHeader(const SharedLightData& light, const MinMaxAABB& receiverBounds)
    : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc)
    , m_Light(&light)
    , m_ReceiverBounds(receiverBounds)
    , m_Records(kMemTempJobAlloc)
    , m_Items(kMemTempJobAlloc)
    , m_Masks(kMemTempJobAlloc)
    , m_CasterBounds(kMemTempJobAlloc)
    , m_Draws(kMemTempJobAlloc)
    , m_Nodes(kMemTempJobAlloc)
{
    // Held until the destructor, so the light's data stays valid for the job and for the command
    // buffers read while drawing.
    light.AddRef();
    m_CasterBoundsTotal = ShadowMapsCpp::EmptyBox();
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // The fitting job holds a reference while it runs, so by now it no longer uses the kept data
    // and another map may take the entry.
    ShadowMapsCpp::GiveBackKeptCasters(m_Kept);
    m_Light->Release();
}

bool ShadowMaps::ExtractShadowCasters(dynamic_array<ShadowCasterRecord>& records, dynamic_array<ShadowCasterItem>& items,
                                      const RenderNode& node, int32_t nodeIndex, const ShaderPassContext& passContext)
{
    (void)passContext;
    // Items are appended to a list shared by all nodes, so the record stores the range from here
    // to the end. If no slot yields an item, both lists stay as they were and the result is false.
    const int32_t firstItem = static_cast<int32_t>(items.size());
    // Read as an unsigned 16-bit number, so an index above 32767 does not turn negative.
    const int32_t first = static_cast<uint16_t>(node.staticBatchFirstSubMesh);
    for (int32_t slot = 0; slot < node.materialCount; ++slot)
    {
        const SharedMaterialData* material = node.materials[slot].sharedMaterialData;
        const Shader* shader = material != nullptr ? material->shader : nullptr;
        if (shader == nullptr || shader->GetShaderLabShader() == nullptr)
            continue;
        const int32_t subShader = shader->GetActiveSubShaderIndex();
        int32_t passIndex = -1;
        if (shader->GetShadowCasterPass(subShader, passIndex) == nullptr)
            continue;
        ShadowCasterItem item;
        // Material slots beyond a static batch's last sub-mesh draw that last one again. With
        // first 10 and count 3, slots 0 to 2 give 10 to 12 and slot 3 gives 12 once more. A count
        // of 0 sets no such limit.
        item.subMeshIndex = node.staticBatchSubMeshCount != 0 && slot >= static_cast<int32_t>(node.staticBatchSubMeshCount)
                                ? first + node.staticBatchSubMeshCount - 1
                                : first + slot;
        item.subShaderIndex = subShader;
        item.shader = shader;
        item.material = material;
        // Slots without a caster pass are skipped, so an item's place in the list does not tell
        // its slot and the slot is stored.
        item.materialSlot = slot;
        items.push_back(item);
    }
    const int32_t endItem = static_cast<int32_t>(items.size());
    if (endItem == firstItem)
        return false;
    records.push_back(ShadowCasterRecord{nodeIndex, firstItem, endItem});
    return true;
}

ShadowMapJobHeader* ShadowMaps::PrepareShadowMap(CullResults& results, const ActiveLight& light,
                                                 const MinMaxAABB& receiverBounds)
{
    using namespace ShadowMapsCpp;
    // Null means there is no map to draw: no receivers, no shadow record for the light, or no
    // shadow culling context. Otherwise the caller gets a header with one reference, to be given
    // back through ReleaseShadowMapHeader.
    if (IsEmpty(receiverBounds) || light.light == nullptr || light.shadowIndex < 0 ||
        light.shadowIndex >= static_cast<int32_t>(results.shadowCasters.size()) || !results.shadowCullData.has_value())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const Markers& markers = GetMarkers();
    GfxProfileScope gpu(device, markers.prepare);
    ShadowCasterCullResult& record = *results.shadowCasters[static_cast<size_t>(light.shadowIndex)];
    // The record's lists are final only after this wait. Both the callbacks on the next line and
    // the node queue further down read them.
    SyncFence(record.fence);
    ShadowCulling::InvokeShadowCasterCullingCallbacks(results, record, *results.shadowCullData);

    const SharedLightData& data = *light.light;
    auto* header = QUARN_NEW_ARGS(ShadowMapJobHeader, kMemTempJobAlloc, data, receiverBounds);
    const QualitySettings* quality = GetQualitySettingsPtr();
    QualitySetting level;
    // Without quality settings or levels, the default-constructed level is used.
    if (quality != nullptr && quality->GetLevelCount() > 0)
        level = quality->GetCurrent();
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    const TierGraphicsSettings tier = graphics != nullptr ? graphics->GetActiveTierSettings() : TierGraphicsSettings();
    header->m_ResolutionShift = ShadowMapSetup::GetResolutionShift(data.m_Shadows.m_Resolution, level.shadowResolution);
    header->m_CustomResolution = data.m_Shadows.m_CustomResolution;
    header->m_CullData = *results.shadowCullData;
    header->m_CullResults = &results;
    header->m_ShadowProjection = level.shadowProjection;
    // The camera's own projection (orthographic ones too): its clip space from camera space.
    MultiplyMatrices4x4(results.shadowCullData->cameraWorldToClip, results.shadowCullData->cameraToWorld,
                        &header->m_CameraProjection);
    header->m_CameraToWorld = results.shadowCullData->cameraToWorld;
    const bool directional = data.GetType() == LightType::kDirectional;
    // The first argument asks for a single split: local lights and orthographic cameras get one
    // whatever the quality level says, and a tier without cascades passes a count of 1.
    header->m_Splits = ShadowMapSetup::CalculateShadowSplits(
        !directional || results.shadowCullData->orthographic, tier.useCascadedShadowMaps ? level.shadowCascades : 1,
        results.shadowCullData->nearClip, results.shadowCullData->shadowDistance, level.shadowCascade2Split,
        level.shadowCascade4Split);
    // Copied into the header so that the fitting job and the later drawing work with the same
    // values, even if the settings change in between.
    header->m_Settings.useCascadedShadowMaps = tier.useCascadedShadowMaps;
    header->m_Settings.shadows = level.shadows;
    header->m_Settings.shadowDistance = level.shadowDistance;
    header->m_Settings.shadowNearPlaneOffset = level.shadowNearPlaneOffset;
    header->m_Settings.reversedDepth = GetGraphicsCaps().m_UsesReverseZ;
    header->m_LightValues.type = data.GetType();
    {
        ProfilerMarkerScope queueMarker(markers.generateQueue);
        CullingOutput casters;
        casters.visible = record.visible;
        casters.listCount = record.listCount;
        // Begin and End run back to back because the node count checked next decides whether there
        // will be a map at all.
        RenderNodeQueuePrepareContext::End(
            RenderNodeQueuePrepareContext::Begin(results, casters, 0, header->m_Nodes, record.batchCulling));
    }
    if (header->m_Nodes.GetNodeCount() == 0)
    {
        // No job has been scheduled yet, so this drops the only reference and with it the header.
        ReleaseShadowMapHeader(header);
        return nullptr;
    }
    header->m_DepthKind = tier.prefer32BitShadowMaps ? kRTDepth24 : kRTDepth16;
    // The light's rectangle is in fractions of the view; the resolution function multiplies it by
    // the pixel size. A directional light's size does not use it.
    const Rectf& rect = light.screenRects[0];
    const Vector2f screenSize(rect.width, rect.height);
    const GraphicsCaps& caps = GetGraphicsCaps();
    ShadowDeviceLimits limits;
    limits.videoMemoryMB = caps.m_VideoMemoryMB;
    limits.maxTextureSize = caps.m_MaxTextureSize;
    limits.maxCubeMapSize = caps.m_MaxCubeMapSize;
    const int32_t size = ShadowMapSetup::CalculateShadowMapResolution(*results.shadowCullData, data.GetType(), screenSize,
                                                                      header->m_ResolutionShift,
                                                                      header->m_CustomResolution, limits);
    // Only a directional map is shaped by its split count. The faces of a point light do not
    // enlarge the map here, because they become sides of a cube texture.
    ShadowMapSetup::GetShadowMapSize(size, directional ? header->m_Splits.count : 1, header->m_Width, header->m_Height);
    header->m_Cube = data.GetType() == LightType::kPoint;
    header->m_GraphicsFormat =
        ShadowMapSetup::ChooseShadowMapFormat(data.GetType(), ShadowMapSetup::GetDeviceShadowFormatCaps());
    // A format of 0 means that none was found for this type of light, so the light goes without a
    // map.
    if (header->m_GraphicsFormat == 0)
    {
        ReleaseShadowMapHeader(header);
        return nullptr;
    }
    // Taken after the last early return and before scheduling, as the job reads it. The header's
    // destructor gives it back.
    header->m_Kept = TakeKeptCasters(data);
    // The job's reference must exist before the job is scheduled: the job can finish and release
    // it before ScheduleJob returns, and without this one it would release the caller's.
    header->AddRef();
    ScheduleJob(header->m_FitFence, &FitJob, header);
    return header;
}

void ShadowMaps::ReleaseShadowMapHeader(ShadowMapJobHeader* header)
{
    // Null is accepted. Both the caller and the fitting job end their use of the header here, and
    // whichever comes last frees it.
    if (header != nullptr)
        header->Release();
}

bool ShadowMaps::RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext, ShadowMapResult& result)
{
    using namespace ShadowMapsCpp;
    GfxDevice& device = GetGfxDevice();
    const Markers& markers = GetMarkers();
    GfxProfileScope gpu(device, markers.render);
    RenderTextureDescriptor desc;
    // These values were set before the job was scheduled and the job does not change them, so the
    // texture can be requested before waiting.
    desc.width = header.m_Width;
    desc.height = header.m_Height;
    desc.colorFormat = header.m_GraphicsFormat;
    desc.depthFormat = header.m_DepthKind;
    desc.dimension = header.m_Cube ? kTexDimCube : kTexDim2D;
    desc.mipCount = 1;
    desc.flags = 0;
    RenderTexture* texture = GetTemporaryRenderTexture(desc);
    // Waits even when there is no texture, so a failed call does not return with the job still
    // running. From here on, the matrices, masks and sorted draws can be read.
    SyncFence(header.m_FitFence);
    if (texture == nullptr)
        return false;
    texture->SetName("Shadowmap");
    const bool bilinear = header.m_GraphicsFormat == kShadowMapFormatShadow &&
                          (header.m_Settings.useCascadedShadowMaps || header.m_LightValues.shadowType == kSoftShadows);
    texture->SetFilterMode(bilinear ? kFilterBilinear : kFilterPoint);

    const ShadowLightValues& light = header.m_LightValues;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool minusOneToOne = caps.m_KeepsDeviceClipSpace;
    // Remembers the device's matrices, since the splits below replace them.
    GfxViewProjectionScope savedMatrices(device);
    // The last component tells shaders which kind of light it is: 0 marks a direction, pointing
    // towards the light and so against its forward axis, and 1 marks a position.
    if (light.type == LightType::kDirectional)
        device.SetBuiltinParamVector(kShaderVecWorldSpaceLightPos0,
                                     Vector4f(-light.forward.x, -light.forward.y, -light.forward.z, 0.0f));
    else
        device.SetBuiltinParamVector(kShaderVecWorldSpaceLightPos0,
                                     Vector4f(light.position.x, light.position.y, light.position.z, 1.0f));
    if (light.type == LightType::kPoint)
    {
        device.SetBuiltinParamVector(kShaderVecLightPositionRange,
                                     Vector4f(light.position.x, light.position.y, light.position.z, 1.0f / light.range));
        device.SetBuiltinParamVector(kShaderVecLightProjectionParams,
                                     ShadowMapSetup::CalculatePointLightProjectionParams(light.range, light.nearPlane,
                                                                                         light.bias));
        // Set once for all six faces, as it does not depend on the face. This relies on
        // DrawShadowCasters putting the value back after each split.
        device.SetBuiltinParamVector(kShaderVecLightShadowBias,
                                     ShadowMapDrawing::PointLightShadowBias(light.bias, minusOneToOne));
    }

    // Matrices, spheres and distances are copied, so the result does not point into the header,
    // which may be released afterwards.
    result = ShadowMapResult();
    result.texture = texture;
    for (int32_t k = 0; k < 4; ++k)
    {
        result.worldToShadow[k] = header.m_ReceiverMatrices[k];
        result.splitSpheres[k] = header.m_Fit.splitSpheres[k];
    }
    for (int32_t k = 0; k < kMaxShadowSplitSlots; ++k)
        result.splitDistances[k] = header.m_Splits.distances[k];
    result.cascadeCount = light.type == LightType::kDirectional ? header.m_Splits.count : 1;

    const RenderingEvents& events = header.m_Light->GetCommandBuffers();
    if (light.type == LightType::kDirectional)
    {
        RenderTexture::SetActive(texture);
        // The cascades are tiles of one texture, so it is cleared once, before any of them is
        // drawn.
        ClearMap(device);
        ExecuteLightEventCommandBuffers(events, kLightEventBeforeShadowMap, ShadowMapPass::kDirectionalAll,
                                        passContext);
        const DirectionalShadowFit& fit = header.m_Fit;
        const float factor = ShadowMapDrawing::NormalBiasFactor(SoftCascadedBias(header));
        const int32_t count = std::clamp(header.m_Splits.count, 1, 4);
        for (int32_t k = 0; k < count; ++k)
        {
            const ShadowCascadeRecord& cascade = fit.cascades[k];
            // A skipped cascade's tile keeps its cleared depth and so holds no casters; its pass
            // events do not run either.
            if (!cascade.valid)
                continue;
            device.SetViewMatrix(cascade.view);
            device.SetProjectionMatrix(cascade.projection);
            device.UpdateViewProjectionMatrix();
            // Read back from the device in the form it really uses, which can differ from the
            // cascade's own matrix. It therefore has to follow the matrix update.
            const float p22 = device.GetDeviceProjectionMatrix().Get(2, 2);
            device.SetBuiltinParamVector(kShaderVecLightShadowBias,
                                         ShadowMapDrawing::DirectionalShadowBias(light.bias, p22, light.normalBias,
                                                                                 cascade.texelSize, factor));
            // Tiles fill the map row by row. In a 2 x 2 layout with 1024 tiles, cascade 2 is at
            // column 0, row 1, so its viewport starts at (0, 1024), and cascade 3 starts at (1024,
            // 1024).
            const int32_t column = k % fit.layout.columns, row = k / fit.layout.columns;
            const RectInt viewport{column * fit.tileWidth, row * fit.tileHeight, fit.tileWidth, fit.tileHeight};
            device.SetViewport(viewport);
            // A single map keeps its border texel at the far depth: receivers outside it read no shadow.
            if (count == 1)
                device.SetScissorRect(RectInt{viewport.x + 1, viewport.y + 1, viewport.width - 2, viewport.height - 2});
            // Each cascade has its own bit, counted up from the first one, so command buffers can
            // be attached to single cascades.
            const uint32_t pass = ShadowMapPass::kDirectionalCascade0 << k;
            ExecuteLightEventCommandBuffers(events, kLightEventBeforeShadowMapPass, pass, passContext);
            RunSplitJobs(device, header, k, passContext);
            ExecuteLightEventCommandBuffers(events, kLightEventAfterShadowMapPass, pass, passContext);
            if (count == 1)
                device.DisableScissor();
        }
    }
    else if (light.type == LightType::kPoint)
    {
        for (int32_t face = 0; face < 6; ++face)
        {
            // One face at a time (slice 0), not the layered cube.
            RenderTexture::SetActive(texture, 0, face, 0);
            // A clear reaches only the active face, so each of the six is cleared after it is
            // selected.
            ClearMap(device);
            // The event for the whole map runs once, with the first face active and already
            // cleared. The pass events below run for every face.
            if (face == 0)
                ExecuteLightEventCommandBuffers(events, kLightEventBeforeShadowMap, ShadowMapPass::kPointAll,
                                                passContext);
            device.SetViewMatrix(header.m_FaceViews[face]);
            device.SetProjectionMatrix(header.m_FaceProjections[face]);
            device.UpdateViewProjectionMatrix();
            const uint32_t pass = ShadowMapPass::kPointFace0 << face;
            ExecuteLightEventCommandBuffers(events, kLightEventBeforeShadowMapPass, pass, passContext);
            RunSplitJobs(device, header, face, passContext);
            ExecuteLightEventCommandBuffers(events, kLightEventAfterShadowMapPass, pass, passContext);
        }
    }
    else
    {
        RenderTexture::SetActive(texture);
        ClearMap(device);
        ExecuteLightEventCommandBuffers(events, kLightEventBeforeShadowMap, ShadowMapPass::kSpot, passContext);
        device.SetViewMatrix(header.m_SpotView);
        device.SetProjectionMatrix(header.m_SpotProjection);
        device.UpdateViewProjectionMatrix();
        device.SetBuiltinParamVector(kShaderVecLightShadowBias,
                                     ShadowMapDrawing::SpotLightShadowBias(light.bias, minusOneToOne,
                                                                           header.m_Settings.reversedDepth));
        ExecuteLightEventCommandBuffers(events, kLightEventBeforeShadowMapPass, ShadowMapPass::kSpot, passContext);
        // A spot light has just split 0, the bit that the starting mask of 1 gives to each caster.
        RunSplitJobs(device, header, 0, passContext);
        ExecuteLightEventCommandBuffers(events, kLightEventAfterShadowMapPass, ShadowMapPass::kSpot, passContext);
    }
    // Restored before the last event, so its command buffers run with the matrices that were set
    // before this map.
    savedMatrices.Restore();
    const uint32_t fullMask = light.type == LightType::kDirectional ? ShadowMapPass::kDirectionalAll
                              : light.type == LightType::kPoint     ? ShadowMapPass::kPointAll
                                                                    : ShadowMapPass::kSpot;
    ExecuteLightEventCommandBuffers(events, kLightEventAfterShadowMap, fullMask, passContext);
    return true;
}

int32_t ShadowMaps::GetCascadeInfos(const ShadowMapJobHeader& header, ShadowCascadeInfo (&cascades)[kMaxShadowCascades])
{
    // The clamp keeps the loop within the caller's array and gives at least one cascade. Entries
    // from the returned count onwards are not written.
    const int32_t count = std::clamp(header.m_Splits.count, 1, kMaxShadowCascades);
    for (int32_t k = 0; k < count; ++k)
    {
        const ShadowCascadeRecord& record = header.m_Fit.cascades[k];
        // An invalid cascade is passed on as disabled, not left out, so index k stays the same
        // here, in the masks and in the drawing.
        cascades[k].enabled = record.valid;
        cascades[k].sphereCentre = record.sphereCentre;
        cascades[k].sphereRadius = record.sphereRadius;
        cascades[k].nearDistance = record.nearViewDistance;
        cascades[k].farDistance = record.farViewDistance;
    }
    return count;
}

void ShadowMaps::AppendShadowCasterDraws(ShadowMapJobHeader& header, const RenderNode& node)
{
    using namespace ShadowMapsCpp;
    // The last record belongs to this node only if ExtractShadowCasters has just returned true for
    // it, so the two calls must stay paired.
    const ShadowCasterRecord& record = header.m_Records.back();
    const Matrix4x4f& clip = header.m_CullData.cameraWorldToClip;
    const Vector3f centre = node.worldAABB.m_Center;
    // The point multiplication on the next line gives clip z without dividing by w, so w is
    // computed here from the matrix's last row.
    const float w = clip.Get(3, 0) * centre.x + clip.Get(3, 1) * centre.y + clip.Get(3, 2) * centre.z + clip.Get(3, 3);
    const float z = clip.MultiplyPoint3(centre).z;
    const uint32_t type = node.rendererFlags & RendererFlags::kTypeMask;
    const bool oddNegativeScale = (static_cast<uint32_t>(node.transformType) & kTransformOddNegativeScale) != 0;
    for (int32_t i = record.firstItem; i < record.endItem; ++i)
    {
        const ShadowCasterItem& item = header.m_Items[static_cast<size_t>(i)];
        ShadowCasterKeyFields fields;
        fields.twoSided = ((node.rendererFlags >> RendererFlags::kShadowCastingShift) & 3u) == kShadowCastingTwoSided;
        fields.materialSortID = item.material != nullptr ? static_cast<uint32_t>(item.material->materialInstanceID) : 0u;
        fields.oddNegativeScale = oddNegativeScale;
        fields.meshIdentity = node.meshWord;
        fields.subMeshIndex = static_cast<uint32_t>(item.subMeshIndex);
        fields.staticBatchSubMeshCount = node.staticBatchSubMeshCount;
        fields.staticBatchFirstSubMesh = static_cast<uint16_t>(node.staticBatchFirstSubMesh);
        // Depth after the perspective divide: z = 8 and w = 10 give 0.8. When w is almost 0, at a
        // point level with the camera, z is used as it is to avoid dividing by it.
        fields.clipDepth = std::fabs(w) > 1e-7f ? z / w : z;
        ShadowCasterDraw draw;
        draw.key = ShadowMapDrawing::BuildShadowCasterSortKey(fields);
        draw.shader = item.shader;
        draw.material = item.material;
        // Neighbouring items mostly share their shader: its pass is looked up once for them.
        const ShadowCasterDraw* previous = header.m_Draws.empty() ? nullptr : &header.m_Draws.back();
        if (previous != nullptr && previous->shader == item.shader && previous->subShaderIndex == item.subShaderIndex)
        {
            draw.pass = previous->pass;
        }
        else
        {
            int32_t passIndex = -1;
            draw.pass = item.shader->GetShadowCasterPass(item.subShaderIndex, passIndex);
        }
        draw.subShaderIndex = item.subShaderIndex;
        draw.nodeIndex = static_cast<uint32_t>(record.nodeIndex);
        draw.subMeshIndex = item.subMeshIndex;
        // Renderer types 5 to 7 are drawn without the normal bias. DrawShadowCasters compares this
        // flag separately from the sort key.
        draw.normalBias = !(type >= kFirstNoNormalBiasType && type <= kLastNoNormalBiasType);
        draw.oddNegativeScale = oddNegativeScale;
        // Exactly one draw is added per item, so both lists have the same indices until the sort,
        // and PrepareShadowCasterDraws relies on that. The split mask is still open here, because
        // the fitting comes later.
        header.m_Draws.push_back(draw);
    }
}

void ShadowMaps::PrepareShadowCasterDraws(ShadowMapJobHeader& header)
{
    using namespace ShadowMapsCpp;
    const size_t count = header.m_Draws.size();
    dynamic_array<CasterOrder> order(kMemTempJobAlloc);
    // Can stay uninitialized: the records' item ranges follow one another without gaps, so the
    // loop below writes each entry once.
    order.resize_uninitialized(count);
    // The draws are in item order: each record's items take its mask.
    for (size_t r = 0; r < header.m_Records.size(); ++r)
    {
        const ShadowCasterRecord& record = header.m_Records[r];
        for (int32_t i = record.firstItem; i < record.endItem; ++i)
        {
            ShadowCasterDraw& draw = header.m_Draws[static_cast<size_t>(i)];
            draw.splits = header.m_Masks[r];
            order[static_cast<size_t>(i)] = CasterOrder{draw.key, static_cast<uint32_t>(i)};
        }
    }
    dynamic_array<ShadowCasterDraw> sorted(kMemTempJobAlloc);
    sorted.resize_uninitialized(count);
    KeptShadowCasters* kept = header.m_Kept;
    // The last map's keys, equal in item order, sorted into the kept order: it is taken again.
    bool sameKeys = kept != nullptr && kept->keys.size() == count && kept->order.size() == count;
    // Compared in item order, not as a set. Equal keys at equal places sort to the same
    // permutation, because ties keep their order.
    for (size_t i = 0; i < count && sameKeys; ++i)
        sameKeys = kept->keys[i] == order[i].key;
    if (sameKeys)
    {
        // Only the permutation is reused; the draws, with their new masks, are this map's own. For
        // keys 7, 3, 5 the kept order is 1, 2, 0.
        for (size_t i = 0; i < count; ++i)
            sorted[i] = header.m_Draws[kept->order[i]];
        header.m_Draws.swap(sorted);
        return;
    }
    // Saved before the sort, which rearranges the array in place. Afterwards the keys would no
    // longer be in item order, and the comparison for the next map would fail.
    if (kept != nullptr)
    {
        kept->keys.resize_uninitialized(count);
        for (size_t i = 0; i < count; ++i)
            kept->keys[i] = order[i].key;
    }
    {
        ProfilerMarkerScope marker(GetRenderLoopMarkers().shadowSort);
        // Sorts small key and index pairs, so the larger draw records are moved just once, in the
        // loop that follows.
        SortCasterOrder(order, count);
    }
    for (size_t i = 0; i < count; ++i)
        sorted[i] = header.m_Draws[order[i].index];
    header.m_Draws.swap(sorted);
    // Stored together with the keys above, so the next map of this light finds keys and order that
    // belong together.
    if (kept != nullptr)
    {
        kept->order.resize_uninitialized(count);
        for (size_t i = 0; i < count; ++i)
            kept->order[i] = order[i].index;
    }
}

void ShadowMaps::DrawShadowCasters(GfxDevice& device, const ShadowMapJobHeader& header, int32_t split, int32_t first,
                                   int32_t end, ShaderPassContext& passContext)
{
    using namespace ShadowMapsCpp;
    GfxViewProjectionScope savedMatrices(device);
    const uint8_t bit = static_cast<uint8_t>(1u << split);
    const RenderNodeQueue& nodes = header.m_Nodes;
    struct PassApply
    {
        const SharedMaterialData* material;
        ShaderPass* pass;
    };
    // Captures nothing, so it can be passed as a plain function pointer. The material and pass
    // reach it through the user data, which is the address of the variable current.
    auto apply = [](GfxDevice& target, ShaderPassContext& context, void* userData, BatchPassPrograms*) {
        const auto& chosen = *static_cast<const PassApply*>(userData);
        return chosen.material->ApplyPass(target, *chosen.pass, context);
    };
    // Casters batch dynamically, without instancing.
    constexpr bool kDynamicBatching = true, kInstancing = false, kForceSingleDraws = false;
    DrawBatcher batcher(device, nodes, kDynamicBatching, kInstancing, kForceSingleDraws);
    PassApply current{nullptr, nullptr};
    uint64_t previousKey = 0;
    bool havePrevious = false;
    bool previousTwoSided = false;
    bool previousNormalBias = true;
    // The bias that RenderShadowMap set for this split. It is the base for the changes made in the
    // loop and is put back at the end.
    const Vector4f bias = device.GetBuiltinParamVector(kShaderVecLightShadowBias);
    const ShadowCasterDraw* draws = header.m_Draws.data();
    for (int32_t d = first; d < end; ++d)
    {
        // The list is in key order, its nodes apart in memory: the lines a draw reads of its node (the
        // matrix, the callbacks and flags) are asked for a few draws ahead.
        if (d + kCasterNodePrefetchDistance < end)
            PrefetchDrawnNode(nodes.GetNode(draws[d + kCasterNodePrefetchDistance].nodeIndex));
        const ShadowCasterDraw& draw = draws[d];
        // Skipped before the previous key is updated, so a caster of other splits does not break a
        // batch between two draws that belong together.
        if ((draw.splits & bit) == 0)
            continue;
        // The top bit of the sort key holds the two-sided flag, so this must match how
        // BuildShadowCasterSortKey lays out its fields. Two-sided casters therefore sort behind
        // all the others.
        const bool twoSided = (draw.key >> 63) != 0;
        ShadowBatchBreak reason = havePrevious ? ShadowMapDrawing::GetShadowKeyBatchBreak(previousKey, draw.key)
                                               : ShadowBatchBreak::kOther;
        // The normal bias flag and the exact material are compared directly, so draws whose keys
        // alone would let them batch are still separated when either differs.
        if (reason == ShadowBatchBreak::kNone &&
            (draw.normalBias != previousNormalBias || current.material != draw.material))
            reason = ShadowBatchBreak::kOther;
        if (reason != ShadowBatchBreak::kNone)
        {
            // The waiting draws belong to the old state, so they go out before the bias, culling
            // and pass change, and before current, whose address the batcher was given, is
            // overwritten.
            batcher.Flush(BatchFlushReason::StateChange);
            // The third component carries the normal bias; setting it to 0 turns that off for
            // these draws and keeps the other parts. The first draw sets it regardless, as there
            // is no earlier state to rely on.
            if (draw.normalBias != previousNormalBias || !havePrevious)
                device.SetBuiltinParamVector(kShaderVecLightShadowBias,
                                             draw.normalBias ? bias : Vector4f(bias.x, bias.y, 0.0f, bias.w));
            SetOddNegativeScale(device, draw.oddNegativeScale);
            if (twoSided != previousTwoSided || !havePrevious)
                device.SetForceCullMode(twoSided ? CullMode::Off : CullMode::Unknown);
            current = PassApply{draw.material, draw.pass};
            BatchPassFacts facts;
            facts.materialData = draw.material;
            facts.shaderChannels = 0xFFFFFFFFu;
            facts.dynamicBatchingCapable = true;
            facts.forbidsBatching = draw.shader->GetDisableBatching() != 0;
            // Without a pass, the state still moves on but nothing is set or added until the next
            // break brings a draw that has one.
            if (draw.pass != nullptr)
                batcher.SetPass(passContext, facts, false, +apply, &current);
            previousNormalBias = draw.normalBias;
            previousTwoSided = twoSided;
        }
        previousKey = draw.key;
        havePrevious = true;
        if (current.pass != nullptr)
            batcher.AddDraw(draw.nodeIndex, draw.subMeshIndex);
    }
    // The last batch must go out before the state below is reset, or it would be drawn with the
    // wrong bias and culling.
    batcher.Flush(BatchFlushReason::LoopEnd);
    // Without this, a range ending on a draw without normal bias would leave the third component
    // at 0, and the next cube face, which reads the parameter at its start, would lose the normal
    // bias for all its casters.
    device.SetBuiltinParamVector(kShaderVecLightShadowBias, bias);
    device.SetForceCullMode(CullMode::Unknown);
    SetOddNegativeScale(device, false);
}
