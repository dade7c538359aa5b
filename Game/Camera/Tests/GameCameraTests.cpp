// The game camera's screen/world mapping against a pinhole oracle over screens, lenses, distances,
// projection scales and viewports; a resolution change; the position it writes; its zoom scale; the
// fixed-width orthographic camera and the view controller's zoom.
#include "Game/Camera/FixedWidthOrthoCamera.h"
#include "Game/Camera/Tests/CameraSceneFixture.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>
#include <limits>
#include <string>

namespace GameTests
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Turns degrees into the radians std::tan takes: 60 degrees become about 1.047.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

// One combination of screen, lens, distance, projection scale and viewport. Show applies it to the
// engine's camera and HalfExtent works out from the same values what that camera should see.
struct View
{
    float width;
    float height;
    // The full vertical angle in degrees; HalfExtent takes half of it.
    float fov;
    float z;
    // Above 1 it magnifies: a scale of 2 halves the extent seen on the plane.
    float scale;
    float viewport; // the viewport rectangle's width and height from (0, 0)
};

// Sets the camera under test beside an independent calculation. Show drives the rig, the game
// camera and the projection controller, while HalfExtent uses trigonometry alone, so an error in
// the engine's matrices cannot hide in the expected values.
class GameCameraTest : public CameraSceneFixture
{
public:
    // Sets up the rig's camera for the view, at (cx, cy, z), with the scaled projection applied.
    void Show(const View& v, float cx, float cy)
    {
        SetScreen(v.width, v.height);
        m_Camera->set_fieldOfView(v.fov);
        Rect viewport;
        viewport.Ctor(0.0f, 0.0f, v.viewport, v.viewport);
        m_Camera->set_rect(viewport);
        // The depth has to be written here, because SetPosition below changes x and y and keeps z.
        m_Rig->get_transform()->set_position(Vector3{0.0f, 0.0f, v.z});
        m_GameCamera->SetPosition(cx, cy);
        m_Projection->scale = Vector2{v.scale, v.scale};
        // Puts the new scale into effect at once, since the mapping is read without running a
        // frame.
        m_Projection->Apply();
    }
    // The pinhole's half extent of the plane z = 0 (oracle, not the engine's matrices).
    static Vector2 HalfExtent(const View& v)
    {
        // For 60 degrees, z -10 and scale 2 this is 0.577 * 10 / 2 = 2.887, and on a 1920 x 1080
        // screen the half width is 2.887 * 16 / 9 = 5.132. The viewport takes no part: it shrinks
        // both sides by the same fraction and so leaves the aspect alone.
        const float halfHeight = std::tan(v.fov * 0.5f * kDegrees) * std::fabs(v.z) / v.scale;
        return Vector2{halfHeight * v.width / v.height, halfHeight};
    }
};
} // namespace

// Runs 48 combinations, each through three checks: the centre and corners against the pinhole, a
// round trip from pixel to world and back, and the projection controller's ray against the game
// camera's mapping.
TEST_F(GameCameraTest, MappingMatchesAPinholeWhenScreenLensDistanceScaleAndViewportVary)
{
    MakeCameraRig(-10.0f, 60.0f);
    const float cx = 3.0f;
    const float cy = -2.0f;
    for (const Vector2 screen : {Vector2{1024, 768}, Vector2{1920, 1080}, Vector2{2532, 1170}})
        for (const float fov : {30.0f, 60.0f})
            for (const float z : {-10.0f, -40.0f})
                for (const float scale : {1.0f, 2.0f})
                    for (const float viewport : {1.0f, 0.8f})
                    {
                        const View v{screen.x, screen.y, fov, z, scale, viewport};
                        SCOPED_TRACE(std::to_string(int(v.width)) + "x" + std::to_string(int(v.height)) + " fov " +
                                     std::to_string(fov) + " z " + std::to_string(z) + " scale " + std::to_string(scale) +
                                     " viewport " + std::to_string(viewport));
                        Show(v, cx, cy);
                        // The viewport's size in pixels, not the screen's: at 0.8 it covers a part
                        // of the screen. As the viewport starts at (0, 0), its corners are the
                        // pixels (0, 0) and (w, h).
                        const float w = static_cast<float>(m_Camera->get_pixelWidth());
                        const float h = static_cast<float>(m_Camera->get_pixelHeight());
                        const Vector2 half = HalfExtent(v);
                        // Grows with the extent, as float error does; the added 1 keeps it from
                        // getting too tight on small views. It runs from about 0.0003 for the
                        // smallest view to 0.005 for the largest.
                        const float tolerance = 1e-4f * (half.x + 1.0f);

                        const Vector3 centre = m_GameCamera->ScreenToWorld(w / 2.0f, h / 2.0f);
                        EXPECT_NEAR(centre.x, cx, tolerance);
                        EXPECT_NEAR(centre.y, cy, tolerance);
                        EXPECT_NEAR(centre.z, 0.0f, tolerance);
                        const Vector3 low = m_GameCamera->ScreenToWorld(0.0f, 0.0f);
                        const Vector3 high = m_GameCamera->ScreenToWorld(w, h);
                        EXPECT_NEAR(low.x, cx - half.x, tolerance);
                        EXPECT_NEAR(low.y, cy - half.y, tolerance);
                        EXPECT_NEAR(high.x, cx + half.x, tolerance);
                        EXPECT_NEAR(high.y, cy + half.y, tolerance);

                        // Five steps a side take in the edges and corners as well as the inside.
                        for (int i = 0; i <= 4; ++i)
                            for (int j = 0; j <= 4; ++j)
                            {
                                const Vector2 pixel{w * i / 4.0f, h * j / 4.0f};
                                const Vector3 world = m_GameCamera->ScreenToWorld(pixel);
                                const Vector2 back = m_GameCamera->WorldToScreen(world);
                                EXPECT_NEAR(back.x, pixel.x, 0.001f) << i << "," << j;
                                EXPECT_NEAR(back.y, pixel.y, 0.001f) << i << "," << j;
                                const QuarnEngine::Ray ray = m_Projection->ScreenPointToRay(Vector3{pixel.x, pixel.y, 0.0f});
                                // Solves origin.z + t * direction.z = 0, the point where the ray
                                // meets the level plane.
                                const float t = -ray.get_origin().z / ray.get_direction().z;
                                EXPECT_NEAR(ray.get_origin().x + ray.get_direction().x * t, world.x, tolerance) << i << "," << j;
                                EXPECT_NEAR(ray.get_origin().y + ray.get_direction().y * t, world.y, tolerance) << i << "," << j;
                            }
                    }
}

TEST_F(GameCameraTest, MappingsFollowAResolutionChangeAtOnceWhenTheCameraIsOnScreen)
{
    // Unzoomed the camera's own projection follows the screen; zoomed, the scaled projection must too.
    for (const float zoom : {1.0f, 0.5f})
    {
        SCOPED_TRACE(zoom);
        ChangeScreen(1920.0f, 1080.0f);
        MakeCameraRig(-10.0f, 60.0f);
        m_View->SetZoom(zoom);
        m_GameCamera->SetPosition(1.0f, 2.0f);
        // The lens and the zoom fix the half-height, so it holds for both screens and only the
        // width follows the aspect. At zoom 1 it is 5.774, which puts the right edge at 1 + 10.264
        // = 11.264 on 16:9 and at 1 + 7.698 = 8.698 on 4:3.
        const float halfHeight = std::tan(30.0f * kDegrees) * 10.0f * zoom;
        EXPECT_NEAR(m_GameCamera->ScreenToWorld(1920.0f, 1080.0f).x, 1.0f + halfHeight * 16.0f / 9.0f, 1e-3f);

        ChangeScreen(1024.0f, 768.0f);
        // No frame runs after the change, so a mapping that waits for the next update fails here.
        const Vector3 corner = m_GameCamera->ScreenToWorld(1024.0f, 768.0f);
        EXPECT_NEAR(corner.x, 1.0f + halfHeight * 4.0f / 3.0f, 1e-3f);
        EXPECT_NEAR(corner.y, 2.0f + halfHeight, 1e-3f);
        // A point on the right edge, level with the camera, has to land at half the height: 768 /
        // 2 = 384.
        const Vector2 shown = m_GameCamera->WorldToScreen(Vector3{1.0f + halfHeight * 4.0f / 3.0f, 2.0f, 0.0f});
        EXPECT_NEAR(shown.x, 1024.0f, 1e-2f);
        EXPECT_NEAR(shown.y, 384.0f, 1e-2f);
        const QuarnEngine::Ray ray = m_Projection->ScreenPointToRay(Vector3{1024.0f, 768.0f, 0.0f});
        const float t = -ray.get_origin().z / ray.get_direction().z;
        EXPECT_NEAR(ray.get_origin().x + ray.get_direction().x * t, corner.x, 1e-3f);
        EXPECT_NEAR(ray.get_origin().y + ray.get_direction().y * t, corner.y, 1e-3f);
        // Removed at once, so that the second zoom builds its rig without the first one still in
        // the scene.
        QuarnEngine::Object::DestroyImmediate(m_Rig);
    }
}

TEST_F(GameCameraTest, SetPositionKeepsTheCameraDepthWhenItMovesInXAndY)
{
    MakeCameraRig(-10.0f, 60.0f);
    m_GameCamera->SetPosition(3.0f, 4.0f);
    const Vector3 p = m_Rig->get_transform()->get_position();
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, 4.0f);
    EXPECT_EQ(p.z, -10.0f);
    EXPECT_EQ(m_GameCamera->Position().x, 3.0f);
}

TEST_F(GameCameraTest, SetPositionRefusesANonFinitePositionWithOneErrorWhenGivenOne)
{
    MakeCameraRig(-10.0f, 60.0f);
    m_GameCamera->SetPosition(3.0f, 4.0f);
    // Drops what the setup logged, so the counts below come from the refused calls alone.
    m_Log.Clear();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    int refused = 0;
    // The last pair is bad in both coordinates and still has to log a single error.
    for (const Vector2 bad : {Vector2{nan, 0.0f}, Vector2{0.0f, inf}, Vector2{-inf, nan}})
    {
        m_GameCamera->SetPosition(bad.x, bad.y);
        ++refused;
        EXPECT_EQ(m_GameCamera->Position().x, 3.0f);
        EXPECT_EQ(m_GameCamera->Position().y, 4.0f);
        EXPECT_EQ(m_Rig->get_transform()->get_position().x, 3.0f);
        // The log is not cleared between the cases, so the count climbs 1, 2, 3 with the refusals.
        EXPECT_EQ(CountLogged("non-finite camera position"), refused);
    }
}

TEST_F(GameCameraTest, ApplyHandsTheZoomToTheProjectionControllerAsAScale)
{
    MakeCameraRig(-10.0f, 60.0f);
    m_GameCamera->Apply();
    EXPECT_EQ(m_Projection->scale.x, 1.0f);
    EXPECT_EQ(m_Projection->scale.y, 1.0f);
    // The measured half-height is about 5.77, so zoom 0.5 asks for 2.89; a low limit lets that
    // through unchanged.
    m_View->minHalfHeight = 0.1f;
    m_View->SetZoom(0.5f);
    // SetZoom hands over the scale too, so it is put back to 1 to show that Apply writes it by
    // itself.
    m_Projection->scale = Vector2{1.0f, 1.0f};
    m_GameCamera->Apply();
    EXPECT_FLOAT_EQ(m_Projection->scale.x, 2.0f);
    EXPECT_FLOAT_EQ(m_Projection->scale.y, 2.0f);
}

TEST_F(GameCameraTest, ZoomKeepsTheHalfHeightWithinItsLimitsAndScalesTheProjection)
{
    MakeCameraRig(-10.0f, 60.0f);
    const float measured = std::tan(30.0f * kDegrees) * 10.0f;
    EXPECT_NEAR(m_View->get_BaseHalfHeight(), measured, 1e-4f);
    m_View->minHalfHeight = 20.0f;
    m_View->maxHalfHeight = 120.0f;
    // Replaces the measured 5.77 as the base for the limits. The lens and distance stay as they
    // were, so the camera's own view still starts from the measured value.
    m_View->set_BaseHalfHeight(40.0f);
    struct Case
    {
        float factor;
        float zoom;
        float halfHeight;
        float scale;
    };
    // Against a base of 40, factor 0.1 is raised from 4 to 20, factor 10 is cut from 400 to 120,
    // and factor 2 passes as 80. The scale is the inverse of the zoom that results.
    for (const Case c : {Case{0.1f, 0.5f, 20.0f, 2.0f}, Case{10.0f, 3.0f, 120.0f, 1.0f / 3.0f}, Case{2.0f, 2.0f, 80.0f, 0.5f}})
    {
        SCOPED_TRACE(c.factor);
        m_View->SetZoom(c.factor);
        EXPECT_FLOAT_EQ(m_View->get_Zoom(), c.zoom);
        EXPECT_FLOAT_EQ(m_View->get_VisibleHalfHeight(), c.halfHeight);
        EXPECT_FLOAT_EQ(m_Projection->scale.x, c.scale);
        // The camera's own projection, scaled: the half-height the mapping shows is the zoomed one.
        const float h = static_cast<float>(m_Camera->get_pixelHeight());
        // The top row less the middle row gives the half-height whatever the camera's y is. For
        // scale 2 it is 5.774 / 2 = 2.887.
        EXPECT_NEAR(m_GameCamera->ScreenToWorld(0.0f, h).y - m_GameCamera->ScreenToWorld(0.0f, h / 2.0f).y, measured / c.scale,
                    1e-3f);
    }
}

TEST_F(GameCameraTest, FixedWidthOrthoCameraShowsItsWidthWhenTheScreenIsWide)
{
    Ref<QuarnEngine::GameObject> overlay = Make("overlay camera");
    // Held inactive so that the camera is already orthographic when the component comes into play.
    overlay->SetActive(false);
    Ref<QuarnEngine::Camera> camera = overlay->AddComponent<QuarnEngine::Camera>();
    camera->set_orthographic(true);
    overlay->AddComponent<Brenvik::FixedWidthOrthoCamera>();
    overlay->SetActive(true);
    EXPECT_NEAR(camera->get_orthographicSize(), 0.84375f, 1e-5f);
    ChangeScreen(1024.0f, 768.0f);
    RunFrame();
    // An orthographic size is half the height, so half the width is 1.125 * 4 / 3 = 1.5. The
    // earlier 0.84375 gives the same 1.5 on a 16:9 screen.
    EXPECT_NEAR(camera->get_orthographicSize(), 1.125f, 1e-5f);
}
} // namespace GameTests
