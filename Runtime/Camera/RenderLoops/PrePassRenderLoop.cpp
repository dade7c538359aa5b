/*
 * Lights opaque objects in screen space in three passes: geometry writes normals and stencil
 * marks, lighting gathers the lights in a buffer with their help, and the final pass draws the
 * objects again into the camera's target, reading that buffer. DoPrePassRenderLoop drives them
 * with one PrePassState, which carries the sorted objects, the layer stencil bits and the shadow
 * receivers' bounds from pass to pass. The order is fixed, since lighting needs what geometry
 * leaves behind and the final pass needs the light buffer. Objects this path cannot draw go to the
 * leftovers list for the forward loop. The lighting material stays cached between calls until it
 * is forgotten or released.
 */
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/ForwardLights.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSort.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/GfxDevice/GfxViewProjectionScope.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/LightData/LightKeywords.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shadows/ShadowMapSetup.h"

#include <bit>
#include <limits>

namespace PrePassRenderLoopCpp
{
// The pre-pass draws batch by instancing only.
constexpr bool kDynamicBatching = false;
constexpr bool kInstancing = true;
constexpr bool kForceSingleDraws = false;
// 207 is binary 11001111, so the base pass leaves stencil bits 4 and 5 as they were, whatever
// reference value it is given.
constexpr uint8_t kBaseStencilWriteMask = 207;
constexpr uint8_t kStencilReplace = 2;
constexpr uint8_t kLODFadeModeCrossfade = 2;
constexpr uint8_t kLODFadeModeSpeedTree = 3;
// The sort flags share one word without overlap: bits 0-14 hold the sub-shader index, bit 15 the
// mirrored transform and bit 16 the LOD crossfade. A wider sub-shader mask would run into bit 15.
constexpr uint32_t kLODCrossfadeSortFlag = 1u << 16;
constexpr uint32_t kNegativeScaleSortFlag = 1u << 15;
constexpr uint32_t kSubShaderSortMask = 0x7FFFu;
constexpr uint32_t kOddNegativeScale = 1u << 2;

// An empty box has its low corner at plus infinity and its high corner at minus infinity, so the
// first minimum and maximum taken against it give exactly the first box.
constexpr float kEmptyLow = std::numeric_limits<float>::infinity();
constexpr float kEmptyHigh = -std::numeric_limits<float>::infinity();

// Kept across frames and brought up to date by the lighting pass. It is a PPtr, so it has to be
// resolved at each use and may then yield null.
PPtr<Material> s_LightingMaterial;

struct Markers
{
    ProfilerMarker geometry;
    ProfilerMarker lighting;
    ProfilerMarker light;
    ProfilerMarker finalPass;
    Markers()
    {
        ProfilerMarker::Create(geometry, kProfilerCategoryRender, "RenderPrePass.GeometryPass", 0);
        ProfilerMarker::Create(lighting, kProfilerCategoryRender, "RenderPrePass.Lighting", 0);
        ProfilerMarker::Create(light, kProfilerCategoryRender, "RenderPrePass.Light", 0);
        ProfilerMarker::Create(finalPass, kProfilerCategoryRender, "RenderPrePass.FinalPass", 0);
    }
};
// The markers are made at the first call rather than at program start, so their creation does not
// depend on the order in which static objects are initialised.
const Markers& GetMarkers()
{
    static const Markers s_Markers;
    return s_Markers;
}

struct PropertyIDs
{
    int32_t lightBuffer = FastPropertyName::ToID("_LightBuffer");
    int32_t normals = FastPropertyName::ToID("_CameraNormalsTexture");
    int32_t lastNormals = FastPropertyName::ToID("_LastCameraNormalsTexture");
};
// Looked up once, at first use; later frames pay for no name lookup.
const PropertyIDs& GetPropertyIDs()
{
    static const PropertyIDs s_IDs;
    return s_IDs;
}

// One call's state, on the entry's stack.
struct PrePassState
{
    RenderLoopContext* context = nullptr;
    Camera* camera = nullptr;
    CameraStackRenderingState* stack = nullptr;
    // A private copy, because sorting reorders it and the caller's list is const. The geometry and
    // final passes both walk it in this same order.
    RenderObjectList objects{kMemTempJobAlloc};
    // Shared by the geometry pass, which writes stencil references from it, and the light draws,
    // which get a pointer to it. Both must see the same mapping, so it is set before the first
    // pass and not changed afterwards.
    LayerStencilBits layers;
    // The shadow receivers' bounds, empty until one grows them.
    float receiverBounds[6] = {kEmptyLow, kEmptyLow, kEmptyLow, kEmptyHigh, kEmptyHigh, kEmptyHigh};
    // Decides the light buffer's format, its clear colour, the lighting material's pass and the
    // fallback texture. These must agree, because "no light" is black in HDR and white in LDR.
    bool hdr = false;
};

// Null when the object's slot lies past the node's materials: with two materials, slot 2 gives
// null. Both object loops then skip the draw, and the geometry pass also hands the object to the
// forward loop.
const SharedMaterialData* MaterialOf(const RenderNode& node, const RenderObjectData& object)
{
    const uint32_t slot = object.GetMaterialSlot();
    return slot < static_cast<uint32_t>(node.materialCount) ? node.materials[slot].sharedMaterialData : nullptr;
}

// The material stores disabled passes as tag ids, so the pass type is turned into its tag's id
// first and then searched for linearly.
bool IsPassDisabled(const SharedMaterialData& material, ShaderPassType mode)
{
    const int32_t name = GetPassTypeTag(static_cast<int32_t>(mode)).id;
    for (int32_t disabled : material.disabledPasses)
        if (disabled == name)
            return true;
    return false;
}

// What ApplyObjectPass needs to bind a pass. The batcher is given its address, so it must stay
// alive until the last flush and may be overwritten only after the draws of the previous state
// were flushed.
struct PassApply
{
    const SharedMaterialData* material;
    ShaderPass* pass;
};
bool ApplyObjectPass(GfxDevice& device, ShaderPassContext& passContext, void* userData, BatchPassPrograms*)
{
    const auto& apply = *static_cast<const PassApply*>(userData);
    return apply.material->ApplyPass(device, *apply.pass, passContext);
}

// The shader may be null, which counts as not forbidding batching. The channels are given as
// unknown here rather than computed.
BatchPassFacts FactsOf(const ShaderPass& pass, const Shader* shader, const SharedMaterialData* material)
{
    BatchPassFacts facts;
    facts.materialData = material;
    facts.shaderChannels = BatchPassPrograms::kUnknownChannels;
    facts.forbidsBatching = shader != nullptr && shader->GetDisableBatching() != 0;
    facts.hasInstancingVariant = pass.m_HasInstancingVariant;
    facts.hasProceduralInstancingVariant = pass.m_HasProceduralInstancingVariant;
    return facts;
}

// Packs the per-node facts that force a state change into one comparable word. Sub-shader 2 on a
// mirrored, crossfading node gives 2 + 32768 + 65536 = 98306; the same node without mirroring
// gives 65538 and therefore goes into another batch.
uint32_t SortFlagsOf(const RenderNode& node, int32_t subShader)
{
    return ((node.transformType & kOddNegativeScale) != 0 ? kNegativeScaleSortFlag : 0u) |
           (static_cast<uint32_t>(subShader) & kSubShaderSortMask) |
           (node.lodFadeMode == kLODFadeModeCrossfade || node.lodFadeMode == kLODFadeModeSpeedTree
                ? kLODCrossfadeSortFlag
                : 0u);
}

// Sets both states explicitly in either direction, so a crossfading or mirrored object leaves
// nothing behind for the next one. It has to run before the pass is set, since the pass is applied
// with these keywords.
void ApplyDrawFlags(GfxDevice& device, ShaderPassContext& passContext, uint32_t sortFlags)
{
    constexpr int32_t kKeywordLODFadeCrossfade = 24;
    if ((sortFlags & kLODCrossfadeSortFlag) != 0)
        passContext.keywords.Enable(kKeywordLODFadeCrossfade);
    else
        passContext.keywords.Disable(kKeywordLODFadeCrossfade);
    SetOddNegativeScale(device, (sortFlags & kNegativeScaleSortFlag) != 0);
}

void SetGlobalTexture(ShaderPassContext& passContext, int32_t id, const Texture& texture)
{
    const ShaderTextureFacts facts = GetShaderTextureFacts(texture);
    ShaderTextureName name(id);
    passContext.properties.SetTexture(name, &facts);
}

// The stack's temporary of the kind, named; null (reported by the stack) when it cannot be made.
RenderTexture* MakeBuiltinTexture(PrePassState& state, int32_t kind, int32_t size, int32_t format, const char* name)
{
    if (state.stack == nullptr)
        return nullptr;
    // The one size argument is used for both width and height, and no depth is asked for because
    // these textures are bound together with the camera's depth surface.
    RenderTexture* texture = state.stack->GetOrCreateBuiltinRenderTexture(kind, size, size, kRTDepthNone, format, 0, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    return texture;
}

// Null when the camera has no current target texture; the colour surface is then bound without a
// depth surface from here.
RenderSurfaceBase* CameraDepthSurface(const Camera& camera)
{
    const RenderTexture* target = camera.GetCurrentTargetTexture();
    return target != nullptr ? target->GetDepthSurface().object : nullptr;
}

// The normals texture and the light buffer are both bound over the same depth surface. That is how
// the depth and stencil marks of the geometry pass reach the light draws.
void BindWithCameraDepth(const Camera& camera, RenderTexture& texture, uint32_t callerFlags)
{
    RenderSurfaceBase* color = texture.GetColorSurface().object;
    SetActiveRenderTargets(1, &color, CameraDepthSurface(camera), &texture, 0, -1, 0, callerFlags);
}

// The base pass: the normals of every pre-pass object over the camera's depth, the stencil marking
// covered pixels; objects without pre-pass support go to the forward list.
RenderTexture* RenderPrePassGeometry(PrePassState& state, RenderObjectList& leftovers)
{
    ProfilerMarkerScope marker(GetMarkers().geometry);
    GfxDevice& device = GetGfxDevice();
    GfxProfileScope gpuScope(device, GetMarkers().geometry);
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    RenderLoopContext& context = *state.context;
    Camera& camera = *state.camera;
    // Waits for the per-object reflection probe work of the shared data before the nodes are
    // walked.
    if (context.m_SharedData != nullptr)
        SyncFence(context.m_SharedData->perObjectReflectionProbesFence);
    RenderTexture* normals =
        MakeBuiltinTexture(state, kBuiltinTextureNormalsSpec, -1, kPrePassLDRFormat, "Deferred NormalsSpec");
    // Without the texture nothing can be lit: every object goes forward this frame.
    if (normals == nullptr)
    {
        for (const RenderObjectData& object : state.objects)
            leftovers.push_back(object);
        return nullptr;
    }
    // A camera that clears nothing keeps the depth already in its target, so that depth must be
    // loaded and left uncleared. In the other modes depth and stencil are cleared just below and
    // loading them would be wasted. The normals' colour is cleared in both cases, hence its
    // contents are not loaded either way.
    const bool clearsNothing = camera.GetClearFlags() == kCameraClearNothing;
    BindWithCameraDepth(camera, *normals, clearsNothing ? kRTCallerColorDontLoad
                                                        : kRTCallerColorDontLoad | kRTCallerDepthDontLoad);
    device.Clear(clearsNothing ? kGfxClearColor : kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetViewMatrix(context.m_WorldToCamera);
    camera.ExecuteCommandBuffers(kCameraEventBeforeGBuffer);

    // The stencil test lets every fragment through and replaces the value with the reference where
    // the depth test passes too. Front and back faces are set alike, so mirrored or two-sided
    // geometry marks its pixels as well.
    StencilStateDesc stencilDesc;
    stencilDesc.stencilEnable = true;
    stencilDesc.writeMask = kBaseStencilWriteMask;
    stencilDesc.front.func = stencilDesc.back.func = CompareFunction::Always;
    stencilDesc.front.passOp = stencilDesc.back.passOp = kStencilReplace;
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);

    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings or levels the shadow distance falls back to 0.
    const float shadowDistance =
        quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadowDistance : 0.0f;
    const Matrix4x4f& view = context.m_WorldToCamera;
    // The view matrix's third row is the camera's backward axis in world space, as view space
    // looks down negative z; negated, it points forward. An identity view gives (0, 0, -1).
    const Vector3f forwardAxis(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2));
    const RenderNodeQueue& nodes = *context.m_Nodes;
    // Room for one leftover in sixteen objects: 1600 objects reserve 100 extra places. More
    // leftovers still fit, at the cost of growing the list.
    leftovers.reserve(leftovers.size() + state.objects.size() / 16);
    {
        DrawBatcher batcher(device, nodes, kDynamicBatching, kInstancing, kForceSingleDraws);
        LODFadeStateCache lodFade(batcher);
        BatchDrawState previous;
        bool havePrevious = false;
        PassApply apply{nullptr, nullptr};
        for (const RenderObjectData& object : state.objects)
        {
            const RenderNode& node = nodes.GetNode(object.nodeIndex);
            const SharedMaterialData* material = MaterialOf(node, object);
            const int32_t subShaderIndex = FindPrePassSubShader(object);
            // Tested before the object can be sent to the forward list, so the shadow bounds also
            // cover receivers that this pass does not draw.
            if (IsDeferredShadowReceiver(object, node, forwardAxis, shadowDistance))
                GrowDeferredReceiverBounds(state.receiverBounds, node.worldAABB);
            if (subShaderIndex < 0 || material == nullptr)
            {
                leftovers.push_back(object);
                continue;
            }
            // The fade belongs to the node, not to a pass, so it is set once before the object's
            // passes are queued.
            lodFade.Set(node.lodFade, node.lodFadeMode);
            const SubShader& subShader = object.shader->GetShaderLabShader()->GetSubShader(subShaderIndex);
            // A sub-shader may hold several base passes; each enabled one is drawn for this object
            // before the loop moves on to the next object.
            for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
            {
                ShaderPass* pass = subShader.GetPass(p);
                if (pass->m_LightModeIndex != static_cast<int32_t>(ShaderPassType::PrepassBase) ||
                    IsPassDisabled(*material, ShaderPassType::PrepassBase))
                    continue;
                BatchDrawState draw;
                draw.materialData = material;
                draw.shaderPass = pass;
                draw.sortFlags = SortFlagsOf(node, subShaderIndex);
                draw.stencilReference = GetGBufferStencilReference(node, state.layers);
                // Draws gather in the batcher as long as the state compares equal. On a difference
                // the queued draws are flushed first, because the keywords, culling side, stencil
                // reference and apply data set below would otherwise change under them. The
                // comparison's result doubles as the flush reason; the first object has nothing to
                // compare with and passes StateChange.
                if (!havePrevious || CompareDrawState(draw, previous) != 0)
                {
                    batcher.Flush(havePrevious ? static_cast<BatchFlushReason>(CompareDrawState(draw, previous))
                                               : BatchFlushReason::StateChange);
                    previous = draw;
                    havePrevious = true;
                    ApplyDrawFlags(device, passContext, draw.sortFlags);
                    apply = PassApply{material, pass};
                    batcher.SetPass(passContext, FactsOf(*pass, object.shader, material),
                                    (material->flags & SharedMaterialData::kInstancing) != 0, &ApplyObjectPass, &apply);
                    // The object's reference is combined with the bits the device itself currently
                    // wants in the stencil, so setting one does not lose the other.
                    device.SetStencilState(stencil, static_cast<int32_t>(draw.stencilReference |
                                                                         device.GetStencilRefBits()));
                }
                batcher.AddDraw(object.nodeIndex, object.subMeshIndex);
            }
        }
        // The last batch has no following state change to push it out. It is flushed here while
        // the state caches and the apply data are still alive.
        batcher.Flush(BatchFlushReason::LoopEnd);
    }
    // Batching may leave the instancing keywords on; cleared here, they cannot pick instanced
    // variants for the command buffers and passes that follow.
    passContext.keywords.Disable(kKeywordInstancingOn);
    passContext.keywords.Disable(kKeywordProceduralInstancingOn);
    camera.ExecuteCommandBuffers(kCameraEventAfterGBuffer);
    return normals;
}

// Passed as the untyped user pointer to BindPrePassLightBuffer. A light buffer that is still null
// after the light draws tells the lighting pass that no light made one.
struct LightingPassState
{
    PrePassState* state = nullptr;
    RenderTexture* lightBuffer = nullptr;
};

// A light's target: the light buffer over the camera's depth, made and cleared to no light by the
// first light that draws.
bool BindPrePassLightBuffer(void* user)
{
    auto& lighting = *static_cast<LightingPassState*>(user);
    PrePassState& state = *lighting.state;
    if (lighting.lightBuffer != nullptr)
    {
        // Later lights rebind the buffer with its contents loaded and without a clear, since the
        // earlier lights' results are in it.
        BindWithCameraDepth(*state.camera, *lighting.lightBuffer, kRTCallerKeepViewport);
        return true;
    }
    // An HDR camera takes the device's default HDR format; otherwise the buffer has the same LDR
    // format as the normals.
    const int32_t format = state.hdr ? GetGraphicsCaps().m_DefaultFormats[kDefaultFormatHDR] : kPrePassLDRFormat;
    lighting.lightBuffer = MakeBuiltinTexture(state, kBuiltinTextureLightBuffer, -1, format, "Light Buffer");
    if (lighting.lightBuffer == nullptr)
        return false;
    // The old colour need not be loaded because the clear right after overwrites it. Depth gets no
    // such flag: the lights still need the depth and stencil of the geometry pass.
    BindWithCameraDepth(*state.camera, *lighting.lightBuffer, kRTCallerColorDontLoad | kRTCallerKeepViewport);
    // The clear touches colour alone, so the stencil marks survive. No light is 0 in an HDR buffer
    // but 1 in an LDR one; the fake buffer and the final pass's fallback textures follow the same
    // rule.
    GetGfxDevice().Clear(kGfxClearColor,
                         state.hdr ? ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    return true;
}

// Every visible light into the light buffer as the deferred shading loop draws its lights (volumes or
// quads, stencil, shadows), the main light last; the fake buffer when none drew.
RenderTexture* RenderPrePassLighting(PrePassState& state, RenderTexture& normals)
{
    ProfilerMarkerScope marker(GetMarkers().lighting);
    GfxDevice& device = GetGfxDevice();
    GfxProfileScope gpuScope(device, GetMarkers().lighting);
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    Camera& camera = *state.camera;
    Material* material = nullptr;
    // With no settings, mode 0 or an unresolved material the function returns null before any
    // state is changed. The final pass then uses a plain texture that means no light.
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
    {
        const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferredLighting);
        if (entry.m_Mode != 0)
            UpdateBuiltinShaderMaterial(entry, s_LightingMaterial, kPrePassLightingMinimumPasses);
        material = entry.m_Mode != 0 ? s_LightingMaterial.Resolve() : nullptr;
    }
    if (material == nullptr)
        return nullptr;
    LoadLightVolumeMeshes();
    const PropertyIDs& ids = GetPropertyIDs();
    // Both names are pointed at this frame's normals, so a shader reading either one gets the same
    // texture.
    SetGlobalTexture(passContext, ids.normals, normals);
    SetGlobalTexture(passContext, ids.lastNormals, normals);

    DeferredLightList list;
    if (const SharedRendererScene* shared = state.context->m_SharedData)
        BuildDeferredLightList(list, shared->activeLights.lights);
    ForwardShadowState shadows;
    // The shadow maps are drawn before the light buffer is bound, as they render to targets of
    // their own. The receiver bounds must be complete and padded by now.
    const bool shadowsOn = RenderDeferredShadowMaps(shadows, *state.context, state.receiverBounds, list);

    LightingPassState lighting;
    lighting.state = &state;
    // The light buffer holds lighting values that must be stored as written, so sRGB encoding is
    // switched off. The former setting is read first and put back at the end, along with the world
    // matrix and the view and projection.
    const bool srgbWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    device.SetUserBackfaceMode(false);
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    GfxViewProjectionScope savedMatrices(device);
    device.SetViewMatrix(state.context->m_WorldToCamera);
    device.SetWorldMatrix(Matrix4x4f::Identity);
    camera.ExecuteCommandBuffers(kCameraEventBeforeLighting);
    // The shared light drawing code calls bindTarget with user when it needs its target. This lets
    // the buffer be created lazily and spares a full-size texture when no light draws.
    DeferredLightPass how;
    how.context = state.context;
    how.material = material;
    how.pass = state.hdr ? kPrePassLightHDRPass : kPrePassLightLDRPass;
    how.hdr = state.hdr;
    how.layers = &state.layers;
    how.marker = &GetMarkers().light;
    how.bindTarget = &BindPrePassLightBuffer;
    how.user = &lighting;
    DrawDeferredLights(how, list, shadows);
    ReleaseDeferredLightList(list);
    ShadowMapSetup::ClearShadowKeywords(passContext);
    // A default stencil description replaces the one the light draws used, so that their stencil
    // tests do not carry over into the clear, the command buffers or the final pass.
    StencilStateDesc off;
    device.SetStencilState(device.CreateStencilState(off), 0);
    // The final pass still reads a light buffer, and a uniform colour looks the same at any size,
    // so a small texture is enough. If even that cannot be made, null is returned and the final
    // pass picks its fallback.
    if (lighting.lightBuffer == nullptr)
    {
        lighting.lightBuffer = MakeBuiltinTexture(state, kBuiltinTextureLightBuffer, kFakeLightBufferSize,
                                                  kPrePassLDRFormat, "Fake Light Buffer");
        if (lighting.lightBuffer != nullptr)
        {
            RenderTexture::SetActive(lighting.lightBuffer, 0, -1, 0);
            device.Clear(kGfxClearColor,
                         state.hdr ? ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
        }
    }
    camera.ExecuteCommandBuffers(kCameraEventAfterLighting);
    savedMatrices.Restore();
    device.SetWorldMatrix(savedWorld);
    device.SetSRGBWrite(srgbWrite);
    // Released after the light draws have used the shadow maps, and only if the shadow step
    // reported that it made some.
    if (shadowsOn)
        ForwardShadows::ReleaseForwardShadows(shadows);
    return lighting.lightBuffer;
}

// The picture: every pre-pass object's final pass over the camera's target, lit by the buffer.
void RenderPrePassFinal(PrePassState& state, RenderTexture* lightBuffer)
{
    ProfilerMarkerScope marker(GetMarkers().finalPass);
    GfxDevice& device = GetGfxDevice();
    GfxProfileScope gpuScope(device, GetMarkers().finalPass);
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    RenderLoopContext& context = *state.context;
    Camera& camera = *state.camera;
    device.SetUserBackfaceMode(false);
    // The earlier passes wrote their colour to textures of their own, so the camera's target is
    // bound and cleared here, before the picture is drawn.
    camera.SetRenderTargetAndViewport();
    camera.Clear();
    const PropertyIDs& ids = GetPropertyIDs();
    const Texture* buffer = lightBuffer;
    // Stands in for a missing light buffer with the value that means no light: black for HDR,
    // white for LDR. Swapping the two would show the objects fully lit or dark by mistake.
    if (buffer == nullptr)
        buffer = state.hdr ? static_cast<const Texture*>(GetBlackTexture()) : GetWhiteTexture();
    if (buffer != nullptr)
        SetGlobalTexture(passContext, ids.lightBuffer, *buffer);
    camera.ExecuteCommandBuffers(kCameraEventBeforeFinalPass);

    SharedLightmapSettingsData* lightmaps = nullptr;
    // The acquired data is held across the whole object loop and released once after the last
    // flush, because queued draws may still depend on the lightmaps set from it.
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        lightmaps = settings->AcquireSharedData();
    // Stays all zero, meaning no ambient light, when there are no render settings.
    float ambient[kSHCoefficientCount] = {};
    if (RenderSettings* settings = GetRenderSettingsPtr())
        ForwardLights::AmbientProbeInActiveColorSpace(settings->GetRuntimeAmbientProbe(), ambient);
    LightingEnvironment environment;
    FillLightingEnvironment(ambient, 1.0f, nullptr, environment);

    const RenderNodeQueue& nodes = *context.m_Nodes;
    {
        DrawBatcher batcher(device, nodes, kDynamicBatching, kInstancing, kForceSingleDraws);
        LightmapSTStateCache lightmapST(batcher);
        LODFadeStateCache lodFade(batcher);
        LightProbeStateCache probes(batcher, environment, passContext);
        BatchDrawState previous;
        bool havePrevious = false;
        PassApply apply{nullptr, nullptr};
        for (const RenderObjectData& object : state.objects)
        {
            const RenderNode& node = nodes.GetNode(object.nodeIndex);
            const SharedMaterialData* material = MaterialOf(node, object);
            const int32_t subShaderIndex = FindPrePassSubShader(object);
            // The same test as in the geometry pass, on the same list, so the objects skipped here
            // are exactly those handed to the forward loop and none is drawn twice.
            if (subShaderIndex < 0 || material == nullptr)
                continue;
            lightmapST.Set(node);
            lodFade.Set(node.lodFade, node.lodFadeMode);
            ObjectProbeInput probe;
            // This pass gives each object the scene's ambient probe rather than one interpolated
            // at its position.
            probe.mode = LightProbeMode::Ambient;
            probes.Set(probe);
            const SubShader& subShader = object.shader->GetShaderLabShader()->GetSubShader(subShaderIndex);
            for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
            {
                ShaderPass* pass = subShader.GetPass(p);
                if (pass->m_LightModeIndex != static_cast<int32_t>(ShaderPassType::PrepassFinal) ||
                    IsPassDisabled(*material, ShaderPassType::PrepassFinal))
                    continue;
                BatchDrawState draw;
                draw.materialData = material;
                draw.shaderPass = pass;
                draw.sortFlags = SortFlagsOf(node, subShaderIndex);
                // Two indices in one word: lightmap 3 with realtime lightmap 1 gives 3 + 65536 =
                // 65539. A difference in either one starts a new batch, since the textures are
                // bound per batch.
                draw.lightmapIndices = static_cast<uint32_t>(node.lightmapIndex) |
                                       (static_cast<uint32_t>(node.realtimeLightmapIndex) << 16);
                if (!havePrevious || CompareDrawState(draw, previous) != 0)
                {
                    batcher.Flush(havePrevious ? static_cast<BatchFlushReason>(CompareDrawState(draw, previous))
                                               : BatchFlushReason::StateChange);
                    previous = draw;
                    havePrevious = true;
                    ApplyDrawFlags(device, passContext, draw.sortFlags);
                    // Must come before SetPass: the keywords chosen here are in the context with
                    // which the pass is applied.
                    if (lightmaps != nullptr)
                        LightKeywords::SetupLightmapKeywordsAndTextures(*lightmaps, draw.lightmapIndices, passContext,
                                                                        false);
                    apply = PassApply{material, pass};
                    batcher.SetPass(passContext, FactsOf(*pass, object.shader, material),
                                    (material->flags & SharedMaterialData::kInstancing) != 0, &ApplyObjectPass, &apply);
                }
                batcher.AddDraw(object.nodeIndex, object.subMeshIndex);
            }
        }
        batcher.Flush(BatchFlushReason::LoopEnd);
    }
    if (lightmaps != nullptr)
        LightmapSettings::ReleaseSharedData(lightmaps);
    passContext.keywords.Disable(kKeywordInstancingOn);
    passContext.keywords.Disable(kKeywordProceduralInstancingOn);
    camera.ExecuteCommandBuffers(kCameraEventAfterFinalPass);
}
} // namespace PrePassRenderLoopCpp

// Compares one key after another and stops at the first difference; the sorting key and queue come
// first because they fix the drawing order, and the later keys mainly bring equal state together
// for the batcher.
bool PrePassObjectSorter::operator()(const RenderObjectData& a, const RenderObjectData& b) const
{
    using namespace RenderLoopSortDetail;
    if (int c = Compare(a.sortingKey, b.sortingKey))
        return c < 0;
    if (int c = Compare(a.queue, b.queue))
        return c < 0;
    // Distances are compared in buckets, so objects at roughly the same distance can still be
    // grouped by lightmap and material below. Exact distances would leave almost no ties to group.
    if (distanceSort)
        if (int c = Compare(DistanceBucket(a.sortDistance), DistanceBucket(b.sortDistance)))
            return c < 0;
    const RenderNode& na = nodes[a.nodeIndex];
    const RenderNode& nb = nodes[b.nodeIndex];
    bool batched = false;
    if (int c = CompareStaticBatch(a, na, b, nb, batched))
        return c < 0;
    // Members of one static batch that tie so far count as equal; the later keys must not pull
    // them apart.
    if (batched)
        return false;
    if (int c = Compare(LightmapWord(na), LightmapWord(nb)))
        return c < 0;
    if (int c = Compare(a.materialKey, b.materialKey))
        return c < 0;
    // The operands are swapped, so larger instancing keys come first. The last key below likewise
    // puts the larger sort distance first.
    if (int c = Compare(b.instancingKey, a.instancingKey))
        return c < 0;
    return b.sortDistance < a.sortDistance;
}

// Returns -1 when the object cannot take this path. An index stored on the object is only checked
// against the range: index 3 in a shader with two sub-shaders gives -1. A negative index means
// none was chosen, and the active sub-shader is taken if it has a base pass. The geometry and
// final passes both ask here and so agree on each object.
int32_t FindPrePassSubShader(const RenderObjectData& object)
{
    const ShaderLabShader* form = object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
    if (form == nullptr || form->GetSubShaderCount() == 0)
        return -1;
    if (object.subShaderIndex >= 0)
        return object.subShaderIndex < form->GetSubShaderCount() ? object.subShaderIndex : -1;
    const SubShader& active = form->GetActiveSubShader();
    for (int32_t p = 0; p < active.GetPassCount(); ++p)
        if (active.GetPass(p)->m_LightModeIndex == static_cast<int32_t>(ShaderPassType::PrepassBase))
            return form->m_ActiveSubShader;
    return -1;
}

void DoPrePassRenderLoop(RenderLoopContext& context, const RenderObjectList& opaque, RenderObjectList& leftovers,
                         CullResults&, DeferredOutputs& outputs)
{
    using namespace PrePassRenderLoopCpp;
    // Reset before any early return, so the caller cannot read textures from a previous call.
    outputs = DeferredOutputs();
    RenderManager* manager = GetRenderManagerPtr();
    PrePassState state;
    state.context = &context;
    state.camera = context.m_Camera;
    state.stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    // Without a camera or its stack state there are no targets to draw into. The whole list goes
    // forward and nothing is bound or cleared here.
    if (state.camera == nullptr || state.stack == nullptr)
    {
        for (const RenderObjectData& object : opaque)
            leftovers.push_back(object);
        return;
    }
    state.hdr = state.stack->hdr;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();

    state.objects = opaque;
    PrePassObjectSorter sorter;
    sorter.nodes = context.m_Nodes->GetNodes();
    // The camera's sort mode and the GPU's hidden surface removal together decide whether distance
    // takes part. Without it, state grouping follows directly after the queue.
    sorter.distanceSort = DeferredSortsByDistance(state.camera->GetOpaqueSortMode(), kHiddenSurfaceRemoval);
    qsort_internal(state.objects.data(), state.objects.data() + state.objects.size(),
                   static_cast<ptrdiff_t>(state.objects.size()), sorter);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        const_cast<RenderSettings*>(settings)->SetupAmbientShaderGlobals();
    // Collects one culling mask per active light to find the layers that some lights leave out,
    // and gives those layers stencil bits. It has to happen before the geometry pass, which writes
    // these bits with the objects.
    if (context.m_SharedData != nullptr)
    {
        dynamic_array<uint32_t> masks(kMemTempAlloc);
        for (const ActiveLight& light : context.m_SharedData->activeLights.lights.lights)
            masks.push_back(light.cullingMask);
        state.layers = BuildLayerStencilBits(ComputeExcludedLayerMask(masks.data(), masks.size()));
    }

    // While this is off, applying a material's pass does not replace the stencil state the loop
    // sets itself, which keeps the marks intact through geometry and lighting. The caller's value
    // is saved for the end.
    const bool applyStencil = passContext.applyStencilState;
    passContext.applyStencilState = false;
    RenderTexture* normals = RenderPrePassGeometry(state, leftovers);
    outputs.depth = normals;
    // The geometry pass is what grows the bounds, so they can be padded only after it and before
    // lighting passes them to the shadow maps.
    PadDeferredReceiverBounds(state.receiverBounds);
    if (normals != nullptr)
    {
        RenderTexture* lightBuffer = RenderPrePassLighting(state, *normals);
        // The light draws are done with the marks, so the materials' own stencil settings may take
        // effect in the final pass. The optional clear gives them a stencil of 0 to start from.
        passContext.applyStencilState = true;
        if (state.camera->GetClearStencilAfterLightingPass())
            device.Clear(kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        RenderPrePassFinal(state, lightBuffer);
    }
    else
    {
        // The forward loop after this draws every object and clears the target first.
        state.camera->SetRenderTargetAndViewport();
        state.camera->Clear();
    }
    // Restored on both branches, since the normals may have failed after the flag was changed.
    passContext.applyStencilState = applyStencil;
    device.SetViewMatrix(context.m_WorldToCamera);
    device.SetUserBackfaceMode(false);
}

// Must run before the driver can reach this loop, which it calls through the phase table's
// pointer.
void InstallPrePassRenderLoop()
{
    GetRenderLoopPhases().lightPrePass = &DoPrePassRenderLoop;
}

// Drops the reference without destroying the material, for use when something else disposes of the
// object.
void ForgetPrePassLightingMaterial()
{
    PrePassRenderLoopCpp::s_LightingMaterial = PPtr<Material>();
}

// Destroys the material if it still resolves and then clears the reference, so a second call does
// nothing and the next lighting pass starts with an empty cache.
void ReleasePrePassLightingMaterial()
{
    using namespace PrePassRenderLoopCpp;
    if (Material* material = s_LightingMaterial.Resolve())
        DestroySingleObject(material);
    s_LightingMaterial = PPtr<Material>();
}
