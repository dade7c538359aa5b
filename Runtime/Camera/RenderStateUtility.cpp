/*
 * Sets the device's projection, view and viewport for drawing in pixel or unit coordinates,
 * derives shader built-ins from a view matrix, and converts points between world space and pixels.
 * The built-ins have an order: UpdateCameraDerivedBuiltins writes the camera position into the
 * device, and UpdateBillboardCameraParams reads it back from there. ProjectPoint and
 * UnprojectPoint work from their arguments alone and measure depth as distance along the camera's
 * facing direction, not as clip-space depth.
 */
#include "Runtime/Camera/RenderStateUtility.h"

#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/BillboardParams.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <cmath>

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView)
{
    Matrix4x4f projection;
    projection.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    if (setView)
        device.SetViewMatrix(Matrix4x4f());
}

void LoadOrthoMatrix(GfxDevice& device, float nearPlane, float farPlane)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f());
}

void SetupPixelCorrectCoordinates(int32_t)
{
    const ScreenManager& screen = GetScreenManager();
    const Rectf rect(0.0f, 0.0f, static_cast<float>(screen.GetWidth()), static_cast<float>(screen.GetHeight()));
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(RectToPixelRect(rect));
    LoadPixelMatrix(rect, device, true);
}

void SetViewportFromRect(const Rectf& rect)
{
    GetGfxDevice().SetViewport(RectToPixelRect(rect));
}

RectInt RectToPixelRect(const Rectf& rect)
{
    RectInt pixels;
    pixels.x = static_cast<int32_t>(std::floor(rect.x + 0.5f));
    pixels.y = static_cast<int32_t>(std::floor(rect.y + 0.5f));
    // The size comes from the rounded far edge, not from rounding the width, so rects that share
    // an edge meet without a gap or overlap. With x 0 and width 10.4 the sum 10.9 is cut to 10,
    // giving width 10; a neighbour at 10.4 with width 9.6 starts at 10, ends at 20 and is also 10
    // wide.
    pixels.width = static_cast<int32_t>(rect.x + rect.width + 0.5f) - pixels.x;
    pixels.height = static_cast<int32_t>(rect.y + rect.height + 0.5f) - pixels.y;
    return pixels;
}

Matrix4x4f SetCameraSpaceBuiltins(GfxDevice& device, const Matrix4x4f& view)
{
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f worldToCamera;
    MultiplyMatrices4x4(flipZ, view, &worldToCamera);
    Matrix4x4f cameraToWorld;
    // The affine inverse requires a view without a projection part. Negating z leaves the camera's
    // origin where it was, so the camera position can be read straight from this matrix.
    InvertAffineMatrix(worldToCamera, &cameraToWorld);
    device.SetBuiltinParamMatrix(kShaderMatWorldToCamera, worldToCamera);
    device.SetBuiltinParamMatrix(kShaderMatCameraToWorld, cameraToWorld);
    return cameraToWorld;
}

void UpdateCameraDerivedBuiltins(GfxDevice& device)
{
    const Vector3f position = SetCameraSpaceBuiltins(device, device.GetViewMatrix()).GetPosition();
    device.SetBuiltinParamVector(kShaderVecWorldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));
    UpdateViewProjectionAndFrustumPlanes(device);
}

void UpdateBillboardCameraParams(GfxDevice& device, ShaderPassContext& context)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool faceCameraPosition = quality != nullptr && quality->GetCurrent().billboardsFaceCameraPosition;
    // The position is the stored built-in, not one derived from the view matrix, so it must have
    // been written for the current view before this call.
    const Vector4f position = device.GetBuiltinParamVector(kShaderVecWorldSpaceCameraPos);
    SetBillboardParams(context.keywords, device, faceCameraPosition, device.GetViewMatrix(),
                       Vector3f(position.x, position.y, position.z));
}

ScopedStereoSuspend::ScopedStereoSuspend(GfxDevice& device) : m_Device(device)
{
    const int32_t mode = device.GetStereoRenderMode();
    // In other modes m_SuspendedMode stays 0 and the destructor leaves the device alone. A nested
    // scope finds mode 0 and does nothing, so the outermost one restores.
    if (mode == 2 || mode == 3)
    {
        m_SuspendedMode = mode;
        device.SetStereoRenderMode(0);
    }
}

ScopedStereoSuspend::~ScopedStereoSuspend()
{
    if (m_SuspendedMode != 0)
        m_Device.SetStereoRenderMode(m_SuspendedMode);
}

bool ProjectPoint(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                  const Rectf& viewport, Vector3f& out)
{
    const float w = worldToClip.Get(3, 0) * point.x + worldToClip.Get(3, 1) * point.y +
                    worldToClip.Get(3, 2) * point.z + worldToClip.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const float clipX = worldToClip.Get(0, 0) * point.x + worldToClip.Get(0, 1) * point.y +
                        worldToClip.Get(0, 2) * point.z + worldToClip.Get(0, 3);
    const float clipY = worldToClip.Get(1, 0) * point.x + worldToClip.Get(1, 1) * point.y +
                        worldToClip.Get(1, 2) * point.z + worldToClip.Get(1, 3);
    const float inverseW = 1.0f / w;
    // Maps -1 .. 1 to the viewport: a clip x of 0.5 after the divide, with viewport x 100 and
    // width 800, gives 1.5 * 800 * 0.5 + 100 = 700.
    out.x = (clipX * inverseW + 1.0f) * viewport.width * 0.5f + viewport.x;
    out.y = (clipY * inverseW + 1.0f) * viewport.height * 0.5f + viewport.y;
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    const Vector3f axisZ = cameraToWorld.GetAxis(2);
    // Here the camera looks along its negative z axis, unlike in the matrix SetCameraSpaceBuiltins
    // returns. A point behind the camera still returns true, with a negative out.z. Since out.x
    // and out.y are already written, out must not be the same object as point.
    const Vector3f delta = point - cameraPosition;
    out.z = -(delta.x * axisZ.x + delta.y * axisZ.y + delta.z * axisZ.z);
    return true;
}

bool UnprojectPoint(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                    const RectInt& viewport, Vector3f& out)
{
    out = Vector3f(0.0f, 0.0f, 0.0f);
    if (viewport.width == 0 || viewport.height == 0)
        return false;
    const float nx = 2.0f * (point.x - static_cast<float>(viewport.x)) / static_cast<float>(viewport.width) - 1.0f;
    const float ny = 2.0f * (point.y - static_cast<float>(viewport.y)) / static_cast<float>(viewport.height) - 1.0f;
    // Any usable depth would do: it only picks a point on the pixel's line of sight, which is
    // moved to point.z at the end.
    const float nz = 0.95f;
    const float w = clipToWorld.Get(3, 0) * nx + clipToWorld.Get(3, 1) * ny + clipToWorld.Get(3, 2) * nz +
                    clipToWorld.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return false;
    const float inverseW = 1.0f / w;
    const Vector3f unprojected(
        (clipToWorld.Get(0, 0) * nx + clipToWorld.Get(0, 1) * ny + clipToWorld.Get(0, 2) * nz + clipToWorld.Get(0, 3)) * inverseW,
        (clipToWorld.Get(1, 0) * nx + clipToWorld.Get(1, 1) * ny + clipToWorld.Get(1, 2) * nz + clipToWorld.Get(1, 3)) * inverseW,
        (clipToWorld.Get(2, 0) * nx + clipToWorld.Get(2, 1) * ny + clipToWorld.Get(2, 2) * nz + clipToWorld.Get(2, 3)) * inverseW);
    const Vector3f cameraPosition = cameraToWorld.GetPosition();
    const Vector3f forward = -cameraToWorld.GetAxis(2);
    const Vector3f delta = unprojected - cameraPosition;
    const float distance = delta.x * forward.x + delta.y * forward.y + delta.z * forward.z;
    if (std::fabs(distance) < 1e-6f)
        return false;
    // A bottom row other than (0, 0, 0, 1) makes w vary with the input, which marks a perspective
    // projection.
    const bool perspective = clipToWorld.Get(3, 0) != 0.0f || clipToWorld.Get(3, 1) != 0.0f ||
                             clipToWorld.Get(3, 2) != 0.0f || clipToWorld.Get(3, 3) != 1.0f;
    // Perspective rays meet at the camera, so the offset is scaled: distance 20 and point.z 5 give
    // a factor of 0.25. Orthographic rays are parallel, so the point slides along forward by 5 -
    // 20 = -15 instead.
    if (perspective)
        out = cameraPosition + delta * (point.z / distance);
    else
        out = unprojected + forward * (point.z - distance);
    return true;
}
