/*
 * Draws the GI debug overlay with immediate-mode and mesh draws on the current device. The entry
 * points fall into two layers: the set-up functions acquire one of three shared materials, fill in
 * its properties and apply its first pass, and the draw functions call them, then submit geometry
 * only when the result is not negative. Materials live in file-level entries that are filled on
 * first use and emptied by the release function. A texture draw sets the viewport and matrices
 * that the UV layout drawn over it then relies on, so the layout has to come before the saved
 * state is put back.
 */
#include "Runtime/GIRendering/GIDebugDraw.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodes/DrawUtil.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/HDRDecodeValues.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>

namespace GIDebugDrawCpp
{
constexpr uint32_t kMaterialHideFlags = 61;
constexpr int32_t kStaticUVLayoutType = 5;
constexpr int32_t kGammaColorSpace = 0;
constexpr int32_t kSharedExponentGraphicsFormat = 73;
constexpr int32_t kSampleUsage = 0;
// Double-LDR, the encoding of this engine's lightmaps.
constexpr int32_t kLightmapEncoding = 1;
constexpr float kBoxMargin = 1.01f;
// Pixels taken off both screen dimensions before a scaled texture is fitted into them.
constexpr int32_t kScreenMargin = 10;
// The border quad starts one pixel before the texture and is two pixels larger each way, which
// leaves a one-pixel frame on every side. Change this together with the texture inset and the + 2
// in DrawGIDebugTexture.
constexpr int32_t kBorderInset = 4;
constexpr int32_t kTextureInset = 5;

// One lazily made material. The shader name doubles as the name given to the material.
struct DebugMaterial
{
    const char* shaderName;
    Material* material = nullptr;
};
DebugMaterial s_TextureView{"Hidden/GIDebug/TextureUV"};
DebugMaterial s_FlatColor{"Unlit/Color"};
DebugMaterial s_UVLayout{"Hidden/GIDebug/UV1sAsPositions"};

// Property IDs, resolved once.
struct PropertyIDs
{
    int32_t mainTex = FastPropertyName::ToID("_MainTex");
    int32_t staticUV1 = FastPropertyName::ToID("_StaticUV1");
    int32_t decodeHDR = FastPropertyName::ToID("_Decode_HDR");
    int32_t convertToLinear = FastPropertyName::ToID("_ConvertToLinearSpace");
    int32_t exposure = FastPropertyName::ToID("_Exposure");
    int32_t color = FastPropertyName::ToID("_Color");
};
// The IDs are looked up at the first call and not during static initialisation, since the holder
// is a function-local static.
const PropertyIDs& Properties()
{
    static const PropertyIDs ids;
    return ids;
}

// The material, made on first use; null while its shader cannot be found.
Material* Acquire(DebugMaterial& entry)
{
    if (entry.material != nullptr && FindLiveObject(entry.material->GetInstanceID()) == entry.material)
        return entry.material;
    // Cleared before the lookup, so a failed lookup leaves an empty entry and a later call
    // searches again instead of returning an old pointer.
    entry.material = nullptr;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(entry.shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    entry.material = Material::CreateMaterial(entry.shaderName, shader);
    entry.material->SetHideFlags(kMaterialHideFlags);
    return entry.material;
}

// Turns the result of ApplyPass into the convention of the set-up functions: 0 is the index of the
// applied pass, -1 means nothing may be drawn. When vertexChannels is given, it receives the
// channels the pass reads, which a mesh draw needs.
int32_t ApplyPassZero(Material& material, uint32_t* vertexChannels = nullptr)
{
    return material.ApplyPass(GetGfxDevice(), 0, 0, GetShaderPassContextOrFallback(), vertexChannels) ? 0 : -1;
}

// Covers the square from 0 to 1, each corner serving as both position and texture coordinate. A
// pass must have been applied already, and the size on screen comes from the viewport and matrices
// the caller has set.
void DrawUnitQuad(GfxDevice& device)
{
    device.ImmediateBegin(GfxPrimitiveType::Quads, 1u << static_cast<int32_t>(ShaderChannel::Vertex) |
                                                        1u << static_cast<int32_t>(ShaderChannel::TexCoord0));
    const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (const auto& corner : corners)
    {
        // The coordinate goes before the position, because in immediate mode the vertex call emits
        // the vertex with the attributes set so far.
        device.ImmediateTexCoord(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

// Draws four separate segments, from[i] to to[i]; both arrays must hold four points.
void DrawEdges(GfxDevice& device, const Vector3f* from, const Vector3f* to)
{
    device.ImmediateBegin(GfxPrimitiveType::Lines, 1u << static_cast<int32_t>(ShaderChannel::Vertex));
    for (int32_t i = 0; i < 4; ++i)
    {
        device.ImmediateVertex(from[i].x, from[i].y, from[i].z);
        device.ImmediateVertex(to[i].x, to[i].y, to[i].z);
    }
    device.ImmediateEnd();
}

// The screen the cameras see, in whole pixels.
void ScreenSize(int32_t& width, int32_t& height)
{
    const Vector2f screen = GetCameraScreenSize();
    // The casts drop the fraction, so 1080.9 becomes 1080.
    width = static_cast<int32_t>(screen.x);
    height = static_cast<int32_t>(screen.y);
}
} // namespace GIDebugDrawCpp

GIDebugLightmapKind GetGIDebugLightmapKind(int32_t type)
{
    // 7 is the one exception inside the static range. Values outside the range count as realtime
    // too: negative ones through the second test, 15 and above through the third.
    const bool realtime = type == 7 || type < 5 || type > 14;
    return realtime ? GIDebugLightmapKind::Realtime : GIDebugLightmapKind::Static;
}

void SetLightmapScaleOffsetBuiltins(float x, float y, float z, float w)
{
    // The binding stays until the next one replaces it, so the set-ups that depend on it bind
    // their own value ahead of their pass.
    BindMetaLightmapST(GetGfxDevice(), Vector4f(x, y, z, w));
}

void GetGIDebugDecodeSettings(int32_t type, Vector4f& decode, bool& convertToLinear, bool& staticUV1)
{
    using namespace GIDebugDrawCpp;
    // decode is left untouched here, so the caller must have filled it in before the call.
    if (type == kStaticUVLayoutType)
    {
        convertToLinear = false;
        staticUV1 = true;
        return;
    }
    decode = Vector4f(-1.0f, 1.0f, 0.0f, 0.0f);
    // Together with type 5 above, these are the types GetGIDebugLightmapKind calls static. Keep
    // the two in step, or the UV layout would be drawn with a different UV set from the texture
    // under it.
    staticUV1 = type == 6 || (type >= 8 && type <= 14);
    convertToLinear = (type == 2 || type == 3) && GetActiveColorSpace() == kGammaColorSpace;
    // Only the first component changes: type 3 gets (5, 1, 0, 0) without the format and (-1, 1, 0,
    // 0) with it.
    if (type == 3 &&
        !GetGraphicsCaps().IsFormatSupported(kSharedExponentGraphicsFormat, kSampleUsage, kFormatNoFallback))
        decode.x = 5.0f;
}

int32_t SetupGIDebugTextureMaterial(Texture* texture, const Vector4f& scaleOffset, int32_t type, float exposure)
{
    using namespace GIDebugDrawCpp;
    // Starting value for the one type that keeps it; the call below overwrites it for the others.
    Vector4f decode = GetHDRDecodeValues(kLightmapEncoding, GetActiveColorSpace() != kGammaColorSpace);
    bool convertToLinear = false;
    bool staticUV1 = false;
    GetGIDebugDecodeSettings(type, decode, convertToLinear, staticUV1);
    SetLightmapScaleOffsetBuiltins(scaleOffset.x, scaleOffset.y, scaleOffset.z, scaleOffset.w);
    Material* material = Acquire(s_TextureView);
    if (material == nullptr)
        return -1;
    const PropertyIDs& ids = Properties();
    // A null texture is passed on as instance ID 0, so the pass is still applied without one.
    material->SetTexture(ids.mainTex, texture != nullptr ? texture->GetInstanceID() : 0);
    material->SetFloat(ids.staticUV1, staticUV1 ? 1.0f : 0.0f);
    material->SetVector(ids.decodeHDR, decode);
    material->SetFloat(ids.convertToLinear, convertToLinear ? 1.0f : 0.0f);
    material->SetFloat(ids.exposure, exposure);
    // Applied last, so that the pass is set up with the values just stored in the material.
    return ApplyPassZero(*material);
}

int32_t SetupFlatColorMaterial(const ColorRGBAf& color)
{
    using namespace GIDebugDrawCpp;
    Material* material = Acquire(s_FlatColor);
    if (material == nullptr)
        return -1;
    material->SetColor(Properties().color, color);
    return ApplyPassZero(*material);
}

namespace GIDebugDrawCpp
{
// Shared by the public set-up, which has no use for the channels, and DrawRendererUVLayout, which
// passes them on to the mesh draw.
int32_t SetupUVLayout(const ColorRGBAf& color, const Vector4f& scaleOffset, GIDebugLightmapKind kind,
                      uint32_t* vertexChannels)
{
    Material* material = Acquire(s_UVLayout);
    if (material == nullptr)
        return -1;
    material->SetColor(Properties().color, color);
    material->SetFloat(Properties().staticUV1, kind == GIDebugLightmapKind::Static ? 1.0f : 0.0f);
    SetLightmapScaleOffsetBuiltins(scaleOffset.x, scaleOffset.y, scaleOffset.z, scaleOffset.w);
    return ApplyPassZero(*material, vertexChannels);
}
} // namespace GIDebugDrawCpp

int32_t SetupUVLayoutMaterial(const ColorRGBAf& color, const Vector4f& scaleOffset, GIDebugLightmapKind kind)
{
    return GIDebugDrawCpp::SetupUVLayout(color, scaleOffset, kind, nullptr);
}

void DrawGIDebugBox(const AABB& bounds)
{
    using namespace GIDebugDrawCpp;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The bounds are in world space already, so a world matrix left by an earlier draw would move
    // the box. The view and projection stay as the camera set them.
    device.SetWorldMatrix(Matrix4x4f::Identity);
    if (SetupFlatColorMaterial(kGIDebugBoxColor) >= 0)
    {
        // The extent is half the size: 2 becomes 2.02, and the box spans 4.04 instead of 4, its
        // edges just outside the bounds.
        const Vector3f e = bounds.m_Extent * kBoxMargin;
        const Vector3f lo = bounds.m_Center - e;
        const Vector3f hi = bounds.m_Center + e;
        // The lower face's corners, then the upper face's, in the same order round the face.
        const Vector3f lower[4] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}};
        const Vector3f upper[4] = {{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        // Each corner's successor round the face, with the last one leading back to the first to
        // close the loop.
        const Vector3f lowerNext[4] = {lower[1], lower[2], lower[3], lower[0]};
        const Vector3f upperNext[4] = {upper[1], upper[2], upper[3], upper[0]};
        DrawEdges(device, lower, lowerNext);
        DrawEdges(device, upper, upperNext);
        // The four uprights join corners of equal index, which works only because both faces list
        // their corners in the same order.
        DrawEdges(device, lower, upper);
    }
    device.SetWorldMatrix(savedWorld);
}

void DrawGIDebugTexture(Texture* texture, int32_t type, Object* object, float scale)
{
    using namespace GIDebugDrawCpp;
    if (texture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const RectInt savedViewport = device.GetViewport();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    // These sizes stand when the scale is 0, so the texture is shown texel for pixel.
    int32_t width = texture->GetDataWidth();
    int32_t height = texture->GetDataHeight();
    // The width test also guards the division by it below.
    if (scale > 0.0f && width > 0)
    {
        int32_t screenWidth = 0;
        int32_t screenHeight = 0;
        ScreenSize(screenWidth, screenHeight);
        const float aspect = static_cast<float>(texture->GetDataHeight()) / static_cast<float>(width);
        const int32_t heightLimit = static_cast<int32_t>((screenHeight - kScreenMargin + 0.5f) * scale);
        const int32_t widthLimit = static_cast<int32_t>((screenWidth - kScreenMargin + 0.5f) * scale);
        // Fits the texture while keeping its aspect. For 512x256 on a 1920x1080 screen at scale 1,
        // the limits are 1910 and 1070, the aspect is 0.5, the height is min(1070, 955) = 955 and
        // the width 1910.
        height = std::min(heightLimit, static_cast<int32_t>(aspect * static_cast<float>(widthLimit)));
        width = static_cast<int32_t>(static_cast<float>(height) / aspect);
    }
    Matrix4x4f projection;
    // The unit square fills the whole viewport, so the viewports alone place and size the quads.
    projection.SetOrtho(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::Identity);
    device.SetWorldMatrix(Matrix4x4f::Identity);

    if (SetupFlatColorMaterial(scale > 0.0f ? kGIDebugScaledBorderColor : kGIDebugBorderColor) >= 0)
    {
        // Drawn first as a filled quad; the texture then covers all but its rim.
        device.SetViewport(RectInt{kBorderInset, kBorderInset, width + 2, height + 2});
        DrawUnitQuad(device);
    }
    bool drawn = false;
    if (SetupGIDebugTextureMaterial(texture, Vector4f(1.0f, 1.0f, 0.0f, 0.0f), type, 0.0f) >= 0)
    {
        device.SetViewport(RectInt{kTextureInset, kTextureInset, width, height});
        DrawUnitQuad(device);
        drawn = true;
    }
    // The layout needs the texture's viewport, which is set only if the texture was drawn. An
    // object that is null or no renderer gets no layout.
    if (drawn && scale > 0.0f)
        if (Renderer* renderer = DynamicObjectCast<Renderer>(object))
            DrawRendererUVLayout(type, *renderer, true);

    // The view matrix first: setting it resets the world matrix.
    device.SetViewport(savedViewport);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Uses the viewport and matrices in force, so the caller must have set them up for the unit
// square.
void DrawRendererUVLayout(int32_t type, Renderer& renderer, bool highlighted)
{
    using namespace GIDebugDrawCpp;
    const GIDebugLightmapKind kind = GetGIDebugLightmapKind(type);
    const Vector4f scaleOffset =
        renderer.GetLightmapST(kind == GIDebugLightmapKind::Static ? LightmapType::Static : LightmapType::Dynamic);
    uint32_t vertexChannels = 0;
    if (SetupUVLayout(highlighted ? kGIDebugHighlightColor : kGIDebugBoxColor, scaleOffset, kind, &vertexChannels) < 0)
        return;
    MeshRenderer* meshRenderer = DynamicObjectCast<MeshRenderer>(&renderer);
    Mesh* mesh = meshRenderer != nullptr ? meshRenderer->GetCachedMesh() : nullptr;
    if (mesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWireframe(true);
    // The channels come from the pass applied above, so the mesh supplies what that shader reads.
    // The world matrix is identity because the vertices are placed by lightmap coordinates and not
    // by the renderer's transform.
    DrawUtil::DrawMesh(vertexChannels, *mesh, -1, Matrix4x4f::Identity);
    device.SetWireframe(false);
}

void ReleaseGIDebugMaterials()
{
    using namespace GIDebugDrawCpp;
    for (DebugMaterial* entry : {&s_TextureView, &s_FlatColor, &s_UVLayout})
    {
        if (entry->material != nullptr && FindLiveObject(entry->material->GetInstanceID()) == entry->material)
            DestroySingleObject(entry->material);
        // Cleared whether or not anything was destroyed, so that the next use makes a new
        // material.
        entry->material = nullptr;
    }
}
