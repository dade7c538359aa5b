#pragma once
// The camera's shadow culling context of one cull (ShadowCullData): its matrices, frustum and split
// planes, the stable-fit sphere and the per-layer limits, which the caster culling fills
// (ShadowCulling.h) and the shadow-map set-up and the receivers read. It holds the scene culling's
// parameters and filter by pointer only, so its readers need nothing of the culling itself.
//
// Threads: filled on the culling thread before the caster jobs; read-only after.
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shadows/CustomCullCallback.h"

#include <cstdint>

struct SceneCullingParameters;

constexpr int kMaxShadowPlaneSetPlanes = 16;
constexpr int kMaxShadowSplits = 6; // four cascades or six cube faces
constexpr int kMaxShadowCascades = 4;

struct ShadowPlaneSet
{
    int32_t count = 0;
    Vector4f planes[kMaxShadowPlaneSetPlanes];
};

// Frustum plane order of the culling data: left, right, bottom, top, near, far.
enum ShadowFrustumPlane : int32_t
{
    kShadowPlaneLeft = 0,
    kShadowPlaneRight = 1,
    kShadowPlaneBottom = 2,
    kShadowPlaneTop = 3,
    kShadowPlaneNear = 4,
    kShadowPlaneFar = 5,
    kShadowFrustumPlaneCount = 6,
};

struct ShadowCullData
{
    Matrix4x4f cameraToWorld;
    Matrix4x4f cameraClipToWorld;
    // World-to-clip of a standard projection from the camera's near and far clip, field of view and
    // aspect: the casters' sort depth.
    Matrix4x4f standardWorldToClip;
    Matrix4x4f cameraWorldToClip;
    Matrix4x4f standardProjection;
    Matrix4x4f shadowClipToWorld; // the frustum culled against: ends at the shadow distance
    float shadowFrustumFar = 0.0f;
    Matrix4x4f cullingMatrix;
    uint32_t cullingMask = 0;
    Vector3f cameraPosition;
    Vector3f cameraForward;
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    bool stereo = false;
    bool orthographic = false;
    bool obliqueProjection = false;
    bool implicitProjection = true;
    float orthographicSize = 0.0f;
    float fieldOfView = 0.0f;
    float aspect = 1.0f;
    float shadowDistance = 0.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    Vector4f frustumPlanes[kShadowFrustumPlaneCount]; // inward normals; the far plane at the shadow distance
    float layerPlaneOffset = 0.0f;                    // dot(camera position, camera forward)
    Vector3f sphereCentre;
    float sphereRadius = 1e15f;
    float sphereRadiusSquared = 1e30f;
    bool useSphere = false;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    ShadowPlaneSet wholeFrustumPlanes;
    ShadowPlaneSet splitPlanes[kMaxShadowSplits];
    CustomCullCallback customCullCallback = nullptr;
    void* customCullUserData = nullptr;
    const SceneCullingParameters* sceneCullingParameters = nullptr;
};

namespace ShadowCulling
{
// The stable-fit sphere's offset factor: 0.4 for orthographic cameras, else 0.4 (1 - fov / 180)
// clamped to 0..0.4.
float CalculateShadowSphereOffset(bool orthographic, float fieldOfView);

// The sphere centre with w 1 when it is used, else w 0 (and the shadow distance as the radius).
void GetShadowCullingSphere(const ShadowCullData& data, Vector4f& centreAndFlag, float& distance, float& radius);
} // namespace ShadowCulling
