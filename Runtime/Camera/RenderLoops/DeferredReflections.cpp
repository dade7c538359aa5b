/*
 * Builds a reflections buffer from the default sky reflection and the visible probes, and later
 * blends that buffer into the light buffer. RenderDeferredReflections binds the camera target's
 * depth surface, whose stencil tells covered pixels, clears the colour, draws the sky without
 * blending, then draws the sorted probes with alpha blending. GetProbeBoxFacts picks the box or
 * quad draw for each probe, and the helpers override stencil, depth and cull state once a material
 * pass is applied. ReflectionsToEmissive takes the returned buffer, so it must run second. Both
 * share one material, whose blend factors and quad flag are set again before use.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Camera/RenderNodes/DrawUtil.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DeferredReflectionsCpp
{
constexpr ProfilerCategory kMarkerCategory = kProfilerCategoryRender;
constexpr int32_t kKeywordLightProbeSH = 16;
constexpr uint32_t kAllChannels = 0xFFFFFFFFu;
constexpr float kMinimumBlendDistance = 0.001f;
// Puts full-screen quads slightly past the near plane so that they are not clipped: a near plane
// of 0.3 gives a depth of 0.3003. GetProbeBoxFacts scales its near limit by the same factor.
constexpr float kQuadDepthScale = 1.001f;
constexpr float kFarScale = 0.999f;
constexpr float kMinimumAxisLength = 0.00001f;
constexpr int32_t kProbePass = 0;
constexpr int32_t kEmissivePass = 1;
// Pass index kEmissivePass is 1, so a shader needs at least two passes before
// ReflectionsToEmissive may apply it.
constexpr int32_t kEmissiveMinimumPasses = 2;
constexpr int32_t kSHVectors = 7;
// Blend factors by the device's numbers.
constexpr float kBlendZero = 0.0f, kBlendOne = 1.0f, kBlendDestinationColor = 2.0f, kBlendSourceAlpha = 5.0f,
                kBlendOneMinusSourceAlpha = 10.0f;
constexpr uint8_t kStencilZero = 1;

// Holds an instance id, not a pointer, so a mesh destroyed elsewhere is noticed when the id stops
// resolving.
int32_t s_BoxMeshID = 0;

// The markers are filled in by the constructor and handed out by reference from one static
// instance, so they stay at a fixed address while profiler scopes use them.
struct Markers
{
    ProfilerMarker reflections, defaultReflection, probeQuad, toEmissive;
    Markers()
    {
        ProfilerMarker::Create(reflections, kMarkerCategory, "RenderDeferred.Reflections", 0);
        ProfilerMarker::Create(defaultReflection, kMarkerCategory, "RenderDeferred.DefaultReflection", 0);
        ProfilerMarker::Create(probeQuad, kMarkerCategory, "RenderDeferred.ReflProbeQuad", 0);
        ProfilerMarker::Create(toEmissive, kMarkerCategory, "RenderDeferred.ReflectionsToEmissive", 0);
    }
};
const Markers& GetMarkers()
{
    static const Markers s_Markers;
    return s_Markers;
}

// Shader property names turned into ids once, on the first call of GetPropertyIDs, instead of at
// each material write.
struct PropertyIDs
{
    int32_t cube = FastPropertyName::ToID("quarn_SpecCube0");
    int32_t hdr = FastPropertyName::ToID("quarn_SpecCube0_HDR");
    int32_t boxMin = FastPropertyName::ToID("quarn_SpecCube0_BoxMin");
    int32_t boxMax = FastPropertyName::ToID("quarn_SpecCube0_BoxMax");
    int32_t position = FastPropertyName::ToID("quarn_SpecCube0_ProbePosition");
    int32_t secondPosition = FastPropertyName::ToID("quarn_SpecCube1_ProbePosition");
    int32_t lightAsQuad = FastPropertyName::ToID("_LightAsQuad");
    int32_t srcBlend = FastPropertyName::ToID("_SrcBlend");
    int32_t dstBlend = FastPropertyName::ToID("_DstBlend");
    int32_t reflections = FastPropertyName::ToID("_CameraReflectionsTexture");
};
const PropertyIDs& GetPropertyIDs()
{
    static const PropertyIDs s_IDs;
    return s_IDs;
}

// Returns the cached box while its id still resolves, otherwise loads it and stores the new id. A
// failed load stores 0 and the result can be null, so callers check before drawing.
Mesh* BoxMesh()
{
    if (Mesh* mesh = PPtr<Mesh>(s_BoxMeshID).Resolve())
        return mesh;
    Mesh* loaded = LoadDeferredBuiltinMesh("Cube.fbx");
    s_BoxMeshID = loaded != nullptr ? loaded->GetInstanceID() : 0;
    return PPtr<Mesh>(s_BoxMeshID).Resolve();
}

// Passes where the stencil equals the reference in the bits of readMask. With zeroOps, the bits of
// writeMask are cleared whether the pixel passes, fails the stencil test or fails depth; without
// it the operations keep the descriptor's defaults. The device's own reference bits are merged in,
// and they affect the comparison only where readMask includes them.
void SetStencil(GfxDevice& device, uint8_t readMask, uint8_t writeMask, bool zeroOps, uint32_t reference)
{
    StencilStateDesc desc;
    desc.stencilEnable = true;
    desc.readMask = readMask;
    desc.writeMask = writeMask;
    for (StencilFaceDesc* face : {&desc.front, &desc.back})
    {
        face->func = CompareFunction::Equal;
        if (zeroOps)
            face->passOp = face->failOp = face->depthFailOp = kStencilZero;
    }
    device.SetStencilState(device.CreateStencilState(desc), static_cast<int32_t>(reference | device.GetStencilRefBits()));
}

// A marked probe needs both the covered and the mark bit. Its write mask is the mark bit alone, so
// the draw erases the marks it consumes and leaves coverage intact. The next box relies on this:
// its marking inverts the bit and must start from zero. An unmarked probe tests coverage only.
void SetProbeTest(GfxDevice& device, bool marked)
{
    if (marked)
        SetStencil(device, GBufferStencil::kCovered | GBufferStencil::kVolumeMark, GBufferStencil::kVolumeMark, true,
                   GBufferStencil::kCovered | GBufferStencil::kVolumeMark);
    else
        SetStencil(device, GBufferStencil::kCovered, 255, false, GBufferStencil::kCovered);
}

void SetDepth(GfxDevice& device, CompareFunction func)
{
    DepthStateDesc desc;
    // The depth surface belongs to the camera target and is still compared against by later
    // probes, so these draws must not change it.
    desc.depthWrite = false;
    desc.depthFunc = func;
    device.SetDepthState(device.CreateDepthState(desc));
}

void SetCull(GfxDevice& device, CullMode cull)
{
    RasterStateDesc desc;
    desc.cullMode = cull;
    device.SetRasterState(device.CreateRasterState(desc));
}

void SetStencilDefault(GfxDevice& device)
{
    StencilStateDesc desc;
    device.SetStencilState(device.CreateStencilState(desc), 0);
}

// The cube map goes into the shared pass context and its decode vector into the material. Both are
// read when a pass is applied, so this must come before ApplyPass.
void SetCube(Material& material, TextureID texture, const Vector4f& hdr)
{
    ShaderPropertySheet& sheet = GetShaderPassContextOrFallback().properties;
    sheet.SetTextureWithDimension(GetPropertyIDs().cube, texture, kTexDimCube, 0);
    material.SetVector(GetPropertyIDs().hdr, hdr);
}
} // namespace DeferredReflectionsCpp

// The reference gives outside code access to the cache itself. Writing an id that does not resolve
// makes the next BoxMesh call load the mesh again.
int32_t& ReflectionProbeBoxMeshID()
{
    return DeferredReflectionsCpp::s_BoxMeshID;
}

ProbeBoxFacts GetProbeBoxFacts(const Vector3f& centre, const Vector3f& extents, float blendDistance,
                               const Vector3f& cameraPosition, const Vector3f& viewAxis, float nearPlane,
                               float farPlane)
{
    using namespace DeferredReflectionsCpp;
    ProbeBoxFacts facts;
    // Only the value for the shader has this floor; a distance of 0 becomes 0.001 there, while the
    // size of the box below uses the distance as given.
    facts.blendDistance = std::max(blendDistance, kMinimumBlendDistance);
    const float nearLimit = nearPlane * kQuadDepthScale;
    const float farLimit = farPlane * kFarScale;
    const Vector3f toCamera = cameraPosition - centre;
    // Depth of the centre along the view axis: the minus sign turns the centre-to-camera vector
    // round, so a centre in front of the camera is positive.
    const float d = -(toCamera.x * viewAxis.x + toCamera.y * viewAxis.y + toCamera.z * viewAxis.z);
    const Vector3f grown(extents.x + blendDistance, extents.y + blendDistance, extents.z + blendDistance);
    const float r = std::sqrt(grown.x * grown.x + grown.y * grown.y + grown.z * grown.z);
    const bool beyondNear = nearLimit < d - r;
    const bool beforeFar = d + r < farLimit;
    if (beyondNear && beforeFar)
        facts.draw = ProbeBoxDraw::MarkedBox;
    else if (!beyondNear && !beforeFar)
        facts.draw = ProbeBoxDraw::Quad;
    else if (!beyondNear)
        facts.draw = ProbeBoxDraw::BackFacesInside;
    else
        facts.draw = ProbeBoxDraw::FrontFaces;
    return facts;
}

// Equal keys return false both ways, as a sort comparison must. Later probes blend over earlier
// ones, so the most important probe, and the smallest among equals, ends up on top.
bool ReflectionProbeSorter(const ProbeOrderKey& a, const ProbeOrderKey& b)
{
    if (a.importance != b.importance)
        return a.importance < b.importance;
    return a.extentsSqrLength > b.extentsSqrLength;
}

RenderTexture* RenderDeferredReflections(DeferredRenderLoop& loop, Material& material, RenderTexture* cameraTarget)
{
    using namespace DeferredReflectionsCpp;
    GfxDevice& device = GetGfxDevice();
    ProfilerMarkerScope marker(GetMarkers().reflections);
    GfxProfileScope gpuScope(device, GetMarkers().reflections);
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    Camera* camera = loop.m_Context->m_Camera;
    // Leaves before anything is bound or cleared, so neither of the camera's reflection command
    // buffer events runs in this case.
    if (stack == nullptr || camera == nullptr)
        return nullptr;
    const int32_t format = GetIntermediateColorFormat(loop.m_HDR, false, false);
    RenderTexture* buffer =
        stack->GetOrCreateBuiltinRenderTexture(kBuiltinTextureReflections, -1, -1, kRTDepthNone, format, 0, 1);
    if (buffer == nullptr || !buffer->GetColorSurface().IsValid())
        return nullptr;
    buffer->SetName("Deferred Reflections");
    buffer->SetFilterMode(kTexFilterNearest);
    RenderSurfaceBase* color = buffer->GetColorSurface().object;
    RenderSurfaceBase* depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurface().object : nullptr;
    SetActiveRenderTargets(1, &color, depth, buffer, 0, -1, device.GetStereoRenderMode() >= 2 ? -1 : 0,
                           kRTCallerKeepViewport);
    // Clears colour only, since the bound depth and stencil still hold the G-buffer's coverage.
    // Pixels that no later draw reaches keep zero, meaning no reflection.
    BlitToCurrentTarget(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
    device.SetUserBackfaceMode(false);
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    passContext.keywords.Enable(kKeywordLightProbeSH);
    // Relies on the built-in vector slots following kShaderVecSHAr in the same order as the
    // ambientSH entries.
    for (int32_t i = 0; i < kSHVectors; ++i)
        device.SetBuiltinParamVector(kShaderVecSHAr + i, loop.m_LightingEnvironment.ambientSH[i]);
    camera->ExecuteCommandBuffers(kCameraEventBeforeReflections);

    const float nearPlane = camera->GetProjectionNear();
    const float farPlane = camera->GetProjectionFar();
    Vector3f axis = camera->GetCameraToWorldMatrix().GetAxis(2);
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Axis 2 of the camera matrix points backwards, so it is negated while being normalised. A
    // degenerate axis becomes zero instead of being divided by a tiny length; every probe then
    // gets a centre depth of 0.
    axis = length < kMinimumAxisLength ? Vector3f(0.0f, 0.0f, 0.0f) : axis * (-1.0f / length);
    // Comes after the camera's command buffers, which may have left a stencil state of their own.
    SetStencilDefault(device);
    const PropertyIDs& ids = GetPropertyIDs();
    const Rectf full(0.0f, 0.0f, 1.0f, 1.0f);
    const float infinity = std::numeric_limits<float>::infinity();
    const SharedRendererScene* scene = loop.m_Context->m_SharedData;

    // The default reflection over every covered pixel.
    const ReflectionProbeSample* sky = scene != nullptr ? &scene->visibleReflectionProbes.defaultData.probes[0] : nullptr;
    // A sky that is only the black cube counts as none: its draw is skipped and the cleared zero
    // stands in for it.
    const bool skyResolves = sky != nullptr && sky->texture.IsValid() && sky->texture.m_ID != GetBlackCubeTextureID().m_ID;
    SetCube(material, skyResolves ? sky->texture : GetBlackCubeTextureID(), skyResolves ? sky->hdr : Vector4f(1, 1, 0, 0));
    // An unbounded box, with w of the position at 0, which is the value a probe without box
    // projection also gets.
    material.SetVector(ids.boxMax, Vector4f(infinity, infinity, infinity, 1.0f));
    material.SetVector(ids.boxMin, Vector4f(-infinity, -infinity, -infinity, 1.0f));
    material.SetVector(ids.position, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    material.SetVector(ids.secondPosition, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    material.SetFloat(ids.lightAsQuad, 1.0f);
    // One and zero replace what is in the buffer, as the sky is the first layer. The probes switch
    // to alpha blending further down.
    material.SetFloat(ids.srcBlend, kBlendOne);
    material.SetFloat(ids.dstBlend, kBlendZero);
    if (skyResolves)
    {
        SavedDeviceMatrices saved(device);
        LoadDeferredOrtho(device, *camera);
        if (material.ApplyPass(device, 0, kProbePass, passContext))
        {
            ProfilerMarkerScope defaultMarker(GetMarkers().defaultReflection);
            SetDepth(device, CompareFunction::Always);
            SetProbeTest(device, false);
            DrawDeferredQuadAllEyes(device, *camera, full, nearPlane * kQuadDepthScale);
        }
    }

    // The probes, larger and less important first.
    dynamic_array<const VisibleReflectionProbe*> probes(kMemTempAlloc);
    if (scene != nullptr)
        for (const VisibleReflectionProbe& probe : scene->visibleReflectionProbes.visible)
            probes.push_back(&probe);
    // The stable sort keeps probes of equal importance and size in the order of the visible list,
    // so their blending order does not change arbitrarily between frames with the same list.
    std::stable_sort(probes.begin(), probes.end(), [](const VisibleReflectionProbe* a, const VisibleReflectionProbe* b) {
        const Vector3f& ea = a->bounds.m_Extent;
        const Vector3f& eb = b->bounds.m_Extent;
        return ReflectionProbeSorter(ProbeOrderKey{a->data.importance, ea.x * ea.x + ea.y * ea.y + ea.z * ea.z},
                                     ProbeOrderKey{b->data.importance, eb.x * eb.x + eb.y * eb.y + eb.z * eb.z});
    });
    material.SetFloat(ids.srcBlend, kBlendSourceAlpha);
    material.SetFloat(ids.dstBlend, kBlendOneMinusSourceAlpha);
    const Vector3f cameraPosition = camera->GetCameraToWorldMatrix().GetPosition();
    for (const VisibleReflectionProbe* probe : probes)
    {
        const Vector3f c = probe->bounds.m_Center;
        // Absolute values, so that a negative extent cannot shrink or invert the box once the
        // blend distance is added.
        const Vector3f e(std::fabs(probe->bounds.m_Extent.x), std::fabs(probe->bounds.m_Extent.y),
                         std::fabs(probe->bounds.m_Extent.z));
        const float b = probe->data.blendDistance;
        const ProbeBoxFacts facts = GetProbeBoxFacts(c, e, b, cameraPosition, axis, nearPlane, farPlane);
        Matrix4x4f box;
        // The mesh is a unit cube, hence the doubling: a half extent of 2 with a blend distance of
        // 0.5 gives a side of 5. The bounds sent to the shader below leave the blend margin out,
        // so they span only 4.
        box.SetScale(Vector3f(2.0f * (e.x + b), 2.0f * (e.y + b), 2.0f * (e.z + b)));
        box.m_Data[12] = c.x;
        box.m_Data[13] = c.y;
        box.m_Data[14] = c.z;
        SetCube(material, TextureID(probe->data.textureID), probe->data.hdr);
        material.SetVector(ids.boxMin, Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, 1.0f));
        material.SetVector(ids.boxMax, Vector4f(c.x + e.x, c.y + e.y, c.z + e.z, 1.0f));
        const Vector3f p = probe->data.probeMatrix.GetPosition();
        material.SetVector(ids.position, Vector4f(p.x, p.y, p.z, probe->data.boxProjection != 0 ? 1.0f : 0.0f));
        material.SetVector(ids.secondPosition, Vector4f(0.0f, 0.0f, 0.0f, facts.blendDistance));
        const bool asQuad = facts.draw == ProbeBoxDraw::Quad;
        material.SetFloat(ids.lightAsQuad, asQuad ? 1.0f : 0.0f);
        // Lives for one iteration, so a quad's orthographic matrices do not carry over to the next
        // probe's box, which needs the camera's view and projection. The continue below is covered
        // as well.
        SavedDeviceMatrices saved(device);
        if (asQuad)
            LoadDeferredOrtho(device, *camera);
        else
            device.SetWorldMatrix(Matrix4x4f::Identity);
        Mesh* mesh = BoxMesh();
        const bool marked = facts.draw == ProbeBoxDraw::MarkedBox;
        if (marked && mesh != nullptr && material.ApplyPass(device, 0, kProbePass, passContext))
        {
            // The depth-failing faces of the box invert bit 4: set where the covered pixel lies inside.
            BlendStateDesc noColor;
            // Marking must leave the colour untouched. This state is set after ApplyPass so that
            // the pass's own blend state does not replace it.
            noColor.renderTargets[0].writeMask = 0;
            device.SetBlendState(device.CreateBlendState(noColor));
            // Both sides must be drawn for the inversions to count. A surface inside the box fails
            // against the back face only and ends up marked; one in front of the box fails against
            // both and flips back to zero; one behind it fails against neither.
            SetCull(device, CullMode::Off);
            SetDepth(device, CompareFunction::LessEqual);
            // Probes leave out no layers, unlike lights, so the excluded bits are 0.
            const LightStencil marking = GetVolumeMarkingStencil(0, GBufferStencil::kCovered);
            device.SetStencilState(device.CreateStencilState(marking.state),
                                   static_cast<int32_t>(marking.reference | device.GetStencilRefBits()));
            DrawUtil::DrawMesh(kAllChannels, *mesh, -1, box);
        }
        // Applied a second time for marked boxes, because the marking draw switched colour writes
        // off and changed the cull and depth state.
        if (!material.ApplyPass(device, 0, kProbePass, passContext))
            continue;
        if (!asQuad)
        {
            if (facts.draw == ProbeBoxDraw::BackFacesInside)
            {
                // The near plane may cut away the front faces, so the far side is drawn instead,
                // passing where the surface lies in front of it.
                SetCull(device, CullMode::Front);
                SetDepth(device, CompareFunction::Greater);
            }
            else
            {
                SetCull(device, CullMode::Back);
                SetDepth(device, CompareFunction::LessEqual);
            }
            // Without a mark, the depth test bounds the box on one side only; with one, the mark
            // has already settled both sides.
            SetProbeTest(device, marked);
            if (mesh != nullptr)
                DrawUtil::DrawMesh(kAllChannels, *mesh, -1, box);
        }
        else
        {
            ProfilerMarkerScope quadMarker(GetMarkers().probeQuad);
            // An inverted projection reverses the winding, which could cull the quad. The override
            // is lifted right after the draw so that it does not reach later boxes.
            if (device.GetInvertProjectionMatrix())
                device.SetForceCullMode(CullMode::Off);
            SetProbeTest(device, false);
            DrawDeferredQuadAllEyes(device, *camera, full, nearPlane * kQuadDepthScale);
            device.SetForceCullMode(CullMode::Unknown);
        }
    }
    // Keeps the last probe's stencil test from applying to the camera's own commands that follow.
    SetStencilDefault(device);
    camera->ExecuteCommandBuffers(kCameraEventAfterReflections);
    return buffer;
}

// Draws one full-screen quad with the material's second pass. Returns with the light buffer
// unchanged when the shader lacks that pass or when reflections is null, which is what
// RenderDeferredReflections gives on failure.
void ReflectionsToEmissive(DeferredRenderLoop& loop, Material& material, RenderTexture* reflections,
                           RenderTexture* emissionTarget)
{
    using namespace DeferredReflectionsCpp;
    GfxDevice& device = GetGfxDevice();
    ProfilerMarkerScope marker(GetMarkers().toEmissive);
    GfxProfileScope gpuScope(device, GetMarkers().toEmissive);
    const Shader* shader = material.GetShader();
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    Camera* camera = loop.m_Context->m_Camera;
    if (form == nullptr || form->GetSubShaderCount() == 0 ||
        form->GetActiveSubShader().GetPassCount() < kEmissiveMinimumPasses || reflections == nullptr || camera == nullptr)
        return;
    const PropertyIDs& ids = GetPropertyIDs();
    // In LDR the product adds up exponents: a stored 0.5, or exp2(-1), times a reflection of 0.25,
    // or exp2(-2), gives 0.125, or exp2(-3). HDR simply sums the two.
    material.SetFloat(ids.srcBlend, loop.m_HDR ? kBlendOne : kBlendDestinationColor);
    material.SetFloat(ids.dstBlend, loop.m_HDR ? kBlendOne : kBlendZero);
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    ShaderTextureName name(ids.reflections);
    const ShaderTextureFacts facts = GetShaderTextureFacts(*reflections);
    // The buffer is bound through the shared pass context, so this has to precede the ApplyPass
    // call below.
    passContext.properties.SetTexture(name, &facts);
    material.SetFloat(ids.lightAsQuad, 1.0f);
    RenderSurfaceBase* color = emissionTarget != nullptr ? emissionTarget->GetColorSurface().object : nullptr;
    RenderTexture* cameraTarget = camera->GetCurrentTargetTexture();
    RenderSurfaceBase* depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurface().object : nullptr;
    SetActiveRenderTargets(1, &color, depth, emissionTarget, 0, -1, 0, kRTCallerKeepViewport);
    SavedDeviceMatrices saved(device);
    LoadDeferredOrtho(device, *camera);
    if (material.ApplyPass(device, 0, kEmissivePass, passContext))
        DrawDeferredQuadAllEyes(device, *camera, Rectf(0.0f, 0.0f, 1.0f, 1.0f),
                                camera->GetProjectionNear() * kQuadDepthScale);
}
