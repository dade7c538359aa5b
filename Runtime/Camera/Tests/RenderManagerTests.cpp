// The render manager's camera order and current camera, and the main camera lookup.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"

#include <vector>

namespace RenderManagerTestsLocal
{
// Copies the manager's camera list into a std::vector, so that a single EXPECT_EQ against a braced
// list checks both which cameras are listed and their order.
std::vector<Camera*> OnScreen()
{
    dynamic_array<Camera*> all(kMemTempAlloc);
    GetRenderManagerPtr()->GetAllCameras(all);
    return std::vector<Camera*>(all.begin(), all.end());
}

constexpr uint16_t kMainCameraTag = 5;
} // namespace RenderManagerTestsLocal

using RenderManagerTestsLocal::OnScreen;

TEST_F(CameraTest, CamerasAreOrderedByDepthWithTiesInOrderOfAdditionWhenEnabled)
{
    ASSERT_NE(GetRenderManagerPtr(), nullptr);
    // The comparisons below name every listed camera, so one left over from elsewhere would break
    // them all; the test therefore starts from an empty list.
    ASSERT_EQ(GetRenderManagerPtr()->GetAllCamerasCount(), 0u);
    Camera& first = MakeCamera("A");
    Camera& second = MakeCamera("B");
    second.SetDepth(-1.0f);
    Camera& third = MakeCamera("C");
    // B at depth -1 moves to the front, while A and C share the default depth and keep the order
    // they were made in.
    EXPECT_EQ(OnScreen(), (std::vector<Camera*>{&second, &first, &third}));
    // A re-sorted camera goes after its new equals.
    first.SetDepth(-1.0f);
    EXPECT_EQ(OnScreen(), (std::vector<Camera*>{&second, &first, &third}));
    second.SetDepth(0.0f);
    EXPECT_EQ(OnScreen(), (std::vector<Camera*>{&first, &third, &second}));
    // A camera leaves the list in two ways: here its own enabled flag is cleared, and below its
    // game object is deactivated.
    third.SetEnabled(false);
    EXPECT_EQ(OnScreen(), (std::vector<Camera*>{&first, &second}));
    GameObjectOf(second).SetActive(false);
    EXPECT_EQ(OnScreen(), (std::vector<Camera*>{&first}));
}

TEST_F(CameraTest, ChangesDuringACameraLoopWaitForItsEndWhenMade)
{
    RenderManager& manager = *GetRenderManagerPtr();
    Camera& first = MakeCamera("A");
    Camera& second = MakeCamera("B");
    // B starts disabled so that the loop sees one removal (A) and one addition (B), both held back
    // until EndCameraLoop.
    second.SetEnabled(false);
    manager.BeginCameraLoop();
    first.SetEnabled(false);
    second.SetEnabled(true);
    EXPECT_EQ(OnScreen(), (std::vector<Camera*>{&first}));
    manager.EndCameraLoop();
    EXPECT_EQ(OnScreen(), (std::vector<Camera*>{&second}));
}

TEST_F(CameraTest, RemovingTheCurrentCameraMakesTheLowestCurrentWhenOutsideALoop)
{
    RenderManager& manager = *GetRenderManagerPtr();
    Camera& low = MakeCamera("Low");
    low.SetDepth(-2.0f);
    Camera& high = MakeCamera("High");
    manager.SetCurrentCamera(&high);
    high.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), &low);
    manager.SetCurrentCamera(&low);
    // With the last listed camera gone there is nothing to fall back to, so the current camera
    // becomes null.
    low.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
}

TEST_F(CameraTest, AspectFollowsTheScreenWhenOnScreenCamerasAreReset)
{
    Camera& implicit = MakeCamera("Implicit");
    Camera& fixed = MakeCamera("Fixed");
    fixed.SetAspect(2.0f);
    SetTestScreenSize(1000, 500);
    GetRenderManagerPtr()->ResetAspectOfOnScreenCameras();
    EXPECT_FLOAT_EQ(implicit.GetAspect(), 2.0f);
    EXPECT_FLOAT_EQ(fixed.GetAspect(), 2.0f);
    // At 1000 x 500 both cameras read 2.0, which can't tell them apart; 300 x 600 gives 0.5 for
    // the one that follows the screen and leaves the explicit 2.0 alone.
    SetTestScreenSize(300, 600);
    GetRenderManagerPtr()->ResetAspectOfOnScreenCameras();
    EXPECT_FLOAT_EQ(implicit.GetAspect(), 0.5f);
    EXPECT_FLOAT_EQ(fixed.GetAspect(), 2.0f);
}

TEST_F(CameraTest, AspectFollowsTheScreenManagerWhenItsSizeChanges)
{
    ResetScreenState();
    // Remembered so that the end of the test destroys the screen manager only if this test created
    // it.
    const bool madeScreenManager = GetScreenManagerPtr() == nullptr;
    if (madeScreenManager)
        CreateScreenManager();
    SetCameraScreenSizeSource(&GetScreenSizeForCamerasFromScreenManager); // the fixture puts its own back
    ReportResizeView(800, 600, kScreenOrientationLandscapeLeft);
    Camera& implicit = MakeCamera("Implicit");
    Camera& fixed = MakeCamera("Fixed");
    fixed.SetAspect(3.0f);
    struct Case
    {
        const char* what;
        void (*change)();
        float aspect;
    };
    // The cases run in order on the same two cameras, each starting from the size the previous one
    // left. None calls ResetAspectOfOnScreenCameras, so the size change itself has to reach the
    // cameras.
    const Case cases[] = {
        {"the view's resize report", [] { ReportResizeView(1000, 500, kScreenOrientationLandscapeLeft); }, 2.0f},
        {"a new rendering size", [] { SetCurrentResolution(300, 600); }, 0.5f},
        {"a resolution request the view's report applies",
         []
         {
             // The requested 1200 x 400 gives 3.0 and the reported view of 2000 x 1000 would give
             // 2.0, so the expected 3.0 shows that the request decides the size.
             GetScreenManager().RequestResolution(1200, 400, kFullscreenModeFullScreenWindow, 0);
             ReportResizeView(2000, 1000, kScreenOrientationLandscapeLeft);
         },
         3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_FLOAT_EQ(implicit.GetAspect(), c.aspect);
        EXPECT_FLOAT_EQ(fixed.GetAspect(), 3.0f) << "an explicit aspect stays";
    }
    if (madeScreenManager)
        DestroyScreenManager();
    ResetScreenState();
}

TEST_F(CameraTest, AllCamerasListsEveryCameraUntilItIsDestroyed)
{
    // Measured as a difference, because the list may already hold cameras from outside this test.
    const size_t before = Camera::GetAllCamerasList()->size();
    Camera& camera = MakeCamera("Listed");
    camera.SetEnabled(false); // disabled cameras still exist
    EXPECT_EQ(Camera::GetAllCamerasList()->size(), before + 1);
    EXPECT_EQ(Camera::GetAllCamerasList()->back(), &camera);
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledCameraTaggedMainCameraWhenLookedUp)
{
    EXPECT_EQ(FindMainCamera(), nullptr);
    Camera& untagged = MakeCamera("Untagged");
    Camera& disabled = MakeCamera("Disabled");
    Camera& main = MakeCamera("Main");
    (void)untagged;
    // The disabled camera joins the tagged list ahead of the main one, so the lookup has to pass
    // over it instead of taking the first entry.
    for (Camera* camera : {&disabled, &main})
    {
        GameObjectOf(*camera).SetTag(RenderManagerTestsLocal::kMainCameraTag);
        GameObjectOf(*camera).SetActive(false);
        GameObjectOf(*camera).SetActive(true); // joins the tagged list on activation
    }
    disabled.SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), &main);
    main.SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), nullptr);
    disabled.SetEnabled(true);
    EXPECT_EQ(FindMainCamera(), &disabled);
}

TEST_F(CameraTest, ACameraBuiltByALoadingThreadJoinsAllCamerasWhenAwoken)
{
    const size_t before = Camera::GetAllCamerasList()->size();
    // Runs on the test's own thread; the creation mode alone marks the camera as built elsewhere,
    // which keeps it out of the list until AwakeFromLoad.
    Camera* camera = Object::Produce<Camera>(0, kMemBaseObject, ObjectCreationMode::FromNonMainThread);
    m_Loose.push_back(camera);
    EXPECT_EQ(Camera::GetAllCamerasList()->size(), before);
    camera->Reset();
    camera->AwakeFromLoad(AwakeFromLoadMode::Default);
    camera->AwakeFromLoad(AwakeFromLoadMode::Default); // listed once
    EXPECT_EQ(Camera::GetAllCamerasList()->size(), before + 1);
}
