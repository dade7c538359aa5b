// The camera bounds: the clamp area of both variants, the area's margins, clamping on and off, zooming
// about a screen point, and the clip planes around the world slab.
#include "Game/Camera/Tests/CameraSceneFixture.h"
#include "Game/Camera/VisibleAreaCameraBounds.h"
#include "Game/Camera/WholeAreaCameraBounds.h"
#include "Game/Camera/WorldPlane.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "ScriptAPI/Core/Transform.h"

#include <string>

namespace GameTests
{
using Brenvik::CameraBoundsController;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
Rect MakeRect(float x, float y, float width, float height)
{
    Rect r;
    r.Ctor(x, y, width, height);
    return r;
}

// Puts a camera of known view size in front of the world plane, so that the expected clamp areas
// can be worked out by hand.
class CameraBoundsTest : public CameraSceneFixture
{
public:
    // A rig at z with a 90 degree lens (the half-height on the plane equals the distance) and bounds of T.
    template <class T> Ref<T> MakeBoundsRig(float width, float height, float z)
    {
        // Half of 90 degrees has a tangent of 1, so z -4.5 shows 4.5 units above and below the
        // centre. The screen's proportions give the width: 9 high at 16:9 is 16 wide.
        SetScreen(width, height);
        MakeLevelState(0);
        Make("plane")->AddComponent<Brenvik::WorldPlane>();
        Ref<T> bounds;
        // The rig callback fills bounds through the captured reference, so it has to be a local
        // that outlives the call.
        MakeCameraRig(z, 90.0f, [&bounds](QuarnEngine::GameObject& rig) { bounds = rig.AddComponent<T>(); });
        return bounds;
    }
    // The screen rays come from the engine's float matrices: a few thousandths at a hundred units.
    static void ExpectRect(const Rect& r, float xMin, float yMin, float xMax, float yMax, float tolerance = 1e-2f)
    {
        EXPECT_NEAR(r.get_xMin(), xMin, tolerance);
        EXPECT_NEAR(r.get_yMin(), yMin, tolerance);
        EXPECT_NEAR(r.get_xMax(), xMax, tolerance);
        EXPECT_NEAR(r.get_yMax(), yMax, tolerance);
    }
};
} // namespace

TEST_F(CameraBoundsTest, WholeAreaBoundsLeaveTheRoomTheViewDoesNotCoverAroundTheAreaCentre)
{
    // A 16 x 9 view: 16:9 screen, half-height 4.5.
    Ref<Brenvik::WholeAreaCameraBounds> bounds = MakeBoundsRig<Brenvik::WholeAreaCameraBounds>(1600.0f, 900.0f, -4.5f);
    struct Case
    {
        const char* name;
        Rect area;
        float xMin, yMin, xMax, yMax;
    };
    // The clamp area is the area's centre plus or minus half of what the view leaves over. For 20
    // x 10 the centre is (5, 2) and the spare halves are (20 - 16) / 2 = 2 and (10 - 9) / 2 = 0.5,
    // giving 3 to 7 and 1.5 to 2.5. An axis on which the area is smaller than the view collapses
    // to the centre, as the third row does in y only.
    const Case cases[] = {
        {"20 x 10 area", MakeRect(-5.0f, -3.0f, 20.0f, 10.0f), 3.0f, 1.5f, 7.0f, 2.5f},
        {"area smaller than the view", MakeRect(0.0f, 0.0f, 10.0f, 5.0f), 5.0f, 2.5f, 5.0f, 2.5f},
        {"wider only", MakeRect(-20.0f, 0.0f, 40.0f, 4.0f), -12.0f, 2.0f, 12.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bounds->SetArea(c.area);
        ExpectRect(bounds->clampArea, c.xMin, c.yMin, c.xMax, c.yMax);
        EXPECT_EQ(bounds->GetOffset().x, 0.0f);
    }
}

TEST_F(CameraBoundsTest, VisibleAreaBoundsShrinkTheAreaByHalfTheVisiblePlaneWhenTheCameraIsUntilted)
{
    // A 60 x 40 visible part of the plane: 3:2 screen, half-height 20.
    Ref<Brenvik::VisibleAreaCameraBounds> bounds = MakeBoundsRig<Brenvik::VisibleAreaCameraBounds>(1200.0f, 800.0f, -20.0f);
    // Two camera positions show that the clamp area does not depend on where the camera stands,
    // while viewRect follows it.
    for (const Vector2 camera : {Vector2{0.0f, 0.0f}, Vector2{12.0f, -7.0f}})
    {
        SCOPED_TRACE(std::to_string(camera.x) + ", " + std::to_string(camera.y));
        m_GameCamera->SetPosition(camera.x, camera.y);
        bounds->area = MakeRect(1.0f, 1.0f, 1.0f, 1.0f); // so that SetArea sees a change
        bounds->SetArea(MakeRect(-100.0f, -50.0f, 200.0f, 100.0f));
        // Half of the 60 x 40 view comes off each side: -100 + 30 = -70 and -50 + 20 = -30.
        ExpectRect(bounds->clampArea, -70.0f, -30.0f, 70.0f, 30.0f);
        EXPECT_NEAR(bounds->viewRect.get_width(), 60.0f, 1e-2f);
        EXPECT_NEAR(bounds->viewRect.get_height(), 40.0f, 1e-2f);
        EXPECT_NEAR(bounds->viewRect.get_center().x, camera.x, 1e-2f);
    }
    // An area of 20 x 20 is smaller than the view on both axes, so the clamp area shrinks to its
    // centre.
    bounds->SetArea(MakeRect(-10.0f, -10.0f, 20.0f, 20.0f));
    ExpectRect(bounds->clampArea, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(CameraBoundsTest, SetAreaGrowsByTheMarginsAndUpdatesOnlyWhenTheGrownAreaDiffers)
{
    Ref<Brenvik::WholeAreaCameraBounds> bounds = MakeBoundsRig<Brenvik::WholeAreaCameraBounds>(1600.0f, 900.0f, -4.5f);
    bounds->marginLeft = 1.0f;
    bounds->marginBottom = 2.0f;
    bounds->marginRight = 3.0f;
    bounds->marginTop = 4.0f;
    const Rect given = MakeRect(0.0f, 0.0f, 40.0f, 30.0f);
    bounds->SetArea(given);
    // Left and bottom margins are subtracted and right and top ones added: 0 - 1, 0 - 2, 40 + 3
    // and 30 + 4.
    ExpectRect(bounds->Area(), -1.0f, -2.0f, 43.0f, 34.0f);
    // A marker no real update would produce. With zero size all four of its edges read 99, so any
    // recalculation shows.
    const Rect marker = MakeRect(99.0f, 99.0f, 0.0f, 0.0f);
    bounds->clampArea = marker;
    bounds->SetArea(given); // the same grown area: no update
    ExpectRect(bounds->clampArea, 99.0f, 99.0f, 99.0f, 99.0f);
    // One unit more in height makes the grown area differ, so the marker is overwritten; the left
    // edge becomes 21 - 14 = 7.
    bounds->SetArea(MakeRect(0.0f, 0.0f, 40.0f, 31.0f));
    EXPECT_NE(bounds->clampArea.get_xMin(), 99.0f);
}

TEST_F(CameraBoundsTest, ClampingOffPassesEveryMoveWhenOnItStopsAtTheClampArea)
{
    Ref<Brenvik::WholeAreaCameraBounds> bounds = MakeBoundsRig<Brenvik::WholeAreaCameraBounds>(1600.0f, 900.0f, -4.5f);
    bounds->SetArea(MakeRect(-10.0f, -5.0f, 20.0f, 10.0f)); // clamp area (-2, -0.5)-(2, 0.5)
    EXPECT_EQ(bounds->ClampPosition(Vector2{1.0f, 0.25f}).x, 1.0f);
    EXPECT_EQ(bounds->ClampPosition(Vector2{-9.0f, 0.25f}).x, -2.0f);
    // PanClamped returns the move that was really made: x is cut from 5 to 2 at the edge, while y
    // stays within 0.5 and passes whole.
    const Vector2 applied = bounds->PanClamped(Vector2{5.0f, -0.25f});
    EXPECT_FLOAT_EQ(applied.x, 2.0f);
    EXPECT_FLOAT_EQ(applied.y, -0.25f);
    EXPECT_FLOAT_EQ(m_GameCamera->Position().x, 2.0f);

    bounds->clampEnabled = false;
    EXPECT_EQ(bounds->ClampDelta(Vector2{5.0f, 7.0f}).x, 5.0f);
    // The pan starts from (2, -0.25), where the clamped one ended, so the full move leads to (7,
    // 6.75).
    bounds->PanClamped(Vector2{5.0f, 7.0f});
    EXPECT_FLOAT_EQ(m_GameCamera->Position().x, 7.0f);
    EXPECT_FLOAT_EQ(m_GameCamera->Position().y, 6.75f);
}

TEST_F(CameraBoundsTest, ZoomAtKeepsTheWorldPointUnderTheScreenPointAndAboutTheCentreEqualsZoomThenClamp)
{
    Ref<Brenvik::WholeAreaCameraBounds> bounds = MakeBoundsRig<Brenvik::WholeAreaCameraBounds>(1600.0f, 900.0f, -4.5f);
    // Large enough that clamping does not disturb the held point in this first half.
    bounds->SetArea(MakeRect(-100.0f, -100.0f, 200.0f, 200.0f));
    m_GameCamera->SetPosition(3.0f, 1.0f);
    // Away from the screen centre, so the camera itself has to move for the point to stay under
    // the pixel.
    const Vector2 pixel{400.0f, 200.0f};
    const Vector3 held = m_GameCamera->ScreenToWorld(pixel);
    bounds->ZoomAt(0.5f, pixel);
    EXPECT_FLOAT_EQ(m_View->get_Zoom(), 1.5f);
    const Vector3 after = m_GameCamera->ScreenToWorld(pixel);
    EXPECT_NEAR(after.x, held.x, 1e-3f);
    EXPECT_NEAR(after.y, held.y, 1e-3f);

    // About the centre, against Zoom followed by the clamp (both against the clamp area of the frame),
    // from a position outside it.
    m_View->SetZoom(1.0f);
    bounds->SetArea(MakeRect(-10.0f, -5.0f, 20.0f, 10.0f)); // clamp area (-2, -0.5)-(2, 0.5)
    m_GameCamera->SetPosition(5.0f, -3.0f);
    bounds->Zoom(0.1f);
    // The position (5, -3) lies outside on both axes and is pulled to the nearest corner, (2,
    // -0.5).
    bounds->ClampCurrentPosition();
    const Vector2 expected = m_GameCamera->Position();
    const float expectedZoom = m_View->get_Zoom();
    EXPECT_FLOAT_EQ(expected.x, 2.0f);
    EXPECT_FLOAT_EQ(expected.y, -0.5f);
    // Zoom and position both go back to the same start, so the two routes can be compared.
    m_View->SetZoom(1.0f);
    m_GameCamera->SetPosition(5.0f, -3.0f);
    // Half of 1600 x 900, the screen centre, where zooming needs no sideways move of its own.
    bounds->ZoomAt(0.1f, Vector2{800.0f, 450.0f});
    EXPECT_NEAR(m_GameCamera->Position().x, expected.x, 1e-3f);
    EXPECT_NEAR(m_GameCamera->Position().y, expected.y, 1e-3f);
    EXPECT_FLOAT_EQ(m_View->get_Zoom(), expectedZoom);
}

TEST_F(CameraBoundsTest, UpdateCameraSetsTheClipPlanesAroundTheWorldSlabRaisingTheNearPlane)
{
    MakeBoundsRig<Brenvik::WholeAreaCameraBounds>(1600.0f, 900.0f, -10.0f);
    RunFrame(); // the bounds' frame update
    // The camera stands 10 units in front of the plane, so a far plane at 110 reaches 100 units
    // behind it.
    EXPECT_NEAR(m_Camera->get_farClipPlane(), 110.0f, 1e-4f);
    EXPECT_NEAR(m_Camera->get_nearClipPlane(), 0.01f, 1e-6f);
}
} // namespace GameTests
