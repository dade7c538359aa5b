/*
 * Draws visible nodes into depth through their shadow-caster passes, or draws them with one
 * replacement shader, on the device's render jobs. The main thread gathers a record per drawable
 * node and material slot into a pass object, schedules their sort, and hands ranges of them to
 * jobs together with the sort's fence. The pass object holds a scene reference and a copy of the
 * camera matrix, so the jobs needn't ask for the current camera. All records must be in place
 * before the sort is scheduled. A separate function fills the combined depth-normals texture and
 * binds it for shaders.
 */
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"
#include "Runtime/Camera/RenderLoops/RenderLoopJobs.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <algorithm>
#include <cstring>

namespace ReplacementRenderLoopCpp
{
// Sets how many jobs a list is worth: the split allows one job, plus one more for each full 256
// records.
constexpr int32_t kRecordsPerJob = 256;
constexpr uint32_t kShadowsOnly = kShadowsOnlyFlagBits;
constexpr uint32_t kOddNegativeScaleTransform = 1u << 2;
// This bit, the cross-fade bit and the sub-shader mask share one sortFlags word: the sub-shader
// index takes bits 0-14, negative scale bit 15 and cross-fade bit 16, so none can spill into
// another.
constexpr uint32_t kStateNegativeScale = 1u << 15;
constexpr uint32_t kStateLODCrossfade = 1u << 16;
constexpr uint32_t kStateSubShaderMask = 0x7FFFu;
constexpr uint8_t kCrossfadeMode = 2;
constexpr uint8_t kSpeedTreeMode = 3;
constexpr int32_t kKeywordCrossfade = 24;
constexpr int32_t kKeywordShadowsSoft = 8;          // "SHADOWS_SOFT"
constexpr int32_t kKeywordShadowsSplitSpheres = 9;  // "SHADOWS_SPLIT_SPHERES"
constexpr int32_t kShadowProjectionStableFit = 1;
constexpr uint32_t kCombineHideFlags = 61;
constexpr const char* kCombineShaderName = "Hidden/Internal-CombineDepthNormals";

struct Markers
{
    ProfilerMarker depthJob;
    ProfilerMarker replacementJob;
    ProfilerMarker depthSort;
    ProfilerMarker replacementSort;
    Markers()
    {
        ProfilerMarker::Create(depthJob, kProfilerCategoryRender, "DepthPass.Job", 0);
        ProfilerMarker::Create(replacementJob, kProfilerCategoryRender, "ReplacementPass.Job", 0);
        ProfilerMarker::Create(depthSort, kProfilerCategoryRender, "DepthPass.Sort", 0);
        ProfilerMarker::Create(replacementSort, kProfilerCategoryRender, "ReplacementPass.Sort", 0);
    }
};
const Markers& GetMarkers()
{
    // A function-local static is built once, on first use, and the language makes that safe when
    // several jobs get here together.
    static const Markers markers;
    return markers;
}

// The sub-mesh a slot draws: the first plus the slot, the last of a static batch's range at most.
int32_t SlotSubMesh(const RenderNode& node, int32_t slot)
{
    // Going through uint16_t keeps the first sub-mesh within 0-65535. With a first of 4 and a
    // batch count of 2, slots 0 and 1 give 4 and 5, and slot 3 is held at 5; with a batch count of
    // 0, slot 3 gives 7.
    const int32_t first = static_cast<uint16_t>(node.staticBatchFirstSubMesh);
    if (node.staticBatchSubMeshCount != 0 && slot >= static_cast<int32_t>(node.staticBatchSubMeshCount))
        return first + node.staticBatchSubMeshCount - 1;
    return first + slot;
}

// Works out just the z of the bounds' centre in view space, as the matrix's third row times the
// point plus the translation. The sign is left as the matrix gives it, which matters to the depth
// bits of the sort key.
float ViewDepth(const Matrix4x4f& worldToCamera, const RenderNode& node)
{
    const Vector3f& p = node.worldAABB.m_Center;
    return worldToCamera.Get(2, 0) * p.x + worldToCamera.Get(2, 1) * p.y + worldToCamera.Get(2, 2) * p.z +
           worldToCamera.Get(2, 3);
}

// Read once while a pass is made and stored in it. Without a manager or a current camera the
// result is identity, so view depth then equals world z.
Matrix4x4f CurrentWorldToCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    return camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f::Identity;
}

// Both kinds of record get their key here, so depth and replacement lists group nodes by the same
// rules.
uint64_t NodeSortKey(const RenderNode& node, int32_t subShader, float depth, const SharedMaterialData& material)
{
    return MakeDepthSortKey(subShader, node.staticBatchSubMeshCount != 0, node.meshWord, depth,
                            material.materialInstanceID, static_cast<uint16_t>(node.staticBatchFirstSubMesh));
}

// The depth pass's record of one node and slot; false when the slot is not drawn into depth.
bool AddDepthRecord(DepthPass& pass, const RenderNode& node, int32_t nodeIndex, int32_t slot, float depth,
                    const ShaderReplacement& replacement)
{
    const RenderNodeMaterial& entry = node.materials[slot];
    const SharedMaterialData* material = entry.sharedMaterialData;
    if (material == nullptr)
        return false;
    // A custom queue of 0 or more wins over the shader's own. The test uses the material's shader
    // even when a replacement is given, so a transparent material stays out of depth whatever
    // shader would draw it. Queue 2500 still passes, 2501 doesn't.
    const int32_t queue = entry.customRenderQueue >= 0 ? entry.customRenderQueue : GetShaderRenderQueue(material->shader);
    if (queue > kLastOpaqueRenderQueue)
        return false;
    const Shader* shader = replacement.shader != nullptr ? replacement.shader : material->shader;
    if (shader == nullptr || shader->GetShaderLabShader() == nullptr)
        return false;
    // With a replacement shader the sub-shader is picked by matching the tag against this
    // material, so two slots may get different ones; otherwise the shader's active sub-shader is
    // used. A negative result means there is nothing to draw.
    const int32_t subShader = replacement.shader != nullptr
                                  ? FindReplacementSubShader(*replacement.shader, replacement.tagID, *material)
                                  : shader->GetActiveSubShaderIndex();
    if (subShader < 0 || subShader >= shader->GetShaderLabShader()->GetSubShaderCount())
        return false;
    int32_t passIndex = -1;
    // Depth is drawn with the shadow-caster pass, so a shader without one leaves no record and no
    // depth.
    if (shader->GetShadowCasterPass(subShader, passIndex) == nullptr)
        return false;
    // Holds indices instead of node or material pointers; the job looks both up again in the
    // scene's queue, which the pass keeps referenced.
    DepthRecord record;
    record.m_SortKey = NodeSortKey(node, subShader, depth, *material);
    record.m_NodeIndex = nodeIndex;
    record.m_SubShaderIndex = subShader;
    record.m_Shader = shader;
    record.m_MaterialIndex = slot;
    pass.m_Records.push_back(record);
    return true;
}

// Unlike the depth records, these have no queue test, so transparent slots are kept too. A slot is
// left out when it has no material data or when no sub-shader of the replacement matches it.
void AddReplacementRecord(ReplacementPass& pass, const RenderNode& node, int32_t nodeIndex, int32_t slot, float depth,
                          const Shader& shader, int32_t tagID)
{
    const SharedMaterialData* material = node.materials[slot].sharedMaterialData;
    if (material == nullptr)
        return;
    const int32_t subShader = FindReplacementSubShader(shader, tagID, *material);
    if (subShader < 0)
        return;
    ReplacementRecord record;
    record.m_SortKey = NodeSortKey(node, subShader, depth, *material);
    record.m_NodeIndex = nodeIndex;
    record.m_SubShaderIndex = subShader;
    record.m_Shader = &shader;
    record.m_MaterialIndex = slot;
    // sortingData packs two words: a value of 0x0000000500000002 gives sorting key 2 from the low
    // half and sorting group 5 from the high half.
    record.m_SortingKey = static_cast<uint32_t>(node.sortingData);
    record.m_SortingGroup = static_cast<uint32_t>(node.sortingData >> 32);
    record.m_TieValue = node.tieValue;
    pass.m_Records.push_back(record);
}

// What the batcher's callback needs to apply a pass, handed through its untyped user pointer. It
// owns neither object.
struct PassApply
{
    const SharedMaterialData* material;
    ShaderPass* pass;
};
bool ApplyPass(GfxDevice& device, ShaderPassContext& passContext, void* userData, BatchPassPrograms*)
{
    const auto& apply = *static_cast<const PassApply*>(userData);
    return apply.material->ApplyPass(device, *apply.pass, passContext);
}

// Builds what the batcher is told about a draw: all channel bits set, dynamic batching possible,
// and batching forbidden for any non-zero disable-batching value of the shader. A null shader
// forbids nothing.
BatchPassFacts Facts(const SharedMaterialData* material, const Shader* shader)
{
    BatchPassFacts facts;
    facts.materialData = material;
    facts.shaderChannels = 0xFFFFFFFFu;
    facts.dynamicBatchingCapable = true;
    facts.forbidsBatching = shader != nullptr && shader->GetDisableBatching() != 0;
    return facts;
}

// The user pointer is the caller's pass context, as RunJobs passes it. The loop context argument
// is ignored, because these passes run without one.
RenderLoopScratch* MakeScratch(void* passContext, RenderLoopContext*, const RenderJobRange& range)
{
    return QUARN_NEW_ARGS(DepthOrReplacementPassScratch, kMemTempJobAlloc, kMemTempJobAlloc,
                          *static_cast<const ShaderPassContext*>(passContext), range);
}

// The shadow keywords of a directional light with hard shadows: casters that read them draw as
// into a directional shadow map, split spheres following the quality level's projection.
void SetDirectionalHardShadowKeywords(ShaderPassContext& passContext, int32_t shadowProjection)
{
    // Each keyword is set explicitly, on or off, because the job's context begins as a copy of the
    // caller's and may carry any of them from earlier rendering.
    passContext.keywords.Disable(kKeywordShadowsSoft);
    if (shadowProjection == kShadowProjectionStableFit)
        passContext.keywords.Enable(kKeywordShadowsSplitSpheres);
    else
        passContext.keywords.Disable(kKeywordShadowsSplitSpheres);
    passContext.keywords.Disable(kKeywordShadowsScreen);
    passContext.keywords.Disable(kKeywordShadowsCube);
    passContext.keywords.Enable(kKeywordShadowsDepth);
}

// Walks its range of the sorted records and merges neighbours with equal draw state. A change of
// state flushes what is queued, then sets keywords, scale sign and pass for the draws that follow.
void DepthPassJob(GfxDeviceAsyncCommand::ArgScratch& base, GfxDeviceAsyncCommand::Arg& arg)
{
    auto& scratch = static_cast<DepthOrReplacementPassScratch&>(base);
    const auto& pass = static_cast<const DepthPass&>(arg);
    ProfilerMarkerScope marker(GetMarkers().depthJob);
    GfxDevice& device = *scratch.m_Device;
    ShaderPassContext& passContext = scratch.m_PassContext;
    const RenderNodeQueue& nodes = pass.m_SharedData->queue;
    DrawBatcher batcher(device, nodes, pass.m_DynamicBatching, pass.m_Instancing, false);
    LODFadeStateCache lodFade(batcher);
    // Set by each job for itself, since each one draws through the device held in its own scratch.
    device.SetViewMatrix(pass.m_WorldToCamera);
    // A zero bias keeps caster shaders that read it from shifting the surface, as the result here
    // is depth and not a shadow map.
    device.SetBuiltinParamVector(kShaderVecLightShadowBias, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    SetDirectionalHardShadowKeywords(passContext, pass.m_ShadowProjection);
    BatchDrawState previous;
    bool havePrevious = false;
    PassApply current{nullptr, nullptr};
    const uint32_t end = scratch.m_FirstRecord + scratch.m_RecordCount;
    for (uint32_t i = scratch.m_FirstRecord; i < end; ++i)
    {
        const DepthRecord& draw = pass.m_Records[i];
        const RenderNode& node = nodes.GetNode(static_cast<uint32_t>(draw.m_NodeIndex));
        const SharedMaterialData* material = node.materials[draw.m_MaterialIndex].sharedMaterialData;
        int32_t casterIndex = -1;
        // The record holds no pass pointer, so the pass is looked up again by sub-shader. A
        // skipped record leaves the previous state alone, and the next draw can still join the
        // open batch.
        ShaderPass* caster = draw.m_Shader->GetShadowCasterPass(draw.m_SubShaderIndex, casterIndex);
        if (material == nullptr || caster == nullptr)
            continue;
        BatchDrawState state;
        state.materialData = material;
        state.shaderPass = caster;
        // A cross-fading node with odd negative scale that uses sub-shader 2 gets 0x10000 + 0x8000
        // + 2 = 0x18002. Scale sign and cross-fade belong to the state because each needs its own
        // device or keyword setting, so draws that differ in them can't share a pass setup.
        state.sortFlags = ((static_cast<uint32_t>(node.transformType) & kOddNegativeScaleTransform) != 0 ? kStateNegativeScale : 0u) |
                          (static_cast<uint32_t>(draw.m_SubShaderIndex) & kStateSubShaderMask) |
                          (node.lodFadeMode == kCrossfadeMode || node.lodFadeMode == kSpeedTreeMode ? kStateLODCrossfade : 0u);
        // The same value for each draw, so lightmaps never tell two depth states apart.
        state.lightmapIndices = 0xFFFFFFFFu;
        lodFade.Set(node.lodFade, node.lodFadeMode);
        // The first drawn record has nothing to compare with and counts as different, which makes
        // sure a pass is set before the first AddDraw.
        const uint8_t difference = havePrevious ? CompareDrawState(state, previous) : 1;
        if (difference != 0)
        {
            // Must come before the changes below: the queued draws belong to the old keywords,
            // scale sign and pass.
            batcher.Flush(static_cast<BatchFlushReason>(difference));
            if ((state.sortFlags & kStateLODCrossfade) != 0)
                passContext.keywords.Enable(kKeywordCrossfade);
            else
                passContext.keywords.Disable(kKeywordCrossfade);
            SetOddNegativeScale(device, (state.sortFlags & kStateNegativeScale) != 0);
            // Declared outside the loop, so the address given to SetPass stays valid up to the
            // last flush. It is overwritten only after the flush above.
            current = PassApply{material, caster};
            batcher.SetPass(passContext, Facts(material, draw.m_Shader), false, &ApplyPass, &current);
            previous = state;
            havePrevious = true;
        }
        batcher.AddDraw(static_cast<uint32_t>(draw.m_NodeIndex), SlotSubMesh(node, draw.m_MaterialIndex));
    }
    // Draws what is still queued; without it the last batch of the range would be lost.
    batcher.Flush(BatchFlushReason::LoopEnd);
    passContext.keywords.Disable(kKeywordInstancingOn);
    passContext.keywords.Disable(kKeywordProceduralInstancingOn);
}

// Sets the fade, scale sign and pass anew for each record and draws at once, so nothing is queued
// between records and no final flush is needed.
void ReplacementPassJob(GfxDeviceAsyncCommand::ArgScratch& base, GfxDeviceAsyncCommand::Arg& arg)
{
    auto& scratch = static_cast<DepthOrReplacementPassScratch&>(base);
    const auto& pass = static_cast<const ReplacementPass&>(arg);
    ProfilerMarkerScope marker(GetMarkers().replacementJob);
    GfxDevice& device = *scratch.m_Device;
    ShaderPassContext& passContext = scratch.m_PassContext;
    const RenderNodeQueue& nodes = pass.m_SharedData->queue;
    DrawBatcher batcher(device, nodes, pass.m_DynamicBatching, true, false);
    device.SetViewMatrix(pass.m_WorldToCamera);
    const uint32_t end = scratch.m_FirstRecord + scratch.m_RecordCount;
    for (uint32_t i = scratch.m_FirstRecord; i < end; ++i)
    {
        const ReplacementRecord& draw = pass.m_Records[i];
        const RenderNode& node = nodes.GetNode(static_cast<uint32_t>(draw.m_NodeIndex));
        const SharedMaterialData* material = node.materials[draw.m_MaterialIndex].sharedMaterialData;
        const ShaderLabShader* form = draw.m_Shader->GetShaderLabShader();
        // Only the upper bound is checked, because records with a negative sub-shader index were
        // never added.
        if (material == nullptr || form == nullptr || draw.m_SubShaderIndex >= form->GetSubShaderCount())
            continue;
        SetLODFadeDirect(device, passContext, node.lodFade, node.lodFadeMode);
        SetOddNegativeScale(device, (static_cast<uint32_t>(node.transformType) & kOddNegativeScaleTransform) != 0);
        const SubShader& subShader = form->GetSubShader(draw.m_SubShaderIndex);
        const int32_t subMesh = SlotSubMesh(node, draw.m_MaterialIndex);
        // All passes of one record are drawn in shader order before the next record starts, which
        // keeps the sorted order between objects even for shaders with several passes.
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        {
            PassApply apply{material, subShader.GetPass(p)};
            batcher.DrawImmediate(passContext, Facts(material, draw.m_Shader), &ApplyPass, &apply,
                                  static_cast<uint32_t>(draw.m_NodeIndex), subMesh);
        }
    }
    passContext.keywords.Disable(kKeywordInstancingOn);
    passContext.keywords.Disable(kKeywordProceduralInstancingOn);
}

// Expects the sort fence to be set already. The release at the end gives up the caller's hold on
// the pass, so neither this function nor its callers may use the pass after it.
template <class Pass> void RunJobs(Pass& pass, ShaderPassContext& passContext, AsyncCommandJobFunction function)
{
    GfxDevice& device = GetGfxDevice();
    const int32_t records = static_cast<int32_t>(pass.m_Records.size());
    dynamic_array<RenderJobRange> ranges(kMemTempJobAlloc);
    SplitDepthPassJobs(records, device.GetRenderJobCount(records), ranges);
    // No loop context is passed, hence the null; the user pointer carries the pass context that
    // each scratch copies.
    RunRenderLoopJobRanges(device, pass, nullptr, ranges, &MakeScratch, &passContext, function, pass.m_SortFence);
    device.ReleaseAsyncCommandArg(&pass);
}

DepthPass& MakeDepthPass(SharedRendererScene& sharedData, uint32_t flags)
{
    auto* pass = QUARN_NEW(DepthPass, kMemTempJobAlloc);
    // Paired with the release in the pass's destructor, so the scene and its nodes outlive the
    // jobs that read them.
    RetainSharedRendererScene(sharedData);
    pass->m_SharedData = &sharedData;
    pass->m_WorldToCamera = CurrentWorldToCamera();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // With no quality settings or no levels, the field keeps its default value.
    if (quality != nullptr && quality->GetLevelCount() > 0)
        pass->m_ShadowProjection = quality->GetCurrent().shadowProjection;
    // The build settings' switch lives above the render loops: like the forward loop, the passes
    // batch dynamically unless their caller turns it off.
    pass->m_DynamicBatching = (flags & DepthPassFlags::kNoDynamicBatching) == 0;
    pass->m_Instancing = true;
    return *pass;
}

// Takes its scene reference and camera matrix just as the depth pass does, but has no flags:
// dynamic batching is always on.
ReplacementPass& MakeReplacementPass(SharedRendererScene& sharedData)
{
    auto* pass = QUARN_NEW(ReplacementPass, kMemTempJobAlloc);
    RetainSharedRendererScene(sharedData);
    pass->m_SharedData = &sharedData;
    pass->m_WorldToCamera = CurrentWorldToCamera();
    pass->m_DynamicBatching = true;
    return *pass;
}

void ScheduleDepthPassJobs(DepthPass& pass, ShaderPassContext& passContext)
{
    // The sort job gets raw pointers into m_Records, so no record may be added from here on:
    // growth could move the array under the job. Equal keys are ordered by material slot.
    pass.m_SortFence = ScheduleSortJob(pass.m_Records.data(), pass.m_Records.size(), DepthLess());
    RunJobs(pass, passContext, &DepthPassJob);
}

void ScheduleReplacementJobs(ReplacementPass& pass, ShaderPassContext& passContext)
{
    // This order puts the node's sorting key ahead of the 64-bit key, and among equals the higher
    // tie value comes first.
    pass.m_SortFence = ScheduleSortJob(pass.m_Records.data(), pass.m_Records.size(), ReplacementLess());
    RunJobs(pass, passContext, &ReplacementPassJob);
}

// Calls add(node, index, slot, view depth) for every material slot of the queue's visible nodes.
template <class Add> void ForEachVisibleSlot(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera,
                                             bool skipShadowsOnly, Add add)
{
    // Takes the smaller of the two counts, so that neither a prepared count above the queue's size
    // nor nodes beyond the prepared ones are reached.
    const uint32_t visible = std::min<uint32_t>(queue.GetPreparedNodeCount(), static_cast<uint32_t>(queue.GetNodeCount()));
    for (uint32_t i = 0; i < visible; ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        // Both bits must be set to skip a node; one with a single shadow bit is still visited.
        if (skipShadowsOnly && (node.rendererFlags & kShadowsOnly) == kShadowsOnly)
            continue;
        // Worked out once per node and shared by its slots, which therefore differ in their keys
        // only by sub-shader and material.
        const float depth = ViewDepth(worldToCamera, node);
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
            add(node, static_cast<int32_t>(i), slot, depth);
    }
}

// Asked before a pass is made, so an empty queue costs no allocation, scene reference or job.
bool HasVisibleNodes(const RenderNodeQueue& queue)
{
    return queue.GetPreparedNodeCount() > 0 && queue.GetNodeCount() > 0;
}

// A null or empty name gives tag 0, without making a ShaderTag.
int32_t TagID(const char* tagName)
{
    return tagName != nullptr && tagName[0] != '\0' ? ShaderTag(tagName).id : 0;
}

// Kept as an ID and not as a pointer, so a material destroyed in the meantime shows up as a failed
// lookup instead of a dangling pointer.
int32_t s_CombineMaterial = 0; // instance ID
} // namespace ReplacementRenderLoopCpp

// Packs the key from the top down, so that higher fields decide first: sub-shader in bits 56-63,
// static-batch mesh in 42-55, coarse depth in 32-41, then material and sub-mesh bits, and the low
// 16 bits of the mesh last.
uint64_t MakeDepthSortKey(int32_t subShaderIndex, bool staticBatched, uint32_t meshID, float depth,
                          int32_t materialInstanceID, int32_t firstSubMesh)
{
    using namespace ReplacementRenderLoopCpp;
    uint32_t depthBits = 0;
    std::memcpy(&depthBits, &depth, sizeof(depthBits));
    // Nodes outside static batches share the highest value, so they come after batched ones in the
    // same sub-shader, and depth is the next thing to order them.
    const uint64_t batch = staticBatched ? (meshID & 0x3FFFu) : 0x3FFFu;
    // Eight bits of the ID, without its lowest: ID 6 gives 3. Different materials can share a
    // value, so it groups draws but doesn't identify a material.
    const uint64_t materialBits = (static_cast<uint32_t>(materialInstanceID) >> 1) & 0xFFu;
    const uint64_t subMesh = static_cast<uint32_t>(firstSubMesh) & 0xFFFFu;
    // Depth keeps the float's top ten bits: sign, exponent and one mantissa bit. A depth of -1
    // gives 766, -2 gives 768, -3 gives 769 and -4 gives 770, so negative depths sort from near to
    // far in steps that widen with distance, and positive ones come before them. Bits 24-31 hold
    // the material bits combined by OR with the sub-mesh's high byte.
    return (static_cast<uint64_t>(static_cast<uint32_t>(subShaderIndex) & 0xFFu) << 56) | (batch << 42) |
           (static_cast<uint64_t>(depthBits >> 22) << 32) | ((materialBits | (subMesh >> 8)) << 24) | (subMesh << 16) |
           (meshID & 0xFFFFu);
}

DepthPass::DepthPass() : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc), m_Records(kMemTempJobAlloc)
{
    using namespace ReplacementRenderLoopCpp;
}

DepthPass::~DepthPass()
{
    using namespace ReplacementRenderLoopCpp;
    // Drops the reference taken when the pass was made.
    ReleaseSharedRendererScene(m_SharedData);
}

ReplacementPass::ReplacementPass()
    : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc), m_Records(kMemTempJobAlloc)
{
    using namespace ReplacementRenderLoopCpp;
}

ReplacementPass::~ReplacementPass()
{
    using namespace ReplacementRenderLoopCpp;
    ReleaseSharedRendererScene(m_SharedData);
}

DepthOrReplacementPassScratch::DepthOrReplacementPassScratch(MemLabelId label, const ShaderPassContext& passContext,
                                                             const RenderJobRange& range)
    : RenderLoopScratch(label, nullptr, range), m_FirstRecord(static_cast<uint32_t>(range.first)),
      m_RecordCount(static_cast<uint32_t>(range.end - range.first))
{
    // Replaces the copy of the global context made by the base constructor, so the job starts from
    // the context its caller passed in.
    m_PassContext.CopyFrom(passContext);
}

void SplitDepthPassJobs(int32_t recordCount, int32_t deviceJobs, dynamic_array<RenderJobRange>& out)
{
    using namespace ReplacementRenderLoopCpp;
    out.clear();
    if (recordCount <= 0)
        return;
    // 700 records with 8 device jobs allow 700 / 256 + 1 = 3 jobs of 233, and the last takes the
    // remainder: 0-233, 233-466, 466-700. The outer max still gives one job when the device
    // reports none. There are never more jobs than records, so no range is empty.
    const int32_t jobs = std::max(1, std::min(deviceJobs, recordCount / kRecordsPerJob + 1));
    const int32_t each = recordCount / jobs;
    for (int32_t j = 0; j < jobs; ++j)
        out.push_back({j * each, j + 1 == jobs ? recordCount : (j + 1) * each});
}

void RenderCameraDepthPass(SharedRendererScene& sharedData, const ShaderReplacement& replacement, uint32_t flags,
                           ShaderPassContext& passContext)
{
    using namespace ReplacementRenderLoopCpp;
    if (!HasVisibleNodes(sharedData.queue))
        return;
    DepthPass& pass = MakeDepthPass(sharedData, flags);
    // Shadows-only nodes are skipped here, as they draw nothing the camera sees. The lambda may
    // capture by reference because it is called before this function goes on.
    ForEachVisibleSlot(sharedData.queue, pass.m_WorldToCamera, true,
                       [&](const RenderNode& node, int32_t index, int32_t slot, float depth) {
                           AddDepthRecord(pass, node, index, slot, depth, replacement);
                       });
    ScheduleDepthPassJobs(pass, passContext);
}

// Takes its slots from a ready object list instead of walking the queue, and uses each object's
// sort distance as the depth, so the order follows the list's distances and not the centre of the
// bounds.
void RenderDepthPass(const RenderObjectList& objects, SharedRendererScene& sharedData,
                     const ShaderReplacement& replacement, uint32_t flags, ShaderPassContext& passContext)
{
    using namespace ReplacementRenderLoopCpp;
    if (objects.empty())
        return;
    DepthPass& pass = MakeDepthPass(sharedData, flags);
    for (const RenderObjectData& object : objects)
    {
        const RenderNode& node = sharedData.queue.GetNode(object.nodeIndex);
        const int32_t slot = static_cast<int32_t>(object.GetMaterialSlot());
        // Guards the index into the node's materials, which AddDepthRecord uses unchecked.
        if (slot < node.materialCount)
            AddDepthRecord(pass, node, static_cast<int32_t>(object.nodeIndex), slot, object.sortDistance, replacement);
    }
    ScheduleDepthPassJobs(pass, passContext);
}

void RenderCameraReplacementPass(SharedRendererScene& sharedData, const Shader& shader, const char* tagName,
                                 ShaderPassContext& passContext)
{
    using namespace ReplacementRenderLoopCpp;
    if (!HasVisibleNodes(sharedData.queue))
        return;
    ReplacementPass& pass = MakeReplacementPass(sharedData);
    const int32_t tag = TagID(tagName);
    // Here shadows-only nodes are not skipped, unlike in the camera depth pass.
    ForEachVisibleSlot(sharedData.queue, pass.m_WorldToCamera, false,
                       [&](const RenderNode& node, int32_t index, int32_t slot, float depth) {
                           AddReplacementRecord(pass, node, index, slot, depth, shader, tag);
                       });
    ScheduleReplacementJobs(pass, passContext);
}

void RenderReplacementPass(const RenderObjectList& objects, SharedRendererScene& sharedData, const Shader& shader,
                           const char* tagName, ShaderPassContext& passContext)
{
    using namespace ReplacementRenderLoopCpp;
    if (objects.empty())
        return;
    ReplacementPass& pass = MakeReplacementPass(sharedData);
    const int32_t tag = TagID(tagName);
    for (const RenderObjectData& object : objects)
    {
        const RenderNode& node = sharedData.queue.GetNode(object.nodeIndex);
        const int32_t slot = static_cast<int32_t>(object.GetMaterialSlot());
        // The same slot guard as in the depth pass, since AddReplacementRecord indexes the
        // materials directly.
        if (slot < node.materialCount)
            AddReplacementRecord(pass, node, static_cast<int32_t>(object.nodeIndex), slot, object.sortDistance, shader,
                                 tag);
    }
    ScheduleReplacementJobs(pass, passContext);
}

// Returns null, with nothing drawn or bound, when the combine shader, the camera stack or the
// texture can't be had.
RenderTexture* CombineDepthNormalsTexture()
{
    using namespace ReplacementRenderLoopCpp;
    auto* material = static_cast<Material*>(InstanceIDToObject(s_CombineMaterial));
    // Also true when the material survives but has lost its shader; a new one is then made and its
    // ID replaces the old.
    if (material == nullptr || material->GetShader() == nullptr)
    {
        Shader* shader = Shader::FindShaderByName(kCombineShaderName);
        if (shader == nullptr)
            return nullptr;
        material = Material::CreateMaterial(kCombineShaderName, shader);
        material->SetHideFlags(kCombineHideFlags);
        s_CombineMaterial = material->GetInstanceID();
    }
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    if (stack == nullptr)
        return nullptr;
    RenderTexture* texture =
        stack->GetOrCreateBuiltinRenderTexture(kBuiltinTextureDepthNormals, -1, -1, kRTDepthNone, kRTFormatRGBA8UNorm, 0, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetName("Camera DepthNormals");
    // The texture has to be the active target before the clear, which works on whatever target is
    // current.
    RenderTexture::SetActive(texture);
    BlitToCurrentTarget(kGfxClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 0, 1.0f);
    ShaderPassContext& passContext = *GetShaderPassContext();
    ImageFilters::Blit(passContext, nullptr, texture, 0, *material, -1, 0, -1, Vector2f(1.0f, 1.0f),
                       Vector2f(0.0f, 0.0f));
    const ShaderTextureFacts facts = GetShaderTextureFacts(*texture);
    // Both names get the same texture, so shaders that read either one see this result.
    for (const char* name : {"_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture"})
    {
        ShaderTextureName textureName(FastPropertyName::ToID(name));
        passContext.properties.SetTexture(textureName, &facts);
    }
    return texture;
}
