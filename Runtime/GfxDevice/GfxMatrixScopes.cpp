/*
 * Derives six frustum planes from a matrix's rows and keeps the device's built-in clip planes in
 * step with its matrices. Both scope classes copy matrices on construction; their destructors
 * write them back through the device's setters and then recompute the planes from what the device
 * holds, so the planes themselves are not saved.
 */
#include "Runtime/GfxDevice/GfxMatrixScopes.h"

#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxViewProjectionScope.h"
#include "Runtime/Math/MatrixOperations.h"

#include <cmath>

namespace GfxMatrixScopesCpp
{
Vector4f Row(const Matrix4x4f& m, int row)
{
    return Vector4f(m.Get(row, 0), m.Get(row, 1), m.Get(row, 2), m.Get(row, 3));
}

Vector4f Normalized(const Vector4f& plane)
{
    // Only x, y and z set the length, but w is scaled too, so n.p + d becomes a distance: (0, 0,
    // 2, 6) becomes (0, 0, 1, 3). A zero normal comes back unchanged instead of dividing by zero.
    const float length = std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
    if (length <= 0.0f)
        return plane;
    const float inverse = 1.0f / length;
    return Vector4f(plane.x * inverse, plane.y * inverse, plane.z * inverse, plane.w * inverse);
}

// Scaling by the largest component first keeps the squared length of a far plane with huge
// coefficients (an infinite or near-infinite projection) from overflowing.
Vector4f NormalizedSafe(const Vector4f& plane)
{
    constexpr float kZero = 1e-16f;
    float x = std::fabs(plane.x) <= kZero ? 0.0f : plane.x;
    float y = std::fabs(plane.y) <= kZero ? 0.0f : plane.y;
    float z = std::fabs(plane.z) <= kZero ? 0.0f : plane.z;
    const float largest = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
    if (largest <= 0.0f)
        return Vector4f(x, y, z, plane.w);
    const float scale = 1.0f / largest;
    x *= scale;
    y *= scale;
    z *= scale;
    const float inverse = 1.0f / std::sqrt(x * x + y * y + z * z);
    // w takes both factors because x, y and z are already scaled: (0, 0, 4, 8) gives scale 0.25,
    // inverse 1 and w 2.
    return Vector4f(x * inverse, y * inverse, z * inverse, plane.w * scale * inverse);
}

void Extract(const Matrix4x4f& matrix, Vector4f (&planes)[6], bool safeFar)
{
    const Vector4f r0 = Row(matrix, 0);
    const Vector4f r1 = Row(matrix, 1);
    const Vector4f r2 = Row(matrix, 2);
    const Vector4f r3 = Row(matrix, 3);
    // For a clip position matrix * p, inside means -w <= x <= w. Row 3 plus row 0 dotted with p is
    // w + x, the left plane; the difference is the right one. The near plane r3 + r2 likewise
    // takes clip z to start at -w, not 0.
    planes[0] = Normalized(r3 + r0);
    planes[1] = Normalized(r3 - r0);
    planes[2] = Normalized(r3 + r1);
    planes[3] = Normalized(r3 - r1);
    planes[4] = Normalized(r3 + r2);
    planes[5] = safeFar ? NormalizedSafe(r3 - r2) : Normalized(r3 - r2);
}
} // namespace GfxMatrixScopesCpp

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Vector4f (&planes)[6])
{
    GfxMatrixScopesCpp::Extract(matrix, planes, false);
}

void ExtractProjectionPlanesSafeFar(const Matrix4x4f& matrix, Vector4f (&planes)[6])
{
    GfxMatrixScopesCpp::Extract(matrix, planes, true);
}

void UpdateViewProjectionAndFrustumPlanes(GfxDevice& device)
{
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(device.GetProjectionMatrix(), device.GetViewMatrix(), &viewProjection);
    Vector4f planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    for (int i = 0; i < 6; ++i)
        device.SetBuiltinParamVector(kShaderVecCameraWorldClipPlanes0 + i, planes[i]);
}

// The caller's projection is what is saved: setting it recomputes the device projection from it, so
// restoring the device form would convert it twice.
SavedDeviceMatrices::SavedDeviceMatrices(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

SavedDeviceMatrices::~SavedDeviceMatrices()
{
    // Setting the view resets the world matrix, so the world matrix must go back after this call.
    RestoreViewProjection(m_Device, m_View, m_Projection);
    m_Device.SetWorldMatrix(m_World);
    UpdateViewProjectionAndFrustumPlanes(m_Device);
}

SavedViewProjection::SavedViewProjection(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

SavedViewProjection::~SavedViewProjection()
{
    // The world matrix is not saved here, so it is left at the identity that setting the view
    // gives it.
    RestoreViewProjection(m_Device, m_View, m_Projection);
    UpdateViewProjectionAndFrustumPlanes(m_Device);
}
