#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightKeywords.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/ForwardLights.h"
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSort.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowMapSetup.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <bit>

namespace PrePassRenderLoopCpp
{
// The pre-pass draws batch by instancing only.
constexpr bool kDynamicBatching = false;
constexpr bool kInstancing = true;
constexpr bool kForceSingleDraws = false;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr int32_t kLayerStencilBitCount = 4;
constexpr uint8_t kBaseStencilWriteMask = 207;
constexpr uint8_t kStencilReplace = 2;
constexpr uint16_t kNotLightmapped = 0xFFFF;
constexpr float kQuadDepthScale = 1.001f;
constexpr uint8_t kLODFadeModeCrossfade = 2;
constexpr uint8_t kLODFadeModeSpeedTree = 3;
constexpr uint32_t kLODCrossfadeSortFlag = 1u << 16;
constexpr uint32_t kNegativeScaleSortFlag = 1u << 15;
constexpr uint32_t kSubShaderSortMask = 0x7FFFu;
constexpr uint32_t kOddNegativeScale = 1u << 2;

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
const Markers& GetMarkers()
{
    static const Markers s_Markers;
    return s_Markers;
}

struct PropertyIDs
{
    int32_t lightPos = FastPropertyName::ToID("_LightPos");
    int32_t lightDir = FastPropertyName::ToID("_LightDir");
    int32_t lightColor = FastPropertyName::ToID("_LightColor");
    int32_t lightBuffer = FastPropertyName::ToID("_LightBuffer");
    int32_t lightAsQuad = FastPropertyName::ToID("_LightAsQuad");
    int32_t normals = FastPropertyName::ToID("_CameraNormalsTexture");
    int32_t lastNormals = FastPropertyName::ToID("_LastCameraNormalsTexture");
};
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
    RenderObjectList objects{kMemTempJobAlloc};
    // Bits 3, 2, 1, 0 for the first four layers some visible light leaves out.
    uint8_t layerBits[32] = {};
    bool hdr = false;
};

const SharedMaterialData* MaterialOf(const RenderNode& node, const RenderObjectData& object)
{
    const uint32_t slot = object.GetMaterialSlot();
    return slot < static_cast<uint32_t>(node.materialCount) ? node.materials[slot].sharedMaterialData : nullptr;
}

bool IsPassDisabled(const SharedMaterialData& material, ShaderPassType mode)
{
    const int32_t name = GetPassTypeTag(static_cast<int32_t>(mode)).id;
    for (int32_t disabled : material.disabledPasses)
        if (disabled == name)
            return true;
    return false;
}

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

uint32_t SortFlagsOf(const RenderNode& node, int32_t subShader)
{
    return ((node.transformType & kOddNegativeScale) != 0 ? kNegativeScaleSortFlag : 0u) |
           (static_cast<uint32_t>(subShader) & kSubShaderSortMask) |
           (node.lodFadeMode == kLODFadeModeCrossfade || node.lodFadeMode == kLODFadeModeSpeedTree
                ? kLODCrossfadeSortFlag
                : 0u);
}

void ApplyDrawFlags(GfxDevice& device, ShaderPassContext& passContext, uint32_t sortFlags)
{
    constexpr int32_t kKeywordLODFadeCrossfade = 24;
    if ((sortFlags & kLODCrossfadeSortFlag) != 0)
        passContext.keywords.Enable(kKeywordLODFadeCrossfade);
    else
        passContext.keywords.Disable(kKeywordLODFadeCrossfade);
    SetOddNegativeScale(device, (sortFlags & kNegativeScaleSortFlag) != 0);
}

uint32_t ObjectStencilReference(const PrePassState& state, const RenderNode& node)
{
    uint32_t reference = kPrePassStencilCovered;
    if (node.lightmapIndex == kNotLightmapped)
        reference |= kPrePassStencilNotLightmapped;
    return reference | (node.layer < 32 ? state.layerBits[node.layer] : 0u);
}

void BuildLayerStencilBits(PrePassState& state, const ActiveLights& lights)
{
    uint32_t excluded = 0;
    for (const ActiveLight& light : lights.lights)
        excluded |= ~light.cullingMask;
    int32_t next = kLayerStencilBitCount - 1;
    for (uint32_t layer = 0; layer < 32 && next >= 0; ++layer)
        if ((excluded & (1u << layer)) != 0)
            state.layerBits[layer] = static_cast<uint8_t>(1u << next--);
}

uint32_t LightExcludeBits(const PrePassState& state, const ActiveLight& light)
{
    if (light.cullingMask == kAllLayers)
        return 0;
    uint32_t bits = 0;
    for (uint32_t layer = 0; layer < 32; ++layer)
        if ((light.cullingMask & (1u << layer)) == 0)
            bits |= state.layerBits[layer];
    return bits;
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
    RenderTexture* texture = state.stack->GetOrCreateBuiltinRenderTexture(kind, size, size, kRTDepthNone, format, 0, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    return texture;
}

RenderSurfaceBase* CameraDepthSurface(const Camera& camera)
{
    const RenderTexture* target = camera.GetCurrentTargetTexture();
    return target != nullptr ? target->GetDepthSurface().object : nullptr;
}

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
    const bool clearsNothing = camera.GetClearFlags() == kCameraClearNothing;
    BindWithCameraDepth(camera, *normals, clearsNothing ? kRTCallerColorDontLoad
                                                        : kRTCallerColorDontLoad | kRTCallerDepthDontLoad);
    device.Clear(clearsNothing ? kGfxClearColor : kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetViewMatrix(context.m_WorldToCamera);
    camera.ExecuteCommandBuffers(kCameraEventBeforeGBuffer);

    StencilStateDesc stencilDesc;
    stencilDesc.stencilEnable = true;
    stencilDesc.writeMask = kBaseStencilWriteMask;
    stencilDesc.front.func = stencilDesc.back.func = CompareFunction::Always;
    stencilDesc.front.passOp = stencilDesc.back.passOp = kStencilReplace;
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);

    const RenderNodeQueue& nodes = *context.m_Nodes;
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
            if (subShaderIndex < 0 || material == nullptr)
            {
                leftovers.push_back(object);
                continue;
            }
            lodFade.Set(node.lodFade, node.lodFadeMode);
            const SubShader& subShader = object.shader->GetShaderLabShader()->GetSubShader(subShaderIndex);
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
                draw.stencilReference = ObjectStencilReference(state, node);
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
                    device.SetStencilState(stencil, static_cast<int32_t>(draw.stencilReference |
                                                                         device.GetStencilRefBits()));
                }
                batcher.AddDraw(object.nodeIndex, object.subMeshIndex);
            }
        }
        batcher.Flush(BatchFlushReason::LoopEnd);
    }
    passContext.keywords.Disable(kKeywordInstancingOn);
    passContext.keywords.Disable(kKeywordProceduralInstancingOn);
    camera.ExecuteCommandBuffers(kCameraEventAfterGBuffer);
    return normals;
}

// A quad over the viewport rectangle whose normals hold the corners' world points just beyond the
// near plane, drawn with the pass applied.
void DrawLightQuad(GfxDevice& device, const Camera& camera, const Rectf& rect)
{
    const float depth = camera.GetProjectionNear() * kQuadDepthScale;
    const float corners[4][2] = {{rect.x, rect.y},
                                 {rect.x, rect.y + rect.height},
                                 {rect.x + rect.width, rect.y + rect.height},
                                 {rect.x + rect.width, rect.y}};
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::Identity);
    device.SetWorldMatrix(Matrix4x4f::Identity);
    device.ImmediateBegin(GfxPrimitiveType::Quads, (1u << static_cast<int32_t>(ShaderChannel::Vertex)) |
                                                       (1u << static_cast<int32_t>(ShaderChannel::Normal)));
    for (const auto& corner : corners)
    {
        const Vector3f world = camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], depth));
        device.ImmediateNormal(world.x, world.y, world.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

struct LightingPassState
{
    Material* material = nullptr;
    RenderTexture* lightBuffer = nullptr;
    ForwardLights::LightDefaultTextures defaults;
};

void RenderPrePassLight(PrePassState& state, LightingPassState& lighting, const ActiveLight& light)
{
    if (!light.isOnScreen || light.screenRects[0].width <= 0.0f || light.screenRects[0].height <= 0.0f)
        return;
    GfxDevice& device = GetGfxDevice();
    GfxProfileScope gpuScope(device, GetMarkers().light);
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    const PropertyIDs& ids = GetPropertyIDs();
    Camera& camera = *state.camera;
    if (lighting.lightBuffer == nullptr)
    {
        const int32_t format =
            state.hdr ? GetGraphicsCaps().m_DefaultFormats[kDefaultFormatHDR] : kPrePassLDRFormat;
        lighting.lightBuffer = MakeBuiltinTexture(state, kBuiltinTextureLightBuffer, -1, format, "Light Buffer");
        if (lighting.lightBuffer == nullptr)
            return;
        BindWithCameraDepth(camera, *lighting.lightBuffer, kRTCallerColorDontLoad);
        device.Clear(kGfxClearColor, state.hdr ? ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f),
                     1.0f, 0);
    }
    ForwardLights::SetupAdditiveLight(device, light, passContext, lighting.defaults, 1.0f);
    Material& material = *lighting.material;
    const Vector3f forward = light.light->GetForward();
    const float range = light.range > 0.0f ? light.range : light.light->GetRange();
    material.SetVector(ids.lightPos,
                       Vector4f(light.position.x, light.position.y, light.position.z, 1.0f / (range * range)));
    material.SetVector(ids.lightDir, Vector4f(forward.x, forward.y, forward.z, 0.0f));
    const ColorRGBAf color = light.light->GetDisplayColor();
    material.SetVector(ids.lightColor, Vector4f(color.r, color.g, color.b, color.a));
    material.SetFloat(ids.lightAsQuad, 1.0f);

    // Only covered pixels of the layers the light reaches; a baked light only objects that are not
    // lightmapped.
    const uint32_t reference =
        kPrePassStencilCovered | (light.bakeClass != LightBakeClass::kRealtime ? kPrePassStencilNotLightmapped : 0u);
    StencilStateDesc stencilDesc;
    stencilDesc.stencilEnable = true;
    stencilDesc.readMask = static_cast<uint8_t>(reference | LightExcludeBits(state, light));
    stencilDesc.front.func = stencilDesc.back.func = CompareFunction::Equal;
    if (!material.ApplyPass(device, 0, state.hdr ? kPrePassLightHDRPass : kPrePassLightLDRPass, passContext))
        return;
    device.SetStencilState(device.CreateStencilState(stencilDesc),
                           static_cast<int32_t>(reference | device.GetStencilRefBits()));
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    DrawLightQuad(device, camera, light.screenRects[0]);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    device.SetWorldMatrix(savedWorld);
}

// Every visible light into the light buffer, the main light last; the fake buffer when none drew.
RenderTexture* RenderPrePassLighting(PrePassState& state, RenderTexture& normals)
{
    ProfilerMarkerScope marker(GetMarkers().lighting);
    GfxDevice& device = GetGfxDevice();
    GfxProfileScope gpuScope(device, GetMarkers().lighting);
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    Camera& camera = *state.camera;
    LightingPassState lighting;
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
    {
        const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferredLighting);
        if (entry.m_Mode != 0)
            UpdateBuiltinShaderMaterial(entry, s_LightingMaterial, kPrePassLightingMinimumPasses);
        lighting.material = entry.m_Mode != 0 ? s_LightingMaterial.Resolve() : nullptr;
    }
    if (lighting.material == nullptr)
        return nullptr;
    const PropertyIDs& ids = GetPropertyIDs();
    SetGlobalTexture(passContext, ids.normals, normals);
    SetGlobalTexture(passContext, ids.lastNormals, normals);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        lighting.defaults.spotCookie = settings->GetSpotCookie();
    lighting.defaults.pointTexture = GetAttenuationTexture();

    const bool srgbWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    device.SetUserBackfaceMode(false);
    camera.ExecuteCommandBuffers(kCameraEventBeforeLighting);
    const SharedRendererScene* shared = state.context->m_SharedData;
    if (shared != nullptr)
    {
        const ActiveLights& lights = shared->activeLights.lights;
        const size_t first = lights.hasMainLight ? 1 : 0;
        for (size_t i = first; i < lights.lights.size(); ++i)
            RenderPrePassLight(state, lighting, lights.lights[i]);
        if (lights.hasMainLight && !lights.lights.empty())
            RenderPrePassLight(state, lighting, lights.lights[0]);
    }
    ShadowMapSetup::ClearShadowKeywords(passContext);
    StencilStateDesc off;
    device.SetStencilState(device.CreateStencilState(off), 0);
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
    device.SetSRGBWrite(srgbWrite);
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
    camera.SetRenderTargetAndViewport();
    camera.Clear();
    const PropertyIDs& ids = GetPropertyIDs();
    const Texture* buffer = lightBuffer;
    if (buffer == nullptr)
        buffer = state.hdr ? static_cast<const Texture*>(GetBlackTexture()) : GetWhiteTexture();
    if (buffer != nullptr)
        SetGlobalTexture(passContext, ids.lightBuffer, *buffer);
    camera.ExecuteCommandBuffers(kCameraEventBeforeFinalPass);

    SharedLightmapSettingsData* lightmaps = nullptr;
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        lightmaps = settings->AcquireSharedData();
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
            if (subShaderIndex < 0 || material == nullptr)
                continue;
            lightmapST.Set(node);
            lodFade.Set(node.lodFade, node.lodFadeMode);
            ObjectProbeInput probe;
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
                draw.lightmapIndices = static_cast<uint32_t>(node.lightmapIndex) |
                                       (static_cast<uint32_t>(node.realtimeLightmapIndex) << 16);
                if (!havePrevious || CompareDrawState(draw, previous) != 0)
                {
                    batcher.Flush(havePrevious ? static_cast<BatchFlushReason>(CompareDrawState(draw, previous))
                                               : BatchFlushReason::StateChange);
                    previous = draw;
                    havePrevious = true;
                    ApplyDrawFlags(device, passContext, draw.sortFlags);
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

bool PrePassObjectSorter::operator()(const RenderObjectData& a, const RenderObjectData& b) const
{
    using namespace RenderLoopSortDetail;
    if (int c = Compare(a.sortingKey, b.sortingKey))
        return c < 0;
    if (int c = Compare(a.queue, b.queue))
        return c < 0;
    if (distanceSort)
        if (int c = Compare(DistanceBucket(a.sortDistance), DistanceBucket(b.sortDistance)))
            return c < 0;
    const RenderNode& na = nodes[a.nodeIndex];
    const RenderNode& nb = nodes[b.nodeIndex];
    bool batched = false;
    if (int c = CompareStaticBatch(a, na, b, nb, batched))
        return c < 0;
    if (batched)
        return false;
    if (int c = Compare(LightmapWord(na), LightmapWord(nb)))
        return c < 0;
    if (int c = Compare(a.materialKey, b.materialKey))
        return c < 0;
    if (int c = Compare(b.instancingKey, a.instancingKey))
        return c < 0;
    return b.sortDistance < a.sortDistance;
}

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
    outputs = DeferredOutputs();
    RenderManager* manager = GetRenderManagerPtr();
    PrePassState state;
    state.context = &context;
    state.camera = context.m_Camera;
    state.stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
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
    sorter.distanceSort = true;
    qsort_internal(state.objects.data(), state.objects.data() + state.objects.size(),
                   static_cast<ptrdiff_t>(state.objects.size()), sorter);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        const_cast<RenderSettings*>(settings)->SetupAmbientShaderGlobals();
    if (context.m_SharedData != nullptr)
        BuildLayerStencilBits(state, context.m_SharedData->activeLights.lights);

    const bool applyStencil = passContext.applyStencilState;
    passContext.applyStencilState = false;
    RenderTexture* normals = RenderPrePassGeometry(state, leftovers);
    outputs.depth = normals;
    if (normals != nullptr)
    {
        RenderTexture* lightBuffer = RenderPrePassLighting(state, *normals);
        passContext.applyStencilState = true;
        RenderPrePassFinal(state, lightBuffer);
    }
    else
    {
        // The forward loop after this draws every object and clears the target first.
        state.camera->SetRenderTargetAndViewport();
        state.camera->Clear();
    }
    passContext.applyStencilState = applyStencil;
    device.SetViewMatrix(context.m_WorldToCamera);
    device.SetUserBackfaceMode(false);
}

void InstallPrePassRenderLoop()
{
    GetRenderLoopPhases().lightPrePass = &DoPrePassRenderLoop;
}

void ReleasePrePassLightingMaterial()
{
    using namespace PrePassRenderLoopCpp;
    if (Material* material = s_LightingMaterial.Resolve())
        DestroySingleObject(material);
    s_LightingMaterial = PPtr<Material>();
}
