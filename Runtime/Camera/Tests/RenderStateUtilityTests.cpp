/*
 * Checks the geometry helpers and save scopes of RenderStateUtility on the CPU: rectangles to
 * pixels, projection matrices to clip planes, world points to screen and back, and device state
 * put back when a scope ends. The geometry tests compare against numbers worked out by hand or
 * against a round trip. The scope tests run on a null device subclass that logs each matrix setter
 * before passing it on, so both the order of the restoring calls and the values left behind can be
 * checked.
 */
#include "Runtime/Camera/RenderStateUtility.h"

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(RenderStateUtility, RectToPixelRectRoundsTheEdgesWhenConverted)
{
    struct Case
    {
        Rectf rect;
        RectInt pixels;
    };
    // The near and far edges are rounded and the size is their difference. In the first case x
    // runs from 0.4 to 10.6, giving 0 and 11, so the width is 11, where rounding 10.2 itself would
    // give 10. In the last case halves go up: 0.5 and 1.5 become 1 and 2, which keeps the width at
    // 1.
    const Case cases[] = {
        {Rectf(0.4f, 0.6f, 10.2f, 10.2f), RectInt{0, 1, 11, 10}},
        {Rectf(-0.6f, 0.0f, 2.0f, 2.0f), RectInt{-1, 0, 2, 2}},
        {Rectf(0.5f, 1.5f, 1.0f, 1.0f), RectInt{1, 2, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height);
        const RectInt pixels = RectToPixelRect(c.rect);
        EXPECT_EQ(pixels, c.pixels);
    }
}

TEST(RenderStateUtility, PlanesOfAnOrthographicMatrixBoundItsBoxWhenExtracted)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 10.0f);
    Vector4f planes[6];
    ExtractProjectionPlanes(ortho, planes);
    Vector4f safe[6];
    ExtractProjectionPlanesSafeFar(ortho, safe);
    // An orthographic matrix has an ordinary finite far plane, so both extractors must agree on
    // it. Unit normals make w a distance in world units.
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::sqrt(planes[i].x * planes[i].x + planes[i].y * planes[i].y + planes[i].z * planes[i].z), 1.0f, 1e-5f);
        EXPECT_NEAR(safe[i].w, planes[i].w, 1e-4f);
    }
    // The view looks down -Z: points at z in [-10, -0.5] and inside x, y are inside.
    const Vector4f* all = planes;
    // A zero extent turns each box into a point, so the limits are tested exactly. Each failing
    // point crosses a single plane: x = 2.1 the right one, z = -10.1 the far one, z = -0.4 the
    // near one.
    EXPECT_TRUE(IsAABBInsidePlanes(AABB(Vector3f(0, 0, -5), Vector3f(0, 0, 0)), all, 6));
    EXPECT_TRUE(IsAABBInsidePlanes(AABB(Vector3f(1.99f, 0.99f, -9.99f), Vector3f(0, 0, 0)), all, 6));
    EXPECT_FALSE(IsAABBInsidePlanes(AABB(Vector3f(2.1f, 0, -5), Vector3f(0, 0, 0)), all, 6));
    EXPECT_FALSE(IsAABBInsidePlanes(AABB(Vector3f(0, 0, -10.1f), Vector3f(0, 0, 0)), all, 6));
    EXPECT_FALSE(IsAABBInsidePlanes(AABB(Vector3f(0, 0, -0.4f), Vector3f(0, 0, 0)), all, 6));
    // The far normal points inwards, along +Z, so z + w is zero at z = -10 and w is +10.
    EXPECT_NEAR(planes[kCameraFarPlane].w, 10.0f, 1e-4f);
}

TEST(RenderStateUtility, ProjectPointFailsWhenThePointLiesOnTheCameraPlane)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    const Matrix4x4f cameraToWorld; // at the origin, looking down -Z
    const Rectf viewport(0, 0, 200, 100);
    // Starts nonzero so that the zeros written on failure can be told from an untouched output.
    Vector3f out(1, 1, 1);
    // At z = 0 the perspective w is 0, so there is nothing to divide by, whatever x and y are.
    EXPECT_FALSE(ProjectPoint(Vector3f(3, 2, 0), cameraToWorld, projection, viewport, out));
    EXPECT_EQ(out, Vector3f(0, 0, 0));
    // A point on the view axis lands in the middle of the 200 by 100 viewport. The returned z is
    // the distance in front of the camera, not a normalized depth.
    ASSERT_TRUE(ProjectPoint(Vector3f(0, 0, -5), cameraToWorld, projection, viewport, out));
    EXPECT_NEAR(out.x, 100.0f, 1e-3f);
    EXPECT_NEAR(out.y, 50.0f, 1e-3f);
    EXPECT_NEAR(out.z, 5.0f, 1e-5f);
}

namespace
{
// The null device, noting the order of the matrix setters.
class MatrixOrderDevice : public GfxDeviceNull
{
public:
    MatrixOrderDevice() : GfxDeviceNull(kGfxRendererNull) {}
    // Each override forwards after logging, because the tests also read the matrices back through
    // the getters.
    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        m_Calls += "world ";
        GfxDeviceNull::SetWorldMatrix(matrix);
    }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        m_Calls += "view ";
        GfxDeviceNull::SetViewMatrix(matrix);
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        m_Calls += "projection ";
        GfxDeviceNull::SetProjectionMatrix(matrix);
    }
    std::string m_Calls;
};

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f matrix;
    // Elements 12 to 14 are the translation in column-major order. The rest keeps the default
    // constructor's values, which these tests rely on being the identity.
    matrix[12] = x;
    matrix[13] = y;
    matrix[14] = z;
    return matrix;
}

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // There is no tolerance: a restored matrix has to hold the saved values themselves, not a
    // close recomputation.
    for (int i = 0; i < 16; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace

TEST(RenderStateUtility, SavedDeviceMatricesRestoreProjectionThenViewThenWorldWhenTheScopeEnds)
{
    MatrixOrderDevice device;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Translation(0, 0, -5));
    device.SetWorldMatrix(Translation(1, 2, 3));
    {
        SavedDeviceMatrices saved(device);
        LoadPixelMatrix(Rectf(10, 20, 300, 200), device, true);
        device.SetWorldMatrix(Translation(9, 9, 9));
        Matrix4x4f pixel;
        // The rectangle is a position and a size, so the bounds are 10 to 10 + 300 and 20 to 20 +
        // 200.
        pixel.SetOrtho(10, 310, 20, 220, -1, 100);
        EXPECT_TRUE(SameMatrix(device.GetProjectionMatrix(), pixel));
        EXPECT_TRUE(SameMatrix(device.GetViewMatrix(), Matrix4x4f()));
        // Cleared as the last step of the scope, so the log then holds only what the destructor of
        // the saved state calls.
        device.m_Calls.clear();
    }
    EXPECT_EQ(device.m_Calls, "projection view world ");
    EXPECT_TRUE(SameMatrix(device.GetProjectionMatrix(), projection));
    EXPECT_TRUE(SameMatrix(device.GetViewMatrix(), Translation(0, 0, -5)));
    EXPECT_TRUE(SameMatrix(device.GetWorldMatrix(), Translation(1, 2, 3)));
    // The frustum planes of projection x view went to the built-in camera clip planes.
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(projection, Translation(0, 0, -5), &viewProjection);
    Vector4f planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    for (int i = 0; i < 6; ++i)
    {
        // The six planes occupy consecutive parameter slots, in the order the extractor writes
        // them.
        const Vector4f& stored = device.GetBuiltinParamVector(kShaderVecCameraWorldClipPlanes0 + i);
        EXPECT_EQ(stored.x, planes[i].x);
        EXPECT_EQ(stored.w, planes[i].w);
    }

    device.m_Calls.clear();
    {
        SavedViewProjection saved(device);
        LoadOrthoMatrix(device, -1.0f, 1.0f);
        device.m_Calls.clear();
    }
    // No "world" entry: this scope restores two matrices and does not set the world matrix.
    EXPECT_EQ(device.m_Calls, "projection view ");
    EXPECT_TRUE(SameMatrix(device.GetProjectionMatrix(), projection));
}

TEST(RenderStateUtility, StereoSuspendSwitchesSinglePassOffOnlyWhenItIsOn)
{
    MatrixOrderDevice device;
    for (int32_t mode : {0, 1, 2, 3})
    {
        SCOPED_TRACE(mode);
        device.SetStereoRenderMode(mode);
        // The expectation is built on the mode the device reports, not on the one requested.
        // Reported modes 2 and 3 must read 0 inside the scope, while 0 and 1 pass through
        // unchanged.
        const int32_t before = device.GetStereoRenderMode();
        {
            ScopedStereoSuspend suspend(device);
            EXPECT_EQ(device.GetStereoRenderMode(), before >= 2 ? 0 : before);
        }
        EXPECT_EQ(device.GetStereoRenderMode(), before);
    }
}

TEST(RenderStateUtility, UnprojectPointReturnsTheProjectedPointWhenPerspectiveOrOrthographic)
{
    const Matrix4x4f cameraToWorld; // at the origin, looking down -Z in camera space
    for (bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic);
        Matrix4x4f projection;
        if (orthographic)
            projection.SetOrtho(-4.0f, 4.0f, -2.0f, 2.0f, 0.3f, 100.0f);
        else
            projection.SetPerspective(60.0f, 2.0f, 0.3f, 100.0f);
        Matrix4x4f clipToWorld;
        // With the camera transform left at the identity, world to clip is the projection alone,
        // so its inverse is already clip to world.
        ASSERT_TRUE(InvertMatrix4x4Full(projection, &clipToWorld));
        const Vector3f world(0.7f, -0.4f, -6.0f);
        Vector3f screen;
        ASSERT_TRUE(ProjectPoint(world, cameraToWorld, projection, Rectf(0, 0, 200, 100), screen));
        Vector3f back;
        ASSERT_TRUE(UnprojectPoint(screen, cameraToWorld, clipToWorld, RectInt{0, 0, 200, 100}, back));
        EXPECT_NEAR(back.x, world.x, 1e-3f);
        EXPECT_NEAR(back.y, world.y, 1e-3f);
        EXPECT_NEAR(back.z, world.z, 1e-3f);
    }
    Vector3f out(1, 1, 1);
    // A viewport of zero width gives no way to turn a pixel x into a clip x, so the call fails and
    // zeroes its output.
    EXPECT_FALSE(UnprojectPoint(Vector3f(10, 10, 5), cameraToWorld, Matrix4x4f(), RectInt{0, 0, 0, 100}, out));
    EXPECT_EQ(out, Vector3f(0, 0, 0));
}
