/*
 * Draws a camera's opaque objects into a G-buffer, lights them in screen space and collects the
 * objects that have to be drawn forward instead. DoDeferredRenderLoop, installed as the deferred
 * phase, fills one DeferredRenderLoop per call. SortAndPrepareDeferredObjects sorts it and splits
 * off the forward objects, then RenderGBuffer creates and clears the targets and starts the
 * RenderGBufferJob jobs. Depth, reflections, lighting and, for LDR, a final copy follow in that
 * order, because each step reads what earlier ones wrote. The loop object is filled before the
 * jobs start and they read it as const, while each job changes its own scratch. The two material
 * slots live on between calls.
 */
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/ForwardLights.h"
#include "Runtime/Camera/RenderLoops/RenderLoopJobs.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSort.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/LightData/LightKeywords.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DeferredShadingRenderLoopCpp
{
constexpr ProfilerCategory kMarkerCategory = kProfilerCategoryRender;
constexpr int32_t kKeywordLODFadeCrossfade = 24;
constexpr int32_t kKeywordStereoCubemap = 31;
constexpr uint8_t kLODFadeModeCrossfade = 2;
constexpr uint8_t kLODFadeModeSpeedTree = 3;
// Lightmap indices from here up count as not lightmapped, yet the two reserved values differ. An
// index of 65534 is unlit in the baked-light test, but because it is not 65535 it still goes
// forward under NoFifthTarget.
constexpr uint16_t kFirstUnlitLightmapIndex = 65534;
constexpr uint16_t kNoBakedLightmapIndex = 65535;
constexpr int32_t kGBufferMinObjectsPerJob = 128;
constexpr int32_t kRendererOpenGLES3 = 11;
constexpr int32_t kRendererOpenGLCore = 17;
constexpr int32_t kDepthTextureFormat = 142;
constexpr uint32_t kResolvedDepthFlags = 4;
constexpr int32_t kLinearColorSpace = 1;
constexpr uint32_t kDrawNegativeScale = 1u << 15;
constexpr uint32_t kDrawLODCrossfade = 1u << 16;
// The low 15 bits of the draw flags hold the sub-shader index, and the two flags above take bits
// 15 and 16, so one word carries all three without overlap. Sub-shader 2 with negative scale gives
// 0x8002.
constexpr uint32_t kSubShaderIndexMask = 0x7FFFu;
// The camera target of the frame is bound with the G-buffer's flags; later binds keep the viewport.
constexpr uint32_t kBindKeepViewportNoColorLoad = kRTCallerKeepViewport | kRTCallerColorDontLoad;
// For targets that are cleared right after the bind, so neither old colour nor old depth has to be
// loaded.
constexpr uint32_t kBindKeepViewportNoLoad = kBindKeepViewportNoColorLoad | kRTCallerDepthDontLoad;

bool s_DynamicBatching = true;
// Both slots are filled by ResolveBuiltinMaterial and reused by later calls. They are references
// that may resolve to null, so readers have to check the result.
PPtr<Material> s_ShadingMaterial;
PPtr<Material> s_ReflectionsMaterial;

struct Markers
{
    ProfilerMarker gbuffer, finalPass, forwardToDepth, combineDepthNormals, copyDepth, gbufferJob;
    Markers()
    {
        ProfilerMarker::Create(gbuffer, kMarkerCategory, "RenderDeferred.GBuffer", 0);
        ProfilerMarker::Create(finalPass, kMarkerCategory, "RenderDeferred.FinalPass", 0);
        ProfilerMarker::Create(forwardToDepth, kMarkerCategory, "RenderDeferred.ForwardObjectsToDepth", 0);
        ProfilerMarker::Create(combineDepthNormals, kMarkerCategory, "RenderDeferred.CombineDepthNormals", 0);
        ProfilerMarker::Create(copyDepth, kMarkerCategory, "RenderDeferred.CopyDepth", 0);
        ProfilerMarker::Create(gbufferJob, kMarkerCategory, "RenderDeferred.GBufferJob", 0);
    }
};
// The markers are built on the first call. Initialisation of a function-local static is
// thread-safe in C++, which matters because RenderGBufferJob calls this too.
const Markers& GetMarkers()
{
    static const Markers s_Markers;
    return s_Markers;
}

struct PropertyIDs
{
    int32_t depth = FastPropertyName::ToID("_CameraDepthTexture");
    int32_t lastDepth = FastPropertyName::ToID("_LastCameraDepthTexture");
    int32_t gbuffer[kGBufferSlotCount] = {
        FastPropertyName::ToID("_CameraGBufferTexture0"), FastPropertyName::ToID("_CameraGBufferTexture1"),
        FastPropertyName::ToID("_CameraGBufferTexture2"), FastPropertyName::ToID("_CameraGBufferTexture3"),
        FastPropertyName::ToID("_CameraGBufferTexture4")};
    int32_t lightBuffer = FastPropertyName::ToID("_LightBuffer");
    int32_t stencilNonBackground = FastPropertyName::ToID("_StencilNonBackground");
};
const PropertyIDs& GetPropertyIDs()
{
    static const PropertyIDs s_IDs;
    return s_IDs;
}

// The slot's material when its mode is on and its shader has the passes; else null.
Material* ResolveBuiltinMaterial(int32_t slotKind, PPtr<Material>& slot, int32_t minimumPasses, bool needsMode)
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(slotKind);
    // Only the reflections lookup passes needsMode: its mode 0 switches the feature off. The
    // shading lookup ignores the mode.
    if (needsMode && entry.m_Mode == 0)
        return nullptr;
    UpdateBuiltinShaderMaterial(entry, slot, minimumPasses);
    Material* material = slot.Resolve();
    // The material counts only if its shader is the very one the settings entry names. A slot
    // still holding a material for another shader is reported as null, as if the feature were
    // missing.
    if (material == nullptr || material->GetShader() == nullptr ||
        material->GetShader()->GetInstanceID() != entry.m_Shader.instanceID)
        return nullptr;
    return material;
}

// Returns null when the object's slot lies beyond the node's materials, so with two materials slot
// 2 gives null. RenderGBufferJob skips such objects.
const SharedMaterialData* MaterialOf(const RenderNode& node, const RenderObjectData& object)
{
    const uint32_t slot = object.GetMaterialSlot();
    return slot < static_cast<uint32_t>(node.materialCount) ? node.materials[slot].sharedMaterialData : nullptr;
}

// An index already stored on the object wins; otherwise the shader's table for the Deferred pass
// type decides. A negative result means the object cannot be drawn deferred. The sort and the
// G-buffer job both call this, so they reach the same answer for an object.
int32_t DeferredSubShader(const RenderObjectData& object)
{
    if (object.subShaderIndex >= 0)
        return object.subShaderIndex;
    const ShaderLabShader* form = object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
    if (form == nullptr)
        return -1;
    return form->m_PassTypeSubShader[GetPassTypeBitOfLightMode(static_cast<int32_t>(ShaderPassType::Deferred))];
}

LightProbeMode ProbeModeOf(const RenderNode& node)
{
    return static_cast<LightProbeMode>((node.rendererFlags & RendererFlags::kLightProbeUsageMask) >>
                                       RendererFlags::kLightProbeUsageShift);
}

// Elements 0 to 2 hold the minima and 3 to 5 the maxima. The array has to start inverted, with
// +infinity below and -infinity above, so that the first box replaces the start values. A centre
// of 5 with extent 2 then gives 3 and 7 on that axis.
void GrowBounds(float bounds[6], const AABB& box)
{
    const Vector3f low = box.m_Center - box.m_Extent;
    const Vector3f high = box.m_Center + box.m_Extent;
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        bounds[axis] = std::min(bounds[axis], low[axis]);
        bounds[axis + 3] = std::max(bounds[axis + 3], high[axis]);
    }
}

// Travels through the batcher as untyped user data. RenderGBufferJob keeps a single instance
// outside its loop, so the address given to SetPass stays valid from one object to the next.
struct PassApply
{
    const SharedMaterialData* material;
    ShaderPass* pass;
};
// The cast relies on userData pointing at a PassApply; SetPass in RenderGBufferJob has to hand
// over exactly that type with this callback.
bool ApplyDeferredPass(GfxDevice& device, ShaderPassContext& passContext, void* userData, BatchPassPrograms*)
{
    const auto& apply = *static_cast<const PassApply*>(userData);
    return apply.material->ApplyPass(device, *apply.pass, passContext);
}

void SetDepthTexture(ShaderPassContext& passContext, TextureID texture, int32_t width, int32_t height)
{
    const PropertyIDs& ids = GetPropertyIDs();
    // Both names get the same texture and size, so shaders reading either one see the same depth.
    for (int32_t name : {ids.depth, ids.lastDepth})
    {
        ShaderTextureName textureName(name);
        // The clamp applies to the divisor alone: a width of 1920 gives a texel size of 1/1920,
        // while a width of 0 gives 1 instead of a division by zero.
        passContext.properties.SetTextureWithExplicitSize(textureName, texture, width, height,
                                                          1.0f / static_cast<float>(std::max(width, 1)),
                                                          1.0f / static_cast<float>(std::max(height, 1)));
    }
}

void SetGlobalRenderTexture(ShaderPassContext& passContext, int32_t name, const Texture& texture)
{
    ShaderTextureName textureName(name);
    const ShaderTextureFacts facts = GetShaderTextureFacts(texture);
    passContext.properties.SetTexture(textureName, &facts);
}

// An explicit depth buffer wins over the target's own. With neither, the result is null.
RenderSurfaceBase* DepthOf(RenderTexture* target, RenderSurfaceBase* depthOverride)
{
    if (depthOverride != nullptr)
        return depthOverride;
    return target != nullptr ? target->GetDepthSurface().object : nullptr;
}

RenderSurfaceBase* ColorOf(RenderTexture* target)
{
    return target != nullptr ? target->GetColorSurface().object : nullptr;
}

// The camera target's depth copied into a depth texture of its own (OpenGL ES 3 and core only).
RenderTexture* CopyDeferredDepth(GfxDevice& device, CameraStackRenderingState& stack, RenderTexture* target)
{
    const int32_t renderer = device.GetRenderer();
    // On other renderers the null result makes DoDeferredRenderLoop publish the camera target's
    // own texture as the depth texture. With a copy, shaders read a different texture from the
    // depth surface that RenderDeferredLighting is handed.
    if ((renderer != kRendererOpenGLES3 && renderer != kRendererOpenGLCore) || target == nullptr)
        return nullptr;
    ProfilerMarkerScope marker(GetMarkers().copyDepth);
    RenderTexture* copy = stack.GetOrCreateBuiltinRenderTexture(kBuiltinTextureDeferredDepth, -1, -1,
                                                                target->GetDepthFormat(), kDepthTextureFormat,
                                                                kResolvedDepthFlags, 1);
    if (copy == nullptr)
        return nullptr;
    copy->SetName("Deferred Depth");
    copy->SetFilterMode(kTexFilterNearest);
    // Copies the depth as it is at this moment. Whatever should appear in the depth texture has to
    // be drawn before this call.
    device.ResolveDepthSurface(target->GetDepthSurface(), copy->GetDepthSurface());
    return copy;
}
} // namespace DeferredShadingRenderLoopCpp

// Projects the box's half extents onto the view axis to find how far the object reaches towards
// the camera. With extent (1, 2, 3), axis (0, 0, 1) and view depth 52 the near side lies at 49, so
// at a shadow distance of 50 the object still counts although its centre is beyond. The absolute
// values make the result independent of the axis signs.
bool IsDeferredShadowReceiver(const RenderObjectData& object, const RenderNode& node, const Vector3f& forwardAxis,
                              float shadowDistance)
{
    const Vector3f& extent = node.worldAABB.m_Extent;
    const float reach = extent.x * std::fabs(forwardAxis.x) + extent.y * std::fabs(forwardAxis.y) +
                        extent.z * std::fabs(forwardAxis.z);
    const bool inside = object.viewDepth <= shadowDistance || object.viewDepth - reach <= shadowDistance;
    return inside && (node.rendererFlags & RendererFlags::kReceiveShadows) != 0;
}

void GrowDeferredReceiverBounds(float bounds[6], const AABB& box)
{
    DeferredShadingRenderLoopCpp::GrowBounds(bounds, box);
}

void PadDeferredReceiverBounds(float bounds[6])
{
    constexpr float kReceiverBoundsMargin = 0.01f;
    // Testing one axis is enough, since GrowBounds widens all three together. Bounds that no box
    // has touched stay inverted and keep meaning "no receivers". A flat receiver at height 0
    // becomes -0.01 to 0.01 and so gains some thickness.
    if (bounds[0] <= bounds[3])
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            bounds[axis] -= kReceiverBoundsMargin;
            bounds[axis + 3] += kReceiverBoundsMargin;
        }
}

LayerStencilBits::LayerStencilBits()
{
    // A value of -1 marks a layer without a stencil bit. Zero would not do, as it is a valid bit
    // number.
    std::fill(std::begin(bits), std::end(bits), static_cast<int8_t>(-1));
}

// Hands out stencil bits from the top of the layer range downwards, in ascending layer order. For
// a mask with layers 2 and 4, layer 2 gets bit kLayerBits - 1 and layer 4 gets kLayerBits - 2.
LayerStencilBits BuildLayerStencilBits(uint32_t layerMask)
{
    LayerStencilBits table;
    table.mask = layerMask;
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        if ((layerMask & (1u << layer)) == 0)
            continue;
        if (table.count < GBufferStencil::kLayerBits)
            table.bits[layer] = static_cast<int8_t>(GBufferStencil::kLayerBits - 1 - table.count);
        // Counting goes on after the bits run out, so count is the number of layers in the mask
        // and can exceed kLayerBits. The surplus layers keep -1.
        ++table.count;
    }
    return table;
}

// Finds the layers that at least one light leaves out, by intersecting the culling masks and
// inverting the result. Masks 0xFFFFFFFF and 0xFFFFFFFD give 0x2, which is layer 1. No lights at
// all means nothing is excluded.
uint32_t ComputeExcludedLayerMask(const uint32_t* cullingMasks, size_t count)
{
    if (count == 0)
        return 0;
    uint32_t all = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i)
        if (cullingMasks[i] != 0)
            all &= cullingMasks[i];
    return ~all;
}

// Builds the value an object writes into the stencil. kCovered is always present, and the final
// pass uses it to tell drawn pixels from background. The other bits record missing baked lighting
// and a layer that some light excludes.
uint32_t GetGBufferStencilReference(const RenderNode& node, const LayerStencilBits& layers)
{
    using namespace DeferredShadingRenderLoopCpp;
    uint32_t reference = GBufferStencil::kCovered;
    if (node.lightmapIndex >= kFirstUnlitLightmapIndex &&
        static_cast<int32_t>(ProbeModeOf(node)) <= static_cast<int32_t>(LightProbeMode::Ambient))
        reference |= GBufferStencil::kNotLightmapped;
    // Both tests are needed: the first keeps the index inside the table, the second prevents a
    // shift by -1, which is undefined.
    if (node.layer < 32 && layers.bits[node.layer] >= 0)
        reference |= 1u << layers.bits[node.layer];
    return reference;
}

bool DeferredSortsByDistance(OpaqueSortMode mode, bool hiddenSurfaceRemoval)
{
    if (mode == OpaqueSortMode::FrontToBack)
        return true;
    if (mode == OpaqueSortMode::NoDistanceSort)
        return false;
    // For the remaining mode the GPU decides. Hardware with hidden surface removal discards
    // covered fragments by itself, so front-to-back order gains little there and grouping by state
    // is preferred.
    return !hiddenSurfaceRemoval;
}

// Orders by sorting key, then queue, then optionally coarse distance, and only then by state, so
// that objects which can share a batch end up side by side. Static batched objects come before the
// others within a group. The operands are indices into objects, and std::sort needs this to stay a
// strict ordering: equal objects must return false both ways.
bool DeferredObjectSorter::operator()(uint32_t ia, uint32_t ib) const
{
    const RenderObjectData& a = objects[ia];
    const RenderObjectData& b = objects[ib];
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    // The top byte of a float holds the sign and the upper seven exponent bits, so each value
    // covers a factor of four: 0.5 up to 2 gives 0x3F, 2 up to 8 gives 0x40. Objects at 3 and 7
    // therefore tie and can still be grouped by state. The memcpy reads the bits without breaking
    // aliasing rules.
    auto topByte = [](float distance) {
        uint32_t word = 0;
        std::memcpy(&word, &distance, sizeof(word));
        return word >> 24;
    };
    if (sortByDistance && topByte(a.sortDistance) != topByte(b.sortDistance))
        return topByte(a.sortDistance) < topByte(b.sortDistance);
    const RenderNode& na = nodes[a.nodeIndex];
    const RenderNode& nb = nodes[b.nodeIndex];
    const bool batchedA = na.staticBatchSubMeshCount != 0;
    const bool batchedB = nb.staticBatchSubMeshCount != 0;
    // Within the static batches the last key is the first sub-mesh, so pieces with the same
    // material and block word follow one another in batch order.
    if (batchedA && batchedB)
    {
        if (a.materialKey != b.materialKey)
            return a.materialKey < b.materialKey;
        if (na.blockWord0 != nb.blockWord0)
            return static_cast<int32_t>(na.blockWord0) < static_cast<int32_t>(nb.blockWord0);
        return na.staticBatchFirstSubMesh < nb.staticBatchFirstSubMesh;
    }
    if (batchedA != batchedB)
        return batchedA;
    // Packs the baked index into the low half and the realtime index into the high half: 3 and 1
    // give 0x00010003. RenderGBufferJob packs its draw state the same way, so the runs formed here
    // match the states compared there.
    const uint32_t lightmapsA = na.lightmapIndex | (static_cast<uint32_t>(na.realtimeLightmapIndex) << 16);
    const uint32_t lightmapsB = nb.lightmapIndex | (static_cast<uint32_t>(nb.realtimeLightmapIndex) << 16);
    if (lightmapsA != lightmapsB)
        return lightmapsA < lightmapsB;
    if (a.materialKey != b.materialKey)
        return a.materialKey < b.materialKey;
    if (a.instancingKey != b.instancingKey)
        return a.instancingKey > b.instancingKey;
    return a.sortDistance > b.sortDistance;
}

// Applies the sRGB curve to red, green and blue when the project is linear and leaves alpha alone.
// An input of 0.5 becomes about 0.214.
Vector4f AmbientForColorSpace(const Vector4f& color, bool linear)
{
    if (!linear)
        return color;
    auto toLinear = [](float x) {
        if (x <= 0.04045f)
            return x / 12.92f;
        if (x < 1.0f)
            return std::pow((x + 0.055f) / 1.055f, 2.4f);
        if (x == 1.0f)
            return 1.0f;
        // The sRGB curve is defined up to 1, so brighter values use a plain power: 2 becomes about
        // 4.59.
        return std::pow(x, 2.2f);
    };
    return Vector4f(toLinear(color.x), toLinear(color.y), toLinear(color.z), color.w);
}

DeferredRenderLoop::DeferredRenderLoop(RenderLoopContext& context)
    : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc), m_Context(&context), m_Objects(kMemTempJobAlloc),
      m_ForwardFlags(kMemTempJobAlloc), m_SortedIndices(kMemTempJobAlloc)
{
    // The loop holds its own reference to the context, given back in the destructor, so the
    // context stays alive as long as a job can still read it through the loop.
    RetainRenderLoopContext(context);
    const float infinity = std::numeric_limits<float>::infinity();
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        // Inverted start values, as GrowBounds requires. If they are still inverted after the
        // sort, no object received shadows.
        m_ReceiverBounds[axis] = infinity;
        m_ReceiverBounds[axis + 3] = -infinity;
    }
}

DeferredRenderLoop::~DeferredRenderLoop()
{
    ReleaseRenderLoopContextReference(m_Context);
}

// Holds what one job needs: the half-open range from first to end, counted in sorted positions,
// and a context reference of its own.
DeferredRenderLoopScratch::DeferredRenderLoopScratch(RenderLoopContext* context, int32_t first, int32_t end)
    : GfxDeviceAsyncCommand::ArgScratch(kMemTempJobAlloc), m_Context(context), m_First(first), m_End(end)
{
    if (m_Context != nullptr)
        RetainRenderLoopContext(*m_Context);
    // Each job works on a copy of the pass context, so its keyword and texture changes reach
    // neither the global one nor other jobs. The copy is made when the scratch is constructed;
    // later changes to the global context do not arrive here.
    if (const ShaderPassContext* global = GetShaderPassContext())
        m_PassContext.CopyFrom(*global);
}

DeferredRenderLoopScratch::~DeferredRenderLoopScratch()
{
    ReleaseRenderLoopContextReference(m_Context);
}

void DeferredRenderLoopScratch::ReleaseJobResources()
{
    // The member is cleared before the reference is given back, so the destructor cannot release
    // the same reference a second time.
    RenderLoopContext* context = m_Context;
    m_Context = nullptr;
    ReleaseRenderLoopContextReference(context);
    GfxDeviceAsyncCommand::ArgScratch::ReleaseJobResources();
}

// Produces everything the jobs read: the sorted order, the forward flags, the receiver bounds and
// the layer bits. The baked-light flag, shadowmask mode and excluded layers have to be set on the
// loop before this call.
void SortAndPrepareDeferredObjects(DeferredRenderLoop& loop, bool sortByDistance)
{
    using namespace DeferredShadingRenderLoopCpp;
    const RenderNodeQueue& nodes = *loop.m_Context->m_Nodes;
    const auto count = static_cast<uint32_t>(loop.m_Objects.size());
    loop.m_SortedIndices.resize_uninitialized(count);
    // The array was resized without initialisation, so it must be filled before the sort reads it.
    // Sorting indices leaves the larger object records where they are.
    for (uint32_t i = 0; i < count; ++i)
        loop.m_SortedIndices[i] = i;
    std::sort(loop.m_SortedIndices.begin(), loop.m_SortedIndices.end(),
              DeferredObjectSorter{loop.m_Objects.data(), nodes.GetNodes(), sortByDistance});
    // Flags are indexed by sorted position, not by object index. If object 7 sorts first, its flag
    // is element 0.
    loop.m_ForwardFlags.assign(count, 0);
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the distance is 0, which leaves only objects reaching the camera
    // plane as shadow receivers.
    const float shadowDistance =
        quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadowDistance : 0.0f;
    const Matrix4x4f& view = loop.m_Context->m_WorldToCamera;
    // The third row of the view matrix is the camera's z axis in world space. The camera looks
    // along negative z in view space, so negating the row gives the forward direction.
    const Vector3f forwardAxis(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2));
    uint32_t usedLayers = 0;
    for (uint32_t position = 0; position < count; ++position)
    {
        const RenderObjectData& object = loop.m_Objects[loop.m_SortedIndices[position]];
        const RenderNode& node = nodes.GetNode(object.nodeIndex);
        const bool receiver = IsDeferredShadowReceiver(object, node, forwardAxis, shadowDistance);
        // This comes before the choice between deferred and forward, so the bounds also enclose
        // receivers that are drawn forward.
        if (receiver)
            GrowBounds(loop.m_ReceiverBounds, node.worldAABB);
        bool toForward = DeferredSubShader(object) < 0;
        if (!toForward)
        {
            const bool lightmapped = node.lightmapIndex < kFirstUnlitLightmapIndex;
            // Two cases force an object forward although its shader has a deferred pass. One is a
            // subtractive main light on an object that has a lightmap or uses more than the
            // ambient probe. The other is a shadowmask without a fifth target to store it, for
            // objects with any lightmap index other than 65535.
            toForward = (loop.m_MainLightBaked &&
                         (lightmapped || static_cast<int32_t>(ProbeModeOf(node)) > static_cast<int32_t>(LightProbeMode::Ambient))) ||
                        (loop.m_ShadowmaskMode == ShadowmaskMode::NoFifthTarget && node.lightmapIndex != kNoBakedLightmapIndex);
            // Set only for objects that do have a deferred pass. Those without one need no flag,
            // because the job gets the same negative sub-shader index and skips them.
            if (toForward)
                loop.m_ForwardFlags[position] = 1;
        }
        if (toForward)
        {
            // Objects are appended in sorted order, so the forward list keeps the grouping made
            // above.
            if (loop.m_ForwardObjects != nullptr)
                loop.m_ForwardObjects->push_back(object);
            loop.m_ForwardReceivesShadows |= receiver;
            continue;
        }
        if (node.layer < 32)
            usedLayers |= 1u << node.layer;
    }
    // Stencil bits are few, so they go only to layers that a light excludes and that a deferred
    // object actually uses.
    loop.m_LayerStencilBits = BuildLayerStencilBits(usedLayers & loop.m_ExcludedLayers);
}

void RenderGBufferJob(GfxDeviceAsyncCommand::ArgScratch& base, GfxDeviceAsyncCommand::Arg& arg)
{
    using namespace DeferredShadingRenderLoopCpp;
    // Several of these jobs may run over the same loop, which is why it is taken as const here and
    // all changes go into the scratch.
    auto& scratch = static_cast<DeferredRenderLoopScratch&>(base);
    const auto& loop = static_cast<const DeferredRenderLoop&>(arg);
    ProfilerMarkerScope marker(GetMarkers().gbufferJob);
    GfxDevice& device = *scratch.m_Device;
    ShaderPassContext& passContext = scratch.m_PassContext;
    const RenderNodeQueue& nodes = *loop.m_Context->m_Nodes;
    constexpr bool kInstancing = true;
    constexpr bool kForceSingleDraws = false;
    {
        // The batcher is declared before the state caches built on it and so outlives them. The
        // block ends before the keyword and backface resets at the bottom.
        DrawBatcher batcher(device, nodes, loop.m_DynamicBatching, kInstancing, kForceSingleDraws);
        LightmapSTStateCache lightmapST(batcher);
        LODFadeStateCache lodFade(batcher);
        LightProbeStateCache probes(batcher, loop.m_LightingEnvironment, passContext);
        BatchDrawState previous;
        // Until the first draw there is no previous state to compare with, so the first object
        // always counts as different and sets up its pass.
        bool any = false;
        PassApply currentApply{nullptr, nullptr};
        SharedLightmapSettingsData* lightmaps = nullptr;
        // The shared data stays acquired until after the last flush, since queued draws may use
        // its textures. Without lightmap settings the lightmap setup is skipped.
        if (LightmapSettings* settings = GetLightmapSettingsPtr())
            lightmaps = settings->AcquireSharedData();
        // The black cubes are bound in this job's copy of the pass context, so forward objects
        // drawn later keep their own reflection probes.
        if (loop.m_ReflectionsEnabled)
        {
            // The reflections pass lights every pixel's reflection: none in the surfaces.
            passContext.properties.SetTextureWithDimension(FastPropertyName::ToID("quarn_SpecCube0"),
                                                           GetBlackCubeTextureID(), kTexDimCube, 0);
            passContext.properties.SetTextureWithDimension(FastPropertyName::ToID("quarn_SpecCube1"),
                                                           GetBlackCubeTextureID(), kTexDimCube, 0);
        }
        for (int32_t position = scratch.m_First; position < scratch.m_End; ++position)
        {
            if (loop.m_ForwardFlags[static_cast<size_t>(position)] != 0)
                continue;
            const RenderObjectData& object = loop.m_Objects[loop.m_SortedIndices[static_cast<size_t>(position)]];
            const int32_t subShaderIndex = DeferredSubShader(object);
            const ShaderLabShader* form = object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
            const RenderNode& node = nodes.GetNode(object.nodeIndex);
            const SharedMaterialData* material = MaterialOf(node, object);
            // An object without a usable sub-shader or material draws nothing in this job.
            if (subShaderIndex < 0 || form == nullptr || material == nullptr || subShaderIndex >= form->GetSubShaderCount())
                continue;
            // The fade, lightmap and probe values belong to the object about to be queued, so they
            // are set before its AddDraw.
            lodFade.Set(node.lodFade, node.lodFadeMode);
            lightmapST.Set(node);
            // Without blended probes an object takes the ambient probe, as the forward base pass does.
            ObjectProbeInput probeInput;
            probeInput.mode = LightProbeMode::Ambient;
            const LightProbeMode mode = ProbeModeOf(node);
            // The probe evaluation comes last, so it runs only for objects that have no lightmap,
            // want blended probes and hold a valid sample. If any part fails the mode stays
            // Ambient.
            if (node.lightmapIndex >= kFirstUnlitLightmapIndex && mode >= LightProbeMode::Baked &&
                mode <= LightProbeMode::BakedAndRealtime && node.lightProbeSample.valid != 0 &&
                EvaluateLightProbeTetrahedron(loop.m_LightingEnvironment, node.worldAABB.m_Center,
                                              node.lightProbeSample.tetrahedronIndex, probeInput.record))
                probeInput.mode = mode;
            probes.Set(probeInput);
            const SubShader& subShader = form->GetSubShader(subShaderIndex);
            for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
            {
                ShaderPass* pass = subShader.GetPass(p);
                // A sub-shader can hold several passes, and each one with the Deferred light mode
                // gets a draw of its own.
                if (pass->m_LightModeIndex != static_cast<int32_t>(ShaderPassType::Deferred))
                    continue;
                BatchDrawState state;
                state.materialData = material;
                state.shaderPass = pass;
                // One word collects whatever forces a change of keyword or winding. Sub-shader 1
                // on a mirrored, crossfading object gives 0x18001.
                state.sortFlags = (static_cast<uint32_t>(subShaderIndex) & kSubShaderIndexMask) |
                                  ((node.transformType & TransformTypeFlags::kOddNegativeScale) != 0 ? kDrawNegativeScale : 0u) |
                                  (node.lodFadeMode == kLODFadeModeCrossfade || node.lodFadeMode == kLODFadeModeSpeedTree
                                       ? kDrawLODCrossfade
                                       : 0u);
                state.lightmapIndices =
                    static_cast<uint32_t>(node.lightmapIndex) | (static_cast<uint32_t>(node.realtimeLightmapIndex) << 16);
                // The stencil value is part of the compared state, because one batch is drawn with
                // one reference value.
                state.stencilReference = GetGBufferStencilReference(node, loop.m_LayerStencilBits);
                const uint8_t difference = any ? CompareDrawState(state, previous) : 1;
                if (difference != 0)
                {
                    // Queued draws belong to the old state, so they go out before any keyword,
                    // winding, texture or pass is changed below. The comparison result doubles as
                    // the flush reason.
                    batcher.Flush(static_cast<BatchFlushReason>(difference));
                    previous = state;
                    any = true;
                    if ((state.sortFlags & kDrawLODCrossfade) != 0)
                        passContext.keywords.Enable(kKeywordLODFadeCrossfade);
                    else
                        passContext.keywords.Disable(kKeywordLODFadeCrossfade);
                    // A mirroring transform reverses the triangle winding, so without this the
                    // wrong faces would be culled.
                    SetOddNegativeScale(device, (state.sortFlags & kDrawNegativeScale) != 0);
                    if (lightmaps != nullptr)
                        LightKeywords::SetupLightmapKeywordsAndTextures(
                            *lightmaps, state.lightmapIndices, passContext,
                            scratch.m_ShadowmaskMode == ShadowmaskMode::FifthTarget);
                    BatchPassFacts facts;
                    facts.materialData = material;
                    facts.shaderChannels = BatchPassPrograms::kUnknownChannels;
                    facts.dynamicBatchingCapable = true;
                    facts.forbidsBatching = object.shader->GetDisableBatching() != 0;
                    facts.hasInstancingVariant = pass->m_HasInstancingVariant;
                    // The batcher was given this object's address, so it may change only after the
                    // flush above.
                    currentApply = PassApply{material, pass};
                    batcher.SetPass(passContext, facts, (material->flags & SharedMaterialData::kInstancing) != 0,
                                    &ApplyDeferredPass, &currentApply);
                    // The stencil comes from here and not from the material's pass:
                    // DoDeferredRenderLoop turns applyStencilState off before the jobs are
                    // created. Bits the device reserves in the reference are merged in.
                    device.SetStencilState(scratch.m_StencilState,
                                           static_cast<int32_t>(state.stencilReference | device.GetStencilRefBits()));
                }
                batcher.AddDraw(object.nodeIndex, object.subMeshIndex);
            }
        }
        // Sends out the draws still queued; this has to happen before the lightmap data is
        // released.
        batcher.Flush(BatchFlushReason::LoopEnd);
        if (lightmaps != nullptr)
            lightmaps->Release();
    }
    passContext.keywords.Disable(kKeywordLODFadeCrossfade);
    device.SetUserBackfaceMode(false);
}

// Creates, clears and fills the G-buffer. Returns the number of targets in use, or 0 with every
// slot null if it could not be set up, in which case the caller draws forward.
int32_t RenderGBuffer(DeferredRenderLoop& loop, RenderTexture* cameraTarget, RenderTexture* gbuffer[kGBufferSlotCount],
                      ShadowmaskMode shadowmaskMode, bool mainLightBaked, RenderSurfaceBase* depthOverride)
{
    using namespace DeferredShadingRenderLoopCpp;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    ProfilerMarkerScope marker(GetMarkers().gbuffer);
    GfxProfileScope gpuScope(device, GetMarkers().gbuffer);
    device.SetUserBackfaceMode(false);
    for (int32_t slot = 0; slot < kGBufferSlotCount; ++slot)
        gbuffer[slot] = nullptr;
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    Camera* camera = loop.m_Context->m_Camera;
    if (stack == nullptr || camera == nullptr)
        return 0;

    StencilStateDesc stencilDesc;
    stencilDesc.stencilEnable = true;
    stencilDesc.readMask = 255;
    stencilDesc.writeMask = GBufferStencil::kWriteMask;
    // Every fragment that passes the depth test replaces the stencil value, so each pixel ends up
    // with the reference of its front-most deferred object, limited to the write mask.
    stencilDesc.front.func = stencilDesc.back.func = CompareFunction::Always;
    stencilDesc.front.passOp = stencilDesc.back.passOp = 2; // replace
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);

    const int32_t colorFormat = caps.m_DefaultFormats[kDefaultFormatColor];
    // If the device cannot render to the packed format without a substitute, both slots that use
    // it fall back to the linear form of the default colour format.
    const int32_t packed = caps.IsFormatSupported(kGBufferPackedFormat, kFormatUsageRender, kFormatNoFallback)
                               ? kGBufferPackedFormat
                               : GetLinearFormat(colorFormat);
    const int32_t formats[kGBufferSlotCount] = {colorFormat, colorFormat, packed, packed, GetLinearFormat(colorFormat)};
    const int32_t kinds[kGBufferSlotCount] = {kBuiltinTextureGBuffer0, kBuiltinTextureGBuffer1, kBuiltinTextureGBuffer2,
                                              kBuiltinTextureGBuffer3, kBuiltinTextureGBuffer4};
    const int32_t count = shadowmaskMode == ShadowmaskMode::FifthTarget ? kGBufferSlotCount : kGBufferSlotsWithoutShadowmask;
    for (int32_t slot = 0; slot < count; ++slot)
    {
        // In HDR the camera target itself serves as the light buffer, so light accumulates there
        // directly and no final copy is needed. In LDR this slot gets a texture of its own.
        if (slot == kGBufferLightBufferSlot && loop.m_HDR)
        {
            gbuffer[slot] = cameraTarget;
            continue;
        }
        RenderTexture* texture =
            stack->GetOrCreateBuiltinRenderTexture(kinds[slot], -1, -1, kRTDepthNone, formats[slot], 0, 1);
        if (texture == nullptr || !texture->GetColorSurface().IsValid())
        {
            // A G-buffer without all its targets is no G-buffer: this frame draws forward.
            for (int32_t made = 0; made < kGBufferSlotCount; ++made)
                gbuffer[made] = nullptr;
            return 0;
        }
        texture->SetName("Deferred GBuffer");
        texture->SetFilterMode(kTexFilterNearest);
        gbuffer[slot] = texture;
    }

    RenderSurfaceBase* depth = DepthOf(cameraTarget, depthOverride);
    const uint32_t cameraClear = camera->GetClearFlags();
    // A camera that clears nothing relies on existing depth, so depth is loaded and kept, and only
    // the colour targets are cleared.
    const bool clearsNothing = cameraClear == static_cast<uint32_t>(kCameraClearNothing);
    const uint32_t bindFlags = clearsNothing ? kBindKeepViewportNoColorLoad : kBindKeepViewportNoLoad;
    const uint32_t clearFlags = clearsNothing ? kGfxClearColor : kGfxClearAll;
    const int32_t slice = device.GetStereoRenderMode() >= 2 ? -1 : 0;
    if (loop.m_HDR)
    {
        RenderSurfaceBase* color = ColorOf(cameraTarget);
        SetActiveRenderTargets(1, &color, depth, cameraTarget, 0, -1, slice, bindFlags);
        // The camera target doubles as the light buffer here, so it is cleared the camera's way
        // and left out of the zero clears below.
        camera->Clear();
    }
    RenderSurfaceBase* all[kGBufferSlotCount] = {};
    for (int32_t slot = 0; slot < count; ++slot)
        all[slot] = ColorOf(gbuffer[slot]);
    // Tracks whether depth has been dealt with, so the clears below do not wipe it again. In HDR
    // the camera's own clear above has taken care of it.
    bool clearedDepth = loop.m_HDR;
    if (count == kGBufferSlotCount)
    {
        SetActiveRenderTargets(1, &all[kGBufferShadowmaskSlot], depth, gbuffer[kGBufferShadowmaskSlot], 0, -1, slice,
                               bindFlags);
        // The shadowmask target is cleared to 1 while the others take 0, so it needs a separate
        // clear. In LDR with a clearing camera this one also clears depth and stencil, and the
        // next one is reduced to colour.
        BlitToCurrentTarget(clearsNothing || clearedDepth ? kGfxClearColor : kGfxClearAll,
                            ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0, 1.0f);
        clearedDepth = true;
    }
    // In HDR the count stops before the light buffer slot, which would otherwise lose the
    // background the camera has just cleared it to.
    const int32_t clearCount = loop.m_HDR ? kGBufferLightBufferSlot : kGBufferSlotsWithoutShadowmask;
    const uint32_t setFlags = clearedDepth ? kGfxClearColor : clearFlags;
    if (device.GetStereoRenderMode() == 1)
    {
        for (int32_t slot = 0; slot < clearCount; ++slot)
        {
            SetActiveRenderTargets(1, &all[slot], depth, gbuffer[slot], 0, -1, slice, bindFlags);
            // The targets are cleared one at a time in this stereo mode, and only slot 0 may carry
            // the depth flags.
            BlitToCurrentTarget(slot == 0 ? setFlags : kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
        }
    }
    else
    {
        SetActiveRenderTargets(static_cast<uint32_t>(clearCount), all, depth, gbuffer[0], 0, -1, slice, bindFlags);
        BlitToCurrentTarget(setFlags, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
    }
    // The clears above may have left fewer targets bound than the jobs draw to. This bind omits
    // the don't-load flags, since the cleared contents have to survive it.
    if (clearCount != count || device.GetStereoRenderMode() == 1)
        SetActiveRenderTargets(static_cast<uint32_t>(count), all, depth, gbuffer[0], 0, -1, slice, kRTCallerKeepViewport);
    device.SetViewMatrix(loop.m_Context->m_WorldToCamera);

    camera->ExecuteCommandBuffers(kCameraEventBeforeGBuffer);
    const auto objectCount = static_cast<int32_t>(loop.m_SortedIndices.size());
    dynamic_array<RenderJobRange> ranges(kMemTempJobAlloc);
    // The range covers forward objects too, which the jobs skip, so a job may draw fewer objects
    // than it is given. The lower limit of 1 rules out a minimum of zero items per job.
    SplitRenderJobs(objectCount, GetRenderJobCountFor(device, objectCount, false),
                    std::max(device.GetMinItemsPerRenderJob(), 1), ranges);
    const auto jobCount = static_cast<int32_t>(ranges.size());
    // With nothing to draw no job starts, but the targets are cleared already and both command
    // buffer events still run.
    if (jobCount > 0)
    {
        auto** scratches = static_cast<GfxDeviceAsyncCommand::ArgScratch**>(
            QUARN_MALLOC(kMemTempJobAlloc, sizeof(GfxDeviceAsyncCommand::ArgScratch*) * static_cast<size_t>(jobCount)));
        for (int32_t i = 0; i < jobCount; ++i)
        {
            // The scratches are constructed here, before any job starts, so all of them copy the
            // pass context in the same state.
            auto* scratch = QUARN_NEW_ARGS(DeferredRenderLoopScratch, kMemTempJobAlloc, loop.m_Context, ranges[i].first,
                                           ranges[i].end);
            scratch->m_StencilState = stencil;
            scratch->m_ShadowmaskMode = shadowmaskMode;
            scratch->m_MainLightBaked = mainLightBaked;
            scratches[i] = scratch;
        }
        JobFence ready;
        ExecuteAsyncCommandJobs(device, jobCount, &RenderGBufferJob, scratches, loop, ready);
        // Gives up this function's reference to each scratch. The array holds only pointers and is
        // freed separately.
        for (int32_t i = 0; i < jobCount; ++i)
            scratches[i]->Release();
        FreeWithLabel(scratches, kMemTempJobAlloc);
    }
    camera->ExecuteCommandBuffers(kCameraEventAfterGBuffer);
    return count;
}

namespace DeferredShadingRenderLoopCpp
{
// The LDR light buffer into the camera target over the covered pixels.
void RenderDeferredFinalPass(DeferredRenderLoop& loop, Material& material, RenderTexture* cameraTarget,
                             RenderTexture* lightBuffer, RenderSurfaceBase* depthOverride)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.m_Context->m_Camera;
    ProfilerMarkerScope marker(GetMarkers().finalPass);
    GfxProfileScope gpuScope(device, GetMarkers().finalPass);
    device.SetUserBackfaceMode(false);
    RenderSurfaceBase* color = ColorOf(cameraTarget);
    SetActiveRenderTargets(1, &color, DepthOf(cameraTarget, depthOverride), cameraTarget, 0, -1, 0,
                           kRTCallerKeepViewport);
    // The light buffer's values are to be written unchanged, so sRGB encoding is off during the
    // pass and the earlier setting returns at the end.
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    // Gives the shader the stencil bit that each deferred object wrote, which separates covered
    // pixels from background.
    passContext.properties.SetFloat(GetPropertyIDs().stencilNonBackground, 0,
                                    static_cast<float>(GBufferStencil::kCovered));
    // The colour alone: the depth and stencil the G-buffer wrote still pick the covered pixels.
    camera.Clear(true);
    if (lightBuffer != nullptr)
        SetGlobalRenderTexture(passContext, GetPropertyIDs().lightBuffer, *lightBuffer);
    else if (Texture2D* white = GetWhiteTexture())
        SetGlobalRenderTexture(passContext, GetPropertyIDs().lightBuffer, *white);
    camera.ExecuteCommandBuffers(kCameraEventBeforeFinalPass);
    {
        // The saved matrices come back at the end of this block, before the command buffers that
        // follow the pass run.
        SavedDeviceMatrices saved(device);
        LoadDeferredOrtho(device, camera);
        if (material.ApplyPass(device, 0, kDeferredFinalPass, passContext))
            DrawDeferredQuadAllEyes(device, camera, Rectf(0.0f, 0.0f, 1.0f, 1.0f), camera.GetProjectionNear() * 1.001f);
    }
    camera.ExecuteCommandBuffers(kCameraEventAfterFinalPass);
    device.SetSRGBWrite(srgb);
}

// Forward objects (or only the shadow receivers among them) into the depth buffer the G-buffer wrote,
// so the screen-space shadows and the depth texture see them.
void RenderForwardObjectsToDepth(RenderLoopContext& context, const RenderObjectList& objects, RenderSurfaceBase* color,
                                 RenderSurfaceBase* depth, RenderTexture* owner, bool allObjects)
{
    // The shared data is dereferenced for the depth pass below, so a context without it ends here.
    if (objects.empty() || context.m_SharedData == nullptr)
        return;
    RenderObjectList chosen(kMemTempAlloc);
    const RenderNodeQueue& nodes = *context.m_Nodes;
    for (const RenderObjectData& object : objects)
    {
        const RenderNode& node = nodes.GetNode(object.nodeIndex);
        int32_t casterIndex = 0;
        const ShaderLabShader* form = object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
        // With allObjects set everything is drawn. Otherwise an object must receive shadows and
        // its shader must have a shadow caster pass. The index written by the search is not used.
        if (allObjects || ((node.rendererFlags & RendererFlags::kReceiveShadows) != 0 && form != nullptr &&
                           form->FindShadowCasterPass(casterIndex) != nullptr))
            chosen.push_back(object);
    }
    // Leaves the bound render targets untouched when nothing was chosen.
    if (chosen.empty())
        return;
    SetActiveRenderTargets(1, &color, depth, owner, 0, -1, 0, kRTCallerKeepViewport);
    ShaderReplacement none;
    constexpr uint32_t kNoDynamicBatching = 1;
    RenderDepthPass(chosen, *context.m_SharedData, none, kNoDynamicBatching, GetShaderPassContextOrFallback());
}
} // namespace DeferredShadingRenderLoopCpp

// Runs the whole deferred phase for one camera. The outputs are reset before the first exit, and
// objects that cannot be drawn deferred are added to forward.
void DoDeferredRenderLoop(RenderLoopContext& context, const RenderObjectList& opaque, RenderObjectList& forward,
                          CullResults& cullResults, DeferredOutputs& outputs)
{
    using namespace DeferredShadingRenderLoopCpp;
    outputs = DeferredOutputs();
    Camera* camera = context.m_Camera;
    Material* shading = ResolveBuiltinMaterial(kBuiltinShaderDeferredShading, s_ShadingMaterial,
                                               kDeferredShadingMinimumPasses, false);
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    if (shading == nullptr || camera == nullptr || stack == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    // The steps below switch keywords in the shared pass context, so both later exits put this
    // copy back.
    const ShaderKeywordSet savedKeywords = passContext.keywords;

    // The loop is reference counted because the jobs share it. Each exit from here on has to
    // release this reference.
    auto* loop = QUARN_NEW_ARGS(DeferredRenderLoop, kMemTempJobAlloc, context);
    loop->m_DynamicBatching = s_DynamicBatching;
    loop->m_Objects = opaque;
    loop->m_ForwardObjects = &forward;
    loop->m_HDR = stack->hdr;
    RenderSettings* settings = GetRenderSettingsPtr();
    float ambient[kSHCoefficientCount] = {};
    if (settings != nullptr)
        ForwardLights::AmbientProbeInActiveColorSpace(settings->GetRuntimeAmbientProbe(), ambient);
    const LightProbes* lightProbes = GetLightProbes();
    static LightProbeSceneData s_NoProbes;
    LightProbeSceneData probeData = lightProbes != nullptr ? lightProbes->GetSceneData() : s_NoProbes;
    FillLightingEnvironment(ambient, 1.0f, &probeData, loop->m_LightingEnvironment);

    static const ActiveLights kNoLights(kMemTempAlloc);
    const ActiveLights& lights = context.m_SharedData != nullptr ? context.m_SharedData->activeLights.lights : kNoLights;
    // When hasMainLight is set, the main light is read from the first entry, so the list is tested
    // for being non-empty first.
    loop->m_MainLightBaked = lights.hasMainLight && !lights.lights.empty() &&
                             lights.lights[0].bakeClass == LightBakeClass::kSubtractive;
    // A shadowmask needs a fifth render target. A device that offers fewer selects NoFifthTarget,
    // which sends the affected objects forward.
    if (lights.directionalUsesShadowmask || lights.onScreenUsesShadowmask)
        loop->m_ShadowmaskMode = caps.m_SupportedRenderTargetCount >= kGBufferSlotCount ? ShadowmaskMode::FifthTarget
                                                                                          : ShadowmaskMode::NoFifthTarget;
    dynamic_array<uint32_t> masks(kMemTempAlloc);
    for (const ActiveLight& light : lights.lights)
        masks.push_back(light.cullingMask);
    loop->m_ExcludedLayers = ComputeExcludedLayerMask(masks.data(), masks.size());
    // Must follow the assignments above, because the sort reads the baked-light flag, the
    // shadowmask mode and the excluded layers.
    SortAndPrepareDeferredObjects(*loop, DeferredSortsByDistance(camera->GetOpaqueSortMode(), kHiddenSurfaceRemoval));

    if (settings != nullptr)
    {
        const ColorRGBAf sky = settings->GetAmbientSkyColor();
        device.SetBuiltinParamVector(kShaderVecAmbient, AmbientForColorSpace(Vector4f(sky.r, sky.g, sky.b, sky.a),
                                                                             GetActiveColorSpace() == kLinearColorSpace));
    }
    const Vector4f fade = device.GetBuiltinParamVector(kShaderVecLightmapFade);
    RenderTexture* target = camera->GetCurrentTargetTexture();
    // The target has to exist before its colour and depth surfaces are read further down.
    if (target != nullptr && !target->IsCreated())
        target->Create();
    // Null when the setting is off, in which case the surface shaders keep adding reflections
    // themselves.
    Material* reflections = ResolveBuiltinMaterial(kBuiltinShaderDeferredReflections, s_ReflectionsMaterial,
                                                   kDeferredReflectionsMinimumPasses, true);
    loop->m_ReflectionsEnabled = reflections != nullptr;
    passContext.applyStencilState = false;
    // Components z and w are held at 1 while the G-buffer and reflections are drawn. The saved
    // vector returns before lighting, or in the fallback below.
    device.SetBuiltinParamVector(kShaderVecLightmapFade, Vector4f(fade.x, fade.y, 1.0f, 1.0f));

    RenderSurfaceBase* depthOverride = camera->GetTargetDepthBuffer().object;
    RenderTexture* gbuffer[kGBufferSlotCount] = {};
    const int32_t count = RenderGBuffer(*loop, target, gbuffer, loop->m_ShadowmaskMode, loop->m_MainLightBaked,
                                        depthOverride);
    if (count == 0)
    {
        // Drawn forward this frame: the camera clears as the forward loop would, every object goes forward.
        device.SetBuiltinParamVector(kShaderVecLightmapFade, fade);
        passContext.applyStencilState = true;
        camera->SetRenderTargetAndViewport();
        camera->Clear();
        // Overwrites the list instead of appending: the sort has already added some objects, and
        // those would otherwise be drawn twice.
        forward = opaque;
        passContext.keywords = savedKeywords;
        device.ReleaseAsyncCommandArg(loop);
        return;
    }
    outputs.depth = gbuffer[0];
    // The sort has finished growing the bounds, and lighting receives them through the loop, so
    // the margin is added once, here.
    PadDeferredReceiverBounds(loop->m_ReceiverBounds);
    DeferredLightList lightList;
    BuildDeferredLightList(lightList, lights);

    RenderSurfaceBase* depth = DepthOf(target, depthOverride);
    TextureID depthTexture = target != nullptr ? target->GetTextureID() : TextureID();
    if (caps.m_RenderTextures.hasNativeDepth)
    {
        const ActiveLight* main = lightList.mainLight.light;
        const bool mainShadowed = main != nullptr && main->type == LightType::kDirectional &&
                                  main->light->m_Shadows.m_Type != 0;
        // A shadowed directional main light needs at least the forward shadow receivers in the
        // depth buffer. A camera that asks for a depth texture needs every forward object there.
        if (mainShadowed || (camera->GetDepthTextureMode() & DepthTextureModeBits::kDepth) != 0)
        {
            ProfilerMarkerScope marker(GetMarkers().forwardToDepth);
            RenderForwardObjectsToDepth(context, forward, ColorOf(gbuffer[0]), depth, gbuffer[0],
                                        (camera->GetDepthTextureMode() & DepthTextureModeBits::kDepth) != 0);
        }
    }
    // Comes after the forward objects so that the copy contains them. When a copy exists, shaders
    // and the outputs use it in place of the target's own depth.
    if (RenderTexture* copy = CopyDeferredDepth(device, *stack, target))
    {
        outputs.depth = copy;
        outputs.depthWasCopied = true;
        depthTexture = copy->GetTextureID();
    }
    if (caps.m_RenderTextures.hasNativeDepth && target != nullptr)
        SetDepthTexture(passContext, depthTexture, target->GetWidth(), target->GetHeight());
    // Only slots in use are published, so without a fifth target the shadowmask's global texture
    // is left as it was.
    for (int32_t slot = 0; slot < count; ++slot)
        if (gbuffer[slot] != nullptr)
            SetGlobalRenderTexture(passContext, GetPropertyIDs().gbuffer[slot], *gbuffer[slot]);

    if (loop->m_ReflectionsEnabled)
        if (RenderTexture* buffer = RenderDeferredReflections(*loop, *reflections, target))
            ReflectionsToEmissive(*loop, *reflections, buffer, gbuffer[kGBufferLightBufferSlot]);

    // Restored first, so that lighting sees the real fade values.
    device.SetBuiltinParamVector(kShaderVecLightmapFade, fade);
    RenderDeferredLighting(*loop, *shading, lightList, target, gbuffer, count, depth);
    passContext.applyStencilState = true;

    // The keyword is switched off for the remaining passes. It is remembered separately because
    // the restore at the end overwrites the whole set.
    const bool stereoCubemap = passContext.keywords.IsEnabled(kKeywordStereoCubemap);
    passContext.keywords.Disable(kKeywordStereoCubemap);
    if (!loop->m_HDR)
        RenderDeferredFinalPass(*loop, *shading, target, gbuffer[kGBufferLightBufferSlot], depthOverride);
    else
    {
        // HDR light is already in the camera target, so there is no copy to make, but command
        // buffers attached to these two events still have to run.
        camera->ExecuteCommandBuffers(kCameraEventBeforeFinalPass);
        camera->ExecuteCommandBuffers(kCameraEventAfterFinalPass);
    }
    if ((camera->GetDepthTextureMode() & DepthTextureModeBits::kDepthNormals) != 0)
    {
        ProfilerMarkerScope marker(GetMarkers().combineDepthNormals);
        outputs.depthNormals = CombineDepthNormalsTexture();
    }
    RenderSurfaceBase* color = ColorOf(target);
    // Binds the target with its own depth, ignoring any override, because earlier steps can leave
    // other targets bound. The override is bound again near the end.
    SetActiveRenderTargets(1, &color, DepthOf(target, nullptr), target, 0, -1, 0, kRTCallerKeepViewport);
    // Until this point the stencil still holds the coverage and layer bits of the G-buffer; they
    // are wiped only if the camera asks for it.
    if (camera->GetClearStencilAfterLightingPass())
        device.Clear(kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetViewMatrix(context.m_WorldToCamera);
    device.SetUserBackfaceMode(false);
    SetOddNegativeScale(device, false);
    ReleaseDeferredLightList(lightList);
    if (depthOverride != nullptr)
        SetActiveRenderTargets(1, &color, depthOverride, target, 0, -1, 0, kRTCallerKeepViewport);
    device.ReleaseAsyncCommandArg(loop);
    passContext.keywords = savedKeywords;
    // Done after the restore, which could otherwise drop the keyword again.
    if (stereoCubemap)
        passContext.keywords.Enable(kKeywordStereoCubemap);
}

void InstallDeferredShadingRenderLoop()
{
    GetRenderLoopPhases().deferred = &DoDeferredRenderLoop;
}

// The flag is copied into the loop when a frame's deferred phase starts, so a change takes effect
// with the next call.
void SetDeferredDynamicBatching(bool enabled)
{
    DeferredShadingRenderLoopCpp::s_DynamicBatching = enabled;
}

void ForgetDeferredShadingMaterials()
{
    using namespace DeferredShadingRenderLoopCpp;
    // Drops the references without destroying the materials. ReleaseDeferredShadingMaterials is
    // the variant that destroys them.
    s_ShadingMaterial = s_ReflectionsMaterial = PPtr<Material>();
}

void ReleaseDeferredShadingMaterials()
{
    using namespace DeferredShadingRenderLoopCpp;
    for (PPtr<Material>* slot : {&s_ShadingMaterial, &s_ReflectionsMaterial})
    {
        // A slot that was never filled resolves to null and is only reset. Clearing each slot also
        // makes a second call harmless.
        if (Material* material = slot->Resolve())
            DestroySingleObject(material);
        *slot = PPtr<Material>();
    }
}

// Does not create the material: the result is null until DoDeferredRenderLoop has resolved it, and
// again after a forget or release.
Material* GetDeferredShadingMaterial()
{
    return DeferredShadingRenderLoopCpp::s_ShadingMaterial.Resolve();
}

Material* GetDeferredReflectionsMaterial()
{
    return DeferredShadingRenderLoopCpp::s_ReflectionsMaterial.Resolve();
}
