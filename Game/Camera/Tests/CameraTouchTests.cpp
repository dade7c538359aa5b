// End to end: touch scripts played through the gesture kit and the pointer input controller reach the
// camera input controller, whose two-finger pans and pinches move and zoom the game camera inside its
// bounds; two touches zoom about their midpoint unless the zoom is forced.
#include "Game/Bridge/BridgeController.h"
#include "Game/Camera/Tests/CameraSceneFixture.h"

#include <string>

namespace GameTests
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// The pointer scene (touch, the default profile) on a 1280 x 720 screen with the level's camera: a 90
// degree lens at z -10 shows 20 units across the screen's 720 pixels. The level's boundary markers span
// (-20, -12) to (20, 12), which both bounds take, the building ones current.
class CameraTouchTest : public CameraScene<PointerSceneFixture>
{
public:
    static constexpr float kUnitsPerPixel = 20.0f / 720.0f;

    void SetUp() override
    {
        CameraScene<PointerSceneFixture>::SetUp();
        Build(false);
        m_Level = Make("bridge")->AddComponent<Brenvik::BridgeController>();
        MakeBoundaryMarker(-20.0f, -12.0f);
        MakeBoundaryMarker(20.0f, 12.0f);
        MakeControlRig(1280.0f, 720.0f);
        m_Input->UpdateAreas();
        m_Input->OnStateEvent2(Brenvik::LevelState::kBuilding, Brenvik::LevelState::kBuilding);
        m_Log.Clear();
    }
    void TearDown() override
    {
        m_Level = nullptr;
        CameraScene<PointerSceneFixture>::TearDown();
    }
    // The view's half extent on the plane now.
    Vector2 HalfView() const
    {
        const float half = m_View->get_VisibleHalfHeight();
        return Vector2{half * 1280.0f / 720.0f, half};
    }
    // The whole view inside the level's area.
    void ExpectViewInsideTheArea() const
    {
        const Vector2 p = m_GameCamera->Position();
        const Vector2 half = HalfView();
        EXPECT_GE(p.x - half.x, -20.0f - 1e-3f);
        EXPECT_LE(p.x + half.x, 20.0f + 1e-3f);
        EXPECT_GE(p.y - half.y, -12.0f - 1e-3f);
        EXPECT_LE(p.y + half.y, 12.0f + 1e-3f);
    }

    Ref<Brenvik::BridgeController> m_Level;
};
} // namespace

TEST_F(CameraTouchTest, TwoFingerPanAndPinchMoveAndZoomTheCameraInsideItsBounds)
{
    // Both fingers 50 pixels right (view points; y 360 is the screen's middle row): the world follows
    // them, so the camera moves 50 pixels' worth left, inside the room the bounds leave (2.2 each way).
    // The first finger lands a frame before the second: the controller starts blocked and its first
    // press unblocks it.
    Play("0.00 1 0 500 360\n0.02 2 0 700 360\n0.04 1 1 510 360\n0.04 2 1 710 360\n0.06 1 1 530 360\n0.06 2 1 730 360\n"
         "0.08 1 1 550 360\n0.08 2 1 750 360\n0.10 1 3 550 360\n0.10 2 3 750 360\n");
    EXPECT_TRUE(m_Input->pointerInput) << "found by type";
    EXPECT_NEAR(m_GameCamera->Position().x, -50.0f * kUnitsPerPixel, 1e-3f);
    EXPECT_NEAR(m_GameCamera->Position().y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(m_View->get_Zoom(), 1.0f) << "fingers kept apart do not pinch";

    // Spreading about (400, 200) in pixels (view y 520) by 2 pixels a frame for three frames: the zoom
    // factor falls by 0.05 x 2 a frame, and the world point under the fingers' midpoint stays there.
    const Vector3 held = m_GameCamera->ScreenToWorld(400.0f, 200.0f);
    Play("0.00 1 0 300 520\n0.00 2 0 500 520\n0.02 1 1 299 520\n0.02 2 1 501 520\n0.04 1 1 298 520\n0.04 2 1 502 520\n"
         "0.06 1 1 297 520\n0.06 2 1 503 520\n0.08 1 3 297 520\n0.08 2 3 503 520\n");
    EXPECT_NEAR(m_View->get_Zoom(), 0.7f, 1e-4f);
    const Vector3 under = m_GameCamera->ScreenToWorld(400.0f, 200.0f);
    EXPECT_NEAR(under.x, held.x, 1e-3f);
    EXPECT_NEAR(under.y, held.y, 1e-3f);
    ExpectViewInsideTheArea();

    // A pan of 1000 pixels to the left, far past the area's right edge, stops where the view meets it.
    Play("0.00 1 0 1100 300\n0.00 2 0 1200 300\n0.02 1 1 900 300\n0.02 2 1 1000 300\n0.04 1 1 500 300\n"
         "0.04 2 1 600 300\n0.06 1 1 100 300\n0.06 2 1 200 300\n0.08 1 3 100 300\n0.08 2 3 200 300\n");
    EXPECT_NEAR(m_GameCamera->Position().x + HalfView().x, 20.0f, 1e-3f);
    ExpectViewInsideTheArea();

    // Pinching in from 1000 to 200 pixels apart zooms out to the view's largest half-height, more than the
    // area holds: the bounds then pin the camera to the area's centre.
    Play("0.00 1 0 100 360\n0.00 2 0 1100 360\n0.02 1 1 300 360\n0.02 2 1 900 360\n0.04 1 1 500 360\n"
         "0.04 2 1 700 360\n0.06 1 3 500 360\n0.06 2 3 700 360\n");
    EXPECT_FLOAT_EQ(m_View->get_VisibleHalfHeight(), 100.0f);
    EXPECT_NEAR(m_GameCamera->Position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(m_GameCamera->Position().y, 0.0f, 1e-3f);
    EXPECT_EQ(CountLogged(""), CountLogged("no main camera")) << "nothing else logged along the way";

}

TEST_F(CameraTouchTest, TwoTouchesZoomAboutTheirMidpointUnlessTheZoomIsForced)
{
    m_Input->UpdateAreas();
    // Two fingers held still off the screen's centre; the zooms are asked for while they are down.
    const char* held = "0.00 1 0 300 520\n0.00 2 0 500 520\n0.10 1 3 300 520\n0.10 2 3 500 520\n";
    Vector2 afterUnforced{};
    Vector2 afterForced{};
    Vector3 under{};
    Play(held, 5, [&](int frame) {
        if (frame == 2)
        {
            const Vector3 before = m_GameCamera->ScreenToWorld(400.0f, 200.0f);
            m_Input->HandleZoom(false, -0.2f);
            under = m_GameCamera->ScreenToWorld(400.0f, 200.0f) - before;
            afterUnforced = m_GameCamera->Position();
        }
        if (frame == 3)
        {
            m_Input->HandleZoom(true, -0.2f);
            afterForced = m_GameCamera->Position();
        }
    });
    EXPECT_NEAR(under.x, 0.0f, 1e-3f) << "the point under the midpoint stays";
    EXPECT_NEAR(under.y, 0.0f, 1e-3f);
    EXPECT_LT(afterUnforced.x, 0.0f) << "zoomed in toward the left of the screen";
    EXPECT_LT(afterUnforced.y, 0.0f) << "and below its middle";
    EXPECT_EQ(afterForced.x, afterUnforced.x) << "a forced zoom is about the view centre";
    EXPECT_EQ(afterForced.y, afterUnforced.y);
    EXPECT_NEAR(m_View->get_Zoom(), 0.6f, 1e-4f);
}
} // namespace GameTests
