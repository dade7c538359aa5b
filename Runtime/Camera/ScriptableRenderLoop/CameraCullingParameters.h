#pragma once
// The culling parameters a render pipeline takes from one camera: the scene culling record the
// camera's own cull fills (frustum planes, LOD parameters, masks, per-layer distances), and around
// it the camera's view facts (pixel rectangle, view direction, the planes of its projection and its
// clip planes, the matrices), the shadow casters' planes for the shadow distance of the quality level
// or of the render pipeline, and the flags culling reads.
//
// Threads: main thread.
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

class Camera;

namespace CameraCullingFlags
{
constexpr uint32_t kCameraCull = 0x0C;  // always set by a camera's parameters
constexpr uint32_t kStereo = 0x10;      // the combined frustum of both eyes
constexpr uint32_t kCastShadows = 0x40; // shadow casters are culled too
} // namespace CameraCullingFlags

struct CameraCullingParameters
{
    SceneCullingParameters scene;
    float farDistance = 0.0f;
    uint32_t flags = 0;
    uint32_t zeroWord = 0;
    Rectf pixelRect;
    Vector3f viewDirection{0.0f, 0.0f, 1.0f};
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float cameraNear = 0.0f;
    float cameraFar = 0.0f;
    float aspect = 1.0f;
    Matrix4x4f cameraToWorld;
    Matrix4x4f cullingMatrix;
    Matrix4x4f inverseRegularCullingMatrix;
    Matrix4x4f regularCullingMatrix;
    Matrix4x4f worldToCamera;
    // The lens projection between the projection's own near and far planes, times the view.
    Matrix4x4f nearFarMatrix;
    // Each eye's world-to-clip matrix: the camera's own for both without stereo.
    Matrix4x4f eyeWorldToClip[2];
    Vector4f shadowCullingPlanes[6];
    Vector4f shadowCullingPlanesCopy[6];
    float shadowDistance = 0.0f;
    float layerShadowCullDistances[32] = {};
    uint32_t layerCullSpherical = 0;
    uint32_t cullingMask = 0;
    int32_t cameraInstanceID = 0;
    uint32_t obliqueProjection = 0;
    uint32_t implicitProjection = 0;
    float presetNegativeOne = -1.0f;
    int32_t presetSix = 6;
    float stereoSeparation = 0.0f;
};

// The view direction culling uses: the camera-to-world matrix's third axis negated and normalised,
// (0, 0, 1) when that axis has no length.
Vector3f CullingViewDirection(const Matrix4x4f& cameraToWorld);

// False, with the record untouched, when the camera cannot render (an empty or off-screen viewport,
// the far plane not beyond the near one, no field of view or orthographic size). No XR device module
// exists on this host, so a stereo-aware caller gets the camera's own frustum.
bool GetCullingParameters(const Camera& camera, bool stereoAware, CameraCullingParameters& out);
