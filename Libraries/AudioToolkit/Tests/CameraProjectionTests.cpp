// The camera projection controller, read back through the camera's projection matrix: the copy of the
// camera's own projection and when it is taken again, the clamps of the blend and the focus distance,
// the orthographic rules, the depth range under a blend, and the conversions through the edited matrix.
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace AudioToolkitTests
{
using OstrevanAudio::CameraProjectionController;
using QuarnEngine::Matrix4x4;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// A fixed size gives an aspect of 4 / 3, on which the expected matrix values depend.
Vector2f ProjectionTestScreen()
{
    return Vector2f(800.0f, 600.0f);
}
} // namespace

// A camera at (1, 2, -10) looking along +z with a 60 degree lens, clip planes 0.5 and 100, on an
// 800 x 600 screen, with the controller beside it.
class CameraProjectionTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        // Set before the base fixture starts and put back after it has ended, so the screen size
        // stays the same for as long as the camera exists.
        m_PreviousSource = SetCameraScreenSizeSource(&ProjectionTestScreen);
        ScriptAPIFixture::SetUp();
        m_Object = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("camera"));
        m_Object->get_transform()->set_position(Vector3{1.0f, 2.0f, -10.0f});
        m_Camera = m_Object->AddComponent<QuarnEngine::Camera>();
        m_Camera->set_fieldOfView(60.0f);
        m_Camera->set_nearClipPlane(0.5f);
        m_Camera->set_farClipPlane(100.0f);
        m_Controller = m_Object->AddComponent<CameraProjectionController>();
    }
    void TearDown() override
    {
        QuarnEngine::Object::DestroyImmediate(m_Object);
        // The references are dropped before the base fixture goes down, as the objects behind them
        // are already destroyed.
        m_Object = nullptr;
        m_Camera = nullptr;
        m_Controller = nullptr;
        ScriptAPIFixture::TearDown();
        SetCameraScreenSizeSource(m_PreviousSource);
    }
    // Resetting drops any matrix set on the camera, so the result comes from its lens and clip
    // planes alone. It also takes the controller's edit off the camera until the next Apply.
    Matrix4x4 Own()
    {
        m_Camera->ResetProjectionMatrix();
        return m_Camera->get_projectionMatrix();
    }
    Matrix4x4 Applied()
    {
        m_Controller->Apply();
        return m_Camera->get_projectionMatrix();
    }
    // Normalised depth of the point at this distance straight ahead.
    static float DepthAt(const Matrix4x4& projection, float distance)
    {
        // Camera space looks along -z, hence the minus sign. MultiplyPoint divides by w, which
        // gives -1 at the near plane and 1 at the far plane.
        return projection.MultiplyPoint(Vector3{0.0f, 0.0f, -distance}).z;
    }

    CameraScreenSizeSource m_PreviousSource = nullptr;
    Ref<QuarnEngine::GameObject> m_Object;
    Ref<QuarnEngine::Camera> m_Camera;
    Ref<CameraProjectionController> m_Controller;
};

TEST_F(CameraProjectionTest, DefaultSettingsReproduceTheCamerasOwnSymmetricMatrix)
{
    const Matrix4x4 own = Own();
    // Without this, two matrices of zeros would pass the comparison below.
    ASSERT_NE(own.get_Item(0, 0), 0.0f);
    const Matrix4x4 applied = Applied();
    // The comparison is exact: with default settings the edit must not even add a rounding error.
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(applied.get_Item(i), own.get_Item(i)) << "element " << i;
}

TEST_F(CameraProjectionTest, TheOwnMatrixIsCopiedAtTheFirstApplyAndAgainOnlyWhenTheCameraChanged)
{
    const Matrix4x4 own = Own();
    m_Controller->scale = QuarnEngine::Vector2{2.0f, 3.0f};
    Matrix4x4 applied = Applied();
    EXPECT_FLOAT_EQ(applied.get_Item(0, 0), 2.0f * own.get_Item(0, 0));
    EXPECT_FLOAT_EQ(applied.get_Item(1, 1), 3.0f * own.get_Item(1, 1));

    // Unchanged camera: the working matrix is edited again, not taken from the camera's matrix.
    Matrix4x4 foreign = Matrix4x4::get_identity();
    // The identity is a marker. Its element (0, 0) is 1, so a controller that started from the
    // camera's current matrix would give 2, while the camera's own 1.299 doubled gives 2.598.
    m_Camera->set_projectionMatrix(foreign);
    EXPECT_FALSE(m_Controller->HasCameraChanged());
    applied = Applied();
    // This also shows that the scale doesn't build up: a second doubling of the edited matrix
    // would give about 5.196.
    EXPECT_FLOAT_EQ(applied.get_Item(0, 0), 2.0f * own.get_Item(0, 0)) << "the base scale kept";

    struct Change
    {
        const char* what;
        void (*apply)(QuarnEngine::Camera&);
    };
    const Change changes[] = {
        {"field of view", [](QuarnEngine::Camera& c) { c.set_fieldOfView(90.0f); }},
        {"near clip", [](QuarnEngine::Camera& c) { c.set_nearClipPlane(1.0f); }},
        {"far clip", [](QuarnEngine::Camera& c) { c.set_farClipPlane(50.0f); }},
    };
    // The changes add up, since none is undone: the far plane is moved with the 90 degree lens and
    // the nearer near plane still in place. That is why the own matrix is read anew for each.
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        change.apply(*m_Camera);
        const Matrix4x4 changedOwn = Own();
        // Reading the own matrix reset the camera, so the marker is set again. A correct result
        // then proves that the controller resets the camera itself before copying.
        m_Camera->set_projectionMatrix(foreign);
        applied = Applied();
        EXPECT_FLOAT_EQ(applied.get_Item(0, 0), 2.0f * changedOwn.get_Item(0, 0));
        // Elements (2, 2) and (2, 3) hold the clip planes, which (0, 0) doesn't show. With planes
        // at 1 and 100, for example, they are about -1.0202 and -2.0202.
        EXPECT_FLOAT_EQ(applied.get_Item(2, 2), changedOwn.get_Item(2, 2));
        EXPECT_FLOAT_EQ(applied.get_Item(2, 3), changedOwn.get_Item(2, 3));
    }
}

TEST_F(CameraProjectionTest, TheBlendIsClampedAndTheFocusDistanceKeptWithinTheClipPlanes)
{
    struct Case
    {
        float blend, blendAfter;
        float focus, focusAfter;
    };
    // The blend is held to 0..1 and the focus distance to the clip planes, 0.5..100. A negative
    // distance gets no special treatment in Apply and becomes 0.5 like any other value that is too
    // small.
    const Case cases[] = {{1.5f, 1.0f, 20.0f, 20.0f},
                          {-0.5f, 0.0f, 20.0f, 20.0f},
                          {0.5f, 0.5f, 0.01f, 0.5f},
                          {0.5f, 0.5f, 5000.0f, 100.0f},
                          {0.5f, 0.5f, -1.0f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blend << " " << c.focus);
        m_Controller->orthographicBlend = c.blend;
        m_Controller->focusDistance = c.focus;
        const Matrix4x4 applied = Applied();
        // The clamped values are written back to the public fields and not just used for the
        // matrix.
        EXPECT_EQ(m_Controller->orthographicBlend, c.blendAfter);
        EXPECT_EQ(m_Controller->focusDistance, c.focusAfter);
        // The last row makes w = (1 - blend) * distance + blend * focus. At the focus distance w
        // equals the focus for any blend, so things there keep their size. A blend of 0.5 with a
        // focus of 5000 cut to 100 gives -0.5 and 50.
        EXPECT_FLOAT_EQ(applied.get_Item(3, 2), c.blendAfter - 1.0f);
        EXPECT_FLOAT_EQ(applied.get_Item(3, 3), c.blendAfter * c.focusAfter);
    }
}

TEST_F(CameraProjectionTest, AFocusTargetsDepthReplacesTheFocusDistanceAtEveryApply)
{
    Ref<QuarnEngine::GameObject> target =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("focus"));
    m_Controller->focusTarget = target->get_transform();
    m_Controller->orthographicBlend = 1.0f;
    // The camera stands at z = -10, so the depths are 15, 30 and 510, the last cut to the far
    // plane at 100. The target's sideways offset doesn't count: the distance is measured along the
    // view, not straight to the target.
    for (float z : {5.0f, 20.0f, 500.0f})
    {
        SCOPED_TRACE(z);
        // Reset on each round, so a controller that looked at the target only once would be
        // caught.
        m_Controller->focusDistance = 3.0f;
        target->get_transform()->set_position(Vector3{4.0f, -3.0f, z});
        Applied();
        EXPECT_FLOAT_EQ(m_Controller->focusDistance, std::fmin(z + 10.0f, 100.0f));
    }
    QuarnEngine::Object::DestroyImmediate(target);
}

TEST_F(CameraProjectionTest, UnderAnyBlendTheNearAndFarPlanesKeepTheirNormalisedDepth)
{
    m_Controller->focusDistance = 30.0f;
    for (float blend : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(blend);
        m_Controller->orthographicBlend = blend;
        const Matrix4x4 applied = Applied();
        EXPECT_NEAR(DepthAt(applied, 0.5f), -1.0f, 1e-5f);
        EXPECT_NEAR(DepthAt(applied, 100.0f), 1.0f, 1e-5f);
    }
    // Fully parallel: a point keeps its place on screen at any depth, and the focus plane its size.
    const Matrix4x4 own = Own();
    // The loop left the blend at 1, so this matrix is fully parallel. The own matrix had to be
    // read first, because reading it takes the edit off the camera.
    const Matrix4x4 flat = Applied();
    // Depth 30 is the focus distance, where both projections divide by w = 30. At depth 60 the
    // camera's own projection would halve x, while the parallel one keeps it.
    const Vector3 atFocus = flat.MultiplyPoint(Vector3{3.0f, 2.0f, -30.0f});
    EXPECT_FLOAT_EQ(atFocus.x, own.MultiplyPoint(Vector3{3.0f, 2.0f, -30.0f}).x);
    EXPECT_FLOAT_EQ(flat.MultiplyPoint(Vector3{3.0f, 2.0f, -60.0f}).x, atFocus.x);
}

TEST_F(CameraProjectionTest, LensShiftFollowsTheAspectUnlessToldAndAnOrthographicCameraKeepsItsDepthRows)
{
    const float aspect = 800.0f / 600.0f;
    m_Controller->lensShift = QuarnEngine::Vector2{0.5f, 0.25f};
    Matrix4x4 applied = Applied();
    // The shift counts in half screens and x is divided by the aspect: 2 * 0.5 / (4 / 3) = 0.75,
    // and 2 * 0.25 = 0.5 for y. With the aspect ignored, x becomes 1.
    EXPECT_FLOAT_EQ(applied.get_Item(0, 2), 1.0f / aspect);
    EXPECT_FLOAT_EQ(applied.get_Item(1, 2), 0.5f);
    m_Controller->shiftIgnoresAspect = true;
    EXPECT_FLOAT_EQ(Applied().get_Item(0, 2), 1.0f);

    m_Camera->set_orthographic(true);
    m_Camera->set_orthographicSize(5.0f);
    const Matrix4x4 own = Own();
    m_Controller->orthographicBlend = 1.0f;
    // Far beyond the far plane at 100, so a focus step that still ran would show as a clamped
    // value at the end.
    m_Controller->focusDistance = 5000.0f;
    applied = Applied();
    // For an orthographic camera the shift is divided by the half height of 5, giving 0.075 and
    // 0.05. shiftIgnoresAspect is still true here, yet x is divided by the aspect all the same.
    EXPECT_FLOAT_EQ(applied.get_Item(0, 2), 0.5f / 5.0f / aspect);
    EXPECT_FLOAT_EQ(applied.get_Item(1, 2), 0.25f / 5.0f);
    for (int32_t column = 2; column < 4; ++column)
    {
        EXPECT_EQ(applied.get_Item(2, column), own.get_Item(2, column)) << column;
        EXPECT_EQ(applied.get_Item(3, column), own.get_Item(3, column)) << column;
    }
    EXPECT_EQ(m_Controller->orthographicBlend, 1.0f) << "no blend step";
    EXPECT_EQ(m_Controller->focusDistance, 5000.0f) << "no focus step";
}

TEST_F(CameraProjectionTest, ConversionsRunThroughTheEditedMatrixWithZeroDepthAndIgnoreTheScreenZ)
{
    // All the edits are on at once, so the conversions are checked against their combined result.
    m_Controller->scale = QuarnEngine::Vector2{1.5f, 1.5f};
    m_Controller->lensShift = QuarnEngine::Vector2{0.1f, -0.2f};
    m_Controller->offset = QuarnEngine::Vector2{0.05f, 0.0f};
    m_Controller->orthographicBlend = 0.5f;
    m_Controller->focusDistance = 15.0f;
    m_Controller->Apply();
    // The point is 15 units ahead of the camera, which is just the focus distance set above.
    const Vector3 world{3.0f, 1.0f, 5.0f};
    const Vector3 screen = m_Controller->WorldToScreenPoint(world);
    const Vector3 viewport = m_Controller->WorldToViewportPoint(world);
    EXPECT_EQ(screen.z, 0.0f);
    EXPECT_EQ(viewport.z, 0.0f);
    EXPECT_FLOAT_EQ(screen.x, viewport.x * 800.0f);
    EXPECT_FLOAT_EQ(screen.y, viewport.y * 600.0f);
    // Built by hand from the camera's two matrices. The result runs from -1 to 1 and is moved to
    // the viewport's 0 to 1.
    const Vector3 ndc = (m_Camera->get_projectionMatrix() * m_Camera->get_worldToCameraMatrix()).MultiplyPoint(world);
    EXPECT_NEAR(viewport.x, (ndc.x + 1.0f) * 0.5f, 1e-6f) << "the camera's edited matrix";

    const QuarnEngine::Ray ray = m_Controller->ScreenPointToRay(Vector3{screen.x, screen.y, 0.0f});
    const QuarnEngine::Ray deep = m_Controller->ScreenPointToRay(Vector3{screen.x, screen.y, 80.0f});
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        EXPECT_EQ(deep.get_origin().get_Item(axis), ray.get_origin().get_Item(axis));
        EXPECT_EQ(deep.get_direction().get_Item(axis), ray.get_direction().get_Item(axis));
    }
    // The ray passes through the world point it was shown from.
    const Vector3 toPoint = world - ray.get_origin();
    // With a direction of unit length, the dot product is how far along the ray the point lies.
    // Stepping that far must land on the point again.
    const float along = Vector3::Dot(toPoint, ray.get_direction());
    EXPECT_NEAR(Vector3::Distance(ray.GetPoint(along), world), 0.0f, 1e-3f);
    EXPECT_NEAR(DepthAt(m_Camera->get_projectionMatrix(), 0.5f), -1.0f, 1e-5f);
}

TEST_F(CameraProjectionTest, WithoutACameraEveryOperationIsANullReference)
{
    Ref<QuarnEngine::GameObject> bare = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("bare"));
    Ref<CameraProjectionController> controller = bare->AddComponent<CameraProjectionController>();
    // Gives true only for a null reference. A body that raises nothing, or another managed
    // exception, gives false.
    const auto raisesNull = [](auto body)
    {
        try
        {
            body();
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            return e.Is<System::NullReferenceException>();
        }
        return false;
    };
    EXPECT_TRUE(raisesNull([&] { controller->Apply(); }));
    EXPECT_TRUE(raisesNull([&] { controller->InitFocusDistance(); }));
    EXPECT_TRUE(raisesNull([&] { controller->WorldToScreenPoint(Vector3{0.0f, 0.0f, 1.0f}); }));
    // Still -1, the value for "not set": the failed calls stopped before they wrote anything to
    // the controller.
    EXPECT_EQ(controller->focusDistance, -1.0f);
    QuarnEngine::Object::DestroyImmediate(bare);
}

TEST_F(CameraProjectionTest, InitFocusDistanceSetsHalfTheClipRangeOnlyWhenNoneIsSet)
{
    m_Controller->InitFocusDistance();
    // Half the length of the range, (100 - 0.5) / 2 = 49.75, and not the point midway between the
    // planes, which would be 50.25.
    EXPECT_FLOAT_EQ(m_Controller->focusDistance, 49.75f);
    m_Controller->focusDistance = 12.0f;
    m_Controller->InitFocusDistance();
    EXPECT_FLOAT_EQ(m_Controller->focusDistance, 12.0f);
}

TEST_F(CameraProjectionTest, DisabledTheCameraDrawsWithItsOwnProjectionAndEnabledAgainTheEditedOne)
{
    const Matrix4x4 own = Own();
    m_Controller->scale = QuarnEngine::Vector2{2.0f, 2.0f};
    m_Controller->Apply();
    m_Controller->set_enabled(false);
    // Disabling alone puts the camera's own matrix back; no Apply or Refresh is called in between.
    EXPECT_EQ(m_Camera->get_projectionMatrix().get_Item(0, 0), own.get_Item(0, 0));
    m_Controller->set_enabled(true);
    m_Controller->Refresh();
    EXPECT_FLOAT_EQ(m_Camera->get_projectionMatrix().get_Item(0, 0), 2.0f * own.get_Item(0, 0));
}

TEST_F(CameraProjectionTest, ADestroyedCameraIsLookedUpAgainOnTheObject)
{
    m_Controller->Apply();
    // The controller has already found this camera and copied its matrix, so both must be replaced
    // once it is gone.
    QuarnEngine::Object::DestroyImmediate(m_Camera);
    m_Camera = m_Object->AddComponent<QuarnEngine::Camera>();
    // A different lens tells the cameras apart: element (1, 1) is 1 at 90 degrees and about 1.732
    // at 60. A stale copy would give 3.464 after scaling instead of 2.
    m_Camera->set_fieldOfView(90.0f);
    const Matrix4x4 own = Own();
    m_Controller->scale = QuarnEngine::Vector2{2.0f, 2.0f};
    m_Controller->Apply();
    EXPECT_FLOAT_EQ(m_Camera->get_projectionMatrix().get_Item(1, 1), 2.0f * own.get_Item(1, 1));
    EXPECT_EQ(m_Controller->targetCamera.Get(), m_Camera.Get());
}
} // namespace AudioToolkitTests
