#pragma once
// Small operations on the graphics device's matrix and viewport state and on view matrices: pixel and
// orthographic projections, whole-pixel rectangles, the camera built-ins of a view, and point projection for
// cameras. The frustum planes and the scoped save and restore of the device matrices are the device's
// (GfxMatrixScopes.h), which this header brings with it.
//
// Threads: the thread that owns the device (the main thread); the pure functions on any thread.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxMatrixScopes.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

class GfxDevice;
struct ShaderPassContext;

// Projection = orthographic (x .. x + width, y .. y + height, -1 .. 100); the view becomes identity
// when setView.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView);
// Projection = orthographic (0 .. 1, 0 .. 1, near .. far); view = identity.
void LoadOrthoMatrix(GfxDevice& device, float nearPlane, float farPlane);
// The viewport and pixel matrix of the screen (this platform has one display).
void SetupPixelCorrectCoordinates(int32_t display);
void SetViewportFromRect(const Rectf& rect);
// x and y rounded half up; width and height from the rounded far edges.
RectInt RectToPixelRect(const Rectf& rect);

// The built-in world-to-camera (z flipped to face forward) and camera-to-world matrices of a view
// matrix; returns the camera-to-world matrix.
Matrix4x4f SetCameraSpaceBuiltins(GfxDevice& device, const Matrix4x4f& view);
// The camera built-ins that follow from the device's current view and projection: camera position,
// camera-space matrices and frustum planes (for code that set the matrices without a camera).
void UpdateCameraDerivedBuiltins(GfxDevice& device);
// The billboard built-ins and keyword of the device's current view and camera position, facing the
// camera position as the current quality level says.
void UpdateBillboardCameraParams(GfxDevice& device, ShaderPassContext& context);

// Switches a single-pass stereo render mode (2 or 3) off for the scope and back at its end.
class ScopedStereoSuspend
{
public:
    explicit ScopedStereoSuspend(GfxDevice& device);
    ~ScopedStereoSuspend();
    ScopedStereoSuspend(const ScopedStereoSuspend&) = delete;
    ScopedStereoSuspend& operator=(const ScopedStereoSuspend&) = delete;

private:
    GfxDevice& m_Device;
    int32_t m_SuspendedMode = 0;
};

// A world point to screen pixels with z the distance in front of the camera; false and (0, 0, 0) when
// the point lies on the camera plane (|w| <= 1e-7).
bool ProjectPoint(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                  const Rectf& viewport, Vector3f& out);
// A screen point (z: distance in front of the camera) back to the world; false and (0, 0, 0) when it
// cannot be unprojected.
bool UnprojectPoint(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                    const RectInt& viewport, Vector3f& out);
