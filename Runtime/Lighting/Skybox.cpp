/*
 * Builds the sky geometry and draws it around a camera. RenderSkybox is the entry point: it gives
 * the device its own projection and world matrix, sets the sun's parameters, then either draws one
 * cube face per pass or draws the sphere once for each normal pass that applies. Both routes take
 * their geometry from one static record that is filled on first use and emptied by
 * ReleaseSkyboxBuffers, after which the next draw fills it again. The two draw functions set
 * neither matrices nor sun, so a direct caller has to do that first.
 */
#include "Runtime/Lighting/Skybox.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightUtil.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <cmath>
#include <vector>

namespace SkyboxCpp
{
// How far past the far plane the sky sits, and the near plane of its projection.
constexpr float kFarScale = 10.0f;
constexpr float kNearScale = 0.01f;
// The depth left in front of the infinite far plane.
constexpr float kInfiniteFarEpsilon = 1e-6f;
// All four bytes are 255, so the UNorm8 colour reads as 1 in each channel whatever the byte order.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Heights |y| on the unit sphere. The passes run in this order, the second over the first one's
// output, so the band within 0.25 is refined twice and the rest of the band within 0.5 once.
constexpr float kRefineThresholds[2] = {0.5f, 0.25f};
constexpr int kSubdivisions = 3;

// The layout must agree with MakeChannels(2): position at byte 0, colour at 12, uv at 16. Swapping
// fields would keep the size, so the assertion below would not notice it.
struct CubeVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(CubeVertex) == kSkyboxCubeStride, "cube vertices are 24 bytes");

// Must agree with MakeChannels(3): the same first 16 bytes, then three floats of direction in
// place of the two uv floats.
struct SphereVertex
{
    Vector3f position;
    uint32_t color;
    Vector3f uvw;
};
static_assert(sizeof(SphereVertex) == kSkyboxSphereStride, "sphere vertices are 28 bytes");

// The corners lie on the unit sphere, and their order carries the winding that each split has to
// preserve.
struct Triangle
{
    Vector3f a, b, c;
};

// A null pointer means "not made yet", so a creation that failed is tried again on the next call.
// The pointers are raw and nothing frees them at exit; ReleaseSkyboxBuffers has to do it while the
// device still exists.
struct Buffers
{
    GfxBuffer* cube = nullptr;
    GfxBuffer* sphere = nullptr;
    VertexDeclaration* sphereDeclaration = nullptr;
    uint32_t sphereVertexCount = 0;
};

Buffers& GetBuffers()
{
    static Buffers buffers;
    return buffers;
}

ProfilerMarker& GetMarker()
{
    // The initialiser of `created` runs once, on the first call, so the marker is created before a
    // caller gets the reference.
    static ProfilerMarker marker;
    static const bool created = [] {
        ProfilerMarker::Create(marker, kProfilerCategoryRender, "Camera.RenderSkybox", 0);
        return true;
    }();
    (void)created;
    return marker;
}

// Each face (pass) as two triangles: +Z, -Z, +X, -X, +Y, -Y.
const float kCube[kSkyboxCubeVertexCount][5] = {
    {-1, 1, 1, 0, 1},  {1, 1, 1, 1, 1},   {1, -1, 1, 1, 0},  {-1, 1, 1, 0, 1},  {1, -1, 1, 1, 0},  {-1, -1, 1, 0, 0},
    {1, 1, -1, 0, 1},  {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, 1, -1, 0, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0},
    {1, 1, 1, 0, 1},   {1, 1, -1, 1, 1},  {1, -1, -1, 1, 0}, {1, 1, 1, 0, 1},   {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0},
    {-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1},  {-1, -1, 1, 1, 0}, {-1, 1, -1, 0, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0},
    {-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1},  {1, 1, 1, 1, 0},   {-1, 1, -1, 0, 1}, {1, 1, 1, 1, 0},   {-1, 1, 1, 0, 0},
    {-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1},  {1, -1, -1, 1, 0}, {-1, -1, 1, 0, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0},
};

// Describes both vertex layouts, which differ only in the last channel. Position stays at offset
// 0; its three floats put the colour at 12, and the four colour bytes put the coordinates at 16.
// With 2 coordinates a vertex ends at byte 24, with 3 at byte 28.
VertexChannelsInfo MakeChannels(uint8_t texCoordDimension)
{
    VertexChannelsInfo info{};
    ChannelInfo& position = info.channels[static_cast<int32_t>(ShaderChannel::Vertex)];
    position.format = static_cast<uint8_t>(VertexFormat::Float32);
    position.dimension = 3;
    ChannelInfo& color = info.channels[static_cast<int32_t>(ShaderChannel::Color)];
    color.offset = 12;
    color.format = static_cast<uint8_t>(VertexFormat::UNorm8);
    color.dimension = 4;
    ChannelInfo& uv = info.channels[static_cast<int32_t>(ShaderChannel::TexCoord0)];
    uv.offset = 16;
    uv.format = static_cast<uint8_t>(VertexFormat::Float32);
    uv.dimension = texCoordDimension;
    return info;
}

// The middle of a chord lies inside the sphere, and normalising pushes it back to radius 1: (1, 0,
// 0) and (0, 1, 0) give (0.5, 0.5, 0), then about (0.707, 0.707, 0). Opposite points would sum to
// zero and have no direction; the octahedron's edges do not join such points.
Vector3f Midpoint(const Vector3f& a, const Vector3f& b)
{
    return Normalize((a + b) * 0.5f);
}

// One horizon triangle into three: the vertex opposite the edge of least height difference is the
// apex, its two edges are halved, and the rest is cut along the shorter diagonal. Winding is kept.
void SplitHorizonTriangle(const Triangle& t, std::vector<Triangle>& out)
{
    const Vector3f v[3] = {t.a, t.b, t.c};
    int apex = 0;
    float least = 1e30f;
    for (int i = 0; i < 3; ++i)
    {
        // The edge opposite vertex i.
        const float difference = std::fabs(v[(i + 1) % 3].y - v[(i + 2) % 3].y);
        // Strictly less, so the first vertex wins a tie. With heights 0, 0.3 and 0.3 the edge
        // opposite vertex 0 has difference 0, vertex 0 becomes the apex and the level edge stays
        // whole.
        if (difference < least)
        {
            least = difference;
            apex = i;
        }
    }
    // Walking on cyclically from the apex keeps a, b, c in the winding of t, whichever vertex was
    // chosen.
    const Vector3f& a = v[apex];
    const Vector3f& b = v[(apex + 1) % 3];
    const Vector3f& c = v[(apex + 2) % 3];
    const Vector3f ab = Midpoint(a, b);
    const Vector3f ac = Midpoint(a, c);
    out.push_back({a, ab, ac});
    // The quad left over is ab, b, c, ac. Squared lengths order its diagonals just as lengths
    // would; equal diagonals take the cut from b to ac.
    if (SqrMagnitude(ab - c) < SqrMagnitude(b - ac))
    {
        out.push_back({ab, b, c});
        out.push_back({ab, c, ac});
    }
    else
    {
        out.push_back({ab, b, ac});
        out.push_back({b, c, ac});
    }
}

// Starts from an octahedron and replaces each triangle by four per level, 8 * 4 * 4 * 4 = 512,
// then refines around the horizon. The result is a plain triangle list without shared vertices.
std::vector<Triangle> BuildSphereTriangles()
{
    const Vector3f px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    std::vector<Triangle> triangles = {{py, nz, px}, {py, px, pz}, {py, pz, nx}, {py, nx, nz},
                                       {ny, px, nz}, {ny, pz, px}, {ny, nx, pz}, {ny, nz, nx}};
    for (int level = 0; level < kSubdivisions; ++level)
    {
        std::vector<Triangle> split;
        split.reserve(triangles.size() * 4);
        for (const Triangle& t : triangles)
        {
            // Three corner triangles and the middle one, each listed in the parent's winding.
            const Vector3f ab = Midpoint(t.a, t.b), bc = Midpoint(t.b, t.c), ca = Midpoint(t.c, t.a);
            split.push_back({t.a, ab, ca});
            split.push_back({ab, t.b, bc});
            split.push_back({ca, bc, t.c});
            split.push_back({ab, bc, ca});
        }
        triangles.swap(split);
    }
    for (float threshold : kRefineThresholds)
    {
        std::vector<Triangle> refined;
        // Only a starting capacity: a split triangle becomes three, and the vector grows if many
        // are split.
        refined.reserve(triangles.size() * 2);
        for (const Triangle& t : triangles)
        {
            // One corner beyond the threshold keeps the whole triangle as it is. Corners at
            // heights 0, 0.1 and 0.6 pass through both rounds unchanged; a small triangle at 0, 0
            // and 0.2 becomes three, then nine.
            if (std::fabs(t.a.y) > threshold || std::fabs(t.b.y) > threshold || std::fabs(t.c.y) > threshold)
                refined.push_back(t);
            else
                SplitHorizonTriangle(t, refined);
        }
        triangles.swap(refined);
    }
    return triangles;
}

// The projection with its far plane moved to infinity.
Matrix4x4f WithInfiniteFar(Matrix4x4f m, float nearPlane, float epsilon)
{
    // For a point at distance d in front of the camera these entries give a depth after the divide
    // of (1 - epsilon) - (2 - epsilon) * near / d. That is -1 at the near plane and approaches 1 -
    // epsilon as d grows, so no distance reaches 1 and the sky is not cut at the far end.
    m.Get(2, 2) = epsilon - 1.0f;
    m.Get(2, 3) = nearPlane * (epsilon - 2.0f);
    m.Get(3, 2) = -1.0f;
    return m;
}

// Scale and translation only. The camera's rotation is left out, so the sky keeps its world
// orientation while the camera turns.
Matrix4x4f SkyWorldMatrix(const Vector3f& position, float scale)
{
    Matrix4x4f world;
    world.SetScale(Vector3f(scale, scale, scale));
    world.Get(0, 3) = position.x;
    world.Get(1, 3) = position.y;
    world.Get(2, 3) = position.z;
    return world;
}
} // namespace SkyboxCpp

GfxBuffer* GetSkyboxCubeBuffer()
{
    using namespace SkyboxCpp;
    Buffers& buffers = GetBuffers();
    if (buffers.cube == nullptr)
    {
        CubeVertex vertices[kSkyboxCubeVertexCount];
        for (int i = 0; i < kSkyboxCubeVertexCount; ++i)
            vertices[i] = {kCube[i][0], kCube[i][1], kCube[i][2], kWhite, kCube[i][3], kCube[i][4]};
        // The vertices are built on the stack just for this call; if it yields null, the next call
        // builds them again.
        buffers.cube = CreateFilledVertexBuffer(GetGfxDevice(), vertices, sizeof(vertices), kSkyboxCubeStride);
    }
    return buffers.cube;
}

GfxBuffer* GetSkyboxSphereBuffer()
{
    using namespace SkyboxCpp;
    Buffers& buffers = GetBuffers();
    if (buffers.sphere == nullptr)
    {
        const std::vector<Triangle> triangles = BuildSphereTriangles();
        std::vector<SphereVertex> vertices;
        vertices.reserve(triangles.size() * 3);
        // The position doubles as the texture direction, which works because the sphere is centred
        // on the origin with radius 1.
        for (const Triangle& t : triangles)
            for (const Vector3f& p : {t.a, t.b, t.c})
                vertices.push_back({p, kWhite, p});
        buffers.sphere = CreateFilledVertexBuffer(GetGfxDevice(), vertices.data(),
                                          static_cast<uint32_t>(vertices.size() * sizeof(SphereVertex)),
                                          kSkyboxSphereStride);
        // The count follows the buffer, so it is 0 when the creation failed.
        buffers.sphereVertexCount = buffers.sphere != nullptr ? static_cast<uint32_t>(vertices.size()) : 0;
    }
    return buffers.sphere;
}

VertexDeclaration* GetSkyboxSphereDeclaration()
{
    using namespace SkyboxCpp;
    Buffers& buffers = GetBuffers();
    if (buffers.sphereDeclaration == nullptr)
        buffers.sphereDeclaration = GetGfxDevice().GetVertexDeclaration(MakeChannels(3));
    return buffers.sphereDeclaration;
}

// Asks for the buffer first, because the count is only filled in when the sphere is built.
uint32_t GetSkyboxSphereVertexCount()
{
    GetSkyboxSphereBuffer();
    return SkyboxCpp::GetBuffers().sphereVertexCount;
}

void ReleaseSkyboxBuffers()
{
    SkyboxCpp::Buffers& buffers = SkyboxCpp::GetBuffers();
    for (GfxBuffer** buffer : {&buffers.cube, &buffers.sphere})
    {
        // Without a device there is nothing to release through, so the pointer is simply dropped.
        // Clearing it is what makes the next request build a new buffer.
        if (*buffer != nullptr && IsGfxDevice())
            GetGfxDevice().ReleaseBuffer(*buffer);
        *buffer = nullptr;
    }
    buffers.sphereDeclaration = nullptr;
    buffers.sphereVertexCount = 0;
}

bool DrawSkyboxFace(Material& material, int32_t face)
{
    using namespace SkyboxCpp;
    GfxBuffer* cube = GetSkyboxCubeBuffer();
    Shader* shader = material.GetShader();
    if (cube == nullptr || shader == nullptr || shader->GetShaderLabShader() == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    if (!material.ApplyPass(device, shader->GetActiveSubShaderIndex(), face, GetShaderPassContextOrFallback()))
        return false;
    const uint32_t stride = kSkyboxCubeStride;
    DrawBuffersRange range;
    range.topology = GfxPrimitiveType::Triangles;
    // Six vertices per face: face 2, the +X side, starts at vertex 12 and ends at 17.
    range.firstVertex = static_cast<uint32_t>(6 * face);
    range.vertexCount = 6;
    device.DrawBuffers(nullptr, GfxPrimitiveType::Triangles, &cube, &stride, 1, &range, 1,
                       device.GetVertexDeclaration(MakeChannels(2)));
    return true;
}

int32_t DrawSkyboxSphere(Material& material)
{
    using namespace SkyboxCpp;
    GfxBuffer* sphere = GetSkyboxSphereBuffer();
    VertexDeclaration* declaration = GetSkyboxSphereDeclaration();
    Shader* shader = material.GetShader();
    if (sphere == nullptr || shader == nullptr || shader->GetShaderLabShader() == nullptr)
        return 0;
    GfxDevice& device = GetGfxDevice();
    const int32_t subShaderIndex = shader->GetActiveSubShaderIndex();
    const SubShader& subShader = shader->GetShaderLabShader()->GetActiveSubShader();
    const uint32_t stride = kSkyboxSphereStride;
    DrawBuffersRange range;
    range.topology = GfxPrimitiveType::Triangles;
    // Read after GetSkyboxSphereBuffer above, which sets it together with the buffer.
    range.vertexCount = GetBuffers().sphereVertexCount;
    int32_t drawn = 0;
    for (int32_t pass = 0; pass < subShader.GetPassCount(); ++pass)
    {
        // Grab passes copy the target and draw nothing.
        if (subShader.GetPass(pass)->m_Kind != ShaderPassKind::Normal)
            continue;
        // A pass that does not apply is skipped without ending the loop, so the result can be
        // smaller than the number of normal passes.
        if (!material.ApplyPass(device, subShaderIndex, pass, GetShaderPassContextOrFallback()))
            continue;
        device.DrawBuffers(nullptr, GfxPrimitiveType::Triangles, &sphere, &stride, 1, &range, 1, declaration);
        ++drawn;
    }
    return drawn;
}

void SetupSkyboxSun(const Camera& camera, GfxDevice& device)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    Light* sun = settings != nullptr ? settings->GetSun(camera.GetSceneCullingMask()) : nullptr;
    // A sun without a game object or transform keeps the default direction below but still
    // supplies its own colour.
    Transform* transform = sun != nullptr && sun->GetGameObjectPtr() != nullptr ? sun->GetGameObject().QueryTransform()
                                                                                : nullptr;
    // Sky shaders take the direction towards the sun: the sun's backward axis.
    const Vector3f direction = transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f))
                                                    : Vector3f(0.0f, 0.0f, -1.0f);
    const ColorRGBAf color = sun != nullptr ? sun->GetLightData().m_FinalColor : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    // The w of 0 marks a direction, not a position. A sun whose forward axis points straight down
    // gives (0, 1, 0, 0).
    device.SetBuiltinParamVector(kShaderVecWorldSpaceLightPos0, Vector4f(direction.x, direction.y, direction.z, 0.0f));
    device.SetBuiltinParamVector(kShaderVecLightColor0Forward, Vector4f(color.r, color.g, color.b, color.a));
    LightUtil::SetupVertexLights(0, nullptr, device);
}

void RenderSkybox(Material* material, const Camera& camera)
{
    using namespace SkyboxCpp;
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    ProfilerMarkerScope marker(GetMarker());
    GfxProfileScope gpu(device, GetMarker());
    // These scoped objects are declared before the first matrix change, so their destructors run
    // after the draws and also on the early return further down.
    SavedDeviceMatrices savedMatrices(device);
    ScopedStereoSuspend stereoSuspend(device);

    // No XR device renders in stereo on this host (CameraXRModule.h), so the sky always takes its
    // own projection with the far plane at infinity.
    const float nearPlane = camera.GetNear() * kNearScale;
    // An orthographic camera has parallel rays and would see a single sky direction. Starting from
    // identity, with the entries WithInfiniteFar writes, gives a perspective view instead, where w
    // is 1 minus the view-space z.
    const Matrix4x4f projection =
        camera.GetOrthographic() ? Matrix4x4f::Identity : camera.GetSkyboxProjectionMatrix(nearPlane);
    device.SetProjectionMatrix(WithInfiniteFar(projection, nearPlane, kInfiniteFarEpsilon));
    device.UpdateViewProjectionMatrix();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    const Vector3f position(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    // With a far plane of 1000 the sphere's radius becomes 10000, centred on the camera so that
    // moving it never brings the sky nearer.
    device.SetWorldMatrix(SkyWorldMatrix(position, camera.GetFar() * kFarScale));
    SetupSkyboxSun(camera, device);

    Shader* shader = material->GetShader();
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (form == nullptr)
        return;
    // Six passes alone do not select the cube: a form with m_HasLitPasses set goes to the sphere
    // too.
    if (form->GetActiveSubShader().GetPassCount() == kSkyboxCubeFaceCount && !form->m_HasLitPasses)
    {
        // The result of each face is ignored, so one that does not apply leaves a gap but does not
        // stop the others.
        for (int32_t face = 0; face < kSkyboxCubeFaceCount; ++face)
            DrawSkyboxFace(*material, face);
    }
    else
        DrawSkyboxSphere(*material);
}
