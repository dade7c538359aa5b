// The motion-vector loop on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): a
// perspective camera asking for depth and motion vectors draws quads through the driver; the motion
// texture is read back (as floats) while the camera renders, and its pixels are compared with the
// screen motion the test computes from the previous and the current view-projection.
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/DeferredGLESTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace MotionVectorGLESTestsCpp
{
using BuiltinShaderReadBack::FindBuiltinSource;

constexpr float kPlaneDepth = 5.0f;
// Half floats hold motions of this size to about 1e-4; the depth texture adds a little.
constexpr float kMotionTolerance = 2e-3f;

// The motion texture as the loop left it, read while the camera renders.
struct MotionImage
{
    std::vector<float> rgba;
    int32_t width = 0;
    int32_t height = 0;
    bool made = false;
    float At(int32_t x, int32_t y, int32_t channel) const
    {
        return rgba[(static_cast<size_t>(y) * width + x) * 4 + channel];
    }
};
MotionImage s_Captured;

void CaptureMotionTexture()
{
    s_Captured = MotionImage();
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    RenderTexture* texture = stack != nullptr ? stack->GetBuiltinRenderTexture(kBuiltinTextureMotionVectors) : nullptr;
    if (texture == nullptr)
        return;
    s_Captured.made = true;
    s_Captured.width = texture->GetWidth();
    s_Captured.height = texture->GetHeight();
    s_Captured.rgba.assign(static_cast<size_t>(s_Captured.width) * s_Captured.height * 4, 0.0f);
    EXPECT_TRUE(DeferredGLESTestSupport::ReadRenderTexture(*texture, 0, 0, s_Captured.width, s_Captured.height,
                                                           s_Captured.rgba.data()));
}

void RenderAndCaptureMotionVectors(RenderLoopContext& context, CullResults& cullResults)
{
    RenderMotionVectors(context, cullResults);
    CaptureMotionTexture();
}

Vector4f Apply(const Matrix4x4f& m, const Vector4f& v)
{
    Vector4f r;
    for (int32_t row = 0; row < 4; ++row)
        r[row] = m.Get(row, 0) * v.x + m.Get(row, 1) * v.y + m.Get(row, 2) * v.z + m.Get(row, 3) * v.w;
    return r;
}

// The unlit opaque shader with the "Diffuse" shader's caster pass, so the camera's depth texture holds
// its quads; ownMotion: with a "MOTIONVECTORS" pass of its own that writes (0.25, -0.125).
BuiltinShaderSource QuadShaderSource(bool ownMotion)
{
    BuiltinShaderSource source = FindBuiltinSource("Unlit-VertexColor.shader");
    source.passes[0].instancedSource.clear();
    for (const BuiltinShaderPass& pass : FindBuiltinSource("Normal-Diffuse.shader").passes)
        if (pass.lightMode == "ShadowCaster")
            source.passes.push_back(pass);
    if (ownMotion)
    {
        BuiltinShaderPass motion = FindBuiltinSource("Internal-MotionVectors.shader").passes[0];
        const std::string from = "fragColor = _ForceNoMotion";
        motion.source.replace(motion.source.find(from), from.size(),
                              "fragColor = vec4(0.25, -0.125, 0.0, 1.0);\nhighp vec4 unused = _ForceNoMotion");
        source.passes.push_back(motion);
    }
    return source;
}

// Over the deferred fixture for its settings and pass context; the camera here draws forward.
class MotionVectorGLESTest : public DeferredGLESTestSupport::DeferredGLESTest
{
protected:
    void SetUp() override
    {
        DeferredGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        UseMotionShader(FindBuiltinSource("Internal-MotionVectors.shader"));
        GetRenderLoopPhases().motionVectors = &RenderAndCaptureMotionVectors;
        s_Captured = MotionImage();
        m_Quad = &LoadShader(QuadShaderSource(false), nullptr);
    }
    void TearDown() override
    {
        ReleaseMotionVectorMaterial();
        SetMotionVectorDynamicBatching(true);
        DeferredGLESTest::TearDown();
    }

    void UseMotionShader(const BuiltinShaderSource& source)
    {
        BuiltinShaderSettings& entry = m_Graphics->GetBuiltinShaderSettingsForEdit(kBuiltinShaderMotionVectors);
        entry.m_Mode = 1;
        entry.m_Shader.instanceID = LoadShader(source, nullptr).GetInstanceID();
    }

    Camera& MakeMotionCamera()
    {
        Camera& camera = MakeCamera("motion");
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera.SetAllowHDR(false);
        camera.SetAllowMSAA(false);
        camera.SetDepthTextureMode(kCameraDepthTexture | kCameraMotionVectors);
        return camera;
    }

    // A quad at the plane's depth; previousOffset: where it was last frame, relative to now.
    QuadRenderer& AddPlaneQuad(const QuadShape& shape, MotionVectorMode mode, const Vector3f& previousOffset)
    {
        QuadRenderer& quad = AddQuad(MakeMaterial(*m_Quad, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)), shape);
        RendererDataBlock& block = quad.GetDataBlock();
        block.rendererFlags = (block.rendererFlags & ~(kMotionVectorModeMask << RendererFlags::kMotionVectorShift)) |
                              (static_cast<uint32_t>(mode) << RendererFlags::kMotionVectorShift);
        block.secondMatrix.SetTranslate(previousOffset);
        return quad;
    }

    // One frame at the camera's position, then one at position + step, the second's motion captured.
    void RenderTwoFrames(Camera& camera, const Vector3f& step)
    {
        RenderFrame();
        GetRenderManagerPtr()->UpdateCameraMotionVectorMatrices();
        m_PreviousVP = camera.GetPreviousViewProjectionMatrix();
        Transform& transform = *GameObjectOf(camera).QueryTransform();
        transform.SetPosition(transform.GetPosition() + step);
        RenderFrame();
        m_CurrentVP = ComputeNonJitteredViewProjection(camera);
    }

    // The motion the test expects at a pixel of the capture for a point of the plane that was at
    // point + previousOffset last frame.
    Vector2f ExpectedMotion(int32_t x, int32_t y, const Vector3f& previousOffset) const
    {
        const float nx = (static_cast<float>(x) + 0.5f) / static_cast<float>(s_Captured.width) * 2.0f - 1.0f;
        const float ny = (static_cast<float>(y) + 0.5f) / static_cast<float>(s_Captured.height) * 2.0f - 1.0f;
        Matrix4x4f inverse;
        EXPECT_TRUE(InvertMatrix4x4Full(m_CurrentVP, &inverse));
        // The pixel's ray between the near and far planes, met with the plane.
        const Vector4f nearPoint = Apply(inverse, Vector4f(nx, ny, -1.0f, 1.0f));
        const Vector4f farPoint = Apply(inverse, Vector4f(nx, ny, 1.0f, 1.0f));
        const Vector3f a(nearPoint.x / nearPoint.w, nearPoint.y / nearPoint.w, nearPoint.z / nearPoint.w);
        const Vector3f b(farPoint.x / farPoint.w, farPoint.y / farPoint.w, farPoint.z / farPoint.w);
        const Vector3f world = a + (b - a) * ((kPlaneDepth - a.z) / (b.z - a.z));
        const Vector3f before = world + previousOffset;
        const Vector4f previous = Apply(m_PreviousVP, Vector4f(before.x, before.y, before.z, 1.0f));
        return Vector2f((nx - previous.x / previous.w) * 0.5f, (ny - previous.y / previous.w) * 0.5f);
    }

    // Pixels of the capture at fractions of its size, with their expectations.
    void ExpectMotion(float fx, float fy, const Vector2f& expected, const char* what) const
    {
        ASSERT_TRUE(s_Captured.made) << what;
        const auto x = static_cast<int32_t>(fx * static_cast<float>(s_Captured.width));
        const auto y = static_cast<int32_t>(fy * static_cast<float>(s_Captured.height));
        EXPECT_NEAR(s_Captured.At(x, y, 0), expected.x, kMotionTolerance) << what << " at " << x << ", " << y;
        EXPECT_NEAR(s_Captured.At(x, y, 1), expected.y, kMotionTolerance) << what << " at " << x << ", " << y;
    }
    Vector2f ExpectedAt(float fx, float fy, const Vector3f& previousOffset) const
    {
        return ExpectedMotion(static_cast<int32_t>(fx * static_cast<float>(s_Captured.width)),
                              static_cast<int32_t>(fy * static_cast<float>(s_Captured.height)), previousOffset);
    }

    Shader* m_Quad = nullptr;
    Matrix4x4f m_PreviousVP;
    Matrix4x4f m_CurrentVP;
};

TEST_F(MotionVectorGLESTest, ACameraMovedByAStepWritesTheScreenMotionOfTheStaticScene)
{
    Camera& camera = MakeMotionCamera();
    AddPlaneQuad(QuadShape{-20.0f, -20.0f, 20.0f, 20.0f, kPlaneDepth}, MotionVectorMode::PerObject, Vector3f::Zero);
    // Into the back buffer the motion texture has a depth buffer of its own; into a target texture it
    // borrows the target's.
    RenderTexture* target = Object::Produce<RenderTexture>();
    target->Reset();
    m_Made.push_back(target->GetInstanceID());
    target->SetWidth(256);
    target->SetHeight(256);
    ASSERT_TRUE(target->Create());
    for (RenderTexture* texture : {static_cast<RenderTexture*>(nullptr), target})
    {
        SCOPED_TRACE(texture != nullptr ? "into a target texture" : "into the back buffer");
        camera.SetTargetTexture(texture);
        RenderTwoFrames(camera, Vector3f(0.3f, -0.2f, 0.5f));
        ASSERT_TRUE(s_Captured.made);
        EXPECT_EQ(s_Captured.width, texture != nullptr ? 256 : static_cast<int32_t>(m_BackBufferSize.x));
        for (const auto& [fx, fy] : {std::pair{0.5f, 0.5f}, {0.1f, 0.1f}, {0.9f, 0.2f}, {0.25f, 0.8f}, {0.8f, 0.9f}})
        {
            const Vector2f expected = ExpectedAt(fx, fy, Vector3f::Zero);
            EXPECT_GT(std::fabs(expected.x) + std::fabs(expected.y), 0.01f) << "the step moves every pixel";
            ExpectMotion(fx, fy, expected, "the camera's motion");
        }
        // The loop kept this frame's matrix for the next one.
        const Matrix4x4f& kept = camera.GetCurrentViewProjectionMatrix();
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(kept.m_Data[i], m_CurrentVP.m_Data[i]);
    }
    camera.SetTargetTexture(nullptr);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("motion-vector frames", __FILE__, __LINE__));
}

TEST_F(MotionVectorGLESTest, MovedObjectsWriteTheirOwnMotionStaticOnesTheCameraOrNone)
{
    Camera& camera = MakeMotionCamera();
    const Vector3f moved(-0.4f, 0.1f, 0.0f);
    // Left: moved in mode 1; middle: static in mode 2; right: static in mode 1 (not drawn, the camera's
    // motion stands); behind them all the static background in mode 0.
    AddPlaneQuad(QuadShape{-2.0f, -1.0f, -0.8f, 1.0f, kPlaneDepth}, MotionVectorMode::PerObject, moved);
    AddPlaneQuad(QuadShape{-0.5f, -1.0f, 0.5f, 1.0f, kPlaneDepth}, MotionVectorMode::ForceNoMotion, Vector3f::Zero);
    AddPlaneQuad(QuadShape{0.8f, -1.0f, 2.0f, 1.0f, kPlaneDepth}, MotionVectorMode::PerObject, Vector3f::Zero);
    AddPlaneQuad(QuadShape{-20.0f, -20.0f, 20.0f, 20.0f, kPlaneDepth + 0.01f}, MotionVectorMode::CameraOnly,
                 Vector3f::Zero);
    RenderTwoFrames(camera, Vector3f(0.1f, 0.0f, 0.0f));

    // Quad centres on the screen after the step (x 0.1 to the right; 60 degrees of view, 5 deep).
    const float aspect = m_BackBufferSize.x / m_BackBufferSize.y;
    const float halfHeight = kPlaneDepth * std::tan(30.0f * 3.14159265f / 180.0f);
    auto screenX = [&](float worldX) { return 0.5f + (worldX - 0.1f) / (2.0f * halfHeight * aspect); };
    ExpectMotion(screenX(-1.4f), 0.5f, ExpectedAt(screenX(-1.4f), 0.5f, moved), "the moved quad");
    EXPECT_GT(std::fabs(ExpectedAt(screenX(-1.4f), 0.5f, moved).x - ExpectedAt(screenX(-1.4f), 0.5f, Vector3f::Zero).x),
              0.01f)
        << "its own motion differs from the camera's";
    ExpectMotion(screenX(0.0f), 0.5f, Vector2f(0.0f, 0.0f), "the quad forcing no motion");
    ExpectMotion(screenX(1.4f), 0.5f, ExpectedAt(screenX(1.4f), 0.5f, Vector3f::Zero), "the static quad");
    ExpectMotion(0.5f, 0.9f, ExpectedAt(0.5f, 0.9f, Vector3f::Zero), "the background");
}

TEST_F(MotionVectorGLESTest, AStaticObjectWhoseShaderHasAMotionPassIsDrawnWithIt)
{
    Camera& camera = MakeMotionCamera();
    m_Quad = &LoadShader(QuadShaderSource(true), nullptr);
    AddPlaneQuad(QuadShape{-20.0f, -20.0f, 20.0f, 20.0f, kPlaneDepth}, MotionVectorMode::PerObject, Vector3f::Zero);
    RenderTwoFrames(camera, Vector3f(0.1f, 0.0f, 0.0f));
    ExpectMotion(0.5f, 0.5f, Vector2f(0.25f, -0.125f), "the shader's own motion pass");
}

TEST_F(MotionVectorGLESTest, WithoutTheNeededShaderOrDepthTheLoopLeavesEverythingUntouched)
{
    struct Case
    {
        const char* what;
        int32_t passes; // of the motion-vector shader
        int32_t slotMode;
        uint32_t depthTextureMode;
        bool formatRenders = true;
    };
    const uint32_t both = kCameraDepthTexture | kCameraMotionVectors;
    const Case cases[] = {
        {"a motion shader of two passes", 2, 1, both},
        {"the motion-vector slot off", 3, 0, both},
        {"depth without motion vectors", 3, 1, kCameraDepthTexture},
        {"a device that cannot render the motion format", 3, 1, both, false},
    };
    uint32_t& usages = GetGraphicsCaps().m_FormatUsages[kMotionVectorsFormat];
    const uint32_t savedUsages = usages;
    Camera& camera = MakeMotionCamera();
    AddPlaneQuad(QuadShape{-20.0f, -20.0f, 20.0f, 20.0f, kPlaneDepth}, MotionVectorMode::PerObject, Vector3f(1, 0, 0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BuiltinShaderSource source = FindBuiltinSource("Internal-MotionVectors.shader");
        source.passes.resize(static_cast<size_t>(c.passes));
        UseMotionShader(source);
        m_Graphics->GetBuiltinShaderSettingsForEdit(kBuiltinShaderMotionVectors).m_Mode = c.slotMode;
        camera.SetDepthTextureMode(c.depthTextureMode);
        usages = c.formatRenders ? savedUsages : savedUsages & ~(1u << 4);
        Matrix4x4f marker;
        marker.SetTranslate(Vector3f(7.0f, 8.0f, 9.0f));
        camera.SetCurrentViewProjectionMatrix(marker);
        RenderFrame();
        EXPECT_FALSE(s_Captured.made) << "no motion texture";
        EXPECT_EQ(camera.GetCurrentViewProjectionMatrix().GetPosition().y, 8.0f) << "the kept matrix stays";
    }
    usages = savedUsages;
}

TEST(MotionVectorObjects, OnlyMovingSkinnedForcedOrOwnPassObjectsDraw)
{
    struct Case
    {
        MotionVectorMode mode;
        bool moved;
        bool lastPositions;
        bool ownPass;
        bool draws;
    };
    const Case cases[] = {
        {MotionVectorMode::CameraOnly, true, true, true, false},
        {MotionVectorMode::PerObject, false, false, false, false},
        {MotionVectorMode::PerObject, true, false, false, true},
        {MotionVectorMode::PerObject, false, true, false, true},
        {MotionVectorMode::PerObject, false, false, true, true},
        {MotionVectorMode::ForceNoMotion, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        RenderNode node{};
        node.localToWorld = Matrix4x4f::Identity;
        node.secondMatrix = Matrix4x4f::Identity;
        if (c.moved)
            node.secondMatrix.SetTranslate(Vector3f(0.0f, 2e-5f, 0.0f));
        else
            node.secondMatrix.Get(0, 3) = 5e-6f; // within the tolerance
        node.rendererFlags = (static_cast<uint32_t>(c.mode) << RendererFlags::kMotionVectorShift) |
                             (c.lastPositions ? kRendererHasLastPositions : 0u);
        EXPECT_EQ(ObjectDrawsMotion(node, c.ownPass), c.draws)
            << "mode " << static_cast<int>(c.mode) << " moved " << c.moved << " skinned " << c.lastPositions
            << " own pass " << c.ownPass;
    }
}

TEST_F(MotionVectorGLESTest, OneAndFourRenderJobsWriteTheSameObjectMotion)
{
    Camera& camera = MakeMotionCamera();
    // Enough moved quads for four jobs of the least records each, each moved by its own step.
    constexpr int32_t kSide = 24;
    static_assert(kSide * kSide >= 4 * kMotionVectorMinRecordsPerJob);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
        {
            const float left = -3.0f + 6.0f * static_cast<float>(x) / kSide;
            const float bottom = -3.0f + 6.0f * static_cast<float>(y) / kSide;
            const Vector3f moved(0.01f * static_cast<float>(x % 7) - 0.03f, 0.01f * static_cast<float>(y % 5) - 0.02f, 0.0f);
            AddPlaneQuad(QuadShape{left, bottom, left + 6.0f / kSide, bottom + 6.0f / kSide, kPlaneDepth},
                         MotionVectorMode::PerObject, moved);
        }
    m_GLES->minItemsPerJob = 1;
    std::vector<float> pictures[2];
    int32_t jobs[2] = {};
    for (int32_t run = 0; run < 2; ++run)
    {
        m_GLES->jobCount = run == 0 ? 1 : 4;
        SCOPED_TRACE(m_GLES->jobCount);
        RenderFrame();
        m_GLES->jobsRun = 0;
        RenderTwoFrames(camera, Vector3f(0.0f, 0.0f, 0.0f));
        jobs[run] = m_GLES->jobsRun;
        ASSERT_TRUE(s_Captured.made);
        pictures[run] = s_Captured.rgba;
    }
    EXPECT_GT(jobs[1], jobs[0]) << "the runs split into more jobs";
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the motion drawn by four jobs differs from that drawn by one";
    // A quad of the grid writes its own motion, not the static camera's zero.
    float largest = 0.0f;
    for (size_t i = 0; i < pictures[0].size(); i += 4)
        largest = std::max(largest, std::fabs(pictures[0][i]));
    EXPECT_GT(largest, 1e-3f);
}

TEST_F(MotionVectorGLESTest, WithDynamicBatchingObjectsDrawInFrontOfTheirOwnDepth)
{
    struct Case
    {
        bool dynamicBatching;
        bool ownMotionShows; // the moved quad just behind the static one wins the depth test
    };
    const Case cases[] = {{true, true}, {false, false}};
    Camera& camera = MakeMotionCamera();
    const Vector3f moved(-0.4f, 0.1f, 0.0f);
    // The static quad in mode 0 is not drawn by the object pass (the still camera's motion is zero); the
    // moved quad lies 0.005 behind it, inside the bias.
    AddPlaneQuad(QuadShape{-20.0f, -20.0f, 20.0f, 20.0f, kPlaneDepth}, MotionVectorMode::CameraOnly, Vector3f::Zero);
    AddPlaneQuad(QuadShape{-20.0f, -20.0f, 20.0f, 20.0f, kPlaneDepth + 0.005f}, MotionVectorMode::PerObject, moved);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dynamicBatching ? "dynamic batching" : "no dynamic batching");
        SetMotionVectorDynamicBatching(c.dynamicBatching);
        RenderTwoFrames(camera, Vector3f(0.0f, 0.0f, 0.0f));
        ASSERT_TRUE(s_Captured.made);
        const float motionX = s_Captured.At(s_Captured.width / 2, s_Captured.height / 2, 0);
        if (c.ownMotionShows)
            EXPECT_GT(std::fabs(motionX), 0.01f) << "the moved quad's own motion";
        else
            EXPECT_NEAR(motionX, 0.0f, kMotionTolerance) << "the static quad in front";
    }
}

} // namespace MotionVectorGLESTestsCpp
