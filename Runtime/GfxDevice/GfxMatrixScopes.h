#pragma once
// The device's matrix state beyond its own setters: the frustum planes of a matrix, the built-in camera
// clip planes that follow the current view and projection, and scopes that save the device matrices
// and put them back with those planes. Kept with the device, so that code below the camera layer (the
// reflection probes' cube processing) saves and restores matrices as the render loops do.
//
// Threads: the thread that owns the device; the plane extraction on any thread.
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

class GfxDevice;

// Left, right, bottom, top, near, far (index 5), each normalised; inside when n.p + d >= 0.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Vector4f (&planes)[6]);
// The same with the far plane normalised robustly (components of at most 1e-16 count as 0).
void ExtractProjectionPlanesSafeFar(const Matrix4x4f& matrix, Vector4f (&planes)[6]);
// Stores the six planes of projection x view in the device's built-in camera clip planes.
void UpdateViewProjectionAndFrustumPlanes(GfxDevice& device);

// Restores the device's projection, then view, then world matrix when the scope ends.
class SavedDeviceMatrices
{
public:
    explicit SavedDeviceMatrices(GfxDevice& device);
    ~SavedDeviceMatrices();
    SavedDeviceMatrices(const SavedDeviceMatrices&) = delete;
    SavedDeviceMatrices& operator=(const SavedDeviceMatrices&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Restores the device's projection, then view matrix (RestoreViewProjection) when the scope ends.
class SavedViewProjection
{
public:
    explicit SavedViewProjection(GfxDevice& device);
    ~SavedViewProjection();
    SavedViewProjection(const SavedViewProjection&) = delete;
    SavedViewProjection& operator=(const SavedViewProjection&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
