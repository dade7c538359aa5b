// The forward loop's reflection probes as a shader sees them, on the OpenGL ES device over the GL
// stand-in's context (Mesa, llvmpipe): a quad facing the camera samples its probe's cube along the
// reflected view ray, so each pixel shows the face colour of the test's own reflected ray.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/PerObjectReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ReflectionProbeSamplingGLESTestsCpp
{
const char* const kProbeComponents[] = {"Transform", "ReflectionProbe", nullptr};
// Face i's colour, 0xRRGGBBAA.
constexpr uint32_t kFaceColours[6] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu, 0xFF00FFFFu, 0x00FFFFFFu};
constexpr float kFieldOfView = 120.0f;
constexpr float kSurfaceDepth = 5.0f;

// The reflected view ray of a surface facing the camera (normal -z) at the world position, sampled
// from slot 0 and slot 1 and mixed by the blend factor (slot 0's weight), each slot decoded by its
// HDR values.
std::string ProbeSamplingText()
{
    return "#version 300 es\n#ifdef VERTEX\n"
           "uniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
           "in highp vec4 _glesVertex;\nout highp vec3 vWorld;\n"
           "void main() { highp vec4 world = quarn_ObjectToWorld * _glesVertex; vWorld = world.xyz;\n"
           "gl_Position = quarn_MatrixVP * world; }\n#endif\n"
           "#ifdef FRAGMENT\nuniform mediump samplerCube quarn_SpecCube0;\nuniform mediump samplerCube quarn_SpecCube1;\n"
           "uniform highp vec4 quarn_SpecCube0_HDR;\nuniform highp vec4 quarn_SpecCube1_HDR;\n"
           "uniform highp vec4 quarn_SpecCube0_BoxMin;\nuniform highp vec3 _WorldSpaceCameraPos;\n"
           "in highp vec3 vWorld;\nout mediump vec4 fragColor;\n"
           "void main() {\n"
           "    highp vec3 r = reflect(normalize(vWorld - _WorldSpaceCameraPos), vec3(0.0, 0.0, -1.0));\n"
           "    mediump vec3 c0 = texture(quarn_SpecCube0, r).rgb * quarn_SpecCube0_HDR.x;\n"
           "    mediump vec3 c1 = texture(quarn_SpecCube1, r).rgb * quarn_SpecCube1_HDR.x;\n"
           "    fragColor = vec4(mix(c1, c0, quarn_SpecCube0_BoxMin.w), 1.0);\n"
           "}\n#endif\n";
}

// A quad of the scene that asks for reflection probes, its sampling box its own box.
class ProbeQuadRenderer : public QuadRenderer
{
public:
    ProbeQuadRenderer(const QuadShape& shape, ReflectionProbeUsage usage) : QuadRenderer(shape, false), m_Usage(usage) {}
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override
    {
        const int32_t index = QuadRenderer::AddAsRenderNode(queue, request);
        RenderNode& node = queue.GetNode(static_cast<size_t>(index));
        node.rendererFlags |= static_cast<uint32_t>(m_Usage) << RendererFlags::kReflectionProbeUsageShift;
        node.probeAnchorBounds = node.worldAABB;
        node.probeAnchorIndex = -1;
        node.probeAnchorImportance = -1;
        return index;
    }
    ReflectionProbeUsage m_Usage;
};

// The cube face a direction falls on (its largest component).
int32_t FaceOf(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

class ReflectionProbeSamplingGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        BuiltinShaderSource source = FindSource("Unlit-VertexColor.shader");
        source.passes = {source.passes[0]};
        source.passes[0].source = ProbeSamplingText();
        source.passes[0].instancedSource.clear();
        source.passes[0].variants.clear();
        source.shaderName = "Test/ProbeSampling";
        m_Material = &MakeMaterial(LoadShader(source, nullptr), ColorRGBAf(1, 1, 1, 1));
        m_Camera = &MakeCamera("Probe Camera");
        m_Camera->SetClearFlags(kCameraClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        m_Camera->SetAllowHDR(false);
        m_Camera->SetAllowMSAA(false);
        m_Camera->SetFieldOfView(kFieldOfView);
        m_Camera->SetNear(0.1f);
        m_Camera->SetFar(20.0f);
    }
    void TearDown() override
    {
        m_ProbeQuads.clear();
        for (GameObject* probe : m_Probes)
            DestroyObjectHighLevel(probe);
        m_Probes.clear();
        if (ReflectionProbes* probes = GetReflectionProbes())
            probes->UpdateProbeData();
        ForwardLoopGLESTest::TearDown();
    }
    static const BuiltinShaderSource& FindSource(const char* name)
    {
        for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
            if (std::string(source.resourceName) == name)
                return source;
        return GetBuiltinShaderSources().front();
    }
    Cubemap& MakeCube(const uint32_t (&colours)[6])
    {
        constexpr int32_t kSize = 8;
        Cubemap* cube = Object::Produce<Cubemap>();
        cube->Reset();
        EXPECT_TRUE(cube->InitTexture(kSize, kSize, kTexFormatRGBA32, 0));
        cube->SetIsReadable(true);
        m_Made.push_back(cube->GetInstanceID());
        for (int32_t face = 0; face < 6; ++face)
        {
            const uint32_t c = colours[face];
            std::vector<ColorRGBAf> pixels(kSize * kSize,
                                           ColorRGBAf((c >> 24) / 255.0f, ((c >> 16) & 0xFF) / 255.0f,
                                                      ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f));
            cube->SetPixels(0, 0, kSize, kSize, pixels.data(), static_cast<int32_t>(pixels.size()), 0, face);
        }
        // Point sampling: a ray near a face edge reads that face alone.
        cube->SetFilterMode(kTexFilterNearest);
        cube->Apply(false, false);
        return *cube;
    }
    // A custom probe at the box centre holding the cube.
    ReflectionProbe& MakeProbe(const Vector3f& centre, const Vector3f& size, Cubemap& cube)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents("probe", kProbeComponents);
        m_Probes.push_back(&gameObject);
        gameObject.QueryTransform()->SetPosition(centre);
        ReflectionProbe& probe = *gameObject.QueryComponent<ReflectionProbe>();
        probe.SetMode(static_cast<int32_t>(ReflectionProbeMode::kCustom));
        probe.SetCustomBakedTexture(&cube);
        probe.SetBoxSize(size);
        probe.SetBlendDistance(0.0f);
        GetReflectionProbes()->UpdateProbeData();
        return probe;
    }
    // A quad at the quads' depth whose box is 1 deep.
    void AddProbeQuad(float left, float bottom, float right, float top, ReflectionProbeUsage usage)
    {
        const QuadShape shape{left, bottom, right, top, kSurfaceDepth, 0xFFFFFFFFu};
        m_ProbeQuads.push_back(std::make_unique<ProbeQuadRenderer>(shape, usage));
        ProbeQuadRenderer& renderer = *m_ProbeQuads.back();
        renderer.SetWorldBounds(AABB(Vector3f(0.5f * (left + right), 0.5f * (bottom + top), kSurfaceDepth),
                                     Vector3f(0.5f * (right - left), 0.5f * (top - bottom), 0.5f)));
        renderer.m_Materials.push_back(m_Material->GetInstanceID());
        renderer.GetDataBlock().localAABB = renderer.GetDataBlock().worldAABB;
        renderer.GetDataBlock().localToWorld = Matrix4x4f::Identity;
        renderer.AddToScene();
    }
    // The world point on the quads' plane a back-buffer fraction shows.
    Vector3f WorldAt(float fx, float fy) const
    {
        const float tanHalf = std::tan(kFieldOfView * 0.5f * 3.14159265f / 180.0f);
        const float aspect = m_BackBufferSize.x / m_BackBufferSize.y;
        return Vector3f((2.0f * fx - 1.0f) * tanHalf * aspect * kSurfaceDepth, (2.0f * fy - 1.0f) * tanHalf * kSurfaceDepth,
                        kSurfaceDepth);
    }

    Material* m_Material = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<std::unique_ptr<ProbeQuadRenderer>> m_ProbeQuads;
    std::vector<GameObject*> m_Probes;
};
} // namespace ReflectionProbeSamplingGLESTestsCpp

using namespace ReflectionProbeSamplingGLESTestsCpp;

TEST_F(ReflectionProbeSamplingGLESTest, EachPixelShowsTheFaceItsReflectedRayMeets)
{
    ScopedActiveColorSpace space(0);
    MakeProbe(Vector3f(0.0f, 0.0f, kSurfaceDepth), Vector3f(80.0f, 80.0f, 10.0f), MakeCube(kFaceColours));
    AddProbeQuad(-30.0f, -30.0f, 30.0f, 30.0f, ReflectionProbeUsage::kBlendProbes);
    RenderFrame();
    const BackBufferImage frame = ReadBack();
    int32_t checked = 0;
    std::vector<bool> facesSeen(6, false);
    for (int32_t iy = 1; iy < 10; ++iy)
        for (int32_t ix = 1; ix < 10; ++ix)
        {
            const float fx = static_cast<float>(ix) / 10.0f;
            const float fy = static_cast<float>(iy) / 10.0f;
            const Vector3f world = WorldAt(fx, fy);
            const Vector3f reflected(world.x, world.y, -world.z);
            // Rays near a cube edge could fall either side (the pixel grid is coarse): left out.
            const float a[3] = {std::fabs(reflected.x), std::fabs(reflected.y), std::fabs(reflected.z)};
            const float largest = std::max({a[0], a[1], a[2]});
            const float second = a[0] + a[1] + a[2] - largest - std::min({a[0], a[1], a[2]});
            if (largest - second < 0.2f * largest)
                continue;
            const int32_t face = FaceOf(reflected);
            facesSeen[static_cast<size_t>(face)] = true;
            ++checked;
            const uint32_t pixel = PixelOf(frame, fx, fy);
            EXPECT_TRUE(PixelsWithin(pixel, kFaceColours[face]))
                << "at " << fx << ", " << fy << " face " << face << ": " << std::hex << pixel;
        }
    EXPECT_GT(checked, 30);
    // Every face but +Z (behind the quad's back) is reflected somewhere.
    EXPECT_EQ(facesSeen, (std::vector<bool>{true, true, true, true, false, true}));
}

namespace ReflectionProbeSamplingGLESTestsCpp
{
// The second probe's faces: each the complement of the first's, so a blend shows in every channel.
constexpr uint32_t kOtherFaceColours[6] = {0x00FFFFFFu, 0xFF00FFFFu, 0xFFFF00FFu, 0x0000FFFFu, 0x00FF00FFu, 0xFF0000FFu};

struct Box
{
    Vector3f low;
    Vector3f high;
};

float OverlapVolume(const Box& a, const Box& b)
{
    float volume = 1.0f;
    for (int32_t k = 0; k < 3; ++k)
        volume *= std::max(0.0f, std::min(a.high[k], b.high[k]) - std::max(a.low[k], b.low[k]));
    return volume;
}

// Channel by channel: first * blend + second * (1 - blend), rounded, alpha opaque.
uint32_t Lerp(uint32_t first, uint32_t second, float blend)
{
    uint32_t out = 0xFFu;
    for (int32_t shift : {24, 16, 8})
    {
        const float a = static_cast<float>((first >> shift) & 0xFF);
        const float b = static_cast<float>((second >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::lround(a * blend + b * (1.0f - blend))) << shift;
    }
    return out;
}
} // namespace ReflectionProbeSamplingGLESTestsCpp

TEST_F(ReflectionProbeSamplingGLESTest, TwoOverlappingProbesBlendByTheirShareOfEachQuadsBox)
{
    ScopedActiveColorSpace space(0);
    // Equal importance, neither box inside the other: slot 0 is the probe overlapping more of the
    // quad's box and the blend factor is its overlap over the sum of both.
    const Box left{Vector3f(-30.0f, -40.0f, 0.0f), Vector3f(10.0f, 40.0f, 10.0f)};
    const Box right{Vector3f(-10.0f, -40.0f, 0.0f), Vector3f(30.0f, 40.0f, 10.0f)};
    MakeProbe(Vector3f(-10.0f, 0.0f, kSurfaceDepth), Vector3f(40.0f, 80.0f, 10.0f), MakeCube(kFaceColours));
    MakeProbe(Vector3f(10.0f, 0.0f, kSurfaceDepth), Vector3f(40.0f, 80.0f, 10.0f), MakeCube(kOtherFaceColours));
    struct QuadCase
    {
        float left, right;
        bool leftProbeFirst;
    };
    // The quads' boxes: 20 inside the left probe and 10 in the right; 8 in the left and 20 in the right.
    const QuadCase quads[] = {{-20.0f, 0.0f, true}, {2.0f, 22.0f, false}};
    std::vector<float> blends;
    for (const QuadCase& q : quads)
    {
        AddProbeQuad(q.left, -30.0f, q.right, 30.0f, ReflectionProbeUsage::kBlendProbes);
        const Box quadBox{Vector3f(q.left, -30.0f, kSurfaceDepth - 0.5f), Vector3f(q.right, 30.0f, kSurfaceDepth + 0.5f)};
        const float inLeft = OverlapVolume(quadBox, left);
        const float inRight = OverlapVolume(quadBox, right);
        const float first = q.leftProbeFirst ? inLeft : inRight;
        blends.push_back(first / (inLeft + inRight));
    }
    EXPECT_NEAR(blends[0], 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(blends[1], 20.0f / 28.0f, 1e-5f);
    RenderFrame();
    const BackBufferImage frame = ReadBack();

    const float tanHalf = std::tan(kFieldOfView * 0.5f * 3.14159265f / 180.0f);
    const float halfWidth = tanHalf * (m_BackBufferSize.x / m_BackBufferSize.y) * kSurfaceDepth;
    int32_t checked[2] = {0, 0};
    for (int32_t iy = 1; iy < 20; ++iy)
        for (int32_t ix = 1; ix < 20; ++ix)
        {
            const float fx = static_cast<float>(ix) / 20.0f;
            const float fy = static_cast<float>(iy) / 20.0f;
            const Vector3f world = WorldAt(fx, fy);
            // Inside one quad, away from its edges (a pixel's width is about 2 * halfWidth / width).
            const float margin = 4.0f * halfWidth / m_BackBufferSize.x;
            int32_t quad = -1;
            for (int32_t i = 0; i < 2; ++i)
                if (world.x > quads[i].left + margin && world.x < quads[i].right - margin)
                    quad = i;
            if (quad < 0)
                continue;
            const Vector3f reflected(world.x, world.y, -world.z);
            const float a[3] = {std::fabs(reflected.x), std::fabs(reflected.y), std::fabs(reflected.z)};
            const float largest = std::max({a[0], a[1], a[2]});
            const float second = a[0] + a[1] + a[2] - largest - std::min({a[0], a[1], a[2]});
            if (largest - second < 0.2f * largest)
                continue;
            const int32_t face = FaceOf(reflected);
            const uint32_t slot0 = quads[quad].leftProbeFirst ? kFaceColours[face] : kOtherFaceColours[face];
            const uint32_t slot1 = quads[quad].leftProbeFirst ? kOtherFaceColours[face] : kFaceColours[face];
            const uint32_t expected = Lerp(slot0, slot1, blends[static_cast<size_t>(quad)]);
            ++checked[quad];
            const uint32_t pixel = PixelOf(frame, fx, fy);
            EXPECT_TRUE(PixelsWithin(pixel, expected))
                << "quad " << quad << " at " << fx << ", " << fy << " face " << face << ": " << std::hex << pixel
                << " expected " << expected;
        }
    EXPECT_GT(checked[0], 20);
    EXPECT_GT(checked[1], 20);
}
