// The canvas module's hit test of a screen point against a rect transform, from script code: on an
// overlay (no camera) the rectangle's world corners make a screen quad whose border is inside and
// whose rotation counts; with a camera the point's ray meets the rectangle's triangles in the world
// (a rectangle behind the camera is never hit); no rectangle is never hit. Below it, the plane
// geometry it stands on: distances to segments and quads.
#include "Modules/UI/UIGeometry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Math/Quaternionf.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

#include <cmath>
#include <limits>

namespace RectTransformHitTests
{
using QuarnEngine::RectTransform;
using QuarnEngine::RectTransformUtility;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

Vector2f TestScreen()
{
    return Vector2f(800.0f, 600.0f);
}

class RectTransformHit : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    RectTransformHit() : ScriptAPIFixture({"QuarnEngine.TextRenderingModule.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_PreviousSource = SetCameraScreenSizeSource(&TestScreen);
    }
    void TearDown() override
    {
        ScriptAPIFixture::TearDown();
        SetCameraScreenSizeSource(m_PreviousSource);
    }

    // A rectangle of the size, centred on its position (pivot in the middle, anchors together).
    Ref<RectTransform> MakeRect(Vector2 size, const Vector3f& position, float zDegrees = 0.0f)
    {
        GameObject& gameObject = MakeGameObject("Rect", nullptr, true);
        Ref<RectTransform> rect = WrapperOf<RectTransform>(gameObject.QueryTransform());
        rect->set_sizeDelta(size);
        const float half = zDegrees * 3.14159265f / 360.0f;
        gameObject.QueryTransform()->SetPositionAndRotation(position,
                                                            Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)));
        return rect;
    }

    Ref<QuarnEngine::Camera> MakeCamera(const Vector3f& position)
    {
        const char* const components[] = {"Transform", "Camera", nullptr};
        GameObject& gameObject = CreateGameObjectWithComponents("Camera", false, 0, components);
        Keep(&gameObject);
        gameObject.Activate();
        gameObject.QueryTransform()->SetPositionAndRotation(position, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        return WrapperOf<QuarnEngine::Camera>(gameObject.QueryComponent<Camera>());
    }

    CameraScreenSizeSource m_PreviousSource = nullptr;
};

TEST_F(RectTransformHit, OnAnOverlayTheBorderIsInsideAndARotatedRectangleUsesItsQuad)
{
    // 100 x 50 around (200, 100): x 150 to 250, y 75 to 125.
    Ref<RectTransform> rect = MakeRect(Vector2{100.0f, 50.0f}, Vector3f(200.0f, 100.0f, 5.0f));
    struct Case
    {
        Vector2 screen;
        bool inside;
    };
    for (const Case& c : {Case{{200.0f, 100.0f}, true}, Case{{150.0f, 100.0f}, true}, Case{{250.0f, 125.0f}, true},
                          Case{{200.0f, 75.0f}, true}, Case{{149.9f, 100.0f}, false}, Case{{200.0f, 125.1f}, false},
                          Case{{0.0f, 0.0f}, false}})
    {
        SCOPED_TRACE(testing::Message() << c.screen.x << ", " << c.screen.y);
        EXPECT_EQ(RectTransformUtility::PointInRectangle(c.screen, rect, {}), c.inside);
    }

    // A 100 x 100 square turned 45 degrees is a diamond reaching 70.7 along each axis.
    Ref<RectTransform> diamond = MakeRect(Vector2{100.0f, 100.0f}, Vector3f(0.0f, 0.0f, 0.0f), 45.0f);
    EXPECT_TRUE(RectTransformUtility::PointInRectangle(Vector2{60.0f, 0.0f}, diamond, {}));   // outside the square
    EXPECT_FALSE(RectTransformUtility::PointInRectangle(Vector2{45.0f, 45.0f}, diamond, {})); // inside the square
    EXPECT_TRUE(RectTransformUtility::PointInRectangle(Vector2{0.0f, 0.0f}, diamond, {}));

    EXPECT_FALSE(RectTransformUtility::PointInRectangle(Vector2{0.0f, 0.0f}, Ref<RectTransform>(), {}));
}

TEST_F(RectTransformHit, WithACameraTheScreenRayMeetsTheRectangleInTheWorld)
{
    Ref<QuarnEngine::Camera> camera = MakeCamera(Vector3f(0.0f, 0.0f, -10.0f));
    Ref<RectTransform> ahead = MakeRect(Vector2{4.0f, 4.0f}, Vector3f(0.0f, 0.0f, 0.0f));
    // The screen's centre looks at the origin; its corner passes well beside the 4 x 4 rectangle.
    EXPECT_TRUE(RectTransformUtility::PointInRectangle(Vector2{400.0f, 300.0f}, ahead, camera));
    EXPECT_FALSE(RectTransformUtility::PointInRectangle(Vector2{0.0f, 0.0f}, ahead, camera));
    // Its corner on the screen, nudged inwards: the upper-right triangle's half is hit too.
    const Vector3 corner = camera->WorldToScreenPoint(Vector3{1.9f, 1.9f, 0.0f});
    EXPECT_TRUE(RectTransformUtility::PointInRectangle(Vector2{corner.x, corner.y}, ahead, camera));
    const Vector3 lowerCorner = camera->WorldToScreenPoint(Vector3{1.9f, -1.9f, 0.0f});
    EXPECT_TRUE(RectTransformUtility::PointInRectangle(Vector2{lowerCorner.x, lowerCorner.y}, ahead, camera));

    Ref<RectTransform> behind = MakeRect(Vector2{4.0f, 4.0f}, Vector3f(0.0f, 0.0f, -20.0f));
    EXPECT_FALSE(RectTransformUtility::PointInRectangle(Vector2{400.0f, 300.0f}, behind, camera));
    // Without the camera the same rectangle is an overlay quad around the screen's origin.
    EXPECT_TRUE(RectTransformUtility::PointInRectangle(Vector2{1.0f, 1.0f}, behind, {}));
}

TEST(UIGeometry, DistancesToSegmentsAndQuads)
{
    const Vector3f a(0.0f, 0.0f, 0.0f);
    const Vector3f b(10.0f, 0.0f, 0.0f);
    struct SegmentCase
    {
        Vector3f p, a, b;
        float distance;
    };
    for (const SegmentCase& c : {SegmentCase{Vector3f(5.0f, 3.0f, 0.0f), a, b, 3.0f},   // beside the middle
                                 SegmentCase{Vector3f(-3.0f, 4.0f, 0.0f), a, b, 5.0f},  // before a
                                 SegmentCase{Vector3f(13.0f, -4.0f, 0.0f), a, b, 5.0f}, // past b
                                 SegmentCase{Vector3f(3.0f, 4.0f, 0.0f), a, a, 5.0f}})  // a point
        EXPECT_FLOAT_EQ(UIGeometry::DistanceToSegment(c.p, c.a, c.b), c.distance);

    const Vector2f square[4] = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 10.0f), Vector2f(10.0f, 10.0f),
                                Vector2f(10.0f, 0.0f)};
    const Vector2f reversed[4] = {square[3], square[2], square[1], square[0]};
    struct QuadCase
    {
        Vector2f p;
        float distance;
    };
    for (const QuadCase& c : {QuadCase{Vector2f(5.0f, 5.0f), 0.0f}, QuadCase{Vector2f(0.0f, 5.0f), 0.0f},
                              QuadCase{Vector2f(10.0f, 10.0f), 0.0f}, QuadCase{Vector2f(13.0f, 14.0f), 5.0f},
                              QuadCase{Vector2f(5.0f, -2.0f), 2.0f}})
    {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
        EXPECT_FLOAT_EQ(UIGeometry::SignedDistanceToQuad(square, c.p), c.distance);
        EXPECT_FLOAT_EQ(UIGeometry::SignedDistanceToQuad(reversed, c.p), c.distance);
    }
}
} // namespace RectTransformHitTests
