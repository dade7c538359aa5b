// The camera constants the render set-up writes into the device's built-in parameters, against
// values computed here from their definitions, for perspective and orthographic cameras on the
// screen and on a target texture of another aspect, with conventional and reversed depth.
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/Tests/CameraRenderTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <cmath>

namespace
{
// One tolerance serves the four components: 1e-4 times the sum of the expected magnitudes, and at
// least 1e-4. For (1, 0.3, 1000, 0.001) the sum is about 1001.3, so each component may differ by
// about 0.1.
void ExpectVector(const Vector4f& actual, const Vector4f& expected, const char* what)
{
    SCOPED_TRACE(what);
    const float tolerance = 1e-4f * std::max(1.0f, std::fabs(expected.x) + std::fabs(expected.y) +
                                                      std::fabs(expected.z) + std::fabs(expected.w));
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

void ExpectMatrix(const Matrix4x4f& actual, const Matrix4x4f& expected, const char* what)
{
    SCOPED_TRACE(what);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m_Data[i], expected.m_Data[i], 1e-3f * std::max(1.0f, std::fabs(expected.m_Data[i]))) << i;
}
} // namespace

TEST_F(CameraRenderTest, CameraConstantsEqualTheirDefinitionsForEachKindOfCamera)
{
    struct Case
    {
        const char* what;
        bool orthographic;
        bool target; // a 300 x 100 target texture in place of the 800 x 600 screen
        bool reversedDepth;
        float nearClip;
        float farClip;
    };
    const Case cases[] = {
        {"perspective", false, false, false, 0.3f, 1000.0f},
        {"orthographic", true, false, false, 1.0f, 50.0f},
        {"perspective on a wide target", false, true, false, 0.5f, 200.0f},
        {"orthographic on a wide target, reversed depth", true, true, true, 2.0f, 20.0f},
    };
    // One texture serves both target cases, so it is made before the loop and destroyed after it.
    // Its aspect of 3 differs from the screen's 1.333, which shows up a constant taken from the
    // wrong surface.
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    texture->SetWidth(300);
    texture->SetHeight(100);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GetGraphicsCaps().m_UsesReverseZ = c.reversedDepth;
        // The quaternion is (0, sin 22.5, 0, cos 22.5) in degrees, a turn of 45 degrees about Y.
        // The position is off the origin so that a lost translation shows as well.
        Camera& camera = MakeCamera("A", Vector3f(1, 2, -3), Quaternionf(0.0f, 0.3826834f, 0.0f, 0.9238795f));
        camera.SetOrthographic(c.orthographic);
        camera.SetOrthographicSize(4.0f);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetTargetTexture(c.target ? texture : nullptr);
        const float width = c.target ? 300.0f : 800.0f;
        const float height = c.target ? 100.0f : 600.0f;
        EXPECT_FLOAT_EQ(camera.GetAspect(), width / height);

        // SetupRender is handed these matrices, so they are taken after the last setter; taken
        // earlier they would describe the camera before the change.
        const CameraRenderMatrices matrices = camera.GetRenderMatrices();
        camera.SetupRender(nullptr, matrices, 0);

        const float n = c.nearClip, f = c.farClip;
        ExpectVector(m_Device.GetBuiltinParamVector(kShaderVecWorldSpaceCameraPos), Vector4f(1, 2, -3, 0),
                     "_WorldSpaceCameraPos");
        ExpectVector(m_Device.GetBuiltinParamVector(kShaderVecProjectionParams), Vector4f(1, n, f, 1 / f),
                     "_ProjectionParams");
        ExpectVector(m_Device.GetBuiltinParamVector(kShaderVecScreenParams),
                     Vector4f(width, height, 1 + 1 / width, 1 + 1 / height), "_ScreenParams");
        // These factors turn a depth value d into linear depth, 1 / (x * d + y), from n / f at the
        // near plane to 1 at the far plane. For n = 2 and f = 20, r = 10, x = -9, z = -0.45 and w
        // = 0.5. Conventional depth uses (-9, 10, -0.45, 0.5): d = 0 gives 1 / 10 and d = 1 gives
        // 1. Reversed depth uses (9, 1, 0.45, 0.05), where d = 1 is the near plane and gives 1 /
        // 10.
        const float r = f / n, x = 1 - r, z = x / f, w = r / f;
        ExpectVector(m_Device.GetBuiltinParamVector(kShaderVecZBufferParams),
                     c.reversedDepth ? Vector4f(-x, r + x, -z, w + z) : Vector4f(x, r, z, w), "_ZBufferParams");
        // Half the width is half the height times the aspect: 4 * 300 / 100 = 12 on the target,
        // 5.333 on the screen. Perspective cameras carry the size too; the last component tells
        // the two kinds apart.
        ExpectVector(m_Device.GetBuiltinParamVector(kShaderVecOrthoParams),
                     Vector4f(4.0f * width / height, 4.0f, 0, c.orthographic ? 1.0f : 0.0f), "quarn_OrthoParams");

        // View and projection as loaded, and the camera matrices derived from them.
        ExpectMatrix(m_Device.GetViewMatrix(), camera.GetWorldToCameraMatrix(), "view");
        ExpectMatrix(m_Device.GetProjectionMatrix(), camera.GetProjectionMatrix(), "projection");
        Matrix4x4f worldToCamera = camera.GetWorldToCameraMatrix();
        // Row 2 yields the view-space Z. The view matrix looks down -Z and the shaders' matrix
        // down +Z, so a point 5 units ahead goes from -5 to 5 once the row is negated.
        for (int column = 0; column < 4; ++column)
            worldToCamera.Get(2, column) = -worldToCamera.Get(2, column);
        ExpectMatrix(m_Device.GetBuiltinParamMatrix(kShaderMatWorldToCamera), worldToCamera, "quarn_WorldToCamera");
        // Camera-to-world takes the camera's origin to its position and its +Z (after the flip) forward.
        const Matrix4x4f& cameraToWorld = m_Device.GetBuiltinParamMatrix(kShaderMatCameraToWorld);
        const Vector3f origin = cameraToWorld.MultiplyPoint3(Vector3f(0, 0, 0));
        EXPECT_NEAR(origin.x, 1.0f, 1e-4f);
        EXPECT_NEAR(origin.y, 2.0f, 1e-4f);
        EXPECT_NEAR(origin.z, -3.0f, 1e-4f);
        ExpectMatrix(m_Device.GetBuiltinParamMatrix(kShaderMatCameraProjection), camera.GetProjectionMatrix(),
                     "quarn_CameraProjection");
        Matrix4x4f product;
        MultiplyMatrices4x4(m_Device.GetBuiltinParamMatrix(kShaderMatCameraProjection),
                            m_Device.GetBuiltinParamMatrix(kShaderMatCameraInvProjection), &product);
        ExpectMatrix(product, Matrix4x4f::Identity, "quarn_CameraInvProjection");
        // The near clip plane holds the point just in front of the camera, not the one behind it.
        const Vector4f nearPlane = m_Device.GetBuiltinParamVector(kShaderVecCameraWorldClipPlanes0 + 4);
        // MultiplyVector3 leaves the translation out, so this is a direction, about (0.707, 0,
        // 0.707) for the 45 degree turn.
        const Vector3f forward = cameraToWorld.MultiplyVector3(Vector3f(0, 0, 1));
        // The plane's positive side is the one the camera sees. The far plane in its place would
        // give a positive value for both points and fail the second check.
        const Vector3f inFront = Vector3f(1, 2, -3) + forward * (n + 0.01f);
        const Vector3f behind = Vector3f(1, 2, -3) - forward * 0.01f;
        EXPECT_GT(nearPlane.x * inFront.x + nearPlane.y * inFront.y + nearPlane.z * inFront.z + nearPlane.w, 0.0f);
        EXPECT_LT(nearPlane.x * behind.x + nearPlane.y * behind.y + nearPlane.z * behind.z + nearPlane.w, 0.0f);
    }
    // The last case leaves this global flag set, so it is cleared for the tests that run after
    // this one.
    GetGraphicsCaps().m_UsesReverseZ = false;
    DestroySingleObject(texture);
}

// One camera whose target, screen, viewport and field of view change between renders: each set-up's
// pixel rect and inverse projection follow the change, not a value kept from the render before.
TEST_F(CameraRenderTest, PixelRectAndInverseProjectionFollowEachChangeOfOneCamera)
{
    RenderTexture* wide = Object::Produce<RenderTexture>();
    wide->Reset();
    wide->SetWidth(300);
    wide->SetHeight(100);
    RenderTexture* small = Object::Produce<RenderTexture>();
    small->Reset();
    small->SetWidth(200);
    small->SetHeight(50);
    struct Step
    {
        const char* what;
        RenderTexture* target;
        Vector2f screen;
        Rectf viewport;
        float fieldOfView;
        // The viewport scaled to the target, or to the screen without one: (0.5, 0, 0.5, 1) on 200
        // x 50 gives (100, 0, 100, 50).
        Rectf pixels;
    };
    // Each row differs from the one before in a single input, so a failing row names the change
    // that was not picked up.
    const Step steps[] = {
        {"the screen", nullptr, Vector2f(800, 600), Rectf(0, 0, 1, 1), 60.0f, Rectf(0, 0, 800, 600)},
        {"a wide target", wide, Vector2f(800, 600), Rectf(0, 0, 1, 1), 60.0f, Rectf(0, 0, 300, 100)},
        {"a smaller target", small, Vector2f(800, 600), Rectf(0, 0, 1, 1), 60.0f, Rectf(0, 0, 200, 50)},
        {"half its viewport", small, Vector2f(800, 600), Rectf(0.5f, 0, 0.5f, 1), 60.0f, Rectf(100, 0, 100, 50)},
        {"a wider field of view", small, Vector2f(800, 600), Rectf(0.5f, 0, 0.5f, 1), 90.0f, Rectf(100, 0, 100, 50)},
        {"the screen again", nullptr, Vector2f(800, 600), Rectf(0.5f, 0, 0.5f, 1), 90.0f, Rectf(400, 0, 400, 600)},
        {"a resized screen", nullptr, Vector2f(640, 480), Rectf(0.5f, 0, 0.5f, 1), 90.0f, Rectf(320, 0, 320, 480)},
    };
    // The camera is made once, outside the loop; a new one per step would have nothing left over
    // from the render before.
    Camera& camera = MakeCamera("A", Vector3f(1, 2, -3));
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        SetTestScreenSize(step.screen.x, step.screen.y);
        camera.SetTargetTexture(step.target);
        camera.SetNormalizedViewportRect(step.viewport);
        camera.SetFieldOfView(step.fieldOfView);
        EXPECT_EQ(camera.GetPixelRect(), step.pixels);
        EXPECT_EQ(camera.GetRoundedPixelRect(), step.pixels);

        camera.SetupRender(nullptr, camera.GetRenderMatrices(), 0);
        const Matrix4x4f& projection = m_Device.GetBuiltinParamMatrix(kShaderMatCameraProjection);
        ExpectMatrix(projection, camera.GetProjectionMatrix(), "quarn_CameraProjection");
        // Checked against the field of view itself, since both sides of the comparison above come
        // from the camera's projection: 60 degrees gives 1 / tan 30 = 1.732, 90 degrees gives 1.
        EXPECT_NEAR(projection.Get(1, 1), 1.0f / std::tan(step.fieldOfView * 0.5f * kDeg2Rad), 1e-4f);
        Matrix4x4f product;
        MultiplyMatrices4x4(projection, m_Device.GetBuiltinParamMatrix(kShaderMatCameraInvProjection), &product);
        ExpectMatrix(product, Matrix4x4f::Identity, "quarn_CameraInvProjection");
        // The size here is that of the pixel rect, not of the whole target: 100 x 50 for half the
        // viewport of the 200 x 50 texture.
        const Vector4f screenParams = m_Device.GetBuiltinParamVector(kShaderVecScreenParams);
        EXPECT_FLOAT_EQ(screenParams.x, step.pixels.width);
        EXPECT_FLOAT_EQ(screenParams.y, step.pixels.height);
    }
    // The screen size outlives the loop, so it goes back to the 800 x 600 that the test above
    // counts on.
    SetTestScreenSize(800, 600);
    camera.SetTargetTexture(nullptr);
    DestroySingleObject(small);
    DestroySingleObject(wide);
}
