/*
 * Adds the lights of a deferred camera to its light buffer, each drawn as a sphere, a pyramid or a
 * screen rectangle, with the stencil buffer choosing the pixels it may touch.
 * BuildDeferredLightList turns the active lights into a list with the main light kept apart, and
 * RenderDeferredLighting takes that list through the whole pass. Shadow maps for the list are
 * rendered first, then DrawDeferredLight sets keywords, textures and material values, binds the
 * target, marks the volume where that is possible, and shades. Volume mesh IDs, property IDs and
 * profiler markers are static and carry over from frame to frame.
 */
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardLights.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/RenderNodes/DrawUtil.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/LightData/LightKeywords.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shadows/ShadowMapSetup.h"

#include <algorithm>
#include <cmath>

namespace DeferredLightingCpp
{
constexpr ProfilerCategory kMarkerCategory = kProfilerCategoryRender;
constexpr int32_t kKeywordStereoCubemap = 31;
constexpr uint32_t kAllChannels = 0xFFFFFFFFu;
constexpr uint8_t kStencilKeep = 0;
constexpr uint8_t kStencilZero = 1;
constexpr uint8_t kStencilInvert = 5;
constexpr int32_t kBakeModeRealtime = 0;
constexpr int32_t kBakeModeBaked = 1;
constexpr float kQuadDepthScale = 1.001f;
// Neither 0 nor 1, so DrawDeferredQuad takes the mono eye.
constexpr int32_t kNoStereoEye = 2;

struct Markers
{
    ProfilerMarker lighting, light;
    Markers()
    {
        ProfilerMarker::Create(lighting, kMarkerCategory, "RenderDeferred.Lighting", 0);
        ProfilerMarker::Create(light, kMarkerCategory, "RenderDeferred.Light", 0);
    }
};
const Markers& GetMarkers()
{
    // Built on the first call rather than at program start, so the markers are not created during
    // static initialisation.
    static const Markers s_Markers;
    return s_Markers;
}

struct PropertyIDs
{
    int32_t lightPos = FastPropertyName::ToID("_LightPos");
    int32_t lightDir = FastPropertyName::ToID("_LightDir");
    int32_t lightColor = FastPropertyName::ToID("_LightColor");
    int32_t lightTexture = FastPropertyName::ToID("_LightTexture0");
    int32_t attenuation = FastPropertyName::ToID("_LightTextureB0");
    int32_t lightAsQuad = FastPropertyName::ToID("_LightAsQuad");
    int32_t srcBlend = FastPropertyName::ToID("_SrcBlend");
    int32_t dstBlend = FastPropertyName::ToID("_DstBlend");
    int32_t normals = FastPropertyName::ToID("_CameraNormalsTexture");
    int32_t lastNormals = FastPropertyName::ToID("_LastCameraNormalsTexture");
};
const PropertyIDs& GetPropertyIDs()
{
    static const PropertyIDs s_IDs;
    return s_IDs;
}

// Instance IDs rather than pointers, so a mesh that has been destroyed resolves to null and
// LoadLightVolumeMeshes loads it again. Zero stands for no mesh.
int32_t s_MeshIDs[static_cast<int32_t>(LightVolumeMesh::Count)] = {};
// One flag for the whole process: after the first missing cookie, other lights with the same
// trouble are not reported.
bool s_WarnedMissingCookie = false;
// While this is null no mesh gets loaded, and sphere and pyramid lights without a mesh draw
// nothing.
BuiltinMeshLoader s_MeshLoader = nullptr;

// Fallback textures fetched once for a whole light list. The pointers are borrowed, and either may
// be null.
struct LightDefaults
{
    const Texture2D* spotCookie = nullptr;
    const Texture2D* attenuation = nullptr;
};

constexpr int32_t kKeywordDirectional = 1;
constexpr int32_t kKeywordDirectionalCookie = 2;
constexpr int32_t kKeywordPoint = 3;
constexpr int32_t kKeywordPointCookie = 4;

// "_LightTexture0": the light's cookie, the spot cookie for lights without one; a cookie that no longer
// exists is reported once and the light drawn as one without a cookie.
void SetLightCookie(const ActiveLight& light, Material& material, ShaderPassContext& passContext,
                    const LightDefaults& defaults)
{
    const int32_t name = GetPropertyIDs().lightTexture;
    if (light.hasCookie)
    {
        // The light keeps only an ID, which can outlive its texture, so it is resolved before the
        // material gets it.
        if (PPtr<Texture>(light.light->m_Cookie).Resolve() != nullptr)
        {
            material.SetTexture(name, light.light->m_Cookie);
            return;
        }
        if (!s_WarnedMissingCookie)
        {
            s_WarnedMissingCookie = true;
            WarningString("A deferred light's cookie texture no longer exists; the light is drawn without it");
        }
        // The light's type keyword was set before this call and assumes a cookie. Swapping it for
        // the plain variant keeps the shader from sampling a cookie that is gone. A spot light
        // needs no swap, as it falls through to the default spot cookie.
        if (passContext.keywords.IsEnabled(kKeywordDirectionalCookie))
        {
            passContext.keywords.Disable(kKeywordDirectionalCookie);
            passContext.keywords.Enable(kKeywordDirectional);
        }
        if (passContext.keywords.IsEnabled(kKeywordPointCookie))
        {
            passContext.keywords.Disable(kKeywordPointCookie);
            passContext.keywords.Enable(kKeywordPoint);
        }
    }
    material.SetTexture(name, defaults.spotCookie != nullptr ? defaults.spotCookie->GetInstanceID() : 0);
}

Mesh* ResolveMesh(LightVolumeMesh mesh)
{
    return PPtr<Mesh>(LightVolumeMeshID(mesh)).Resolve();
}

StencilStateDesc StencilOff()
{
    StencilStateDesc desc;
    desc.stencilEnable = false;
    return desc;
}

// The light's mesh under its matrix, or its screen rectangle as a quad.
void DrawLightVolume(GfxDevice& device, const Camera& camera, const ActiveLight& light, const LightVolumeChoice& choice)
{
    const SharedLightData& record = *light.light;
    const float range = record.GetRange();
    if (choice.kind == LightVolumeKind::Sphere)
    {
        // Scale plus translation is enough, since turning a sphere changes nothing. Elements 12 to
        // 14 are the translation column: with range 10 at (1, 2, 3), the mesh point (1, 0, 0)
        // lands at (11, 2, 3).
        Matrix4x4f matrix;
        matrix.SetScale(Vector3f(range, range, range));
        const Vector3f position = record.GetPosition();
        matrix.m_Data[12] = position.x;
        matrix.m_Data[13] = position.y;
        matrix.m_Data[14] = position.z;
        if (Mesh* mesh = ResolveMesh(choice.mesh))
            DrawUtil::DrawMesh(kAllChannels, *mesh, -1, matrix);
        return;
    }
    if (choice.kind == LightVolumeKind::Pyramid)
    {
        // Range divided by the cotangent of the half angle is the half width of the cone at full
        // range. A 90 degree spot has cotangent 1, so range 10 gives 10; a 60 degree spot has
        // about 1.732, which gives about 5.77. The lower limit avoids a division by zero as the
        // half angle nears 90 degrees.
        const float cotangent = std::max(record.m_CotanHalfSpotAngle, 1e-4f);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(range / cotangent, range / cotangent, range));
        Matrix4x4f matrix;
        // The scale is applied first, in the light's own space, and the light's rotation and
        // position after it.
        MultiplyMatrices4x4(record.m_LightToWorld, scale, &matrix);
        if (Mesh* mesh = ResolveMesh(LightVolumeMesh::Pyramid))
            DrawUtil::DrawMesh(kAllChannels, *mesh, -1, matrix);
        return;
    }
    const float depth = camera.GetProjectionNear() * kQuadDepthScale;
    if (device.GetStereoRenderMode() != 0)
    {
        // Each eye has its own screen rectangle, because the light projects to a different place
        // in each.
        for (int32_t eye = 0; eye < 2; ++eye)
            DrawDeferredQuad(device, camera, light.screenRects[eye], eye, depth);
        return;
    }
    DrawDeferredQuad(device, camera, light.screenRects[0], kNoStereoEye, depth);
}

void SetStencil(GfxDevice& device, const LightStencil& stencil)
{
    // The device may hold reference bits of its own, which are kept by merging them with the
    // light's.
    device.SetStencilState(device.CreateStencilState(stencil.state),
                           static_cast<int32_t>(stencil.reference | device.GetStencilRefBits()));
}

void SetRasterAndDepth(GfxDevice& device, CullMode cull, CompareFunction depthFunc)
{
    RasterStateDesc raster;
    raster.cullMode = cull;
    device.SetRasterState(device.CreateRasterState(raster));
    DepthStateDesc depth;
    // Volumes are tested against the scene's depth but must not change it, as the lights that
    // follow test against the same depth.
    depth.depthWrite = false;
    depth.depthFunc = depthFunc;
    device.SetDepthState(device.CreateDepthState(depth));
}

void SetColorWrites(GfxDevice& device, bool enabled)
{
    BlendStateDesc blend; // one, zero on every target
    // 15 is binary 1111, one bit for each colour channel.
    blend.renderTargets[0].writeMask = enabled ? 15 : 0;
    device.SetBlendState(device.CreateBlendState(blend));
}

// The marking states over the light's own pass: no colour, the volume's depth-failing faces invert bit 4.
void SetupStencilVolumeMarking(GfxDevice& device, uint32_t excludedBits, uint32_t referenceBits)
{
    SetColorWrites(device, false);
    // With culling off, front and back faces both reach the depth test. A surface inside the
    // volume lies behind the front face and before the back face, so one face fails and the bit is
    // flipped once. A surface nearer than the volume fails both faces, and the two flips cancel;
    // one beyond it fails neither.
    SetRasterAndDepth(device, CullMode::Off, CompareFunction::LessEqual);
    SetStencil(device, GetVolumeMarkingStencil(excludedBits, referenceBits));
}
} // namespace DeferredLightingCpp

const char* GetLightVolumeMeshName(LightVolumeMesh mesh)
{
    switch (mesh)
    {
        case LightVolumeMesh::CoarseSphere: return "icosahedron.fbx";
        case LightVolumeMesh::FineSphere: return "icosphere.fbx";
        case LightVolumeMesh::Pyramid: return "pyramid.fbx";
        default: return "";
    }
}

void SetDeferredBuiltinMeshLoader(BuiltinMeshLoader loader)
{
    DeferredLightingCpp::s_MeshLoader = loader;
}

Mesh* LoadDeferredBuiltinMesh(const char* name)
{
    return DeferredLightingCpp::s_MeshLoader != nullptr ? DeferredLightingCpp::s_MeshLoader(name) : nullptr;
}

// Returns the slot itself, so the loader can write to it. The clamp sends an out-of-range value
// such as Count to the last slot instead of past the array.
int32_t& LightVolumeMeshID(LightVolumeMesh mesh)
{
    return DeferredLightingCpp::s_MeshIDs[std::clamp(static_cast<int32_t>(mesh), 0,
                                                     static_cast<int32_t>(LightVolumeMesh::Count) - 1)];
}

// Runs at the start of each lighting pass and costs little once the meshes resolve. A failed load
// stores zero, so the next pass tries again.
void LoadLightVolumeMeshes()
{
    for (int32_t i = 0; i < static_cast<int32_t>(LightVolumeMesh::Count); ++i)
    {
        const auto mesh = static_cast<LightVolumeMesh>(i);
        if (PPtr<Mesh>(LightVolumeMeshID(mesh)).Resolve() != nullptr)
            continue;
        Mesh* loaded = LoadDeferredBuiltinMesh(GetLightVolumeMeshName(mesh));
        LightVolumeMeshID(mesh) = loaded != nullptr ? loaded->GetInstanceID() : 0;
    }
}

// Picks the shape and which faces to use. A point light that crosses only the near plane becomes a
// sphere drawn from inside, unmarked. One that crosses neither plane is drawn from outside and
// marked if its bake mode is realtime. One that crosses only the far plane is drawn from outside,
// unmarked.
LightVolumeChoice ChooseLightVolume(LightType type, bool crossesNear, bool crossesFar, int32_t bakeMode,
                                    float screenRectHeight)
{
    using namespace DeferredLightingCpp;
    LightVolumeChoice choice;
    const bool positional = type == LightType::kPoint || type == LightType::kSpot;
    // The near plane can cut away front faces and the far plane back faces. With both crossed
    // neither set is sure to be whole, so the light keeps the default choice, as do lights that
    // are neither point nor spot.
    if (!positional || (crossesNear && crossesFar))
        return choice;
    choice.kind = type == LightType::kPoint ? LightVolumeKind::Sphere : LightVolumeKind::Pyramid;
    choice.mesh = type == LightType::kSpot                       ? LightVolumeMesh::Pyramid
                  : screenRectHeight > kFineSphereScreenHeight ? LightVolumeMesh::FineSphere
                                                               : LightVolumeMesh::CoarseSphere;
    // Front faces may be clipped when the volume reaches through the near plane, so the back faces
    // are drawn instead.
    choice.fromInside = crossesNear && !crossesFar;
    // Marking counts front and back faces against each other, so it works only if neither plane
    // cuts the volume open.
    choice.marked = !crossesNear && !crossesFar && bakeMode == kBakeModeRealtime;
    return choice;
}

LightStencil GetLightDrawStencil(int32_t bakeMode, uint32_t excludedBits, bool marked)
{
    using namespace DeferredLightingCpp;
    LightStencil stencil;
    // The reference holds the bits a pixel must have set. A baked light also asks for the
    // not-lightmapped bit, which keeps it off lightmapped surfaces.
    uint32_t reference = bakeMode == kBakeModeBaked ? (GBufferStencil::kCovered | GBufferStencil::kNotLightmapped)
                                                    : GBufferStencil::kCovered;
    // Excluded bits are read but left out of the reference, so under an Equal test they must be
    // zero. A pixel on a layer the light does not affect has such a bit set and fails.
    uint32_t read = reference | excludedBits;
    stencil.state.stencilEnable = true;
    stencil.state.front.func = stencil.state.back.func = CompareFunction::Equal;
    stencil.state.writeMask = 255;
    if (marked)
    {
        reference |= GBufferStencil::kVolumeMark;
        read |= GBufferStencil::kVolumeMark;
        stencil.state.writeMask = GBufferStencil::kVolumeMark;
        // The mark is cleared whether the test passes or fails, so the next light finds none left
        // over from this one. The write mask above limits the clearing to that one bit.
        for (StencilFaceDesc* face : {&stencil.state.front, &stencil.state.back})
            face->passOp = face->failOp = face->depthFailOp = kStencilZero;
    }
    stencil.state.readMask = static_cast<uint8_t>(read);
    stencil.reference = reference;
    return stencil;
}

LightStencil GetVolumeMarkingStencil(uint32_t excludedBits, uint32_t referenceBits)
{
    using namespace DeferredLightingCpp;
    LightStencil stencil;
    stencil.state.stencilEnable = true;
    stencil.state.readMask = 255;
    stencil.state.writeMask = GBufferStencil::kVolumeMark;
    // NotEqual turns away only pixels whose whole stencil value equals the reference. Other
    // excluded pixels may still be marked, but the light's own draw reads the excluded bits too,
    // rejects those pixels and clears their mark.
    const CompareFunction func = excludedBits == 0 ? CompareFunction::Always : CompareFunction::NotEqual;
    for (StencilFaceDesc* face : {&stencil.state.front, &stencil.state.back})
    {
        face->func = func;
        face->passOp = face->failOp = kStencilKeep;
        // The write mask narrows the inversion to the mark bit, so two depth failures at one pixel
        // restore the old value.
        face->depthFailOp = kStencilInvert;
    }
    stencil.reference = excludedBits | referenceBits;
    return stencil;
}

// Collects the stencil bits of the layers missing from the culling mask. With mask 0xFFFFFFFE only
// layer 0 is missing; if its stencil bit is 5, the result is 1 << 5 = 32. A layer with a negative
// entry has no bit and adds nothing.
uint32_t GetLightStencilExcludeBits(uint32_t cullingMask, const LayerStencilBits& layers)
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    uint32_t bits = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && layers.bits[layer] >= 0)
            bits |= 1u << layers.bits[layer];
    return bits;
}

// HDR adds light to the target (one, one), while otherwise the target is multiplied by it
// (destination colour, zero). With 0.5 in the buffer and a shader output of 0.5, HDR gives 1.0 and
// the other case 0.25. Either way the order of the lights does not change the sum or product.
void GetLightBlend(bool hdr, float& source, float& destination)
{
    constexpr float kOne = 1.0f, kZero = 0.0f, kDestinationColor = 2.0f;
    source = hdr ? kOne : kDestinationColor;
    destination = hdr ? kOne : kZero;
}

// The entries point into the given ActiveLights, which must stay alive and unchanged for as long
// as the list is used.
void BuildDeferredLightList(DeferredLightList& list, const ActiveLights& lights)
{
    list.lights.clear();
    list.mainLight = DeferredLightEntry();
    for (size_t i = 0; i < lights.lights.size(); ++i)
    {
        const ActiveLight& light = lights.lights[i];
        if (!light.isOnScreen || light.light == nullptr)
            continue;
        DeferredLightEntry entry;
        entry.light = &light;
        entry.bakeMode = light.bakeClass == LightBakeClass::kSubtractive ? 1 : 0;
        // Only the first light can be the main one, and only when it passed the test above.
        // Otherwise the main entry keeps a null light, which the users of the list check for.
        if (i == 0 && lights.hasMainLight)
            list.mainLight = entry;
        else
            list.lights.push_back(entry);
    }
}

void ReleaseDeferredLightList(DeferredLightList& list)
{
    list.lights.clear();
    list.mainLight = DeferredLightEntry();
}

// Maps viewport coordinates from 0 to 1 onto the whole target, so screen rectangles serve directly
// as vertices. It overwrites all three device matrices; DrawDeferredLight saves them beforehand.
void LoadDeferredOrtho(GfxDevice& device, const Camera& camera)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, camera.GetProjectionFar());
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::Identity);
    device.SetWorldMatrix(Matrix4x4f::Identity);
}

void DrawDeferredQuad(GfxDevice& device, const Camera& camera, const Rectf& rect, int32_t eye, float depth)
{
    const float corners[4][2] = {
        {rect.x, rect.y}, {rect.x, rect.y + rect.height}, {rect.x + rect.width, rect.y + rect.height},
        {rect.x + rect.width, rect.y}};
    const CameraEye cameraEye = eye == 0 ? kCameraEyeLeft : eye == 1 ? kCameraEyeRight : kCameraEyeMono;
    device.ImmediateBegin(GfxPrimitiveType::Quads, (1u << static_cast<int32_t>(ShaderChannel::Vertex)) |
                                                       (1u << static_cast<int32_t>(ShaderChannel::Normal)));
    for (const auto& corner : corners)
    {
        const Vector3f world = camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], depth), cameraEye);
        // The normal channel carries the corner's world position at this depth, not a surface
        // normal, which gives the shader a point on the view ray.
        device.ImmediateNormal(world.x, world.y, world.z);
        // The view looks down negative z, so a depth of 0.3003 is drawn at z = -0.3003.
        device.ImmediateVertex(corner[0], corner[1], -depth);
    }
    device.ImmediateEnd();
}

// Uses one rectangle for both eyes, for callers whose area does not differ between them.
void DrawDeferredQuadAllEyes(GfxDevice& device, const Camera& camera, const Rectf& rect, float depth)
{
    if (device.GetStereoRenderMode() != 0)
    {
        DrawDeferredQuad(device, camera, rect, 0, depth);
        DrawDeferredQuad(device, camera, rect, 1, depth);
        return;
    }
    DrawDeferredQuad(device, camera, rect, DeferredLightingCpp::kNoStereoEye, depth);
}

namespace DeferredLightingCpp
{
void DrawDeferredLight(const DeferredLightPass& how, const DeferredLightEntry& entry, ForwardShadowState& shadows,
                       const LightDefaults& defaults)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *how.context->m_Camera;
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    Material& material = *how.material;
    const ActiveLight& light = *entry.light;
    const SharedLightData& record = *light.light;
    const PropertyIDs& ids = GetPropertyIDs();
    GfxProfileScope gpuScope(device, *how.marker);

    // Must come before SetLightCookie, which reads the type keyword chosen here and may replace
    // it.
    ForwardLights::SetLightTypeKeyword(light, passContext);
    Matrix4x4f worldToLight;
    if (ForwardLights::CalculateLightMatrix(light, worldToLight))
        device.SetBuiltinParamMatrix(kShaderMatWorldToLight, worldToLight);
    SetLightCookie(light, material, passContext, defaults);
    if (defaults.attenuation != nullptr)
        material.SetTexture(ids.attenuation, defaults.attenuation->GetInstanceID());

    const LightVolumeChoice choice = ChooseLightVolume(light.type, light.crossesNearPlane, light.crossesFarPlane,
                                                       entry.bakeMode, light.screenRects[0].height);
    const bool asQuad = choice.kind == LightVolumeKind::Quad;
    material.SetFloat(ids.lightAsQuad, asQuad ? 1.0f : 0.0f);
    const float range = record.GetRange();
    const Vector3f position = record.GetPosition();
    const Vector3f direction = record.GetForward();
    // The w component is one over the squared range, so range 10 gives 0.01, and a squared
    // distance times w reaches 1 at the edge of the light. The limit keeps a zero range from
    // dividing by zero.
    material.SetVector(ids.lightPos, Vector4f(position.x, position.y, position.z, 1.0f / std::max(range * range, 1e-8f)));
    material.SetVector(ids.lightDir, Vector4f(direction.x, direction.y, direction.z, 0.0f));
    const ColorRGBAf color = record.GetDisplayColor();
    material.SetVector(ids.lightColor, Vector4f(color.r, color.g, color.b, color.a));

    const ShadowedLightRecord* shadow = ForwardShadows::FindShadowRecord(shadows, light);
    // The pass context is shared by the lights, so a light without usable shadows has to clear the
    // keywords the previous one may have set.
    if (shadow == nullptr || !ForwardShadows::ApplyLightShadows(device, shadows, light, shadow, passContext))
        ShadowMapSetup::ClearShadowKeywords(passContext);

    // A target that cannot be bound skips the light before any matrix, cull mode or stencil state
    // has been changed.
    if (!how.bindTarget(how.user))
        return;
    const uint32_t excluded = GetLightStencilExcludeBits(light.cullingMask, *how.layers);
    // An inverted projection reverses the winding of the quad, which back-face culling would then
    // drop.
    if (how.shadingSteps && asQuad && device.GetInvertProjectionMatrix())
        device.SetForceCullMode(CullMode::Off);
    // Puts the device matrices back when the function returns, so the next light does not start
    // with this one's quad projection.
    SavedDeviceMatrices saved(device);
    if (asQuad)
        LoadDeferredOrtho(device, camera);
    else
        device.SetWorldMatrix(Matrix4x4f::Identity);
    // Switched off for this light's passes only and enabled again at the end, so the caller's
    // keyword state is unchanged.
    const bool stereoCubemap = how.shadingSteps && passContext.keywords.IsEnabled(kKeywordStereoCubemap);
    if (stereoCubemap)
        passContext.keywords.Disable(kKeywordStereoCubemap);
    // ApplyPass comes first because it sets the pass's own render states, which the marking states
    // then replace.
    if (choice.marked && material.ApplyPass(device, 0, how.pass, passContext))
    {
        SetupStencilVolumeMarking(device, excluded, GBufferStencil::kCovered | GBufferStencil::kNotLightmapped);
        DrawLightVolume(device, camera, light, choice);
        SetColorWrites(device, true);
    }
    // The pass takes its blend factors from the material, so they have to be there before the
    // ApplyPass below.
    if (how.shadingSteps)
    {
        float source = 1.0f, destination = 1.0f;
        GetLightBlend(how.hdr, source, destination);
        material.SetFloat(ids.srcBlend, source);
        material.SetFloat(ids.dstBlend, destination);
    }
    if (material.ApplyPass(device, 0, how.pass, passContext))
    {
        SetStencil(device, GetLightDrawStencil(entry.bakeMode, excluded, choice.marked));
        // From inside, back faces are drawn and pass where they lie behind the scene's surface.
        // From outside, front faces pass where they lie at or before it.
        SetRasterAndDepth(device, choice.fromInside ? CullMode::Front : CullMode::Back,
                          choice.fromInside ? CompareFunction::Greater : CompareFunction::LessEqual);
        DrawLightVolume(device, camera, light, choice);
    }
    if (how.shadingSteps)
        device.SetForceCullMode(CullMode::Unknown);
    if (stereoCubemap)
        passContext.keywords.Enable(kKeywordStereoCubemap);
}

// Reaches BindLightBuffer as an untyped pointer, so it must outlive the drawing of the light list.
struct LightBufferTarget
{
    RenderTexture* lightBuffer;
    RenderSurfaceBase* depth;
};
bool BindLightBuffer(void* user)
{
    const auto& target = *static_cast<const LightBufferTarget*>(user);
    RenderSurfaceBase* color = target.lightBuffer != nullptr ? target.lightBuffer->GetColorSurface().object : nullptr;
    SetActiveRenderTargets(1, &color, target.depth, target.lightBuffer, 0, -1, 0, kRTCallerKeepViewport);
    return true;
}
} // namespace DeferredLightingCpp

// Returns whether shadow maps were rendered, which tells the caller whether there is anything to
// release. The state's plain fields are filled even when shadows are off, as each light still
// looks up its record there.
bool RenderDeferredShadowMaps(ForwardShadowState& shadows, RenderLoopContext& context, const float receiverBounds[6],
                              const DeferredLightList& list)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool hasQuality = quality != nullptr && quality->GetLevelCount() > 0;
    shadows.m_ShadowProjection = hasQuality ? quality->GetCurrent().shadowProjection : 1;
    shadows.m_Cache = context.m_ShadowCache;
    shadows.m_CullResults = context.m_CullResults;
    shadows.m_Camera = context.m_Camera;
    // A minimum x above the maximum x means that no receivers were collected. The quality check
    // stands first so that the settings are read only when a level exists.
    const bool shadowsOn = hasQuality && quality->GetCurrent().shadows != 0 && shadows.m_CullResults != nullptr &&
                           !shadows.m_CullResults->shadowCasters.empty() && receiverBounds[0] <= receiverBounds[3];
    if (!shadowsOn)
        return false;
    const Vector3f low(receiverBounds[0], receiverBounds[1], receiverBounds[2]);
    const Vector3f high(receiverBounds[3], receiverBounds[4], receiverBounds[5]);
    // Centre and half size: from 0 to 10 on an axis gives centre 5 and extent 5.
    const AABB receivers((low + high) * 0.5f, (high - low) * 0.5f);
    const float distance = quality->GetCurrent().shadowDistance;
    auto add = [&](const DeferredLightEntry& entry) {
        if (entry.light == nullptr || !entry.light->castsShadows || entry.light->shadowIndex < 0)
            return;
        // The main light takes the receiver bounds as they are, while other lights are added to
        // the shadow light list. An empty main entry cannot match, since a null light has returned
        // already.
        if (entry.light == list.mainLight.light)
        {
            shadows.m_MainShadow.m_ReceiverBounds.m_Min = low;
            shadows.m_MainShadow.m_ReceiverBounds.m_Max = high;
            return;
        }
        ForwardShadows::AddShadowReceiver(receivers, *entry.light, context.m_WorldToCamera, shadows.m_ShadowLights,
                                          distance);
    };
    for (const DeferredLightEntry& entry : list.lights)
        add(entry);
    add(list.mainLight);
    // Preparation needs the complete set of receivers, so it follows the loop and the main light.
    ForwardShadows::PrepareForwardShadows(shadows, list.mainLight.light);
    ForwardShadows::RenderForwardShadows(shadows, GetShaderPassContextOrFallback());
    return true;
}

void DrawDeferredLights(const DeferredLightPass& how, const DeferredLightList& list, ForwardShadowState& shadows)
{
    using namespace DeferredLightingCpp;
    LightDefaults defaults;
    if (RenderSettings* settings = GetRenderSettingsPtr())
        defaults.spotCookie = settings->GetSpotCookie();
    defaults.attenuation = GetAttenuationTexture();
    for (const DeferredLightEntry& entry : list.lights)
        DrawDeferredLight(how, entry, shadows, defaults);
    // The main light is drawn after all others, and only if the list has one.
    if (list.mainLight.light != nullptr)
        DrawDeferredLight(how, list.mainLight, shadows, defaults);
}

void RenderDeferredLighting(DeferredRenderLoop& loop, Material& material, const DeferredLightList& list,
                            RenderTexture* cameraTarget, RenderTexture* const* gbuffer, int32_t gbufferCount,
                            RenderSurfaceBase* depth)
{
    using namespace DeferredLightingCpp;
    GfxDevice& device = GetGfxDevice();
    ProfilerMarkerScope marker(GetMarkers().lighting);
    GfxProfileScope gpuScope(device, GetMarkers().lighting);
    Camera& camera = *loop.m_Context->m_Camera;
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    LoadLightVolumeMeshes();
    // The third G-buffer target holds the normals and is published under both names, so shaders
    // using either one read the same texture.
    if (gbufferCount > 2 && gbuffer[2] != nullptr)
    {
        const ShaderTextureFacts facts = GetShaderTextureFacts(*gbuffer[2]);
        for (int32_t name : {GetPropertyIDs().normals, GetPropertyIDs().lastNormals})
        {
            ShaderTextureName textureName(name);
            passContext.properties.SetTexture(textureName, &facts);
        }
    }
    // In HDR the light goes straight into the camera target, otherwise into the G-buffer's light
    // slot, which must then exist.
    LightBufferTarget target{loop.m_HDR ? cameraTarget : gbuffer[kGBufferLightBufferSlot], depth};
    ForwardShadowState shadows;
    // Done before the view matrix and sRGB state are set below, because rendering shadow maps uses
    // the same device.
    const bool shadowsOn = RenderDeferredShadowMaps(shadows, *loop.m_Context, loop.m_ReceiverBounds, list);

    const bool srgb = device.GetSRGBWrite();
    // Lighting is accumulated without sRGB conversion on write; the caller's setting returns after
    // the pass.
    device.SetSRGBWrite(false);
    device.SetUserBackfaceMode(false);
    const DeviceStencilState* stencilOff = device.CreateStencilState(StencilOff());
    {
        // The inner scope restores the matrices only after the command buffers for the end of
        // lighting have run, so these still see the camera's view.
        SavedDeviceMatrices saved(device);
        device.SetViewMatrix(loop.m_Context->m_WorldToCamera);
        device.SetWorldMatrix(Matrix4x4f::Identity);
        camera.ExecuteCommandBuffers(kCameraEventBeforeLighting);
        DeferredLightPass how;
        how.context = loop.m_Context;
        how.material = &material;
        how.pass = kDeferredLightPass;
        how.hdr = loop.m_HDR;
        how.layers = &loop.m_LayerStencilBits;
        how.marker = &GetMarkers().light;
        how.shadingSteps = true;
        how.bindTarget = &BindLightBuffer;
        how.user = &target;
        DrawDeferredLights(how, list, shadows);
        // Keeps the last light's shadow keywords and stencil test from reaching the command
        // buffers and later passes.
        ShadowMapSetup::ClearShadowKeywords(passContext);
        device.SetStencilState(stencilOff, 0);
        camera.ExecuteCommandBuffers(kCameraEventAfterLighting);
    }
    device.SetSRGBWrite(srgb);
    if (shadowsOn)
        ForwardShadows::ReleaseForwardShadows(shadows);
}
