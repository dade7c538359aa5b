// The constant-size UI billboard against a main camera: the element faces the camera and keeps one size
// on screen at depths 5, 10 and 40 (projected through the camera here), is mirrored behind it, keeps its
// rotation and scale without a main camera, and gives the graphics below it at start one shared copy of
// the UI's default material drawn without the depth test, while graphics added later keep their own.
#include "Libraries/Diagnostics/Components/ConstantSizeBillboard.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace DiagnosticsTests
{
using OstrevanDiagnostics::ConstantSizeBillboard;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

// The engine's tag of the main camera.
constexpr uint16_t kMainCameraTag = 5;

// A fixed screen size makes the projected widths independent of any real window.
Vector2f TestScreen()
{
    return Vector2f(800.0f, 600.0f);
}

class ConstantSizeBillboardTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // The previous screen size source is kept so that TearDown can put it back. The scale of 0.1
    // is the factor behind the expected sizes in the tests: an element at depth 5 should be scaled
    // to 0.5.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_PreviousSource = SetCameraScreenSizeSource(&TestScreen);
        m_Element = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("marker"));
        m_Billboard = m_Element->AddComponent<ConstantSizeBillboard>();
        m_Billboard->scale = 0.1f;
    }
    // The objects go while the fixture and the test's screen size are still in place; the previous
    // source returns last. The camera object exists only in tests that called MainCamera.
    void TearDown() override
    {
        QuarnEngine::Object::DestroyImmediate(m_Element);
        if (m_CameraObject)
            QuarnEngine::Object::DestroyImmediate(m_CameraObject);
        ScriptAPIFixture::TearDown();
        SetCameraScreenSizeSource(m_PreviousSource);
    }
    // Creates the camera on demand, so that a test can first check the behaviour without one. Call
    // it once per test: TearDown destroys only the object held in m_CameraObject.
    Ref<QuarnEngine::Camera> MainCamera()
    {
        m_CameraObject = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("main camera"));
        m_CameraObject->SetActive(false);
        // A tagged object joins the tagged list on activation.
        static_cast<::GameObject*>(m_CameraObject->GetCachedPtr())->SetTag(kMainCameraTag);
        m_CameraObject->SetActive(true);
        return m_CameraObject->AddComponent<QuarnEngine::Camera>();
    }
    Vector3 Scale() { return m_Element->get_transform()->get_localScale(); }

    CameraScreenSizeSource m_PreviousSource = nullptr;
    Ref<QuarnEngine::GameObject> m_Element;
    Ref<QuarnEngine::GameObject> m_CameraObject;
    Ref<ConstantSizeBillboard> m_Billboard;
};

// Perspective shrinks an object in proportion to its depth, so a scale that grows with depth
// should cancel that out and leave the projected width unchanged.
TEST_F(ConstantSizeBillboardTest, TheElementKeepsOneSizeOnScreenAtEveryDepth)
{
    const Ref<QuarnEngine::Camera> camera = MainCamera();
    camera->get_transform()->set_position(Vector3{1.0f, 2.0f, -3.0f});
    camera->get_transform()->set_rotation(Quaternion::Euler(10.0f, 20.0f, 0.0f));
    const Ref<QuarnEngine::Transform> element = m_Element->get_transform();
    float firstWidth = 0.0f;
    for (float depth : {5.0f, 10.0f, 40.0f})
    {
        SCOPED_TRACE(depth);
        const Ref<QuarnEngine::Transform> view = camera->get_transform();
        const Vector3 eye = view->get_position();
        const Vector3 forward = view->get_forward();
        // Off the view axis, so the depth is not the distance.
        const Vector3 right = view->get_right();
        // The step of one unit to the right is perpendicular to the view direction, so the depth
        // stays 5 while the distance becomes about 5.1. Scaling by distance would give 0.51
        // instead of 0.5 and fail the check below.
        element->set_position(Vector3{eye.x + forward.x * depth + right.x, eye.y + forward.y * depth + right.y,
                                      eye.z + forward.z * depth + right.z});
        m_Billboard->LateUpdate();
        // The expected scales are 0.5, 1 and 4 for the three depths.
        EXPECT_NEAR(Scale().x, 0.1f * depth, 1e-4f);
        // For unit quaternions a dot product of 1 means equal rotations, so the element must match
        // the camera's whole orientation, its roll included.
        EXPECT_NEAR(Quaternion::Dot(element->get_rotation(), view->get_rotation()), 1.0f, 1e-5f) << "facing the camera";
        // The element's unit width, scaled, projected.
        const Vector3 centre = element->get_position();
        const Vector3 side = element->get_right();
        const float half = Scale().x * 0.5f;
        // The two ends lie half a scaled unit to each side of the centre along the element's own
        // right axis. As the element is parallel to the image plane, both have the same depth.
        const Vector3 a = camera->WorldToScreenPoint(
            Vector3{centre.x - side.x * half, centre.y - side.y * half, centre.z - side.z * half});
        const Vector3 b = camera->WorldToScreenPoint(
            Vector3{centre.x + side.x * half, centre.y + side.y * half, centre.z + side.z * half});
        const float width = std::hypot(b.x - a.x, b.y - a.y);
        // Zero marks the first pass, which sets the reference width and so compares with itself;
        // the two later depths do the real checking.
        if (firstWidth == 0.0f)
            firstWidth = width;
        EXPECT_NEAR(width, firstWidth, firstWidth * 1e-3f);
    }
    // Without this, widths that all came out as zero would pass every comparison above.
    EXPECT_GT(firstWidth, 1.0f);
}

TEST_F(ConstantSizeBillboardTest, BehindTheCameraTheScaleIsNegativeAndWithoutOneItStays)
{
    // The scale of 3 and the turn of 45 degrees are values the billboard would overwrite if it
    // acted, so finding them unchanged shows that it did nothing.
    m_Element->get_transform()->set_localScale(Vector3{3.0f, 3.0f, 3.0f});
    m_Element->get_transform()->set_rotation(Quaternion::Euler(0.0f, 45.0f, 0.0f));
    m_Billboard->LateUpdate();
    EXPECT_FLOAT_EQ(Scale().x, 3.0f) << "no main camera: nothing changes";
    EXPECT_NEAR(m_Element->get_transform()->get_eulerAngles().y, 45.0f, 1e-3f);

    MainCamera();
    // The new camera stands at the origin looking along positive z, so this point has depth -5 and
    // the scale becomes 0.1 * -5 = -0.5.
    m_Element->get_transform()->set_position(Vector3{0.0f, 0.0f, -5.0f});
    m_Billboard->LateUpdate();
    EXPECT_NEAR(Scale().x, -0.5f, 1e-5f);
    EXPECT_NEAR(Scale().z, -0.5f, 1e-5f);
}

TEST_F(ConstantSizeBillboardTest, GraphicsBelowAtStartShareTheOverlayMaterialAndLaterOnesKeepTheirOwn)
{
    const Ref<QuarnEngine::GameObject> label =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("label"));
    // The label must be a child before Start runs, because Start is what hands out the shared
    // material. One image sits on the child and one on the element itself, so both places are
    // covered.
    label->get_transform()->SetParent(m_Element->get_transform());
    const Ref<QuarnEngine::UI::Image> first = label->AddComponent<QuarnEngine::UI::Image>();
    const Ref<QuarnEngine::UI::Image> own = m_Element->AddComponent<QuarnEngine::UI::Image>();
    m_Billboard->Start();
    const Ref<QuarnEngine::Material> overlay = m_Billboard->get_OverlayMaterial();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(first->get_material() == overlay);
    EXPECT_TRUE(own->get_material() == overlay);
    // Being a separate material matters: changing the depth test on the default itself would
    // affect other UI that uses it.
    EXPECT_FALSE(overlay == QuarnEngine::Canvas::GetDefaultCanvasMaterial()) << "a copy of the default";
    EXPECT_FLOAT_EQ(overlay->GetFloat(QuarnEngine::Shader::PropertyToID(
                        System::String::FromUtf8(ConstantSizeBillboard::kDepthTestProperty))),
                    8.0f);

    // This image joins after Start, which is not called again, so it must not have received the
    // overlay material. As a child of the element it is destroyed along with it in TearDown.
    const Ref<QuarnEngine::GameObject> later =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("later"));
    later->get_transform()->SetParent(m_Element->get_transform());
    const Ref<QuarnEngine::UI::Image> added = later->AddComponent<QuarnEngine::UI::Image>();
    EXPECT_FALSE(added->get_material() == overlay);
}
} // namespace DiagnosticsTests
