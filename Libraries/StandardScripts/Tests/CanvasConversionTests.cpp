// Canvas conversions of rect transforms: a world point through the main camera onto a canvas
// rectangle, a rectangle's pivot in another's local space, and a rectangle's screen centre.
#include "Libraries/StandardScripts/Tests/CanvasUiFixture.h"
#include "Libraries/StandardScripts/Utilities/RectTransformExtensions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptAPI/Core/Camera.h"

namespace StandardScriptsTests
{
using Ostrevan::RectTransformExtensions;
using QuarnEngine::RectTransform;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// Adds a fixed screen size and a main camera to the canvas fixture, so that the expected points
// can be worked out by hand.
class CanvasConversionTest : public CanvasUiFixture
{
protected:
    void SetUp() override
    {
        CanvasUiFixture::SetUp();
        // The source is shared by the cameras rather than owned by this test, so the previous one
        // is kept and put back in TearDown. A square of 800 by 800 makes the results independent
        // of the real screen.
        m_PreviousScreen = SetCameraScreenSizeSource([] { return Vector2f(800.0f, 800.0f); });
    }
    void TearDown() override
    {
        CanvasUiFixture::TearDown();
        SetCameraScreenSizeSource(m_PreviousScreen);
    }

    // An orthographic main camera at z = -10 seeing x and y from -5 to 5.
    Ref<QuarnEngine::Camera> MakeMainCamera()
    {
        // Inactive until the tag is set, so the camera already carries it when it is first
        // enabled.
        Ref<QuarnEngine::GameObject> go = Make("Main Camera", {}, false);
        static_cast<::GameObject*>(go->GetCachedPtr())->SetTag(kMainCameraTag);
        Ref<QuarnEngine::Camera> camera = go->AddComponent<QuarnEngine::Camera>();
        go->SetActive(true);
        go->get_transform()->set_position(Vector3{0.0f, 0.0f, -10.0f});
        camera->set_orthographic(true);
        // This is half the visible height: 5 up and 5 down. The aspect of 1 gives the same reach
        // sideways.
        camera->set_orthographicSize(5.0f);
        camera->set_aspect(1.0f);
        return camera;
    }

    static constexpr uint16_t kMainCameraTag = 5;
    CameraScreenSizeSource m_PreviousScreen = nullptr;
};

TEST_F(CanvasConversionTest, WorldToCanvasPointFallsBackToTheMainCameraAndOwnRectangleWhenMissing)
{
    Ref<QuarnEngine::Camera> camera = MakeMainCamera();
    // The conversions below are given no camera, so they depend on this one being found as the
    // main camera.
    ASSERT_EQ(QuarnEngine::Camera::get_main(), camera);
    Ref<RectTransform> own = MakeRect("Own");
    own->set_sizeDelta(Vector2{200.0f, 100.0f});
    Ref<RectTransform> canvas = MakeRect("Canvas");
    canvas->set_sizeDelta(Vector2{400.0f, 300.0f});
    struct Case
    {
        const char* name;
        Ref<RectTransform> canvasRect;
        float x, y;
    };
    // The camera sees -5 to 5, so the world point (2.5, -2.5) lies at 0.75 of the width and 0.25
    // of the height. On 200 by 100 that is (150, 25), on 400 by 300 it is (300, 75).
    for (const Case& c : {Case{"own rectangle", {}, 150.0f, 25.0f}, Case{"given rectangle", canvas, 300.0f, 75.0f}})
    {
        SCOPED_TRACE(c.name);
        // The empty camera stands for the main one, and an empty canvas rectangle for the
        // transform's own.
        Vector2 point = RectTransformExtensions::WorldToCanvasPoint(own, {}, c.canvasRect, Vector3{2.5f, -2.5f, 0.0f});
        EXPECT_NEAR(point.x, c.x, 1e-3f);
        EXPECT_NEAR(point.y, c.y, 1e-3f);
    }
}

TEST_F(CanvasConversionTest, ToLocalPointOfMeasuresFromBothPivotsWhenTheyDiffer)
{
    Ref<RectTransform> target = MakeRect("Target");
    target->set_sizeDelta(Vector2{100.0f, 100.0f});
    target->set_pivot(Vector2{0.0f, 0.0f});
    target->get_transform()->set_position(Vector3{100.0f, 100.0f, 0.0f});
    Ref<RectTransform> source = MakeRect("Source");
    source->set_sizeDelta(Vector2{40.0f, 20.0f});
    source->set_pivot(Vector2{1.0f, 0.5f});
    source->get_transform()->set_position(Vector3{130.0f, 160.0f, 0.0f});
    // Source pivot offset (0, 0): its rect spans x -40..0 and y -10..10. Target offset (0, 0) too.
    Vector2 local = RectTransformExtensions::ToLocalPointOf(source, target);
    // The positions differ by 130 - 100 = 30 and 160 - 100 = 60. With both offsets at zero,
    // nothing is added to that.
    EXPECT_NEAR(local.x, 30.0f, 1e-3f);
    EXPECT_NEAR(local.y, 60.0f, 1e-3f);
    target->set_pivot(Vector2{0.5f, 0.5f}); // target rect -50..50: offset (0, 0), local point moves with it
    source->set_pivot(Vector2{0.0f, 0.0f}); // source rect 0..40: offset (0, 0)
    // New pivots shift each rectangle around its position but leave the distance between the two
    // positions alone, so 30 and 60 are expected again although sizes and pivots differ.
    local = RectTransformExtensions::ToLocalPointOf(source, target);
    EXPECT_NEAR(local.x, 30.0f, 1e-3f);
    EXPECT_NEAR(local.y, 60.0f, 1e-3f);
}

TEST_F(CanvasConversionTest, ScreenCenterIsTheMiddleOfTheWorldCornersWithoutACamera)
{
    Ref<RectTransform> rect = MakeRect("Box");
    rect->set_sizeDelta(Vector2{100.0f, 50.0f});
    rect->set_pivot(Vector2{0.0f, 0.0f});
    rect->get_transform()->set_position(Vector3{10.0f, 20.0f, 5.0f});
    // With the pivot at the lower left corner, the box spans 10 to 110 in x and 20 to 70 in y, so
    // its middle is (60, 45). The depth of 5 is dropped: z comes back as 0.
    Vector3 centre = RectTransformExtensions::ScreenCenter(rect, {});
    EXPECT_EQ(centre.x, 60.0f);
    EXPECT_EQ(centre.y, 45.0f);
    EXPECT_EQ(centre.z, 0.0f);
}
} // namespace StandardScriptsTests
