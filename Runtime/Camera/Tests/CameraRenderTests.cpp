// A frame of cameras: the order of the script messages, changes made from a camera's own messages
// (applied after the loop), the refusal of a render from inside the same camera's render, the
// current camera, the clear by clear flags, the render-loop seam, and the on- and off-screen lists.
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraRenderTestSupport.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <string>
#include <vector>

using Strings = std::vector<std::string>;

namespace
{
std::vector<Camera*> CamerasOf(const dynamic_array<int32_t>& ids)
{
    std::vector<Camera*> out;
    for (int32_t id : ids)
        out.push_back(DynamicObjectCast<Camera>(InstanceIDToObject(id)));
    return out;
}

size_t ClearCount(const SurfaceDevice& device)
{
    return device.CallsOf(RecordingGfxDevice::Call::Kind::Clear).size();
}
} // namespace

TEST_F(CameraRenderTest, MessagesOfAFrameWithTwoCamerasComeInThisOrder)
{
    Camera& first = MakeCamera("A");
    Camera& second = MakeCamera("B");
    second.SetDepth(1);
    first.SetCullingMask(1u << 1);
    second.SetCullingMask(1u << 2);
    MakeRenderer("RA", Vector3f(0, 0, 10), 1);
    MakeRenderer("RB", Vector3f(0, 0, 10), 2);

    RenderFrame();
    const Strings expected = {"A:OnPreCull",           "RA:OnBecameVisible", "RA:OnWillRenderObject",
                              "A:OnPreRender",         "A:OnPostRender",     "B:OnPreCull",
                              "RB:OnBecameVisible",    "RB:OnWillRenderObject", "B:OnPreRender",
                              "B:OnPostRender"};
    EXPECT_EQ(Recorded(), expected);

    // The next frame: both renderers were seen the frame before, so no "OnBecameVisible".
    Recorded().clear();
    RenderFrame();
    const Strings again = {"A:OnPreCull", "RA:OnWillRenderObject", "A:OnPreRender", "A:OnPostRender",
                           "B:OnPreCull", "RB:OnWillRenderObject", "B:OnPreRender", "B:OnPostRender"};
    EXPECT_EQ(Recorded(), again);
}

TEST_F(CameraRenderTest, CameraDisabledAndOneAddedFromOnPreRenderChangeTheListsAfterTheLoop)
{
    Camera& first = MakeCamera("A");
    Camera& second = MakeCamera("B");
    second.SetDepth(1);
    RenderingCommandBuffer afterEverything;
    first.AddCommandBuffer(kCameraEventAfterEverything, &afterEverything);
    Camera* added = nullptr;
    OnMessage("A", "OnPreRender", [&](Camera& camera) {
        camera.SetEnabled(false);
        added = &MakeCamera("C");
        // Both changes wait for the loop's end.
        EXPECT_EQ(CamerasOf(GetRenderManagerPtr()->GetOnScreenCameraIDs()), (std::vector<Camera*>{&first, &second}));
    });

    RenderFrame();
    // A disabled itself: it is drawn, but its post steps (event 20) do not run; C waits a frame.
    EXPECT_EQ(Recorded(), (Strings{"A:OnPreCull", "A:OnPreRender", "A:OnPostRender", "B:OnPreCull", "B:OnPreRender",
                                   "B:OnPostRender"}));
    EXPECT_EQ(afterEverything.GetExecutionCount(), 0u);
    EXPECT_EQ(ClearCount(m_Device), 2u);
    ASSERT_NE(added, nullptr);
    // C (depth 0) goes before B (depth 1).
    EXPECT_EQ(CamerasOf(GetRenderManagerPtr()->GetOnScreenCameraIDs()), (std::vector<Camera*>{added, &second}));
    EXPECT_FALSE(first.IsRendering());

    Recorded().clear();
    OnMessage("A", "OnPreRender", [](Camera&) {});
    RenderFrame();
    EXPECT_EQ(Recorded(), (Strings{"C:OnPreCull", "C:OnPreRender", "C:OnPostRender", "B:OnPreCull", "B:OnPreRender",
                                   "B:OnPostRender"}));
}

TEST_F(CameraRenderTest, RenderFromTheCamerasOwnMessagesIsRefusedWithOneWarning)
{
    for (const char* message : {"OnPreRender", "OnPostRender"})
    {
        SCOPED_TRACE(message);
        Camera& camera = MakeCamera("A");
        OnMessage("A", message, [](Camera& self) {
            self.CustomRender(CameraRenderFlags::kSetViewport, nullptr, 0, Camera::DefaultPerformRenderFunction::Instance());
        });
        m_Log.Clear();
        const size_t clearsBefore = ClearCount(m_Device);
        RenderFrame();
        EXPECT_EQ(CountLogEntries(m_Log, "Attempting to render from camera 'A' that is currently being used to render."), 1u);
        EXPECT_EQ(m_Log.GetEntries().size(), 1u);
        // The refused render drew nothing: the frame's one clear.
        EXPECT_EQ(ClearCount(m_Device) - clearsBefore, 1u);
        EXPECT_FALSE(camera.IsRendering());
        EXPECT_FALSE(camera.IsCustomRendering());
        camera.SetEnabled(false);
        OnMessage("A", message, [](Camera&) {});
    }
}

TEST_F(CameraRenderTest, CustomRenderOutsideAFrameOpensAndClosesOneOnTheNullDevice)
{
    Camera& camera = MakeCamera("A");
    camera.SetEnabled(false); // rendered from script only
    ASSERT_FALSE(m_Device.IsInsideFrame());
    bool insideFrame = false;
    OnMessage("A", "OnPreRender", [&](Camera&) { insideFrame = m_Device.IsInsideFrame(); });
    camera.CustomRender(CameraRenderFlags::kSetViewport, nullptr, 0, Camera::DefaultPerformRenderFunction::Instance());
    EXPECT_TRUE(insideFrame);
    EXPECT_FALSE(m_Device.IsInsideFrame());
    EXPECT_EQ(Recorded(), (Strings{"A:OnPreCull", "A:OnPreRender", "A:OnPostRender"}));
    EXPECT_EQ(ClearCount(m_Device), 1u);
}

TEST_F(CameraRenderTest, CurrentCameraIsTheRenderingOneInsideTheLoopAndNoneOutside)
{
    MakeCamera("A");
    Camera& second = MakeCamera("B");
    second.SetDepth(1);
    Strings seen;
    for (const char* name : {"A", "B"})
        for (const char* message : {"OnPreCull", "OnPreRender", "OnPostRender"})
            OnMessage(name, message, [&seen, message](Camera&) {
                Camera* current = GetRenderManagerPtr()->GetCurrentCamera();
                seen.push_back(std::string(message) + "=" + (current != nullptr ? current->GetName() : "none"));
            });
    RenderFrame();
    EXPECT_EQ(seen, (Strings{"OnPreCull=A", "OnPreRender=A", "OnPostRender=A", "OnPreCull=B", "OnPreRender=B",
                             "OnPostRender=B"}));
    EXPECT_EQ(GetRenderManagerPtr()->GetCurrentCamera(), nullptr);
}

TEST_F(CameraRenderTest, WithoutARenderLoopACameraClearsAsItsClearFlagsSayAndDrawsNothing)
{
    struct Case
    {
        uint32_t clearFlags;
        size_t clears;
        uint32_t mask;
    };
    const Case cases[] = {
        {kCameraClearSkybox, 1, kGfxClearAll}, // no skybox is drawn: the background colour
        {kCameraClearSolidColor, 1, kGfxClearAll},
        {kCameraClearDepthOnly, 1, kGfxClearDepth | kGfxClearStencil},
        {kCameraClearNothing, 0, 0},
    };
    Camera& camera = MakeCamera("A");
    const ColorRGBAf background(0.25f, 0.5f, 0.75f, 1.0f);
    camera.SetBackgroundColor(background);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clearFlags);
        m_Device.calls.clear();
        camera.SetClearFlags(c.clearFlags);
        RenderFrame();
        const auto clears = m_Device.CallsOf(RecordingGfxDevice::Call::Kind::Clear);
        ASSERT_EQ(clears.size(), c.clears);
        if (c.clears == 0)
            continue;
        EXPECT_EQ(clears[0].clearFlags, c.mask);
        EXPECT_EQ(clears[0].clearColor.r, background.r);
        EXPECT_EQ(clears[0].clearColor.b, background.b);
        EXPECT_EQ(clears[0].clearDepth, 1.0f);
        EXPECT_EQ(clears[0].clearStencil, 0u);
        // Limited to the camera's rect, the scissor off afterwards.
        EXPECT_FALSE(m_Device.IsScissorEnabled());
    }
}

namespace
{
struct LoopRecord
{
    int created = 0;
    int deleted = 0;
    int contexts = 0;
    int released = 0;
    std::vector<int32_t> paths;
    CullResults* results = nullptr;
};
LoopRecord s_Loop;
RenderLoop* const kLoop = reinterpret_cast<RenderLoop*>(&s_Loop);
} // namespace

TEST_F(CameraRenderTest, InstalledRenderLoopGetsTheCullResultsBetweenItsContextCreationAndRelease)
{
    s_Loop = LoopRecord();
    RenderLoopFunctions functions;
    functions.createRenderLoop = [](Camera&) {
        ++s_Loop.created;
        return kLoop;
    };
    functions.deleteRenderLoop = [](RenderLoop* loop) { s_Loop.deleted += loop == kLoop ? 1 : 0; };
    functions.createRenderLoopContext = [](Camera&, SharedRendererScene&, RenderLoop& loop) {
        s_Loop.contexts += &loop == kLoop ? 1 : 0;
    };
    functions.releaseRenderLoopContext = [](RenderLoop&) { ++s_Loop.released; };
    functions.doRenderLoop = [](RenderLoop& loop, int32_t path, CullResults& results, ShadowMapCache* cache) {
        EXPECT_EQ(&loop, kLoop);
        EXPECT_EQ(cache, nullptr);
        EXPECT_EQ(s_Loop.contexts, s_Loop.released + 1);
        s_Loop.paths.push_back(path);
        s_Loop.results = &results;
    };
    const RenderLoopFunctions previous = SetRenderLoopFunctions(functions);
    {
        Camera& camera = MakeCamera("A");
        RenderFrame();
        RenderFrame();
        EXPECT_EQ(camera.GetRenderLoop(), kLoop);
        EXPECT_EQ(s_Loop.created, 1);
        EXPECT_EQ(s_Loop.paths, (std::vector<int32_t>{kRenderingPathForward, kRenderingPathForward}));
        EXPECT_NE(s_Loop.results, nullptr);
        EXPECT_EQ(s_Loop.released, 2);
        // The loop clears, not the camera.
        EXPECT_EQ(ClearCount(m_Device), 0u);
        DestroyObjectHighLevel(&camera.GetGameObject());
        m_Made.clear();
    }
    EXPECT_EQ(s_Loop.deleted, 1);
    SetRenderLoopFunctions(previous);
}

TEST_F(CameraRenderTest, TargetTextureMovesTheCameraOffScreenWhereItRendersBeforeOnScreenCameras)
{
    Camera& onScreen = MakeCamera("A");
    onScreen.SetDepth(-5);
    Camera& offScreen = MakeCamera("B");
    offScreen.SetDepth(10);
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    texture->SetWidth(64);
    texture->SetHeight(32);
    offScreen.SetTargetTexture(texture);
    RenderManager& manager = *GetRenderManagerPtr();
    EXPECT_EQ(CamerasOf(manager.GetOnScreenCameraIDs()), std::vector<Camera*>{&onScreen});
    EXPECT_EQ(CamerasOf(manager.GetOffScreenCameraIDs()), std::vector<Camera*>{&offScreen});
    // Its rects are measured against the texture.
    EXPECT_EQ(offScreen.GetPixelRect().width, 64.0f);
    EXPECT_EQ(offScreen.GetPixelRect().height, 32.0f);
    EXPECT_EQ(offScreen.GetAspect(), 2.0f);

    RenderFrame();
    EXPECT_EQ(Recorded(), (Strings{"B:OnPreCull", "B:OnPreRender", "B:OnPostRender", "A:OnPreCull", "A:OnPreRender",
                                   "A:OnPostRender"}));
    offScreen.SetTargetTexture(nullptr);
    EXPECT_EQ(CamerasOf(manager.GetOnScreenCameraIDs()), (std::vector<Camera*>{&onScreen, &offScreen}));
    EXPECT_TRUE(manager.GetOffScreenCameraIDs().empty());
    DestroySingleObject(texture);
}
