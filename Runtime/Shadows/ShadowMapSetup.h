#pragma once
// Shadow-map set-up: the size of a light's map (its custom or the quality level's resolution, the
// device's bound, powers of two), its render-texture format per light kind and device, the cascade
// split distances and the atlas layout of the cascades, the local lights' shadow projections, and the
// receiver values "_LightShadowData" and the depth flip of projections: computations on values handed
// in, any thread. Also the receivers' cascade constants and shadow keywords (main thread: they go to
// the device's built-in parameters and a pass context).
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstdint>

class GfxDevice;
struct ShaderPassContext;
struct ShadowCullData;

// What of the device bounds a shadow map.
struct ShadowDeviceLimits
{
    float videoMemoryMB = 512.0f;
    int32_t maxTextureSize = 4096;
    int32_t maxCubeMapSize = 4096;
};

// The render-texture formats a map is made in.
constexpr int32_t kShadowMapFormatShadow = 143;
constexpr int32_t kShadowMapFormatDepth = 142;
constexpr int32_t kShadowMapFormatRGBA8 = 8;
constexpr int32_t kShadowMapFormatsForDistance[3] = {49, 50, 45};

constexpr int32_t kMaxShadowSplitSlots = 5;
constexpr int32_t kShadowMapSizeCeiling = 16384;
constexpr int32_t kMinimumDirectionalShadowMapSize = 32;
constexpr int32_t kMinimumLocalShadowMapSize = 16;
// Below this much video memory the bounds halve.
constexpr float kShadowLargeMemoryMB = 480.0f;

struct ShadowSplits
{
    int32_t count = 1;
    float distances[kMaxShadowSplitSlots] = {};
    float fractions[kMaxShadowSplitSlots] = {};
};

struct ShadowCascadeLayout
{
    int32_t columns = 1;
    int32_t rows = 1;
};

// One fitted cascade of a directional light's map.
struct ShadowCascadeRecord
{
    bool valid = false;
    Matrix4x4f lightToWorld;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f worldToClip;
    Matrix4x4f worldToShadow;
    Vector3f sphereCentre;
    float sphereRadius = -1e9f;
    Vector2f texelSize;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    float nearViewDistance = 0.0f;
    float farViewDistance = 0.0f;
};

// What fitting a directional light's cascades reads.
struct DirectionalShadowFitInput
{
    const ShadowCullData* cullData = nullptr;
    Matrix4x4f cameraProjection;
    Matrix4x4f cameraToWorld; // the camera-space corners of a stable fit go to the world through it
    int32_t shadowProjection = 1; // 0 close fit, 1 stable fit
    ShadowSplits splits;
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    MinMaxAABB casterBounds;
    MinMaxAABB receiverBounds;
    Matrix4x4f lightToWorld; // the light's axes: right, up, forward along the light
    float shadowNearPlaneOffset = 3.0f;
    bool reversedDepth = false;
};

struct DirectionalShadowFit
{
    ShadowCascadeLayout layout;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    ShadowCascadeRecord cascades[4];
    // The cascade matrices with their atlas tile applied; unused ones keep the reset value.
    Matrix4x4f receiverWorldToShadow[4];
    Vector4f splitSpheres[4]; // centre xyz, squared radius w
};

namespace ShadowMapSetup
{
// What of the device decides a map's render-texture format.
struct ShadowFormatCaps
{
    bool cubeShadowMaps = false;
    bool encodedCubeDistances = false;
    bool shadowMapFormat = false;
    bool canRender[64] = {}; // indexed by graphics format, for the colour candidates
};
// The format, or 0 when no format can be rendered to (the light gets no map).
int32_t ChooseShadowMapFormat(LightType type, const ShadowFormatCaps& caps);
ShadowFormatCaps GetDeviceShadowFormatCaps();

// 3 - the light's resolution, or the quality level's when the light's is -1 (very high 0, low 3).
int32_t GetResolutionShift(int32_t lightResolution, int32_t qualityResolution);
int32_t GetMaxShadowMapSize(LightType type, int32_t customResolution, int32_t shift, const ShadowDeviceLimits& limits);
// lightScreenSize: the light's screen rectangle in viewport units (local lights).
int32_t CalculateShadowMapResolution(const ShadowCullData& data, LightType type, const Vector2f& lightScreenSize,
                                     int32_t shift, int32_t customResolution, const ShadowDeviceLimits& limits);
// One split for a non-directional light or an orthographic camera; otherwise the cascade count (1,
// 2 or 4 with their split fractions; any other count keeps its distances but fits one tile).
ShadowSplits CalculateShadowSplits(bool singleSplit, int32_t cascadeCount, float nearClip, float shadowDistance,
                                   float cascade2Split, const Vector3f& cascade4Split);
// 2: two columns; 4: two by two; anything else one tile.
ShadowCascadeLayout GetCascadeLayout(int32_t cascadeCount);
// The map's size in texels: two cascades halve the height.
void GetShadowMapSize(int32_t resolution, int32_t cascadeCount, int32_t& width, int32_t& height);

void FlipProjectionDepth(bool flip, const Matrix4x4f& source, Matrix4x4f& destination);
// Scale 0.5 and offset 0.5 on x, y and z: clip space to texture space.
const Matrix4x4f& GetShadowBiasMatrix();
// The near plane of spot and point shadows: max(the light's, min(0.1, 0.01 range)).
float CalculateLocalShadowNearPlane(float range, float lightNearPlane);
float CalculatePointShadowFarPlane(float range);
// (f / (n - f), f n / (n - f), bias, 0.97) of a point light.
Vector4f CalculatePointLightProjectionParams(float range, float lightNearPlane, float bias);
// View, projection and world-to-shadow of a spot light's map.
void CalculateSpotShadowMatrices(const SharedLightData& light, bool reversedDepth, Matrix4x4f& view,
                                 Matrix4x4f& projection, Matrix4x4f& worldToShadow);
// The six cube-face views and projections of a point light's map.
void CalculatePointShadowFaces(const Vector3f& position, float range, float lightNearPlane, Matrix4x4f (&views)[6],
                               Matrix4x4f (&projections)[6]);
// The reset receiver matrix: zero but the bottom-right element, and the depth translation with
// reversed depth.
Matrix4x4f GetResetReceiverMatrix(bool reversedDepth);
// Fits every cascade of the splits: view, projection and world-to-shadow of each, in atlas row order.
void FitDirectionalCascades(const DirectionalShadowFitInput& input, DirectionalShadowFit& out);
// "_LightShadowData": (1 - strength, far / shadow distance, 1 / (f - s), -s / (f - s)) with the fade
// start s = f - 0.2 shadow distance; no fade (y +infinity, z 0, w 1) for a fade distance of 0 or less.
Vector4f CalculateLightShadowData(float cameraFar, float strength, float shadowDistance, float fadeDistance);
// Receiver matrices 1 to 3 ("quarn_WorldToShadow1" to 3; the render loop sets 0), "_LightSplitsNear"
// and "_LightSplitsFar", the split spheres and their squared radii, "quarn_ShadowCascadeScales", and
// "SHADOWS_SINGLE_CASCADE" below two cascades.
void SetCascadedShadowReceiverParams(GfxDevice& device, const Matrix4x4f (&receiverMatrices)[4],
                                     const float (&splitDistances)[kMaxShadowSplitSlots], const Vector4f (&splitSpheres)[4],
                                     int32_t cascadeCount, ShaderPassContext& context);
// The six shadow keywords ("SHADOWS_DEPTH" to "SHADOWS_SINGLE_CASCADE") off together.
void ClearShadowKeywords(ShaderPassContext& context);
} // namespace ShadowMapSetup
