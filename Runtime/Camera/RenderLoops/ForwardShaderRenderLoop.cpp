/*
 * Draws a list of render objects with forward lighting, in a preparing stage and a drawing stage.
 * PrepareForwardShaderLoop picks a sub-shader and builds a light block per object, gathers the
 * bounds that receive shadows, and emits one entry per usable pass. RenderForwardShaderLoop then
 * renders the shadow maps, schedules the sort of the entries and lets RenderForwardPasses split
 * them into ranges for ForwardRenderJob. The jobs share the loop object and read it as const,
 * while what they change sits in their own scratch. The order is fixed: light blocks before
 * receivers and pass filtering, shadow maps and sorting before drawing, and the loop is given up
 * last.
 */
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardReflectionProbes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/LightData/LightKeywords.h"
#include "Runtime/LightData/LightUtil.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shadows/ShadowMapSetup.h"

#include <cmath>
#include <cstring>
#include <new>

namespace ForwardShaderRenderLoopCpp
{
constexpr uint16_t kMarkerCategory = 8;
// Pass-type bits of the shader's per-type sub-shader table.
constexpr int32_t kVertexSubShaderBit = 0;
constexpr int32_t kVertexLMSubShaderBit = 1;
constexpr int32_t kForwardSubShaderBit = 2;
// The built-in keyword indices the loop sets.
constexpr int32_t kKeywordLightProbeSH = 16;
constexpr int32_t kKeywordLODFadeCrossfade = 24;
// Both fade modes lead to the same draw-state flag and so to the same keyword; the mode itself
// reaches the shader state through the fade cache.
constexpr uint8_t kLODFadeModeCrossfade = 2;
constexpr uint8_t kLODFadeModeSpeedTree = 3;
// Draw-state flag bits.
constexpr uint32_t kDrawNegativeScale = 1u << 15;
constexpr uint32_t kDrawLODCrossfade = 1u << 16;
constexpr uint32_t kDrawReceivesShadows = 1u << 17;
// The low 15 bits of the sort flags hold the sub-shader index, directly below the flags at bits 15
// to 17, so the two never overlap within one word.
constexpr uint32_t kSubShaderIndexMask = 0x7FFFu;
constexpr uint32_t kTransformOddNegativeScale = 1u << 2;
// Has to be a nonzero value that can be cast to BatchFlushReason, because the job passes the
// comparison result straight to Flush. Zero is taken: it means no difference.
constexpr uint8_t kLightBlocksDiffer = 7;
constexpr uint32_t kAllVertexChannels = 0xFFFFFFFFu;
// Light fades closer together than this count as equal when two light blocks are compared, so
// rounding noise alone does not end a batch.
constexpr float kFadeTolerance = 1e-6f;
// The lightmap word's baked index at and above this means the node is not lightmapped.
constexpr uint32_t kFirstNonLightmapIndex = 0xFFFE;

struct Markers
{
    ProfilerMarker opaqueRender;
    ProfilerMarker alphaRender;
    ProfilerMarker collectShadows;
    ProfilerMarker renderJob;
    // Registered for the profiler's list; no code of the loop begins them.
    ProfilerMarker opaquePrepare;
    ProfilerMarker opaqueSort;
    ProfilerMarker alphaPrepare;
    ProfilerMarker alphaSort;
    ProfilerMarker projectorQueues;
    ProfilerMarker prepareNodes;
    Markers()
    {
        ProfilerMarker::Create(opaqueRender, kMarkerCategory, "RenderForwardOpaque.Render", 0);
        ProfilerMarker::Create(alphaRender, kMarkerCategory, "RenderForwardAlpha.Render", 0);
        ProfilerMarker::Create(collectShadows, kMarkerCategory, "RenderForwardOpaque.CollectShadows", 0);
        ProfilerMarker::Create(renderJob, kMarkerCategory, "RenderForward.RenderLoopJob", 0);
        ProfilerMarker::Create(opaquePrepare, kMarkerCategory, "RenderForwardOpaque.Prepare", 0);
        ProfilerMarker::Create(opaqueSort, kMarkerCategory, "RenderForwardOpaque.Sort", 0);
        ProfilerMarker::Create(alphaPrepare, kMarkerCategory, "RenderForwardAlpha.Prepare", 0);
        ProfilerMarker::Create(alphaSort, kMarkerCategory, "RenderForwardAlpha.Sort", 0);
        ProfilerMarker::Create(projectorQueues, kMarkerCategory, "RenderForward.AssignProjectorQueuesJob", 0);
        ProfilerMarker::Create(prepareNodes, kMarkerCategory, "RenderForward.PrepareRenderNodes", 0);
    }
};
// The function-local static registers the markers on the first call. The language guarantees a
// single initialization even when several threads arrive at once.
const Markers& GetMarkers()
{
    static const Markers s_Markers;
    return s_Markers;
}

// Undoes the packing PrepareForwardShaderLoop applies to an entry: the light mode shares the word
// with the pass index and the flag bits, so it is masked out first and shifted down afterwards.
int32_t LightModeOf(uint32_t passFlags)
{
    return static_cast<int32_t>((passFlags & ForwardPassBits::kLightModeMask) >> ForwardPassBits::kLightModeShift);
}

// Indices 0 to 0xFFFD are lightmaps; 0xFFFE and 0xFFFF both fail the test.
bool IsLightmapped(const RenderNode& node)
{
    return node.lightmapIndex < kFirstNonLightmapIndex;
}

// Gives null for a slot at or past the node's material count, as well as for a slot that has no
// shared data. Callers must test the result: preparation then emits no pass, and the job skips the
// entry.
const SharedMaterialData* MaterialOf(const RenderNode& node, const RenderObjectData& object)
{
    const uint32_t slot = object.GetMaterialSlot();
    return slot < static_cast<uint32_t>(node.materialCount) ? node.materials[slot].sharedMaterialData : nullptr;
}

// Appends the object's light block from its per-object light list (none without one).
void AppendLightBlock(ForwardShaderRenderLoop& loop, const RenderObjectData& object, const RenderNode& node,
                      uint8_t flags, int32_t maxPixelLights)
{
    const SharedRendererScene* scene = loop.m_Context->m_SharedData;
    // The per-object lists are indexed by node of the scene's main queue. In another queue the
    // same index would name a different node, so the lists count only when the loop draws that
    // very queue.
    const PerObjectLightLists* lists =
        scene != nullptr && loop.m_Context->m_Nodes == &scene->queue ? &scene->perObjectLights : nullptr;
    // A node index past the end of the lists is treated like a missing list: null and a count of 0
    // go to Setup instead of a read beyond the end.
    const bool listed = lists != nullptr && object.nodeIndex < lists->NodeCount();
    ForwardLights::SetupInput input;
    input.flags = flags;
    input.maxPixelLights = maxPixelLights;
    input.ambientProbe = loop.m_LightingEnvironment.ambientProbe;
    // Declared at function scope because the input may keep a pointer to it until Setup has run.
    float probes[kSHCoefficientCount];
    // The lighting kind is a three-bit field that PrepareForwardShaderLoop shifted into the flags;
    // here it is read back as a probe mode.
    const int32_t mode = (flags >> ForwardLightingFlags::kLightingKindShift) & 7;
    LightProbeInterpolation record;
    // The range test comes first, so a tetrahedron is evaluated only for an object lit by probes.
    // When the evaluation fails, the coefficients stay unset and the ambient probe is the only
    // probe input.
    if (mode >= static_cast<int32_t>(LightProbeMode::Baked) &&
        mode <= static_cast<int32_t>(LightProbeMode::BakedAndRealtime) &&
        EvaluateLightProbeTetrahedron(loop.m_LightingEnvironment, node.worldAABB.m_Center,
                                      node.lightProbeSample.tetrahedronIndex, record))
    {
        InterpolateLightProbeSH(loop.m_LightingEnvironment, record, static_cast<LightProbeMode>(mode), probes);
        input.probeCoefficients = probes;
    }
    // Setup takes the lights by reference, so a context without a scene still needs a real, empty
    // list that outlives the call.
    static const ActiveLights kNoLights(kMemTempAlloc);
    const ActiveLights& lights = scene != nullptr ? scene->activeLights.lights : kNoLights;
    const size_t offset = ForwardLights::Setup(loop.m_LightBlocks, listed ? lists->Begin(object.nodeIndex) : nullptr,
                                               listed ? lists->Count(object.nodeIndex) : 0,
                                               listed && lists->HasOffScreenLights(object.nodeIndex), lights, node,
                                               input);
    // One offset is pushed per object, in object order, even for an object that will draw nothing.
    // This keeps the object index valid for GetLightBlock. An offset is stored and not a pointer
    // because the block storage can move as later blocks are appended.
    loop.m_LightBlockOffsets.push_back(static_cast<uint32_t>(offset));
}

// The object's sub-shader (written back into the loop's copy), or -1 when it has no passes here.
int32_t ChooseSubShader(RenderObjectData& object, const ShaderLabShader& form, bool vertexLitMode, uint8_t& flags)
{
    // A choice the object already carries is kept, and the flags are then left as they came in.
    if (object.subShaderIndex >= 0)
        return object.subShaderIndex;
    const int32_t forward = form.m_PassTypeSubShader[kForwardSubShaderBit];
    int32_t chosen = forward;
    // Two situations lead here. In vertex-lit mode the vertex sub-shader is preferred and the
    // forward one is the fallback; otherwise the vertex one is tried because no forward one
    // exists. With forward 1 and vertex -1, vertex-lit mode returns 1 without the vertex-lit flag.
    // With forward -1 and vertex 0, either mode returns 0 with the flag set.
    if (vertexLitMode || forward < 0)
    {
        const bool lightmapped = (flags & ForwardLightingFlags::kLightmapped) != 0;
        chosen = form.m_PassTypeSubShader[lightmapped ? kVertexLMSubShaderBit : kVertexSubShaderBit];
        // The flag follows the sub-shader that was found and not the requested mode, because the
        // pass filter later uses it to decide which light modes are usable.
        if (chosen < 0 && vertexLitMode)
            chosen = forward;
        else
            flags |= ForwardLightingFlags::kVertexLit;
        if (chosen < 0)
            return -1;
    }
    // Stored in the object since ForwardRenderJob reads the index from there; the pass entries
    // carry only the pass number within the sub-shader.
    object.subShaderIndex = static_cast<int16_t>(chosen);
    return chosen;
}

// The state behind the untyped user pointer of ApplyMaterialPass. Whoever hands out its address
// must keep it alive for as long as the batcher may call back.
struct PassApply
{
    const SharedMaterialData* material;
    ShaderPass* pass;
};
// The callback through which the batcher binds a pass. It returns false when the material could
// not apply the pass, and then leaves the program record untouched.
bool ApplyMaterialPass(GfxDevice& device, ShaderPassContext& passContext, void* userData, BatchPassPrograms* programs)
{
    const auto& apply = *static_cast<const PassApply*>(userData);
    // Zeroed, so that a stage ApplyPass does not fill reads as null below.
    SubProgram* chosen[kProgramSlotCount] = {};
    if (!apply.material->ApplyPass(device, *apply.pass, passContext, nullptr, chosen))
        return false;
    // A caller that has no use for the chosen programs passes null and gets just the binding.
    if (programs != nullptr)
    {
        // Slot s is the device's stage s - 1; a variant not made into a program has no parameters.
        for (int32_t slot = kProgramSlotVertex; slot < kProgramSlotCount; ++slot)
            programs->stages[slot - kProgramSlotVertex] = chosen[slot] != nullptr ? chosen[slot]->GetParams() : nullptr;
        // The channel mask is replaced only when the vertex variant really has a GPU program;
        // otherwise the value the caller put there stays.
        if (const SubProgram* vertex = chosen[kProgramSlotVertex]; vertex != nullptr && vertex->GetGpuProgram() != nullptr)
            programs->vertexChannels = vertex->GetChannelMask();
    }
    return true;
}

// Collects what the batcher must know before a program is chosen. A null shader does not forbid
// batching.
BatchPassFacts FactsOf(const ShaderPass& pass, const Shader* shader, const SharedMaterialData* material)
{
    BatchPassFacts facts;
    facts.materialData = material;
    // Starts with the full channel set, because the mask of the real vertex program is known only
    // after ApplyMaterialPass has picked the variants.
    facts.shaderChannels = kAllVertexChannels;
    facts.dynamicBatchingCapable = true;
    facts.forbidsBatching = shader != nullptr && shader->GetDisableBatching() != 0;
    facts.hasInstancingVariant = pass.m_HasInstancingVariant;
    facts.hasProceduralInstancingVariant = pass.m_HasProceduralInstancingVariant;
    return facts;
}

// Runs the extra nodes from `next` while their queue is at most `upToQueue` (below it when not
// inclusive); returns the first one not run.
uint32_t RunExtraNodes(const RenderNodeQueue& nodes, uint32_t next, int32_t upToQueue, bool inclusive,
                       ShaderPassContext& passContext, const void*& rememberedState)
{
    const uint32_t count = static_cast<uint32_t>(nodes.GetNodeCount());
    for (; next < count; ++next)
    {
        const int32_t queue = GetForwardExtraNodeQueue(nodes, next);
        // With a limit of 2500, an inclusive call still runs a node of queue 2500 and an exclusive
        // call stops in front of it. The walk breaks off at the first node beyond the limit and
        // does not search on, so it depends on the extra nodes being in ascending queue order.
        if (inclusive ? queue > upToQueue : queue >= upToQueue)
            break;
        const RenderNode& node = nodes.GetNode(next);
        // A node of another kind, or one without data, reported queue 0 above and is stepped over
        // here. The check has to come before the cast of the custom data.
        if ((node.rendererFlags & RendererFlags::kTypeMask) != kForwardExtraNodeKind || node.customData == nullptr)
            continue;
        const auto& extra = *static_cast<const ForwardExtraNode*>(node.customData);
        if (extra.render == nullptr)
            continue;
        // A batch drawn earlier may have left its instancing keywords on, and the callback draws
        // with this same context. Left on, they would select instanced variants for its draws.
        passContext.keywords.Disable(kKeywordInstancingOn);
        passContext.keywords.Disable(kKeywordProceduralInstancingOn);
        // The callback is free to change device and keyword state. Forgetting the remembered state
        // makes the next regular draw set up everything again.
        rememberedState = nullptr;
        extra.render(nodes, next, passContext);
    }
    // The caller keeps this index and resumes from it, so a node that was run or stepped over is
    // not visited twice.
    return next;
}

// Skips the extra nodes from `next` whose queue is below `queue`.
uint32_t SkipExtraNodesBelow(const RenderNodeQueue& nodes, uint32_t next, int32_t queue)
{
    // Nothing is run here. The nodes passed over belong to an earlier part of the frame: the
    // transparent run, for example, starts at the opaque end queue and so steps over the opaque
    // extra nodes.
    const uint32_t count = static_cast<uint32_t>(nodes.GetNodeCount());
    while (next < count && GetForwardExtraNodeQueue(nodes, next) < queue)
        ++next;
    return next;
}

// Where the sequential walk stands at the job's first entry: the extra-node index and queue.
void AssignJobStartNode(const ForwardShaderRenderLoop& loop, ForwardShaderRenderLoopScratch& scratch)
{
    const RenderNodeQueue& nodes = *loop.m_Context->m_Nodes;
    // A job whose range starts in the middle cannot ask the previous job how far it came, since
    // the two may run at the same time. It replays the queue steps of the earlier entries without
    // drawing.
    uint32_t next = scratch.m_FirstExtraNode;
    int32_t queue = scratch.m_StartQueue;
    for (int32_t i = 0; i < scratch.m_Range.first; ++i)
    {
        // The entries are read in sorted order, so this is valid only once the sort has finished.
        const int32_t entryQueue = loop.m_Objects[loop.m_Passes[static_cast<size_t>(i)].objectIndex].queue;
        if (entryQueue <= queue)
            continue;
        const uint32_t count = static_cast<uint32_t>(nodes.GetNodeCount());
        // The comparison includes equality to match the inclusive RunExtraNodes call in the job.
        // Take extra nodes at queues 1000 and 2000 and earlier entries at 1000 and 1500: the first
        // node is passed, the second stays next, and the start queue becomes 1500. If the two
        // comparisons differed, a node would be drawn twice or lost between jobs.
        while (next < count && GetForwardExtraNodeQueue(nodes, next) <= entryQueue)
            ++next;
        queue = entryQueue;
    }
    scratch.m_FirstExtraNode = next;
    scratch.m_StartQueue = queue;
}

// Relies on the spherical-harmonics parameters having consecutive indices from kShaderVecSHAr, in
// the same order as the block's array.
void WriteSH(DrawBatcher& batcher, const Vector4f* sh)
{
    for (int32_t i = 0; i < kSHVectorCount; ++i)
        batcher.WriteVector(kShaderVecSHAr + i, sh[i]);
}

// The light's occlusion mask and shadow-mask keywords and texture; without a light (or lightmap data)
// neither shadow-mask keyword.
void SetupShadowMask(GfxDevice& device, bool mixing, const ForwardShaderRenderLoop& loop, const SharedLightData* light,
                     uint32_t lightmapIndices, ShaderPassContext& passContext)
{
    // Both keywords are switched off explicitly because the context keeps keywords from draw to
    // draw, and the previous lit draw may have enabled one.
    if (light == nullptr || loop.m_LightmapData == nullptr)
    {
        passContext.keywords.Disable(kKeywordShadowsShadowmask);
        passContext.keywords.Disable(kKeywordLightmapShadowMixing);
        return;
    }
    LightKeywords::SetupLightShadowMask(device, mixing, *light, *loop.m_LightmapData, lightmapIndices, passContext, true);
}

// Written as a negated conjunction so that a NaN coordinate also counts as empty. A flat box, with
// minimum equal to maximum on an axis, is not empty.
bool IsEmptyBox(const MinMaxAABB& box)
{
    return !(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z);
}

bool ReceivesShadows(const RenderNode& node)
{
    return (node.rendererFlags & RendererFlags::kReceiveShadows) != 0;
}

// A draw's shadows from its light's record: none for a node that does not receive them.
void ApplyDrawShadows(GfxDevice& device, const ForwardShaderRenderLoop& loop, const RenderNode& node,
                      const ActiveLight* light, ShaderPassContext& passContext)
{
    // The record is null without a light, for a node that receives no shadows, and when the light
    // has no record. These cases share the clearing branch, because shadow keywords left by an
    // earlier draw would otherwise still apply.
    const ShadowedLightRecord* record =
        light != nullptr && ReceivesShadows(node) ? ForwardShadows::FindShadowRecord(loop.m_Shadows, *light) : nullptr;
    if (record == nullptr)
        ShadowMapSetup::ClearShadowKeywords(passContext);
    else
        ForwardShadows::ApplyLightShadows(device, loop.m_Shadows, *light, record, passContext);
}

// The receivers' bounds per shadowed light: the cull's main light in the main record, every other
// shadowed pixel light in its own.
void AddShadowReceivers(ForwardShadowState& shadows, const ForwardLightBlock& block, const ActiveLights& lights,
                        const RenderNode& node, const Matrix4x4f& worldToCamera, float shadowDistance)
{
    if (!ReceivesShadows(node))
        return;
    // The cull puts its main light at index 0 when it has one, so the address of that element
    // identifies it further down.
    const ActiveLight* main = lights.hasMainLight && !lights.lights.empty() ? &lights.lights[0] : nullptr;
    auto add = [&](int32_t index) {
        // The block uses a negative index for "no main light", so that case ends here and the call
        // below needs no test of its own.
        if (index < 0 || static_cast<size_t>(index) >= lights.lights.size())
            return;
        const ActiveLight& light = lights.lights[static_cast<size_t>(index)];
        if (!light.castsShadows || light.shadowIndex < 0)
            return;
        // Comparing addresses is enough, as both point into the same light array.
        if (&light == main)
        {
            // The box grows to the union with the node's bounds. A center of 5 with an extent of 2
            // spans 3 to 7 on that axis, so a box that reached from 0 to 4 now reaches from 0 to
            // 7.
            MinMaxAABB& box = shadows.m_MainShadow.m_ReceiverBounds;
            const Vector3f low = node.worldAABB.m_Center - node.worldAABB.m_Extent;
            const Vector3f high = node.worldAABB.m_Center + node.worldAABB.m_Extent;
            box.m_Min = Vector3f(std::min(box.m_Min.x, low.x), std::min(box.m_Min.y, low.y), std::min(box.m_Min.z, low.z));
            box.m_Max = Vector3f(std::max(box.m_Max.x, high.x), std::max(box.m_Max.y, high.y), std::max(box.m_Max.z, high.z));
            return;
        }
        ForwardShadows::AddShadowReceiver(node.worldAABB, light, worldToCamera, shadows.m_ShadowLights, shadowDistance);
    };
    add(block.mainLight);
    // Only the first pixelLightCount lights of the block are visited, the same ones the additive
    // passes draw.
    for (int32_t i = 0; i < block.pixelLightCount; ++i)
        add(block.Lights()[i]);
}

// The lightmap's scale and offset as a matrix for the "VertexLM" passes; identity for a draw without
// its own lightmap (unlit or statically batched).
void WriteLightmapMatrix(DrawBatcher& batcher, const RenderNode& node)
{
    Matrix4x4f lightmapMatrix = Matrix4x4f::Identity;
    if (IsLightmapped(node) && node.staticBatchSubMeshCount == 0)
    {
        // The matrix is stored by columns: elements 0 and 5 scale u and v, and elements 12 and 13
        // move them. A scale of 0.5, 0.5 with an offset of 0.25, 0 sends the coordinate (1, 1) to
        // (0.75, 0.5).
        lightmapMatrix.m_Data[0] = node.lightmapST.x;
        lightmapMatrix.m_Data[5] = node.lightmapST.y;
        lightmapMatrix.m_Data[12] = node.lightmapST.z;
        lightmapMatrix.m_Data[13] = node.lightmapST.w;
    }
    batcher.WriteMatrix(kShaderMatLightmap, lightmapMatrix);
}

// The probe values: the block's for "FORWARDBASE", the defaults for the other passes.
// The values are written again only when they or the probe flag differ from the cached ones, except
// for instanced draws, which carry them per instance.
void ApplyProbeValues(DrawBatcher& batcher, ShaderPassContext& passContext, const ForwardLightBlock& block,
                      int32_t lightMode, Vector4f (&cachedSH)[kSHVectorCount], bool& cachedProbeFlag, bool& shWritten)
{
    static const Vector4f kDefaultSH[kSHVectorCount] = {};
    const bool base = lightMode == static_cast<int32_t>(ShaderPassType::ForwardBase);
    const Vector4f* sh = base ? block.sh : kDefaultSH;
    const bool probeFlag = base && block.HasProbes();
    const bool instancedSH = (batcher.GetInstancedBuiltins() & InstancedBuiltins::kSH) != 0;
    if (instancedSH)
    {
        // No flush is made here: with per-instance values, a change from one object to the next
        // need not end the instanced run.
        for (int32_t k = 0; k < kSHVectorCount; ++k)
            batcher.WriteDeviceVector(kShaderVecSHAr + k, sh[k]);
    }
    else if (!shWritten || probeFlag != cachedProbeFlag ||
             std::memcmp(sh, cachedSH, sizeof(cachedSH)) != 0)
    {
        // Draws already queued were recorded under the old values, so they must go out before the
        // new ones overwrite them.
        batcher.Flush(BatchFlushReason::StateChange);
        WriteSH(batcher, sh);
    }
    // With instanced values the keyword is set on each call, whether or not the flag moved.
    // Otherwise it is touched only on the first call or when the flag changes.
    if (instancedSH || !shWritten || probeFlag != cachedProbeFlag)
    {
        if (probeFlag)
            passContext.keywords.Enable(kKeywordLightProbeSH);
        else
            passContext.keywords.Disable(kKeywordLightProbeSH);
    }
    // A copy is kept and not a pointer, since the source switches between the block and the
    // defaults. The comparison is bitwise, so 0.0 against -0.0 counts as a change, which costs no
    // more than a flush.
    std::memcpy(cachedSH, sh, sizeof(cachedSH));
    cachedProbeFlag = probeFlag;
    shWritten = true;
}

// Draws one range of the sorted entries and weaves the extra nodes in by queue. Per entry it works
// out which state differs from the last draw, flushes the batch when something does, sets lights,
// shadows and probes, and then queues the draw or, for additive passes, draws at once.
void ForwardRenderJob(GfxDeviceAsyncCommand::ArgScratch& base, GfxDeviceAsyncCommand::Arg& arg)
{
    auto& scratch = static_cast<ForwardShaderRenderLoopScratch&>(base);
    // Const because several jobs may read the same loop at the same time; per-job state belongs in
    // the scratch.
    const auto& loop = static_cast<const ForwardShaderRenderLoop&>(arg);
    ProfilerMarkerScope marker(GetMarkers().renderJob);
    GfxDevice& device = *scratch.m_Device;
    ShaderPassContext& passContext = scratch.m_PassContext;
    const RenderNodeQueue& nodes = *loop.m_Context->m_Nodes;
    // Remembered so that the scissor state can be put back at the end, whatever the draws and
    // extra-node callbacks do to it.
    const bool scissor = device.IsScissorEnabled();
    const RectInt scissorRect = device.GetScissorRect();

    // A job that starts at entry 0 already has the right start values, and without nodes past the
    // prepared count there are no extra nodes to place.
    if (scratch.m_Range.first > 0 && nodes.GetNodeCount() > nodes.GetPreparedNodeCount())
        AssignJobStartNode(loop, scratch);
    {
        // Declared before the state caches that refer to it, so it is destroyed after them. The
        // enclosing block ends before the device state is restored below.
        DrawBatcher batcher(device, nodes, (loop.m_Flags & ForwardLoopFlags::kDynamicBatching) != 0,
                            (loop.m_Flags & ForwardLoopFlags::kInstancing) != 0, false);
        LightmapSTStateCache lightmapST(batcher);
        LODFadeStateCache lodFade(batcher);
        ForwardReflectionProbes reflectionProbes(batcher, passContext, loop.m_Context->m_SharedData, nodes);
        ProbeVolumeStateCache probeVolume(batcher, passContext);
        const bool probePositions = (loop.m_LightingEnvironment.flags & LightingEnvironmentFlags::kHasProbePositions) != 0;
        const SharedRendererScene* scene = loop.m_Context->m_SharedData;
        const LightProbeProxyVolumeRecord* volumes = scene != nullptr ? scene->lightProbeProxyVolumes.data() : nullptr;
        const size_t volumeCount = scene != nullptr ? scene->lightProbeProxyVolumes.size() : 0;
        static const ActiveLights kNoLights(kMemTempAlloc);
        const ActiveLights& lights =
            loop.m_Context->m_SharedData != nullptr ? loop.m_Context->m_SharedData->activeLights.lights : kNoLights;
        Vector4f cachedSH[kSHVectorCount] = {};
        bool cachedProbeFlag = false;
        bool shWritten = false;

        ForwardDrawState previous;
        // Lives outside the loop because the batcher gets its address and may apply the pass again
        // during a later iteration, when that iteration's own local is gone.
        PassApply currentApply{nullptr, nullptr};
        const void* rememberedState = nullptr; // null: the next draw counts as a change
        // -1 matches no pass type, so the first entry is not mistaken for one that follows an
        // additive pass.
        int32_t previousLightMode = -1;
        uint32_t nextExtra = SkipExtraNodesBelow(nodes, scratch.m_FirstExtraNode, scratch.m_StartQueue);
        int32_t runningQueue = scratch.m_StartQueue;

        for (int32_t i = scratch.m_Range.first; i < scratch.m_Range.end; ++i)
        {
            const ForwardPassEntry& entry = loop.m_Passes[static_cast<size_t>(i)];
            const RenderObjectData& object = loop.m_Objects[entry.objectIndex];
            const RenderNode& node = nodes.GetNode(object.nodeIndex);
            // Extra nodes are drawn when the queue rises, and before the object that raised it.
            // The flush comes first so that queued draws of lower queues reach the device ahead of
            // them. An extra node with the same queue as this object is included and therefore
            // drawn before it.
            if (object.queue > runningQueue)
            {
                batcher.Flush(BatchFlushReason::StateChange);
                nextExtra = RunExtraNodes(nodes, nextExtra, object.queue, true, passContext, rememberedState);
                runningQueue = object.queue;
            }
            const SharedMaterialData* material = MaterialOf(node, object);
            const ShaderLabShader* form = object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
            // An entry that cannot be resolved is skipped before any state is changed, so the
            // remembered state still describes the last real draw.
            if (material == nullptr || form == nullptr || object.subShaderIndex < 0 ||
                object.subShaderIndex >= form->GetSubShaderCount())
                continue;
            const SubShader& subShader = form->GetSubShader(object.subShaderIndex);
            const int32_t passIndex = static_cast<int32_t>(entry.passFlags & ForwardPassBits::kPassIndexMask);
            if (passIndex >= subShader.GetPassCount())
                continue;
            ShaderPass* pass = subShader.GetPass(passIndex);
            if ((entry.passFlags & ForwardPassBits::kGrabPass) != 0)
            {
                // The copy must hold everything drawn before it, and later draws read the new binding.
                batcher.Flush(BatchFlushReason::StateChange);
                GrabPasses::ApplyRecorded(device, GrabPasses::GetTextureNameOf(*pass), passContext, loop.m_GrabPasses);
                rememberedState = nullptr;
                continue;
            }
            const int32_t lightMode = LightModeOf(entry.passFlags);
            const ForwardLightBlock& block = loop.GetLightBlock(entry.objectIndex);

            ForwardDrawState state;
            state.batch.materialData = material;
            state.batch.shaderPass = pass;
            // Packs what must match for two draws to share a batch. A receiver of shadows with an
            // odd negative scale and sub-shader 1 gives 0x8000 | 0x20000 | 1 = 0x28001. The shadow
            // bit is set only when the loop has shadows, so that otherwise receivers and
            // non-receivers can still batch together.
            state.batch.sortFlags = ((node.transformType & kTransformOddNegativeScale) != 0 ? kDrawNegativeScale : 0u) |
                                    (static_cast<uint32_t>(object.subShaderIndex) & kSubShaderIndexMask) |
                                    (node.lodFadeMode == kLODFadeModeCrossfade || node.lodFadeMode == kLODFadeModeSpeedTree
                                         ? kDrawLODCrossfade
                                         : 0u) |
                                    ((loop.m_Flags & ForwardLoopFlags::kShadows) != 0 && ReceivesShadows(node)
                                         ? kDrawReceivesShadows
                                         : 0u);
            // The baked index fills the low 16 bits and the realtime index the high 16: baked 3
            // with realtime 1 gives 0x00010003.
            state.batch.lightmapIndices = static_cast<uint32_t>(node.lightmapIndex) |
                                          (static_cast<uint32_t>(node.realtimeLightmapIndex) << 16);
            state.customProperties = node.customProperties;
            state.lightBlock = &block;

            const bool forwardAdd = lightMode == static_cast<int32_t>(ShaderPassType::ForwardAdd);
            // After a grab pass or an extra node the earlier state says nothing about the device
            // any more, so the comparison is replaced by a plain "differs".
            const uint8_t difference = rememberedState == nullptr ? kLightBlocksDiffer
                                                                  : CompareForwardDrawState(state, previous);
            // An additive pass sets up its own lights, one after another. Neither such an entry
            // nor the one right after it may rely on state set earlier, even when the comparison
            // finds no difference.
            const bool changed = forwardAdd || previousLightMode == static_cast<int32_t>(ShaderPassType::ForwardAdd) ||
                                 difference != 0;
            if (changed)
            {
                // A change forced only by an additive pass comes with difference 0, which is no
                // reason to report, so the general one is used.
                batcher.Flush(difference != 0 ? static_cast<BatchFlushReason>(difference) : BatchFlushReason::StateChange);
                previous = state;
                // The material is known to be non-null here, which is what marks the state as
                // valid for the next comparison.
                rememberedState = material;
                if ((state.batch.sortFlags & kDrawLODCrossfade) != 0)
                    passContext.keywords.Enable(kKeywordLODFadeCrossfade);
                else
                    passContext.keywords.Disable(kKeywordLODFadeCrossfade);
                SetOddNegativeScale(device, (state.batch.sortFlags & kDrawNegativeScale) != 0);
                if (loop.m_LightmapData != nullptr)
                    LightKeywords::SetupLightmapKeywordsAndTextures(*loop.m_LightmapData, state.batch.lightmapIndices,
                                                                    passContext, false);
                if (lightMode == static_cast<int32_t>(ShaderPassType::ForwardBase))
                {
                    ForwardLights::SetupBaseLights(device, block, lights, passContext, loop.m_LightDefaults);
                    // A block without a main light passes null, which turns the shadow-mask
                    // keywords off. The index must be tested before it is used on the light array.
                    SetupShadowMask(device, scratch.m_NoShadowmask, loop,
                                    block.mainLight >= 0 ? lights.lights[static_cast<size_t>(block.mainLight)].light
                                                         : nullptr,
                                    state.batch.lightmapIndices, passContext);
                    if ((loop.m_Flags & ForwardLoopFlags::kShadows) != 0)
                        ApplyDrawShadows(device, loop, node,
                                         block.mainLight >= 0 ? &lights.lights[static_cast<size_t>(block.mainLight)] : nullptr,
                                         passContext);
                }
                else if (lightMode == static_cast<int32_t>(ShaderPassType::Vertex) ||
                         lightMode == static_cast<int32_t>(ShaderPassType::VertexLM))
                {
                    // The vertex lights are in view space: the draws' own world matrices follow.
                    device.SetWorldMatrix(Matrix4x4f::Identity);
                    LightUtil::SetupForwardVertexLights(block.VertexLightEntries(), lights, device);
                }
            }
            // Set for unchanged draws too. Grab entries do not come this far, but they have
            // already forced the next draw to count as changed.
            previousLightMode = lightMode;
            // The scale and offset and the fade value are not part of the draw state compared
            // above, so they have to be offered for each draw, changed or not.
            lightmapST.Set(node);
            if (lightMode == static_cast<int32_t>(ShaderPassType::VertexLM))
                WriteLightmapMatrix(batcher, node);
            lodFade.Set(node.lodFade, node.lodFadeMode);
            // The probe textures can change between two draws whose states compare equal, so the
            // result is kept for the decision to set the pass again.
            const bool probeTexturesChanged = reflectionProbes.Set(node, object.nodeIndex);

            ApplyProbeValues(batcher, passContext, block, lightMode, cachedSH, cachedProbeFlag, shWritten);

            PassApply apply{material, pass};
            const BatchPassFacts facts = FactsOf(*pass, object.shader, material);
            if (forwardAdd)
            {
                // One draw per additional per-pixel light of the block.
                for (int32_t light = 0; light < block.pixelLightCount; ++light)
                {
                    const ActiveLight& added = lights.lights[static_cast<size_t>(block.Lights()[light])];
                    ForwardLights::SetupAdditiveLight(device, added, passContext, loop.m_LightDefaults,
                                                      block.Fades()[light]);
                    // The shadow mask depends on the light, so it is set again for each added
                    // light and not once per entry.
                    SetupShadowMask(device, scratch.m_NoShadowmask, loop, added.light, state.batch.lightmapIndices,
                                    passContext);
                    // An unshadowed additive light reads no volume.
                    const bool shadowed = added.light != nullptr && added.light->m_Shadows.m_Type != kLightShadowsNone;
                    if (probePositions)
                        probeVolume.SetFromTable(volumes, volumeCount, shadowed ? node.lightProbeProxyVolumeIndex : -1,
                                                 static_cast<LightProbeMode>(block.lightingKind));
                    if ((loop.m_Flags & ForwardLoopFlags::kShadows) != 0)
                        ApplyDrawShadows(device, loop, node, &added, passContext);
                    // Drawn at once and not queued, because the next light of the loop overwrites
                    // the same light values and keywords.
                    batcher.DrawImmediate(passContext, facts, &ApplyMaterialPass, &apply, object.nodeIndex,
                                          object.subMeshIndex);
                }
                // The additive draws have already been issued with their own pass, so the shared
                // path below must not queue the object again.
                continue;
            }
            if (probePositions)
                probeVolume.SetFromTable(volumes, volumeCount, node.lightProbeProxyVolumeIndex,
                                         static_cast<LightProbeMode>(block.lightingKind));
            // An unchanged draw joins the pass that is already set. New probe textures count as a
            // change here although the draw state is equal, because bindings in the context take
            // effect only when the pass is applied.
            if (changed || probeTexturesChanged)
            {
                const bool instancing = (material->flags & SharedMaterialData::kInstancing) != 0;
                // The batcher applies the pass again for a draw it must take out of an instanced run.
                currentApply = apply;
                batcher.SetPass(passContext, facts, instancing, &ApplyMaterialPass, &currentApply);
            }
            batcher.AddDraw(object.nodeIndex, object.subMeshIndex);
        }
        // Queued draws must reach the device before the keywords are cleared and the last extra
        // nodes run.
        batcher.Flush(BatchFlushReason::LoopEnd);
        passContext.keywords.Disable(kKeywordInstancingOn);
        passContext.keywords.Disable(kKeywordProceduralInstancingOn);
        // Extra nodes past the final entry have no object to trigger them, so the last job draws
        // them. An earlier job must leave them alone: the job after it runs them when its own
        // queue rises.
        if (scratch.m_IsLastJob)
        {
            nextExtra = SkipExtraNodesBelow(nodes, nextExtra, runningQueue);
            // The end queue is excluded. The opaque run stops before the opaque end queue and the
            // transparent run starts at it, so a node with exactly that queue is drawn once, by
            // the transparent run.
            RunExtraNodes(nodes, nextExtra, scratch.m_EndQueue, false, passContext, rememberedState);
        }
    }
    // Undoes the backface mode that a final draw with negative scale may have left set.
    device.SetUserBackfaceMode(false);
    if (scissor)
        device.SetScissorRect(scissorRect);
    else
        device.DisableScissor();
}

// Shared by the calls that create the scratches of one run, and it counts them. It lives on the
// stack of ScheduleForwardJobs.
struct ScratchSetup
{
    ForwardShaderRenderLoop* loop;
    int32_t startQueue;
    int32_t endQueue;
    bool noShadowmask;
    int32_t jobs;
    int32_t made;
    int32_t targetWidth;
    int32_t targetHeight;
};

RenderLoopScratch* MakeForwardScratch(void* userData, RenderLoopContext* context, const RenderJobRange& range)
{
    auto& setup = *static_cast<ScratchSetup*>(userData);
    auto* scratch = QUARN_NEW_ARGS(ForwardShaderRenderLoopScratch, kMemTempJobAlloc, context, range);
    // The extra nodes come after the prepared nodes in the queue, so the prepared count is the
    // index of the first one.
    scratch->m_FirstExtraNode = setup.loop->m_Context->m_Nodes->GetPreparedNodeCount();
    scratch->m_StartQueue = setup.startQueue;
    scratch->m_EndQueue = setup.endQueue;
    scratch->m_NoShadowmask = setup.noShadowmask;
    scratch->m_TargetWidth = setup.targetWidth;
    scratch->m_TargetHeight = setup.targetHeight;
    // With three jobs the counter reads 1, 2 and 3, and only the third scratch is marked. This
    // needs one call per range, made in range order.
    scratch->m_IsLastJob = ++setup.made == setup.jobs;
    return scratch;
}

void ScheduleForwardJobs(ForwardShaderRenderLoop& loop, JobFence& sortFence, bool opaque, bool noShadowmask)
{
    GfxDevice& device = GetGfxDevice();
    const int32_t entries = static_cast<int32_t>(loop.m_Passes.size());
    const int32_t jobsAsked = GetForwardJobCount(loop, device);
    dynamic_array<RenderJobRange> ranges(kMemTempJobAlloc);
    // The split is made here only to learn how many jobs there will be. The same entry count, job
    // count and minimum are passed to RunRenderLoopJobs below; if they came to differ, the
    // last-job mark would land on the wrong job or on none.
    SplitRenderJobs(entries, jobsAsked, device.GetMinItemsPerRenderJob(), ranges);
    // The opaque run covers the queues from 0 up to the opaque end, and the transparent run
    // continues from there to its own end.
    ScratchSetup setup{&loop,
                       opaque ? 0 : kForwardOpaqueEndQueue,
                       opaque ? kForwardOpaqueEndQueue : kForwardTransparentEndQueue,
                       noShadowmask,
                       static_cast<int32_t>(ranges.size()),
                       0,
                       device.GetActiveRenderSurfaceWidth(),
                       device.GetActiveRenderSurfaceHeight()};
    if (entries == 0)
    {
        // The extra nodes of the run still draw, through one job over no entry.
        setup.jobs = 1;
        // RunRenderLoopJobs, which takes the sort fence on the normal path, is not reached from
        // here, so the wait is done directly.
        SyncFence(sortFence);
        RenderJobRange none;
        GfxDeviceAsyncCommand::ArgScratch* scratch = MakeForwardScratch(&setup, loop.m_Context, none);
        JobFence done;
        ExecuteAsyncCommandJobs(device, 1, &ForwardRenderJob, &scratch, loop, done);
        // The scratch was created in this branch, so its reference is dropped here as well.
        scratch->Release();
        return;
    }
    RunRenderLoopJobs(device, loop, loop.m_Context, entries, jobsAsked, device.GetMinItemsPerRenderJob(),
                      &MakeForwardScratch, &setup, &ForwardRenderJob, sortFence);
}

// Runs one opaque or transparent pass around the jobs: clear, command buffers, draws, command
// buffers, release. It consumes the loop, so the caller must not use the loop after this returns.
void RenderForwardPasses(ForwardShaderRenderLoop& loop, JobFence& sortFence, bool afterDeferred, bool clearFirst,
                         bool opaque, const ForwardQualityValues& quality)
{
    const Markers& markers = GetMarkers();
    const ProfilerMarker& marker = opaque ? markers.opaqueRender : markers.alphaRender;
    ProfilerMarkerScope scope(marker);
    RenderLoopContext& context = *loop.m_Context;
    GfxDevice& device = GetGfxDevice();
    GfxProfileScope gpuScope(device, marker);
    device.SetViewMatrix(context.m_WorldToCamera);
    // The clear goes before the command buffers, which would otherwise have their output erased.
    if (clearFirst && context.m_Camera != nullptr)
        context.m_Camera->Clear();
    if (context.m_Camera != nullptr)
        context.m_Camera->ExecuteCommandBuffers(opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha);
    // The two batching flags are decided here for this run; the shadow and grab flags that earlier
    // steps set must survive, so only these two bits are cleared. The cast is needed because the
    // bit operation is done in int.
    loop.m_Flags = static_cast<uint8_t>(loop.m_Flags & ~(ForwardLoopFlags::kDynamicBatching | ForwardLoopFlags::kInstancing));
    // Dynamic batching stays off in the run that follows a deferred path.
    if (!afterDeferred)
        loop.m_Flags |= ForwardLoopFlags::kDynamicBatching;
    if (context.m_CameraType != 4)
        loop.m_Flags |= ForwardLoopFlags::kInstancing;
    ScheduleForwardJobs(loop, sortFence, opaque, quality.shadowmaskMode == 0);
    // Set a second time so that the camera's command buffers start from the camera's view,
    // whatever the draws left behind.
    device.SetViewMatrix(context.m_WorldToCamera);
    if (context.m_Camera != nullptr)
        context.m_Camera->ExecuteCommandBuffers(opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
    // Read before the loop is given up, since its flags cannot be relied on after the release.
    const bool grabbed = (loop.m_Flags & ForwardLoopFlags::kGrabPass) != 0;
    // The shadow state is a member of the loop, so it has to be released while the loop still
    // exists.
    ForwardShadows::ReleaseForwardShadows(loop.m_Shadows);
    device.ReleaseAsyncCommandArg(&loop);
    if (grabbed)
        GrabPasses::ReleaseAll();
}
} // namespace ForwardShaderRenderLoopCpp

// Copies the current level into a plain struct, which keeps its default values when there are no
// settings or no levels.
ForwardQualityValues ReadForwardQualityValues()
{
    ForwardQualityValues values;
    const QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr || settings->GetLevelCount() == 0)
        return values;
    const QualitySetting& level = settings->GetCurrent();
    values.pixelLightCount = level.pixelLightCount;
    values.shadowProjection = level.shadowProjection;
    values.shadowmaskMode = level.shadowmaskMode;
    values.shadows = level.shadows;
    values.shadowDistance = level.shadowDistance;
    values.softVegetation = level.softVegetation;
    return values;
}

// Depends on the pass list and the grab flag, so it gives a useful answer only after
// PrepareForwardShaderLoop has filled both.
int32_t GetForwardJobCount(const ForwardShaderRenderLoop& loop, const GfxDevice& device)
{
    return GetRenderJobCountFor(device, static_cast<int32_t>(loop.m_Passes.size()),
                                (loop.m_Flags & ForwardLoopFlags::kGrabPass) != 0);
}

// Answers 0 for a node that is no extra node. That looks the same as an extra node of queue 0,
// which is why RunExtraNodes checks the kind again before it uses the data.
int32_t GetForwardExtraNodeQueue(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    if ((node.rendererFlags & RendererFlags::kTypeMask) != kForwardExtraNodeKind || node.customData == nullptr)
        return 0;
    return static_cast<const ForwardExtraNode*>(node.customData)->queue;
}

// Keeps a pointer to the context, so the context must outlive the loop and the jobs that read it.
ForwardShaderRenderLoop::ForwardShaderRenderLoop(RenderLoopContext& context)
    : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc)
    , m_Context(&context)
    , m_Objects(kMemTempJobAlloc)
    , m_LightBlockOffsets(kMemTempJobAlloc)
    , m_LightBlocks(kMemTempJobAlloc)
    , m_Passes(kMemTempJobAlloc)
{
}

// Gives back the lightmap data that PrepareForwardShaderLoop acquired; the pointer is null when
// there were no lightmap settings.
ForwardShaderRenderLoop::~ForwardShaderRenderLoop()
{
    if (m_LightmapData != nullptr)
        LightmapSettings::ReleaseSharedData(m_LightmapData);
}

ForwardShaderRenderLoopScratch::ForwardShaderRenderLoopScratch(RenderLoopContext* context, const RenderJobRange& range)
    : RenderLoopScratch(kMemTempJobAlloc, context, range)
{
}

// Tests the quality level first, then the light mode, then the material's own list of disabled
// passes. Preparation calls it twice per pass, once to count and once to emit, so it must give the
// same answer for the same arguments.
bool IsForwardPassUsable(bool softVegetation, uint32_t passFlags, int32_t lightMode, bool lightmapped, bool vertexLit,
                         bool hasPixelLights, const SharedMaterialData& material)
{
    if ((passFlags & kShaderPassFlagSoftVegetation) != 0 && !softVegetation)
        return false;
    const auto mode = static_cast<ShaderPassType>(lightMode);
    bool usable;
    // A lightmapped vertex-lit object takes the Always and VertexLM passes but not Vertex; without
    // a lightmap it is the other way round. Outside vertex lighting, an additive pass is usable
    // only when the block has a per-pixel light to draw.
    if (vertexLit)
        usable = mode == ShaderPassType::Always || (mode == ShaderPassType::Vertex && !lightmapped) ||
                 (mode == ShaderPassType::VertexLM && lightmapped);
    else
        usable = mode == ShaderPassType::Always || mode == ShaderPassType::ForwardBase ||
                 (mode == ShaderPassType::ForwardAdd && hasPixelLights);
    if (!usable)
        return false;
    // The material lists disabled passes by tag id, so the light mode is translated to its tag
    // before the search.
    const int32_t name = GetPassTypeTag(lightMode).id;
    for (int32_t disabled : material.disabledPasses)
        if (disabled == name)
            return false;
    return true;
}

// Returns 0 when a draw may follow the previous one without new state, and otherwise the reason
// for the flush. Light blocks are compared by content, so two objects lit by the same lights can
// share a batch.
uint8_t CompareForwardDrawState(const ForwardDrawState& state, const ForwardDrawState& previous)
{
    using namespace ForwardShaderRenderLoopCpp;
    if (uint8_t reason = CompareDrawState(state.batch, previous.batch))
        return reason;
    if (state.customProperties != previous.customProperties)
        return static_cast<uint8_t>(BatchFlushReason::MaterialData);
    const ForwardLightBlock* a = state.lightBlock;
    const ForwardLightBlock* b = previous.lightBlock;
    if (a == nullptr || b == nullptr)
        return kLightBlocksDiffer;
    // The same block means the same object, as with consecutive passes of one object, and needs no
    // closer look.
    if (a == b)
        return 0;
    // The counts must agree before the arrays are compared, since the shared length below is taken
    // from the first block only.
    if (a->mainLight != b->mainLight || a->pixelLightCount != b->pixelLightCount ||
        a->vertexLightCount != b->vertexLightCount || a->HasProbes() != b->HasProbes())
        return kLightBlocksDiffer;
    const int32_t count = a->LightCount();
    // The light indices must match exactly and in the same order. That also makes the fades at
    // equal positions belong to the same light.
    if (std::memcmp(a->Lights(), b->Lights(), sizeof(int32_t) * static_cast<size_t>(count)) != 0)
        return kLightBlocksDiffer;
    // A fade of 0.5 against 0.5000005 is within the tolerance and passes; 0.5 against 0.51 ends
    // the batch.
    for (int32_t i = 0; i < count; ++i)
        if (std::fabs(a->Fades()[i] - b->Fades()[i]) > kFadeTolerance)
            return kLightBlocksDiffer;
    if (std::fabs(a->lastPixelLightBlend - b->lastPixelLightBlend) > kFadeTolerance ||
        std::fabs(a->lastVertexLightBlend - b->lastVertexLightBlend) > kFadeTolerance)
        return kLightBlocksDiffer;
    // Blocks with equal lights but different probe coefficients also end here. ApplyProbeValues
    // compares the coefficients itself and flushes when it must.
    return 0;
}

// Builds everything the jobs read: objects, light blocks, pass entries, lighting environment and
// sort context. The returned loop is passed on to RenderForwardPasses, which gives it up.
ForwardShaderRenderLoop* PrepareForwardShaderLoop(RenderLoopContext& context, const RenderObjectList& objects,
                                                  bool vertexLit)
{
    using namespace ForwardShaderRenderLoopCpp;
    const ForwardQualityValues quality = ReadForwardQualityValues();
    auto* loop = QUARN_NEW_ARGS(ForwardShaderRenderLoop, kMemTempJobAlloc, context);
    // Held until the loop's destructor, so the jobs can read the lightmap data for as long as the
    // loop lives.
    if (LightmapSettings* lightmaps = GetLightmapSettingsPtr())
        loop->m_LightmapData = lightmaps->AcquireSharedData();
    loop->m_Objects = objects;
    loop->m_LightBlockOffsets.reserve(objects.size());
    loop->m_LightBlocks.reserve(objects.size() * kForwardLightBlockReserve);
    loop->m_ShadowProjection = quality.shadowProjection;
    RenderSettings* settings = GetRenderSettingsPtr();
    // Starts at zero, so without render settings the ambient probe adds no light.
    float ambient[kSHCoefficientCount] = {};
    if (settings != nullptr)
        ForwardLights::AmbientProbeInActiveColorSpace(settings->GetRuntimeAmbientProbe(), ambient);
    const LightProbes* lightProbes = GetLightProbes();
    // Stored in the loop before the lighting environment is filled, because that call is given the
    // address of this copy.
    loop->m_LightProbes = lightProbes != nullptr ? lightProbes->GetSceneData() : LightProbeSceneData();
    // Realtime coefficients, when realtime GI attached any, add at full weight.
    FillLightingEnvironment(ambient, 1.0f, &loop->m_LightProbes, loop->m_LightingEnvironment);
    const bool realtimeProbes = loop->m_LightProbes.realtimeCoefficients != nullptr;
    loop->m_Flags = 0;
    loop->m_Shadows.m_ShadowProjection = quality.shadowProjection;
    loop->m_Shadows.m_Cache = context.m_ShadowCache;
    loop->m_Shadows.m_CullResults = context.m_CullResults;
    loop->m_Shadows.m_Camera = context.m_Camera;
    // When this is false no receivers are gathered, and RenderForwardShaderLoop then finds an
    // empty box and an empty list and skips the shadow step.
    const bool shadowsOn = quality.shadows != 0 && quality.shadowDistance > 0.0f && context.m_CullResults != nullptr &&
                           !context.m_CullResults->shadowCasters.empty();
    // Soft shadows as the build, the device and the quality level allow them, for the shadowed lights'
    // keywords.
    if (LightKeywords::AreSoftShadowsEnabled(LightKeywords::BuildHasShadows(), LightKeywords::BuildHasSoftShadows(),
                                             GetGraphicsCaps().m_DisablesSoftShadows, quality.shadows,
                                             quality.shadowDistance))
        loop->m_Flags |= ForwardLoopFlags::kSoftShadows;
    if (settings != nullptr)
    {
        settings->SetupAmbientShaderGlobals();
        loop->m_LightDefaults.spotCookie = settings->GetSpotCookie();
    }
    loop->m_LightDefaults.pointTexture = GetAttenuationTexture();
    if (context.m_SharedData != nullptr)
    {
        // Jobs may still be writing these lists. The light lists are read in the loop below and
        // the reflection-probe lists while drawing, so both waits come first.
        SyncFence(context.m_SharedData->perObjectLightsFence);
        SyncFence(context.m_SharedData->perObjectReflectionProbesFence);
    }

    const RenderNodeQueue& nodes = *context.m_Nodes;
    for (size_t index = 0; index < loop->m_Objects.size(); ++index)
    {
        RenderObjectData& object = loop->m_Objects[index];
        const RenderNode& node = nodes.GetNode(object.nodeIndex);
        uint8_t flags = IsLightmapped(node) ? ForwardLightingFlags::kLightmapped : 0;
        // An object that found its cell among the scene's probes blends them; every other object is
        // lit by the ambient probe alone: lighting kind 0.
        const bool probeLit =
            (loop->m_LightingEnvironment.flags & LightingEnvironmentFlags::kHasProbeTetrahedra) != 0 &&
            (flags & ForwardLightingFlags::kLightmapped) == 0 && node.lightProbeSample.valid != 0;
        const LightProbeMode probeMode = realtimeProbes ? LightProbeMode::BakedAndRealtime : LightProbeMode::Baked;
        const int32_t lightingKind = probeLit ? static_cast<int32_t>(probeMode) : 0;
        flags |= static_cast<uint8_t>(lightingKind << ForwardLightingFlags::kLightingKindShift);

        const SharedMaterialData* material = MaterialOf(node, object);
        const ShaderLabShader* form = object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
        const bool drawable = material != nullptr && form != nullptr && form->GetSubShaderCount() > 0;
        const int32_t subShaderIndex = drawable ? ChooseSubShader(object, *form, vertexLit, flags) : -1;
        // An object that is not drawable has index -1, so the first test fails before the shader
        // form, which may be null, is read.
        const bool hasSubShader = subShaderIndex >= 0 && subShaderIndex < form->GetSubShaderCount();
        // These flags must be complete before AppendLightBlock, because they go to the light
        // set-up that fills the block.
        if (hasSubShader && (flags & ForwardLightingFlags::kVertexLit) == 0)
        {
            const SubShader& chosen = form->GetSubShader(subShaderIndex);
            if (!chosen.m_HasForwardAdd)
                flags |= ForwardLightingFlags::kNoForwardAdd;
            if (chosen.m_ForwardBaseOnlyDirectional)
                flags |= ForwardLightingFlags::kForwardBaseOnlyDirectional;
        }
        AppendLightBlock(*loop, object, node, flags, vertexLit ? 0 : quality.pixelLightCount);
        if (!hasSubShader)
            continue;
        // Needs the light block just appended, so it cannot move above that call.
        if (shadowsOn && context.m_SharedData != nullptr)
            AddShadowReceivers(loop->m_Shadows, loop->GetLightBlock(static_cast<uint32_t>(index)),
                               context.m_SharedData->activeLights.lights, node, context.m_WorldToCamera,
                               quality.shadowDistance);
        const SubShader& subShader = form->GetSubShader(subShaderIndex);
        const bool objectVertexLit = (flags & ForwardLightingFlags::kVertexLit) != 0;
        // Fetched again for each object and not kept across iterations, as the next append may
        // move the block storage.
        const ForwardLightBlock& block = loop->GetLightBlock(static_cast<uint32_t>(index));
        const bool lightmapped = (flags & ForwardLightingFlags::kLightmapped) != 0;
        const bool hasPixelLights = block.pixelLightCount > 0;

        // Counting stops at 2 because only "one" or "several" matters. It needs a loop of its own,
        // since the first entry must already carry the several-passes flag when it is written.
        int32_t usable = 0;
        for (int32_t p = 0; p < subShader.GetPassCount() && usable < 2; ++p)
        {
            const ShaderPass& pass = *subShader.GetPass(p);
            usable += IsForwardPassUsable(quality.softVegetation, pass.m_PassFlags, pass.m_LightModeIndex, lightmapped,
                                          objectVertexLit, hasPixelLights, *material)
                          ? 1
                          : 0;
        }
        bool first = true;
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        {
            const ShaderPass& pass = *subShader.GetPass(p);
            if (!IsForwardPassUsable(quality.softVegetation, pass.m_PassFlags, pass.m_LightModeIndex, lightmapped,
                                     objectVertexLit, hasPixelLights, *material))
                continue;
            ForwardPassEntry entry;
            entry.objectIndex = static_cast<uint32_t>(index);
            entry.passFlags = (static_cast<uint32_t>(p) & ForwardPassBits::kPassIndexMask) |
                              ((static_cast<uint32_t>(pass.m_LightModeIndex) << ForwardPassBits::kLightModeShift) &
                               ForwardPassBits::kLightModeMask);
            if (first)
                entry.passFlags |= ForwardPassBits::kFirstPass;
            if (usable >= 2)
                entry.passFlags |= ForwardPassBits::kSeveralPasses;
            if (pass.m_Kind == ShaderPassKind::Grab &&
                GrabPasses::Prepare(loop->m_GrabPasses, pass, GetShaderPassContext()))
            {
                entry.passFlags |= ForwardPassBits::kGrabPass;
                // Recorded for the whole loop as well: the job count takes it into account, and
                // RenderForwardPasses releases the grabbed textures at the end because of it.
                loop->m_Flags |= ForwardLoopFlags::kGrabPass;
            }
            first = false;
            loop->m_Passes.push_back(entry);
        }
    }
    // The sort reads the objects through this pointer, so the array must not be resized from here
    // on.
    loop->m_SortContext.objects = loop->m_Objects.data();
    loop->m_SortContext.nodes = nodes.GetNodes();
    return loop;
}

void RenderForwardShaderLoop(RenderLoopContext& context, const RenderObjectList& objects, bool opaque,
                             bool afterDeferred, bool clearFirst, uint32_t setupFlags, bool vertexLit)
{
    using namespace ForwardShaderRenderLoopCpp;
    (void)setupFlags;
    const ForwardQualityValues quality = ReadForwardQualityValues();
    ForwardShaderRenderLoop* loop = PrepareForwardShaderLoop(context, objects, vertexLit);
    ForwardShadowState& shadows = loop->m_Shadows;
    // Shadow maps are rendered only when at least one receiver was recorded, for the main light or
    // for another one.
    if (!IsEmptyBox(shadows.m_MainShadow.m_ReceiverBounds) || !shadows.m_ShadowLights.empty())
    {
        // The scene needs no null test: receivers are recorded only when it exists, and without
        // them this branch is not entered.
        const ActiveLights& lights = context.m_SharedData->activeLights.lights;
        const ActiveLight* main = lights.hasMainLight && !lights.lights.empty() ? &lights.lights[0] : nullptr;
        ForwardShadows::PrepareForwardShadows(shadows, main);
        ForwardShadows::RenderForwardShadows(shadows, GetShaderPassContextOrFallback());
        // Draws look up shadow records only when this flag is set, so it is raised after rendering
        // and only if a shadow map came out of it.
        if (shadows.m_Any)
            loop->m_Flags |= ForwardLoopFlags::kShadows;
    }
    // Opaque sort mode 0 sorts by distance unless the device removes hidden surfaces itself, which
    // no device here reports.
    loop->m_SortContext.distanceSort = true;
    // The comparison objects hold the address of the loop's sort context, so the context must be
    // complete before this point and the loop must stay alive until the sort is done.
    JobFence sortFence =
        opaque ? ScheduleSortJob(loop->m_Passes.data(), loop->m_Passes.size(), ForwardOpaqueLess{&loop->m_SortContext})
               : ScheduleSortJob(loop->m_Passes.data(), loop->m_Passes.size(),
                                 ForwardTransparentLess{&loop->m_SortContext});
    RenderForwardPasses(*loop, sortFence, afterDeferred, clearFirst, opaque, quality);
}

// Translates the phase's pass kind into the separate switches of the loop. Each kind other than
// Transparent counts as opaque, and the clear and the after-deferred behavior belong to one kind
// each.
void RenderForwardPhase(RenderLoopContext& context, const RenderObjectList& objects, ForwardPassKind kind)
{
    const bool vertexLit = context.m_RenderingPath == static_cast<int32_t>(RenderingPath::VertexLit);
    const bool opaque = kind != ForwardPassKind::Transparent;
    const bool afterDeferred = kind == ForwardPassKind::OpaqueAfterDeferred;
    const bool clearFirst = kind == ForwardPassKind::OpaqueWithClear;
    // Bit 7 of the set-up flags marks the run after a deferred path.
    const uint32_t setupFlags = afterDeferred ? 128u : 0u;
    RenderForwardShaderLoop(context, objects, opaque, afterDeferred, clearFirst, setupFlags, vertexLit);
}

// Puts this loop into the table of render phases and replaces whatever the forward entry held
// before.
void InstallForwardShaderRenderLoop()
{
    GetRenderLoopPhases().forward = &RenderForwardPhase;
}
