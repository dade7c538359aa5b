// A frame of cameras: the order of the script messages, changes made from a camera's own messages
// (applied after the loop), the refusal of a render from inside the same camera's render, the
// current camera, the clear by clear flags, the render-loop seam, and the on- and off-screen lists.
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraRenderTestSupport.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shadows/PersistentShadowMaps.h"

#include <string>
#include <vector>

using Strings = std::vector<std::string>;

namespace
{
// Keeps the order and length of the id list, so a comparison also checks the order, and an id that
// resolves to no camera is not silently dropped.
std::vector<Camera*> CamerasOf(const dynamic_array<int32_t>& ids)
{
    std::vector<Camera*> out;
    for (int32_t id : ids)
        out.push_back(DynamicObjectCast<Camera>(InstanceIDToObject(id)));
    return out;
}

// Counts from the start of the device's call log, not from the last frame. A test that wants one
// frame's clears empties the log first or subtracts an earlier count.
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
    // Bit n of the mask admits layer n: A's mask 2 admits RA on layer 1, and B's mask 4 admits RB
    // on layer 2. Both boxes are at the same place in front of both cameras, so the masks alone
    // decide who sees which.
    first.SetCullingMask(1u << 1);
    second.SetCullingMask(1u << 2);
    MakeRenderer("RA", Vector3f(0, 0, 10), 1);
    MakeRenderer("RB", Vector3f(0, 0, 10), 2);

    RenderFrame();
    // The renderers' messages come from culling, which is why they fall between their camera's
    // OnPreCull and OnPreRender.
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
    // Its execution count tells whether the camera's post steps ran.
    RenderingCommandBuffer afterEverything;
    first.AddCommandBuffer(kCameraEventAfterEverything, &afterEverything);
    Camera* added = nullptr;
    // This runs in the middle of A's render, while the manager is walking its camera list.
    // Changing the list at once would pull entries from under the walk.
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
    // One clear for A, which finishes its render although disabled, and one for B. C contributes
    // none.
    EXPECT_EQ(ClearCount(m_Device), 2u);
    ASSERT_NE(added, nullptr);
    // C (depth 0) goes before B (depth 1).
    EXPECT_EQ(CamerasOf(GetRenderManagerPtr()->GetOnScreenCameraIDs()), (std::vector<Camera*>{added, &second}));
    EXPECT_FALSE(first.IsRendering());

    Recorded().clear();
    // The old action would make another camera each time it ran. With an empty one in its place, a
    // stray message from A would show in the record and do nothing else.
    OnMessage("A", "OnPreRender", [](Camera&) {});
    RenderFrame();
    EXPECT_EQ(Recorded(), (Strings{"C:OnPreCull", "C:OnPreRender", "C:OnPostRender", "B:OnPreCull", "B:OnPreRender",
                                   "B:OnPostRender"}));
    // The lists hold references: the buffer on this stack leaves them before it goes.
    first.RemoveAllCommandBuffers();
}

TEST_F(CameraRenderTest, RenderFromTheCamerasOwnMessagesIsRefusedWithOneWarning)
{
    for (const char* message : {"OnPreRender", "OnPostRender"})
    {
        SCOPED_TRACE(message);
        Camera& camera = MakeCamera("A");
        // By the time either message is sent the camera is marked as rendering, and the nested
        // CustomRender has to see that mark and back out. Without the refusal the nested render
        // would send the same message again and recurse.
        OnMessage("A", message, [](Camera& self) {
            self.CustomRender(CameraRenderFlags::kSetViewport, nullptr, 0, Camera::DefaultPerformRenderFunction::Instance());
        });
        m_Log.Clear();
        // The call log keeps growing over both passes, so the clears are counted as a difference.
        const size_t clearsBefore = ClearCount(m_Device);
        RenderFrame();
        EXPECT_EQ(CountLogEntries(m_Log, "Attempting to render from camera 'A' that is currently being used to render."), 1u);
        EXPECT_EQ(m_Log.GetEntries().size(), 1u);
        // The refused render drew nothing: the frame's one clear.
        EXPECT_EQ(ClearCount(m_Device) - clearsBefore, 1u);
        EXPECT_FALSE(camera.IsRendering());
        EXPECT_FALSE(camera.IsCustomRendering());
        // The next pass makes another camera named "A". Left enabled, this one would render beside
        // it and add a second clear to the frame.
        camera.SetEnabled(false);
        // Actions are found by name, so the next pass's "A" would also run this one and log a
        // second warning.
        OnMessage("A", message, [](Camera&) {});
    }
}

TEST_F(CameraRenderTest, CustomRenderOutsideAFrameOpensAndClosesOneOnTheNullDevice)
{
    Camera& camera = MakeCamera("A");
    camera.SetEnabled(false); // rendered from script only
    // With no frame open beforehand, the frame seen inside the callback must have been opened by
    // CustomRender itself.
    ASSERT_FALSE(m_Device.IsInsideFrame());
    bool insideFrame = false;
    OnMessage("A", "OnPreRender", [&](Camera&) { insideFrame = m_Device.IsInsideFrame(); });
    camera.CustomRender(CameraRenderFlags::kSetViewport, nullptr, 0, Camera::DefaultPerformRenderFunction::Instance());
    EXPECT_TRUE(insideFrame);
    EXPECT_FALSE(m_Device.IsInsideFrame());
    // Being disabled keeps a camera out of the frame's loop, but a render on demand still sends
    // all three messages.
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
                // A missing current camera is written as "none", so it fails the comparison below
                // instead of dereferencing null.
                seen.push_back(std::string(message) + "=" + (current != nullptr ? current->GetName() : "none"));
            });
    RenderFrame();
    EXPECT_EQ(seen, (Strings{"OnPreCull=A", "OnPreRender=A", "OnPostRender=A", "OnPreCull=B", "OnPreRender=B",
                             "OnPostRender=B"}));
    EXPECT_EQ(GetRenderManagerPtr()->GetCurrentCamera(), nullptr);
}

TEST_F(CameraRenderTest, WithoutARenderLoopACameraClearsAsItsClearFlagsSayAndDrawsNothing)
{
    // The mask is compared when a clear is expected; a row with no clears leaves it at 0.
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
        // Emptied for each case, so index 0 below is this case's own clear.
        m_Device.calls.clear();
        camera.SetClearFlags(c.clearFlags);
        RenderFrame();
        const auto clears = m_Device.CallsOf(RecordingGfxDevice::Call::Kind::Clear);
        ASSERT_EQ(clears.size(), c.clears);
        // With kCameraClearNothing the list is empty and there is no entry to index.
        if (c.clears == 0)
            continue;
        EXPECT_EQ(clears[0].clearFlags, c.mask);
        // This holds for the depth-only case too: its mask leaves the colour buffer alone, but the
        // call still carries the background colour.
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
// The difference between contexts and released is the number of contexts open at that moment. The
// results pointer is kept for a null check after the frame and must not be read through, since it
// was lent to the loop for one call.
struct LoopRecord
{
    int created = 0;
    int deleted = 0;
    int contexts = 0;
    int released = 0;
    std::vector<int32_t> paths;
    CullResults* results = nullptr;
};
// At file scope because the installed functions capture nothing and have no other way to reach
// their counters.
LoopRecord s_Loop;
// An address used as an identity: there is no RenderLoop behind it, so code that gets this pointer
// may compare it and pass it on but not read through it. Resetting s_Loop by assignment keeps the
// address, so kLoop stays the same over all tests.
RenderLoop* const kLoop = reinterpret_cast<RenderLoop*>(&s_Loop);

// Functions that make and delete kLoop, counted in a fresh s_Loop.
RenderLoopFunctions CountedLoopFunctions()
{
    s_Loop = LoopRecord();
    RenderLoopFunctions functions;
    functions.createRenderLoop = [](Camera&) {
        ++s_Loop.created;
        return kLoop;
    };
    // Deleting any other pointer adds nothing, so a wrong argument shows up as a count of 0.
    functions.deleteRenderLoop = [](RenderLoop* loop) { s_Loop.deleted += loop == kLoop ? 1 : 0; };
    return functions;
}
} // namespace

TEST_F(CameraRenderTest, InstalledRenderLoopGetsTheCullResultsBetweenItsContextCreationAndRelease)
{
    RenderLoopFunctions functions = CountedLoopFunctions();
    functions.createRenderLoopContext = [](Camera&, SharedRendererScene&, RenderLoop& loop) {
        s_Loop.contexts += &loop == kLoop ? 1 : 0;
    };
    functions.releaseRenderLoopContext = [](RenderLoop&) { ++s_Loop.released; };
    functions.doRenderLoop = [](RenderLoop& loop, int32_t path, CullResults& results, PersistentShadowMaps* cache) {
        EXPECT_EQ(&loop, kLoop);
        // The camera's persistent shadow maps, made with the camera and empty between renders.
        ASSERT_NE(cache, nullptr);
        EXPECT_TRUE(cache->entries.empty());
        // Exactly one context is open while the loop runs: 1 = 0 + 1 in the first frame and 2 = 1
        // + 1 in the second. A release before the loop, or one skipped after the first frame,
        // breaks the equation.
        EXPECT_EQ(s_Loop.contexts, s_Loop.released + 1);
        s_Loop.paths.push_back(path);
        s_Loop.results = &results;
    };
    // The function table is shared by all cameras, so the earlier one is kept and put back at the
    // end.
    const RenderLoopFunctions previous = SetRenderLoopFunctions(functions);
    {
        Camera& camera = MakeCamera("A");
        RenderFrame();
        RenderFrame();
        EXPECT_EQ(camera.GetRenderLoop(), kLoop);
        // Two frames but one creation: the camera makes its loop when it first needs one and then
        // keeps it.
        EXPECT_EQ(s_Loop.created, 1);
        EXPECT_EQ(s_Loop.paths, (std::vector<int32_t>{kRenderingPathForward, kRenderingPathForward}));
        EXPECT_NE(s_Loop.results, nullptr);
        EXPECT_EQ(s_Loop.released, 2);
        // The loop clears, not the camera.
        EXPECT_EQ(ClearCount(m_Device), 0u);
        // Destroying the game object takes the camera with it, and the camera gives up its loop on
        // the way, which the count of deletions checks below.
        DestroyObjectHighLevel(&camera.GetGameObject());
        // The fixture's list still has the camera just destroyed; emptying it keeps the tear-down
        // from meeting it again.
        m_Made.clear();
    }
    EXPECT_EQ(s_Loop.deleted, 1);
    SetRenderLoopFunctions(previous);
}

TEST_F(CameraRenderTest, RenderLoopGoesWithItsMakersDeleteWhenTheFunctionsChangedBeforeTheCameraGoes)
{
    const RenderLoopFunctions previous = SetRenderLoopFunctions(CountedLoopFunctions());
    Camera& camera = MakeCamera("A");
    RenderFrame();
    // The loop has to exist before the functions are swapped, or there would be nothing for the
    // old delete function to take back.
    ASSERT_EQ(camera.GetRenderLoop(), kLoop);
    // The functions are taken out (as a renderer's tear-down does) while the camera still holds
    // the loop they made.
    SetRenderLoopFunctions(RenderLoopFunctions());
    DestroyObjectHighLevel(&camera.GetGameObject());
    m_Made.clear();
    EXPECT_EQ(s_Loop.created, 1);
    // The table installed at this moment has no delete function, so a count of 1 shows that the
    // camera went by the one that belonged to the loop's maker.
    EXPECT_EQ(s_Loop.deleted, 1) << "the camera's render loop was not deleted";
    SetRenderLoopFunctions(previous);
}

TEST_F(CameraRenderTest, TargetTextureMovesTheCameraOffScreenWhereItRendersBeforeOnScreenCameras)
{
    Camera& onScreen = MakeCamera("A");
    // By depth alone A at -5 would render before B at 10. The expected order is the reverse,
    // because the off-screen list is rendered as a whole before the on-screen one.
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
    // 64 / 32, taken from the texture and not from the screen.
    EXPECT_EQ(offScreen.GetAspect(), 2.0f);

    RenderFrame();
    EXPECT_EQ(Recorded(), (Strings{"B:OnPreCull", "B:OnPreRender", "B:OnPostRender", "A:OnPreCull", "A:OnPreRender",
                                   "A:OnPostRender"}));
    offScreen.SetTargetTexture(nullptr);
    // Without a target B returns to the on-screen list at the place its depth gives it, -5 before
    // 10.
    EXPECT_EQ(CamerasOf(manager.GetOnScreenCameraIDs()), (std::vector<Camera*>{&onScreen, &offScreen}));
    EXPECT_TRUE(manager.GetOffScreenCameraIDs().empty());
    // Destroyed after the camera has let go of it, so no camera is left with a dead target.
    DestroySingleObject(texture);
}

TEST_F(CameraRenderTest, CommandBuffersRunAtTheEventsTheCameraItselfRuns)
{
    Camera& camera = MakeCamera("A");
    // One buffer for each event, at the index of the event's number, so a buffer's count tells how
    // often that one event ran.
    RenderingCommandBuffer buffers[kCameraEventCount];
    for (int32_t event = 0; event < kCameraEventCount; ++event)
        camera.AddCommandBuffer(event, &buffers[event]);
    EXPECT_EQ(buffers[0].GetQueueType(), kCommandBufferQueueGraphics);
    // Buffers record nothing, so none counts as a command buffer that does something.
    EXPECT_FALSE(camera.HasAnyCommandBuffers());
    RenderFrame();
    // Without depth textures, skybox or a render loop the camera runs the halo and lens-flare, image
    // effect and after-everything events; the loop's own events stay for the render loop.
    for (int32_t event = 0; event < kCameraEventCount; ++event)
    {
        SCOPED_TRACE(GetCameraEventName(event));
        const bool runByCamera = event == kCameraEventBeforeImageEffects || event == kCameraEventAfterImageEffects ||
                                 event == kCameraEventAfterEverything ||
                                 event == kCameraEventBeforeHaloAndLensFlares ||
                                 event == kCameraEventAfterHaloAndLensFlares;
        EXPECT_EQ(buffers[event].GetExecutionCount(), runByCamera ? 1u : 0u);
    }
    camera.RemoveCommandBuffer(kCameraEventAfterEverything, &buffers[kCameraEventAfterEverything]);
    EXPECT_EQ(camera.GetCommandBufferCount(kCameraEventAfterEverything), 0u);
    // Removal is per event: taking the buffer from one event leaves the others attached.
    EXPECT_EQ(camera.GetCommandBufferCount(kCameraEventBeforeSkybox), 1u);
    m_Log.Clear();
    // Valid events run from 0 to kCameraEventCount - 1, so the count itself is the first value out
    // of range.
    camera.AddCommandBuffer(kCameraEventCount, &buffers[0]);
    EXPECT_EQ(m_Log.GetEntries().size(), 1u) << "an event out of range is refused";
    EXPECT_EQ(GetCameraEventName(kCameraEventAfterEverything), std::string("AfterEverything"));
    EXPECT_EQ(GetCameraEventName(kCameraEventCount), nullptr);
    camera.RemoveAllCommandBuffers();
    // The one left is the test's own. It also shows that the refused call above took no reference
    // to this same buffer.
    EXPECT_EQ(buffers[0].GetRefCount(), 1) << "every list reference dropped";
}

TEST_F(CameraRenderTest, CustomRenderOfADisabledCameraRunsItsPostStepsAndRestoresTheDeviceState)
{
    // With kNoDeviceStateSave the caller gives up the restore, so the camera's own viewport is
    // what remains on the device.
    struct Case
    {
        uint32_t flags;
        bool restored;
    };
    for (const Case& c : {Case{CameraRenderFlags::kSetViewport, true},
                          Case{CameraRenderFlags::kSetViewport | CameraRenderFlags::kNoDeviceStateSave, false}})
    {
        SCOPED_TRACE(c.flags);
        Camera& camera = MakeCamera("A");
        // The right half and lower half of the 800 by 600 screen: x = 0.5 * 800 = 400, y = 0,
        // width 400 and height 300, the viewport expected when nothing is restored.
        camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 0.5f));
        camera.SetEnabled(false);
        RenderingCommandBuffer afterEverything;
        camera.AddCommandBuffer(kCameraEventAfterEverything, &afterEverything);
        // Neither this viewport nor the view translation below matches what the camera sets, so
        // finding them again after the render proves a restore.
        const RectInt viewport{1, 2, 30, 40};
        m_Device.SetViewport(viewport);
        Matrix4x4f view;
        view.SetTranslate(Vector3f(7, 8, 9));
        m_Device.SetViewMatrix(view);
        camera.CustomRender(c.flags, nullptr, 0, Camera::DefaultPerformRenderFunction::Instance());
        EXPECT_EQ(afterEverything.GetExecutionCount(), 1u) << "custom renders run the post steps";
        if (c.restored)
        {
            EXPECT_EQ(m_Device.GetViewport(), viewport);
            EXPECT_EQ(m_Device.GetViewMatrix().GetPosition().x, 7.0f);
        }
        else
        {
            EXPECT_EQ(m_Device.GetViewport(), (RectInt{400, 0, 400, 300})) << "the camera's viewport stays";
        }
        EXPECT_EQ(GetRenderManagerPtr()->GetCurrentCamera(), nullptr);
        // The buffer lives on this pass's stack and the camera still lists it, so the camera has
        // to go before the pass ends.
        DestroyObjectHighLevel(&camera.GetGameObject());
        m_Made.clear();
    }
}

TEST_F(CameraRenderTest, PointConversionsUseTheTargetTextureSize)
{
    Camera& camera = MakeCamera("A");
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    texture->SetWidth(64);
    texture->SetHeight(32);
    camera.SetTargetTexture(texture);
    // The point lies on the axis of a camera at the origin looking along +Z, so it projects to the
    // middle of the target: 64 / 2 = 32 and 32 / 2 = 16.
    const Vector3f centre = camera.WorldToScreenPoint(Vector3f(0, 0, 10));
    EXPECT_FLOAT_EQ(centre.x, 32.0f);
    EXPECT_FLOAT_EQ(centre.y, 16.0f);
    EXPECT_EQ(camera.GetPixelWidth(), 64);
    EXPECT_EQ(camera.GetPixelHeight(), 32);
    camera.SetTargetTexture(nullptr);
    // With the target gone the sizes come from the screen again, 800 by 600 in this fixture.
    EXPECT_EQ(camera.GetPixelWidth(), 800);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 800.0f / 600.0f);
    DestroySingleObject(texture);
}

TEST_F(CameraRenderTest, RenderManagerRegistriesAndMotionVectorMatrices)
{
    RenderManager& manager = *GetRenderManagerPtr();
    // Projectors by queue, each removed with all its entries.
    Projector* const a = reinterpret_cast<Projector*>(0x10);
    Projector* const b = reinterpret_cast<Projector*>(0x20);
    manager.AddProjector(a, 2501);
    manager.AddProjector(b, 2000);
    // The same projector under a second queue is a separate entry, and the list is ordered by
    // queue and not by time of adding: 2000, 2501, 3000.
    manager.AddProjector(a, 3000);
    std::vector<std::pair<int32_t, Projector*>> listed(manager.GetProjectors().begin(), manager.GetProjectors().end());
    EXPECT_EQ(listed, (std::vector<std::pair<int32_t, Projector*>>{{2000, b}, {2501, a}, {3000, a}}));
    // One call takes out both entries of a, at 2501 and at 3000.
    manager.RemoveProjector(a);
    manager.RemoveProjector(b);
    EXPECT_TRUE(manager.GetProjectors().empty());

    // Render-object callbacks after each camera's flare step; one unregistering another mid-walk.
    Camera& camera = MakeCamera("A");
    // The callbacks capture nothing, so what they touch is static. The list and both nodes are
    // reset by hand, because a repeated run in the same process would find the old contents.
    static std::vector<std::string> s_Calls;
    s_Calls.clear();
    static RenderObjectCallbackNode s_First, s_Second;
    s_First = RenderObjectCallbackNode();
    s_Second = RenderObjectCallbackNode();
    s_First.behaviour = &camera;
    s_First.callback = [](Behaviour&) {
        s_Calls.push_back("first");
        // Takes out the very node the walk would visit next. The walk has to notice that, so
        // "second" must not appear among the calls.
        GetRenderManagerPtr()->RemoveRenderObjectCallback(s_Second);
    };
    s_Second.behaviour = &camera;
    s_Second.callback = [](Behaviour&) { s_Calls.push_back("second"); };
    manager.AddRenderObjectCallback(s_First);
    manager.AddRenderObjectCallback(s_Second);
    // Adding a node that is already registered changes nothing, hence a count of 2 and not 3.
    manager.AddRenderObjectCallback(s_First);
    EXPECT_EQ(manager.GetRenderObjectCallbackCount(), 2u);
    RenderFrame();
    EXPECT_EQ(s_Calls, Strings{"first"});
    EXPECT_EQ(manager.GetRenderObjectCallbackCount(), 1u);
    manager.RemoveRenderObjectCallback(s_First);
    EXPECT_EQ(manager.GetRenderObjectCallbackCount(), 0u);

    // Motion vectors: wanted only by an enabled camera with the bit; current becomes previous.
    EXPECT_FALSE(manager.AnyCameraWantsMotionVectors());
    // Asking for the bit is enough; no frame has to be rendered before the manager reports it.
    camera.SetDepthTextureMode(kCameraDepthTexture | kCameraMotionVectors);
    EXPECT_TRUE(manager.AnyCameraWantsMotionVectors());
    Matrix4x4f current;
    current.SetTranslate(Vector3f(1, 2, 3));
    camera.SetCurrentViewProjectionMatrix(current);
    // Copies each camera's current matrix into its previous one. The y of the translation set
    // above, 2, is then read back from the previous matrix.
    manager.UpdateCameraMotionVectorMatrices();
    EXPECT_EQ(camera.GetPreviousViewProjectionMatrix().GetPosition().y, 2.0f);
    camera.SetEnabled(false);
    EXPECT_FALSE(manager.AnyCameraWantsMotionVectors());
}

TEST_F(CameraRenderTest, ActualRenderingPathFallsBackToForwardWithoutTheDeferredCapability)
{
    // The stored path is a request. Deferred shading is granted when the device supports it and
    // the projection is neither orthographic nor oblique, and otherwise becomes forward; vertex
    // lit is kept as it is.
    struct Case
    {
        int32_t stored;
        bool deferredSupported;
        bool orthographic;
        bool oblique;
        int32_t actual;
    };
    const Case cases[] = {
        {-1, false, false, false, kRenderingPathForward}, // no graphics settings loaded: forward
        {kRenderingPathVertexLit, false, false, false, kRenderingPathVertexLit},
        {kRenderingPathDeferredShading, false, false, false, kRenderingPathForward},
        {kRenderingPathDeferredShading, true, false, false, kRenderingPathDeferredShading},
        {kRenderingPathDeferredShading, true, true, false, kRenderingPathForward},
        {kRenderingPathDeferredShading, true, false, true, kRenderingPathForward},
        {kRenderingPathDeferredLighting, true, false, false, kRenderingPathForward}, // light pre-pass unsupported
    };
    Camera& camera = MakeCamera("A");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.deferredSupported << c.orthographic << c.oblique);
        GetGraphicsCaps().m_SupportsDeferredShading = c.deferredSupported;
        GetGraphicsCaps().m_SupportsDeferredLighting = false;
        camera.SetRenderingPath(c.stored);
        camera.SetOrthographic(c.orthographic);
        // Drops the custom matrix an earlier case may have set. Without it the oblique projection
        // would carry over into the case after it and hide that case's own reason for falling
        // back.
        camera.ResetProjectionMatrix();
        if (c.oblique)
        {
            Matrix4x4f projection = camera.GetProjectionMatrix();
            // In an ordinary projection this entry of the depth row is zero. A value here makes
            // depth vary with x, which tilts the near plane and makes the projection oblique.
            projection.Get(2, 0) = 0.25f;
            camera.SetProjectionMatrix(projection);
        }
        EXPECT_EQ(camera.CalculateRenderingPath(), c.actual);
    }
    // The capabilities are global, so the values the cases wrote must not reach the next test.
    GetGraphicsCaps().Reset();
}

TEST_F(CameraRenderTest, CameraWhoseRectEmptiesInOnPreRenderIsNotDrawnAndTheWarningNamesIt)
{
    Camera& camera = MakeCamera("A");
    // The rect is still valid when the render starts and when culling runs, so it takes a second
    // check after OnPreRender to catch the change.
    OnMessage("A", "OnPreRender", [](Camera& self) { self.SetNormalizedViewportRect(Rectf(0, 0, 0, 0)); });
    m_Log.Clear();
    RenderFrame();
    EXPECT_EQ(CountLogEntries(m_Log, "After executing OnPreRender callback, Camera 'A' is no longer valid to use for rendering."),
              1u);
    // The render stops between OnPreRender and the draw, so there is no OnPostRender and, below,
    // no clear.
    EXPECT_EQ(Recorded(), (Strings{"A:OnPreCull", "A:OnPreRender"}));
    EXPECT_EQ(ClearCount(m_Device), 0u);
    // Leaving early still has to lower the rendering mark. Left up, it would make later renders of
    // this camera be refused as nested ones.
    EXPECT_FALSE(camera.IsRendering()) << "the camera renders again next frame";
}

// Through the render-loop driver a camera also runs its opaque image-effect events, once each per
// render, with the cube-map stereo keyword off meanwhile and restored afterwards.
TEST_F(CameraRenderTest, TheRenderLoopDriverRunsTheOpaqueImageEffectEventsOnce)
{
    // Swapping in an empty table is how the earlier functions are obtained; the driver then
    // installs its own over it.
    const RenderLoopFunctions previous = SetRenderLoopFunctions(RenderLoopFunctions());
    // A copy and not a reference, because installing the driver may change the phases in place.
    const RenderLoopPhases previousPhases = GetRenderLoopPhases();
    InstallRenderLoopFunctions();
    Camera& camera = MakeCamera("A");
    RenderingCommandBuffer buffers[kCameraEventCount];
    for (int32_t event = 0; event < kCameraEventCount; ++event)
        camera.AddCommandBuffer(event, &buffers[event]);
    // Asked before the creation, so the test destroys the context at the end when it was the one
    // to bring it, and leaves an existing one alone.
    const bool madeContext = GetShaderPassContext() == nullptr;
    CreateShaderPassContext();
    ShaderPassContext* passContext = GetShaderPassContext();
    ASSERT_NE(passContext, nullptr);
    // Switched on beforehand so that the restore can be seen: had it been off, a driver that
    // cleared it and forgot it would look the same.
    passContext->keywords.Enable(kCameraKeywordStereoCubemap);
    RenderFrame();
    EXPECT_TRUE(passContext->keywords.IsEnabled(kCameraKeywordStereoCubemap));
    passContext->keywords.Disable(kCameraKeywordStereoCubemap);
    for (int32_t event : {kCameraEventBeforeImageEffectsOpaque, kCameraEventAfterImageEffectsOpaque,
                          kCameraEventBeforeImageEffects, kCameraEventAfterImageEffects})
    {
        SCOPED_TRACE(GetCameraEventName(event));
        EXPECT_EQ(buffers[event].GetExecutionCount(), 1u);
    }
    EXPECT_EQ(buffers[kCameraEventBeforeSkybox].GetExecutionCount(), 0u) << "no skybox to clear to";
    // The buffers are on this stack and the camera holds references to them, so they are detached
    // before either goes.
    camera.RemoveAllCommandBuffers();
    // The driver's loop goes with the camera while the driver is installed.
    DestroyObjectHighLevel(&camera.GetGameObject());
    m_Made.clear();
    GetRenderLoopPhases() = previousPhases;
    SetRenderLoopFunctions(previous);
    if (madeContext)
        DestroyShaderPassContext();
}

// A camera rendered on demand through its stack's intermediate keeps no pointer to that texture
// once the intermediate went back (given back, it is destroyed): its pixel rect afterwards reads
// the screen again.
TEST_F(CameraRenderTest, ACustomRenderThroughAnIntermediateLeavesNoPointerToIt)
{
    struct RecordTarget final : Camera::PerformRenderFunction
    {
        // Runs in place of the camera's drawing, the moment at which the intermediate is the
        // current target. The operator is const, so the field it writes is mutable.
        void operator()(Camera* camera, int32_t, CullResults*) const override { target = camera->GetCurrentTargetTexture(); }
        mutable RenderTexture* target = nullptr;
    };
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    // The intermediate is sized after the screen, so the largest allowed texture has to be at
    // least 800 by 600.
    GetGraphicsCaps().m_RenderTextures.maxSize = 4096;
    // Sets every usage bit for every format, so that no format is refused when the intermediate is
    // made.
    for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
        usages = ~0u;
    Camera& camera = MakeCamera("A");
    camera.SetForceIntoRenderTexture(true);
    // Taken before the render as the reference: a pointer left to the intermediate would make the
    // later rect come from that texture and not from the screen.
    const Rectf before = camera.GetPixelRect();
    RecordTarget record;
    camera.CustomRender(CameraRenderFlags::kSetViewport, nullptr, 0, record);
    // Compared with null and not read through, because the texture has been given back by now.
    EXPECT_NE(record.target, nullptr) << "the camera drew into the intermediate";
    EXPECT_EQ(camera.GetCurrentTargetTexture(), nullptr);
    EXPECT_EQ(camera.GetPixelRect().width, before.width);
    GetGraphicsCaps() = savedCaps;
}
