/*
 * Builds the culling record of a camera for the scriptable render loop. GetCullingParameters first
 * refuses a camera that could draw nothing, then copies the camera's state and derives the
 * matrices, near and far distances and shadow planes from it. Later steps read earlier results
 * from the same record: the pyramid test needs the projection distances and the inverse matrix,
 * and the shadow planes need the view direction and shadow distance.
 */
#include "Runtime/Camera/ScriptableRenderLoop/CameraCullingParameters.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/XRDeviceModule.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"

#include <cmath>

namespace CameraCullingParametersCpp
{
constexpr float kViewportEpsilon = 0.00001f;
constexpr float kLensEpsilon = 0.000001f;
// The near plane's place among the six frustum planes (the far plane follows it).
constexpr int kNearPlane = 4;

bool CanRender(const Camera& camera)
{
    const Rectf viewport = camera.GetNormalizedViewportRect();
    if (!(viewport.width > kViewportEpsilon && viewport.height > kViewportEpsilon))
        return false;
    if (!(viewport.x < 1.0f && viewport.x + viewport.width > 0.0f && viewport.y < 1.0f &&
          viewport.y + viewport.height > 0.0f))
        return false;
    if (!(camera.GetFar() > camera.GetNear()))
        return false;
    if (camera.GetOrthographic())
        return std::fabs(camera.GetOrthographicSize()) >= kLensEpsilon;
    return camera.GetNear() > 0.0f && std::fabs(camera.GetFieldOfView()) >= kLensEpsilon;
}

float Length(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

// A projection from the camera's own lens, for frustums that are no pyramid with their apex at the camera.
Matrix4x4f LensProjection(const Camera& camera, float nearPlane, float farPlane)
{
    Matrix4x4f projection;
    if (camera.GetOrthographic())
    {
        // The size is half the height of the view: size 5 with aspect 2 spans 20 by 10 units.
        const float size = camera.GetOrthographicSize();
        const float width = size * camera.GetAspect();
        projection.SetOrtho(-width, width, -size, size, nearPlane, farPlane);
    }
    else
        projection.SetPerspective(camera.GetFieldOfView(), camera.GetAspect(), nearPlane, farPlane);
    return projection;
}

// A clip-space point through the inverse culling matrix, with the perspective divide.
Vector3f FromClip(const Matrix4x4f& inverse, float x, float y, float z)
{
    // The fourth row gives w, which the affine multiply below leaves out. When w is almost zero
    // the point is returned undivided, to avoid an infinite result.
    const float w = inverse.Get(3, 0) * x + inverse.Get(3, 1) * y + inverse.Get(3, 2) * z + inverse.Get(3, 3);
    const Vector3f point = inverse.MultiplyPoint3(Vector3f(x, y, z));
    return std::fabs(w) > 1e-20f ? point * (1.0f / w) : point;
}

float SquaredLength(const Vector3f& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// True when the frustum is a pyramid with its apex at the camera: each near corner, pushed out from the
// camera by far / near, lands on its far corner (within a tenth of the edge's length).
bool IsPyramidFromCamera(const Matrix4x4f& inverseCulling, const Vector3f& position, float nearPlane, float farPlane)
{
    constexpr float kEdgeTolerance = 0.01f;
    // With near 1 and far 10 the scale is 10. A perspective corner at offset (0.5, 0.5) and depth
    // 1 lands on (5, 5) at depth 10, its far corner. An orthographic corner at (5, 5) is pushed to
    // (50, 50) while its far corner stays at (5, 5), so the test fails.
    const float scale = farPlane / nearPlane;
    const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (const auto& corner : corners)
    {
        const Vector3f nearCorner = FromClip(inverseCulling, corner[0], corner[1], -1.0f);
        const Vector3f farCorner = FromClip(inverseCulling, corner[0], corner[1], 1.0f);
        const Vector3f pushed = position + (nearCorner - position) * scale;
        // Both sides are squared lengths, so 0.01 stands for a tenth of the edge. The negated form
        // makes a NaN, as from a near distance of zero, count as no pyramid.
        if (!(SquaredLength(pushed - farCorner) <= kEdgeTolerance * SquaredLength(farCorner - nearCorner)))
            return false;
    }
    return true;
}

// The plane through the point along the direction, facing it.
Vector4f PlaneFacing(const Vector3f& normal, const Vector3f& point)
{
    return Vector4f(normal.x, normal.y, normal.z, -(normal.x * point.x + normal.y * point.y + normal.z * point.z));
}
} // namespace CameraCullingParametersCpp

// The camera looks along its negative z axis, and dividing by the length removes any scale: an
// axis of (0, 0, 2) gives (0, 0, -1). An axis too short to normalise, or a NaN, yields the fixed
// direction (0, 0, 1).
Vector3f CullingViewDirection(const Matrix4x4f& cameraToWorld)
{
    const Vector3f axis = cameraToWorld.GetAxis(2);
    const float length = CameraCullingParametersCpp::Length(axis.x, axis.y, axis.z);
    if (!(length > 0.00001f))
        return Vector3f(0.0f, 0.0f, 1.0f);
    return Vector3f(-axis.x / length, -axis.y / length, -axis.z / length);
}

bool GetCullingParameters(const Camera& camera, bool stereoAware, CameraCullingParameters& out)
{
    using namespace CameraCullingParametersCpp;
    // On failure the record has not been touched, so callers must check the result before reading
    // it.
    if (!CanRender(camera))
        return false;
    // The stereo path needs the XR device module's culling matrices; without one every caller culls
    // the camera's own frustum.
    (void)stereoAware;
    (void)GetXRDeviceModule();
    out.presetNegativeOne = -1.0f;
    out.presetSix = 6;
    out.stereoSeparation = 0.0f;
    camera.GetCullingParameters(out.scene);
    out.farDistance = camera.GetFar();
    // Flags are only ever added here, so bits already set in the caller's record survive.
    out.flags |= CameraCullingFlags::kCameraCull;
    out.zeroWord = 0;
    out.cullingMask = camera.GetCullingMask();
    out.cameraInstanceID = camera.GetInstanceID();
    out.pixelRect = camera.GetPixelRect();
    out.cameraToWorld = camera.GetCameraToWorldMatrix();
    out.viewDirection = CullingViewDirection(out.cameraToWorld);

    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    float e[16];
    for (int i = 0; i < 16; ++i)
        e[i] = projection[i];
    const bool implicit = camera.GetProjectionMatrixMode() != kCameraProjectionExplicit;
    // These terms are zero in a centred, untilted projection. If one is set, the distance formulas
    // below would measure tilted planes, so the camera's own near and far are used instead.
    const bool skewed = e[1] != 0.0f || e[2] != 0.0f || e[4] != 0.0f || e[6] != 0.0f || e[8] != 0.0f || e[9] != 0.0f;
    if (implicit || skewed)
    {
        out.projectionNear = camera.GetNear();
        out.projectionFar = camera.GetFar();
    }
    else
    {
        // Recovers the distances from the matrix: the fourth row plus the third is the near plane,
        // and the fourth minus the third the far plane. For near 1 and far 3, e[10] = -2, e[11] =
        // -1 and e[14] = -3, which gives 3 / 3 = 1 and 3 / 1 = 3.
        out.projectionNear = -(e[15] + e[14]) / Length(e[3] + e[2], e[7] + e[6], e[11] + e[10]);
        out.projectionFar = (e[15] - e[14]) / Length(e[3] - e[2], e[7] - e[6], e[11] - e[10]);
    }
    out.cameraNear = camera.GetNear();
    out.cameraFar = camera.GetFar();
    out.aspect = camera.GetAspect();
    out.worldToCamera = camera.GetWorldToCameraMatrix();
    MultiplyMatrices4x4(projection, out.worldToCamera, &out.cullingMatrix);
    InvertMatrix4x4Full(out.cullingMatrix, &out.inverseRegularCullingMatrix);
    out.regularCullingMatrix = out.cullingMatrix;
    // A frustum that is no pyramid from the camera (oblique, off-centre, orthographic) culls shadows
    // with the lens's own frustum.
    if (!IsPyramidFromCamera(out.inverseRegularCullingMatrix, out.cameraToWorld.GetPosition(), out.projectionNear,
                             out.projectionFar))
    {
        // Matrix and inverse are replaced together so that they remain a pair; cullingMatrix keeps
        // the camera's real projection.
        MultiplyMatrices4x4(LensProjection(camera, out.cameraNear, out.cameraFar), out.worldToCamera,
                            &out.regularCullingMatrix);
        InvertMatrix4x4Full(out.regularCullingMatrix, &out.inverseRegularCullingMatrix);
    }
    MultiplyMatrices4x4(LensProjection(camera, out.projectionNear, out.projectionFar), out.worldToCamera,
                        &out.nearFarMatrix);
    // Both eyes get the same matrix, since the camera's own frustum is what gets culled.
    out.eyeWorldToClip[0] = out.eyeWorldToClip[1] = out.cullingMatrix;

    // Only the x and y terms of the depth row count as oblique; an off-centre shift, held in e[8]
    // and e[9], does not.
    out.obliqueProjection = e[2] != 0.0f || e[6] != 0.0f ? 1u : 0u;
    out.implicitProjection = implicit ? 1u : 0u;
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (graphics != nullptr && graphics->GetCustomRenderPipeline() != 0)
    {
        // Under a custom pipeline the quality settings are not consulted: shadows may reach the
        // far plane and casting is enabled.
        out.shadowDistance = out.farDistance;
        out.flags |= CameraCullingFlags::kCastShadows;
    }
    else
    {
        // The shorter distance wins: far 1000 and a quality distance of 150 give 150. Without
        // quality settings the far distance stands, and the casting flag is not added.
        const float qualityDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : out.farDistance;
        out.shadowDistance = std::min(out.farDistance, qualityDistance);
        if (quality != nullptr && quality->GetCurrent().shadows != 0)
            out.flags |= CameraCullingFlags::kCastShadows;
    }

    Vector4f planes[6];
    ExtractProjectionPlanes(out.regularCullingMatrix, planes);
    const Vector3f position = out.cameraToWorld.GetPosition();
    const Vector3f& view = out.viewDirection;
    // The side planes come from the matrix, but near and far are rebuilt square to the view
    // direction, so the far one sits at the shadow distance. From the origin looking along (0, 0,
    // -1) with distance 150, the far plane is (0, 0, 1, 150): z = -100 gives 50, inside, and z =
    // -200 gives -50, outside.
    planes[kNearPlane] = PlaneFacing(view, position + view * out.cameraNear);
    planes[kCameraFarPlane] = PlaneFacing(view * -1.0f, position + view * out.shadowDistance);
    for (int i = 0; i < 6; ++i)
        out.shadowCullingPlanes[i] = out.shadowCullingPlanesCopy[i] = planes[i];
    const float* distances = camera.GetLayerCullDistances();
    for (int layer = 0; layer < 32; ++layer)
        out.layerShadowCullDistances[layer] = distances[layer];
    out.layerCullSpherical = camera.GetLayerCullSpherical() ? 1u : 0u;
    return true;
}
