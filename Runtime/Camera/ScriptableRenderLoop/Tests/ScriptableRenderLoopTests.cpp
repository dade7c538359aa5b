// The render-pipeline switch and its context (the call into the pipeline with its recursion report,
// the buffers and temporaries a context gives back), and the culling parameters taken from a camera.
#include "Runtime/Camera/ScriptableRenderLoop/ScriptableRenderContext.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/ScriptableRenderLoop/CameraCullingParameters.h"
#include "Runtime/Camera/ScriptableRenderLoop/RenderLoopMarkers.h"
#include "Runtime/Camera/Tests/CameraRenderTestSupport.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/Material.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Gives each test its own graphics and quality settings in the manager slots and puts the earlier
// ones back afterwards. A test that sets m_Asset leaves its destruction to TearDown.
class ScriptableRenderLoopTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // Kept so that TearDown can restore the slots; the tests change settings freely on the
        // fresh objects.
        m_PreviousGraphics = GetManagerPtrFromContext(kGraphicsSettingsSlot);
        m_PreviousQuality = GetManagerPtrFromContext(kQualitySettingsSlot);
        m_Graphics = Object::Produce<GraphicsSettings>();
        m_Graphics->Reset();
        SetManagerInContext(kGraphicsSettingsSlot, m_Graphics);
        m_Quality = Object::Produce<QualitySettings>();
        m_Quality->Reset();
        SetManagerInContext(kQualitySettingsSlot, m_Quality);
        // The buffer manager may already exist, so the fixture notes whether it made one and only
        // then cleans it up.
        if (GetRenderBufferManager() == nullptr)
        {
            InitializeRenderBufferManager();
            m_MadeManager = true;
        }
    }
    void TearDown() override
    {
        // Null brings back the default invoker, so a test's own pipeline does not leak into the
        // next test.
        SetRenderPipelineInvoker(nullptr);
        // The slots are switched back before the fixture's settings are destroyed, so the context
        // never points at a dead manager.
        SetManagerInContext(kGraphicsSettingsSlot, m_PreviousGraphics);
        SetManagerInContext(kQualitySettingsSlot, m_PreviousQuality);
        DestroySingleObject(m_Graphics);
        DestroySingleObject(m_Quality);
        if (m_Asset != nullptr)
            DestroySingleObject(m_Asset);
        if (m_MadeManager)
            CleanupRenderBufferManager();
        CameraRenderTest::TearDown();
    }

    GraphicsSettings* m_Graphics = nullptr;
    QualitySettings* m_Quality = nullptr;
    Object* m_PreviousGraphics = nullptr;
    Object* m_PreviousQuality = nullptr;
    Material* m_Asset = nullptr;
    bool m_MadeManager = false;
};

struct PipelineCalls
{
    static inline int calls = 0;
    static inline int nestedCalls = 0;
    static inline bool insideSeen = false;
    static void Pipeline(Object& asset, Camera* const* cameras, size_t count, ScriptableRenderContext& context)
    {
        ++calls;
        // Each call overwrites this, so the value left at the end is the one the nested call saw.
        insideSeen = ScriptableRenderContext::IsInsideRenderPipeline();
        // Only the first call nests. The inner one sees calls == 2 and returns, which keeps the
        // recursion one level deep.
        if (calls == 1)
        {
            // A pipeline that renders a camera from inside itself.
            ScriptableRenderContext inner;
            inner.RunRenderPipeline(asset, cameras, count, nullptr, 0);
            ++nestedCalls;
        }
    }
};
} // namespace

TEST_F(ScriptableRenderLoopTest, WithoutAPipelineAssetCamerasUseTheBuiltInLoops)
{
    EXPECT_FALSE(ScriptableRenderContext::ShouldUseRenderPipeline());
    EXPECT_EQ(ScriptableRenderContext::GetRenderPipelineAsset(), nullptr);
    // An asset without a script object is no pipeline either.
    m_Asset = Material::CreateMaterial("NotAPipeline");
    m_Graphics->SetCustomRenderPipeline(m_Asset->GetInstanceID());
    EXPECT_FALSE(ScriptableRenderContext::ShouldUseRenderPipeline());
    // The settings still name the material here, so the recorded callbacks show that the built-in
    // loop ran in spite of it.
    MakeCamera("A");
    RenderFrame();
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"A:OnPreCull", "A:OnPreRender", "A:OnPostRender"}));
}

TEST_F(ScriptableRenderLoopTest, APipelineRenderingFromInsideItselfIsReportedOnceAndTheFlagClearsAfter)
{
    m_Asset = Material::CreateMaterial("Pipeline");
    SetRenderPipelineInvoker(&PipelineCalls::Pipeline);
    Camera& camera = MakeCamera("A");
    Camera* cameras[] = {&camera};
    // Entries logged during set-up must not count towards the single report expected at the end.
    m_Log.Clear();
    // Two rounds with a new context each make two nested calls, which shows that the report is
    // limited across contexts and not per context.
    for (int round = 0; round < 2; ++round)
    {
        PipelineCalls::calls = 0;
        PipelineCalls::nestedCalls = 0;
        ScriptableRenderContext context;
        context.RunRenderPipeline(*m_Asset, cameras, 1, nullptr, 0);
        // One outer call and one nested call, counted afresh in each round.
        EXPECT_EQ(PipelineCalls::calls, 2) << "the nested call still runs";
        EXPECT_EQ(PipelineCalls::nestedCalls, 1);
        EXPECT_TRUE(PipelineCalls::insideSeen);
        EXPECT_FALSE(ScriptableRenderContext::IsInsideRenderPipeline());
    }
    // Counted over both rounds: two nested calls, one entry.
    EXPECT_EQ(CountLogEntriesContaining(m_Log, "Recursive rendering is not supported in SRP"), 1u);
}

TEST_F(ScriptableRenderLoopTest, AContextGivesBackItsBuffersAndTemporariesWhenItGoes)
{
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemTempAlloc);
    const int32_t name = 77;
    // The buffer gets a temporary texture and never releases it, so the texture is still in use
    // when execution ends and passes to the context.
    buffer->AddGetTemporaryRT(name, 8, 8, 0, 0, kRTFormatRGBA8UNorm, 1, false, 0, false);
    RenderBufferManager& manager = *GetRenderBufferManager();
    // Compared as a difference, since other textures may already be in use.
    const size_t inUse = manager.GetInUseTextureCount();
    {
        ScriptableRenderContext context;
        context.HoldCommandBuffer(*buffer);
        context.ExecuteCommandBuffer(*buffer);
        EXPECT_EQ(context.GetTemporaries().size(), 1u) << "the context keeps what its buffers leave";
        EXPECT_EQ(manager.GetInUseTextureCount(), inUse + 1);
        // The script object lets go first: the context's reference keeps the buffer.
        buffer->Release();
        // Create gave one reference, Hold added one and Release took one away, so the one left is
        // the context's.
        EXPECT_EQ(buffer->GetRefCount(), 1);
    }
    // The context held the last reference, so the buffer must not be touched from here on; only
    // the texture count is checked.
    EXPECT_EQ(manager.GetInUseTextureCount(), inUse);
}

TEST_F(ScriptableRenderLoopTest, AContextsCullRecordsClearTheirCamerasOneFrameRenderersAndItsPagesGoWithIt)
{
    // Counts its own destruction through a reference, so the test sees exactly when a list lets
    // its renderers go.
    struct Counted : IntermediateRenderer
    {
        explicit Counted(int32_t& released) : released(released) {}
        ~Counted() override { ++released; }
        int32_t& released;
    };
    Camera& culled = MakeCamera("Culled");
    Camera& other = MakeCamera("Other");
    int32_t released = 0;
    IntermediateRendererManager& manager = GetIntermediateRendererManager();
    manager.GetOrCreateList(culled.GetInstanceID()).Add(new Counted(released));
    // The second camera gets no culling record and serves as the control: its renderer must
    // survive the context.
    manager.GetOrCreateList(other.GetInstanceID()).Add(new Counted(released));
    {
        ScriptableRenderContext context;
        context.AddCullResults(culled);
        EXPECT_EQ(context.GetCullResultsCount(), 1u);
        EXPECT_EQ(std::string(context.GetPageAllocator().GetName()), "ScriptableRenderContext");
        // Blocks share a page until it is full; one above a page is refused.
        void* first = context.AllocateFrameData(3);
        void* second = context.AllocateFrameData(16);
        ASSERT_NE(first, nullptr);
        // The first block asked for 3 bytes and took 8, so the second starts 8 bytes after it on
        // the same page.
        EXPECT_EQ(static_cast<char*>(second) - static_cast<char*>(first), 8) << "8-byte aligned";
        // The first two blocks used 8 + 16 = 24 bytes, so a block only 8 bytes short of a page no
        // longer fits and opens a second page.
        EXPECT_NE(context.AllocateFrameData(PageAllocator::kDefaultPageSize - 8), nullptr);
        EXPECT_EQ(context.GetPageAllocator().GetPageCount(), 2);
        // Refused by size alone, whatever room the pages have.
        EXPECT_EQ(context.AllocateFrameData(PageAllocator::kDefaultPageSize + 1), nullptr);
        // Adding the record clears nothing; the renderers go only with the context.
        EXPECT_EQ(released, 0);
    }
    EXPECT_EQ(released, 1) << "only the culled camera's list";
    // Clears the control camera's list by hand, which also proves that its renderer was still
    // there.
    manager.ClearList(other.GetInstanceID(), 0);
    EXPECT_EQ(released, 2);
}

TEST_F(ScriptableRenderLoopTest, CullingParametersRefuseCamerasThatCannotRenderAndFollowTheShadowRules)
{
    // One way to make a camera unable to render. The lambdas capture nothing, so they convert to
    // the plain function pointer.
    struct Refused
    {
        const char* what;
        void (*set)(Camera&);
    };
    const Refused refused[] = {
        {"zero-width viewport", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 1.0f)); }},
        {"viewport off the screen", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(1.0f, 0.0f, 0.5f, 1.0f)); }},
        {"orthographic size 0",
         [](Camera& c) {
             c.SetOrthographic(true);
             c.SetOrthographicSize(0.0f);
         }},
        {"far not beyond near", [](Camera& c) { c.SetFar(c.GetNear()); }},
    };
    for (const Refused& r : refused)
    {
        SCOPED_TRACE(r.what);
        Camera& camera = MakeCamera(r.what);
        r.set(camera);
        CameraCullingParameters parameters;
        // A value unlike the default 0, so that any write to the record, even a reset, would show.
        parameters.farDistance = 123.0f;
        EXPECT_FALSE(GetCullingParameters(camera, true, parameters));
        EXPECT_EQ(parameters.farDistance, 123.0f) << "the record is untouched";
    }

    Camera& camera = MakeCamera("Cull");
    camera.SetFar(200.0f);
    float distances[32] = {};
    // Only layer 3 gets a distance of its own; the other layers stay at 0 and fall back to the far
    // distance.
    distances[3] = 50.0f;
    camera.SetLayerCullDistances(distances);
    m_Quality->SetShadowDistance(40.0f);
    // With this quality the built-in path leaves kCastShadows out of the flags, which the pipeline
    // case further down contrasts with.
    m_Quality->SetShadowQuality(0);
    CameraCullingParameters parameters;
    ASSERT_TRUE(GetCullingParameters(camera, false, parameters));
    EXPECT_EQ(parameters.flags, CameraCullingFlags::kCameraCull);
    EXPECT_EQ(parameters.farDistance, 200.0f);
    // The nearer of the quality level's 40 and the camera's far distance of 200.
    EXPECT_EQ(parameters.shadowDistance, 40.0f) << "the quality level's distance when it is nearer";
    EXPECT_EQ(parameters.scene.layerCullMode, LayerCullMode::Planar);
    // Layer 0 uses the far distance, so taking 200 off its value leaves the offset planar culling
    // adds. Layer 3 must carry the same offset on top of its 50.
    const float farBase = parameters.scene.layerCullDistances[0] - 200.0f;
    EXPECT_NEAR(parameters.scene.layerCullDistances[3], farBase + 50.0f, 1e-3f);
    // The shadow distances are the camera's raw numbers without that offset, and 0 stays 0 for a
    // layer without one.
    EXPECT_EQ(parameters.layerShadowCullDistances[3], 50.0f);
    EXPECT_EQ(parameters.layerShadowCullDistances[0], 0.0f);
    EXPECT_EQ(parameters.cameraInstanceID, camera.GetInstanceID());
    EXPECT_EQ(parameters.presetSix, 6);
    EXPECT_EQ(parameters.implicitProjection, 1u);
    EXPECT_NEAR(parameters.viewDirection.z, 1.0f, 1e-5f) << "the default camera looks along +Z";
    // The shadow far plane lies at the shadow distance along the view.
    const Vector4f far = parameters.shadowCullingPlanes[5];
    // The point 39 units along +Z must lie 1 unit inside a plane 40 units away: with normal (0, 0,
    // -1) and w = 40, -39 + 40 = 1.
    EXPECT_NEAR(far.x * 0.0f + far.y * 0.0f + far.z * 39.0f + far.w, 1.0f, 1e-3f);
    EXPECT_EQ(std::memcmp(parameters.shadowCullingPlanes, parameters.shadowCullingPlanesCopy,
                          sizeof(parameters.shadowCullingPlanes)),
              0);

    m_Asset = Material::CreateMaterial("Pipeline");
    // This asset has no script object, so the render loop switch would not take it for a pipeline;
    // the culling parameters still follow the pipeline rules.
    m_Graphics->SetCustomRenderPipeline(m_Asset->GetInstanceID());
    CameraCullingParameters withPipeline;
    ASSERT_TRUE(GetCullingParameters(camera, true, withPipeline));
    EXPECT_EQ(withPipeline.shadowDistance, 200.0f) << "a render pipeline culls shadows to the far distance";
    // Shadow casters are culled although the shadow quality is still 0. The stereo flag stays out
    // even though the caller is stereo-aware.
    EXPECT_EQ(withPipeline.flags, CameraCullingFlags::kCameraCull | CameraCullingFlags::kCastShadows);
    m_Graphics->SetCustomRenderPipeline(0);
}

TEST_F(ScriptableRenderLoopTest, AViewAxisWithoutLengthGivesTheFallbackDirection)
{
    Matrix4x4f zero;
    // With every axis zero there is no length to divide by, which is the case the fallback exists
    // for.
    std::memset(&zero, 0, sizeof(zero));
    const Vector3f fallback = CullingViewDirection(zero);
    EXPECT_EQ(fallback.x, 0.0f);
    EXPECT_EQ(fallback.y, 0.0f);
    EXPECT_EQ(fallback.z, 1.0f);
    Matrix4x4f scaled = Matrix4x4f::Identity;
    // The third axis becomes (0, 0, -4); negated it is (0, 0, 4), and normalised (0, 0, 1).
    scaled.Get(2, 2) = -4.0f;
    EXPECT_EQ(CullingViewDirection(scaled).z, 1.0f) << "normalised";
}

TEST_F(ScriptableRenderLoopTest, TheRenderAndShadowLoopMarkersExistOnceEachInCategoryEight)
{
    // The markers join the global list when they are made, so this call has to come before the
    // walk.
    GetRenderLoopMarkers();
    const char* const names[] = {
        "RenderLoop.Prepare",         "RenderLoop.Sort",
        "RenderLoop.Draw",            "RenderLoopNewBatcher.Draw",
        "RenderLoop.ScheduleDraw",    "StdRender.ApplyShader",
        "SRPBRender.ApplyShader",     "Shadows.Sort",
        "Shadows.SplitAndSortCasters", "Shadows.ExtractCasters",
        "Shadows.Draw",               "ShadowLoopNewBatcher.Draw",
        "Shadows.PrepareDrawShadows", "Shadows.ExecuteDrawShadows",
        "Shadows.ScheduleRenderJobs", "Shadows.ExtractShaderPassContext",
        "StdShadow.ApplyShader",      "SRPBShadow.ApplyShader",
    };
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        int found = 0;
        // Walks the whole list without stopping at a match, so a second marker of the same name
        // would raise the count to 2.
        for (const ProfilerMarker* marker = GetProfilerMarkerListHead(); marker != nullptr; marker = marker->m_Next)
            if (marker->m_Name != nullptr && std::strcmp(marker->m_Name, name) == 0)
            {
                ++found;
                EXPECT_EQ(marker->m_Category, kRenderLoopMarkerCategory);
            }
        EXPECT_EQ(found, 1);
    }
    EXPECT_EQ(kRenderLoopMarkerCategory, 8);
}

TEST_F(ScriptableRenderLoopTest, AFrustumThatIsNoPyramidFromTheCameraCullsShadowsWithTheCamerasOwnLens)
{
    // Compares with a tolerance that grows with the entry in b: 1e-4 for entries up to 1, and 0.1
    // for an entry of 1000. Large entries would otherwise fail on rounding alone.
    auto alike = [](const Matrix4x4f& a, const Matrix4x4f& b) {
        for (int i = 0; i < 16; ++i)
            if (std::fabs(a[i] - b[i]) > 1e-4f * std::max(1.0f, std::fabs(b[i])))
                return false;
        return true;
    };
    Camera& camera = MakeCamera("Lens");
    camera.SetFieldOfView(60.0f);
    camera.SetNear(0.5f);
    camera.SetFar(50.0f);
    CameraCullingParameters regular;
    ASSERT_TRUE(GetCullingParameters(camera, false, regular));
    // Compared byte for byte, because the matrix should be passed through and not rebuilt; the
    // near-far matrix below is held only to the tolerance.
    EXPECT_EQ(std::memcmp(&regular.regularCullingMatrix, &regular.cullingMatrix, sizeof(Matrix4x4f)), 0)
        << "a pyramid from the camera is kept as it is";
    EXPECT_TRUE(alike(regular.nearFarMatrix, regular.cullingMatrix));
    for (const Matrix4x4f& eye : regular.eyeWorldToClip)
        EXPECT_EQ(std::memcmp(&eye, &regular.cullingMatrix, sizeof(Matrix4x4f)), 0) << "both eyes see the camera's";

    // An off-centre lens still has its apex at the camera.
    Matrix4x4f shifted = camera.GetProjectionMatrix();
    // Shifts the lens sideways: the frustum is skewed, but its edges still meet at the camera.
    shifted.Get(0, 2) = 0.5f;
    camera.SetProjectionMatrix(shifted);
    CameraCullingParameters shiftedLens;
    ASSERT_TRUE(GetCullingParameters(camera, false, shiftedLens));
    EXPECT_EQ(std::memcmp(&shiftedLens.regularCullingMatrix, &shiftedLens.cullingMatrix, sizeof(Matrix4x4f)), 0);

    // A box set on the perspective camera: its far corners are no near corners pushed out from the
    // camera, so shadows cull with the camera's own perspective lens.
    Matrix4x4f box;
    // From near 0.5 to far 50 is a factor of 100, so a pyramid's near corner (2, 1.5) would reach
    // (200, 150) at the far plane. The box's far corner stays at (2, 1.5), so it has no apex at
    // the camera.
    box.SetOrtho(-2.0f, 2.0f, -1.5f, 1.5f, 0.5f, 50.0f);
    camera.SetProjectionMatrix(box);
    CameraCullingParameters offCentre;
    ASSERT_TRUE(GetCullingParameters(camera, false, offCentre));
    EXPECT_FALSE(alike(offCentre.regularCullingMatrix, offCentre.cullingMatrix));
    // The first record was taken before any projection was set, so it holds the frustum of the 60
    // degree lens that shadows must fall back to.
    EXPECT_TRUE(alike(offCentre.regularCullingMatrix, regular.cullingMatrix)) << "the lens's own frustum";
}
