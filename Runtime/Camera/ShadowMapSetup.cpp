/*
 * Works out the plain numbers that a shadow map is made and sampled with: its size, its split
 * distances, the matrices of spot and point lights, and the parameters for fading and point depth.
 * A map's size goes from a resolution shift through a wanted size to a cap, which depends on video
 * memory and the device, and last to a minimum. The local-light functions share one near-plane
 * rule, so matrices and depth parameters agree. Nothing here draws or keeps changing state between
 * calls.
 */
#include "Runtime/Camera/ShadowMapSetup.h"

#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Math/PowerOfTwo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ShadowMapSetupCpp
{
// A directional map covers the view several times over: a cascade atlas of the larger screen side.
constexpr float kDirectionalScreenFactor = 3.8f;
constexpr float kSpotScreenFactor = 2.0f;
constexpr int32_t kOtherLightShadowMapSize = 128;
constexpr float kNearPlaneRangeFraction = 0.01f;
constexpr float kMaximumLocalNearPlane = 0.1f;
constexpr float kPointFarPlaneFactor = 1.01f;
constexpr float kPointDepthScale = 0.97f;
constexpr float kShadowFadeLength = 0.2f;
constexpr float kSlotGrowth = 1.01f;

// The cube faces (+x, -x, +y, -y, +z, -z): where each looks and which way is up, as cube maps are
// laid out.
const Vector3f kFaceForward[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                  Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
const Vector3f kFaceUp[6] = {Vector3f(0, -1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1),
                             Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(0, -1, 0)};

// Each step of the shift halves the size, so 2048 with a shift of 2 becomes 512; a shift of 0 or
// less changes nothing.
int32_t Shifted(int32_t wanted, int32_t shift)
{
    return shift > 0 ? wanted >> shift : wanted;
}
} // namespace ShadowMapSetupCpp

int32_t ShadowMapSetup::GetResolutionShift(int32_t lightResolution, int32_t qualityResolution)
{
    // A light value of -1 takes the quality level's setting. Settings rise while shifts fall:
    // setting 3 gives shift 0, the full size, and setting 0 gives shift 3, an eighth of it. Values
    // outside 0 to 3 are clamped.
    const int32_t resolution = lightResolution == -1 ? qualityResolution : lightResolution;
    return 3 - std::clamp(resolution, 0, 3);
}

int32_t ShadowMapSetup::GetMaxShadowMapSize(LightType type, int32_t customResolution, int32_t shift,
                                            const ShadowDeviceLimits& limits)
{
    const int32_t deviceLimit =
        std::min(type == LightType::kPoint ? limits.maxCubeMapSize : limits.maxTextureSize, kShadowMapSizeCeiling);
    // A custom size skips the memory table below and is held only by the device limit and the
    // ceiling.
    if (customResolution > 0)
        return deviceLimit;
    const bool large = limits.videoMemoryMB >= kShadowLargeMemoryMB;
    int32_t bound = 0;
    switch (type)
    {
        case LightType::kDirectional:
            // The one bound that depends on the shift: it drops once, between shift 0 and the
            // rest, while the wanted size goes on halving.
            bound = shift == 0 ? (large ? 4096 : 2048) : (large ? 2048 : 1024);
            break;
        case LightType::kSpot:
            bound = large ? 2048 : 1024;
            break;
        case LightType::kPoint:
            bound = large ? 1024 : 512;
            break;
        default:
            bound = deviceLimit;
            break;
    }
    return std::min(bound, deviceLimit);
}

int32_t ShadowMapSetup::CalculateShadowMapResolution(const ShadowCullData& data, LightType type,
                                                     const Vector2f& lightScreenSize, int32_t shift,
                                                     int32_t customResolution, const ShadowDeviceLimits& limits)
{
    using namespace ShadowMapSetupCpp;
    int32_t wanted = 0;
    const float width = data.pixelWidth, height = data.pixelHeight;
    if (customResolution > 0)
        wanted = NextPowerOfTwo(customResolution);
    else
    {
        switch (type)
        {
            case LightType::kDirectional: {
                const int32_t side = static_cast<int32_t>(std::max(width, height));
                // For a 1920 x 1080 view, 1920 * 3.8 is 7296, which rounds up to 8192. Shift 0
                // keeps that and leaves it to the bound; shift 3 gives 1024.
                wanted = Shifted(NextPowerOfTwo(static_cast<int32_t>(static_cast<float>(side) * kDirectionalScreenFactor)),
                                 shift);
                break;
            }
            case LightType::kSpot:
                // The screen size is a fraction of the view: 0.25 x 0.4 of 1920 x 1080 is 480 x
                // 432 pixels, so a spot light wants 2 * 480 = 960, rounded up to 1024, and a point
                // light 512 per face.
                wanted = Shifted(NextPowerOfTwo(static_cast<int32_t>(
                                     kSpotScreenFactor * std::max(lightScreenSize.x * width, lightScreenSize.y * height))),
                                 shift);
                break;
            case LightType::kPoint:
                wanted = Shifted(NextPowerOfTwo(static_cast<int32_t>(
                                     std::max(lightScreenSize.x * width, lightScreenSize.y * height))),
                                 shift);
                break;
            default:
                wanted = kOtherLightShadowMapSize;
                break;
        }
    }
    const int32_t bound = GetMaxShadowMapSize(type, customResolution, shift, limits);
    // The minimum is applied last, so it wins even over a smaller bound.
    const int32_t minimum =
        type == LightType::kDirectional ? kMinimumDirectionalShadowMapSize : kMinimumLocalShadowMapSize;
    // A wanted size of 0 or less (a degenerate screen) is the minimum, never a negative texture size.
    return std::max(std::min(bound, wanted), minimum);
}

ShadowSplits ShadowMapSetup::CalculateShadowSplits(bool singleSplit, int32_t cascadeCount, float nearClip,
                                                   float shadowDistance, float cascade2Split,
                                                   const Vector3f& cascade4Split)
{
    using namespace ShadowMapSetupCpp;
    ShadowSplits splits;
    // Counts without split fractions of their own cover the whole distance with one cascade.
    const int32_t count = singleSplit || (cascadeCount != 2 && cascadeCount != 4) ? 1 : cascadeCount;
    splits.count = count;
    splits.distances[0] = nearClip;
    splits.fractions[0] = 0.0f;
    if (count == 2)
        splits.fractions[1] = cascade2Split;
    else if (count == 4)
    {
        splits.fractions[1] = cascade4Split.x;
        splits.fractions[2] = cascade4Split.y;
        splits.fractions[3] = cascade4Split.z;
    }
    // With a near plane of 0.3, a distance of 100 and a fraction of 0.1, the split lies at 0.3 +
    // 99.7 * 0.1 = 10.27.
    for (int32_t k = 1; k < count; ++k)
        splits.distances[k] = nearClip + (shadowDistance - nearClip) * splits.fractions[k];
    splits.distances[count] = shadowDistance;
    splits.fractions[count] = 1.0f;
    // Slots past the last split each lie 1% beyond the one before, so they are set and still
    // rising: after 100 come 101 and 102.01.
    for (int32_t k = count + 1; k < kMaxShadowSplitSlots; ++k)
    {
        splits.distances[k] = splits.distances[k - 1] * kSlotGrowth;
        splits.fractions[k] = splits.fractions[k - 1] * kSlotGrowth;
    }
    return splits;
}

ShadowCascadeLayout ShadowMapSetup::GetCascadeLayout(int32_t cascadeCount)
{
    ShadowCascadeLayout layout;
    if (cascadeCount == 2)
        layout.columns = 2;
    else if (cascadeCount == 4)
        layout.columns = layout.rows = 2;
    return layout;
}

void ShadowMapSetup::GetShadowMapSize(int32_t resolution, int32_t cascadeCount, int32_t& width, int32_t& height)
{
    width = resolution;
    // Two cascades lie side by side, so half the height keeps their tiles square: 2048 gives a
    // 2048 x 1024 map of two 1024 tiles.
    height = cascadeCount == 2 ? resolution / 2 : resolution;
}

void ShadowMapSetup::FlipProjectionDepth(bool flip, const Matrix4x4f& source, Matrix4x4f& destination)
{
    destination = source;
    if (!flip)
        return;
    // Negating the third row turns clip z into -z and leaves w alone, so the depth z / w changes
    // sign.
    for (int column = 0; column < 4; ++column)
        destination.Get(2, column) = -destination.Get(2, column);
}

const Matrix4x4f& ShadowMapSetup::GetShadowBiasMatrix()
{
    // Halves x, y and z and adds a half, which takes clip space's -1..1 to the 0..1 of texture
    // coordinates and depth.
    static const Matrix4x4f bias(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f,
                                 0.5f, 1.0f);
    return bias;
}

float ShadowMapSetup::CalculateLocalShadowNearPlane(float range, float lightNearPlane)
{
    using namespace ShadowMapSetupCpp;
    // A range of 5 gives 0.05, and a range of 10 or more gives 0.1, unless the light's own near
    // plane is larger.
    return std::max(lightNearPlane, std::min(kMaximumLocalNearPlane, kNearPlaneRangeFraction * range));
}

float ShadowMapSetup::CalculatePointShadowFarPlane(float range)
{
    // One percent beyond the range, so a surface exactly at the range is still in front of the far
    // plane.
    return ShadowMapSetupCpp::kPointFarPlaneFactor * range;
}

Vector4f ShadowMapSetup::CalculatePointLightProjectionParams(float range, float lightNearPlane, float bias)
{
    const float n = CalculateLocalShadowNearPlane(range, lightNearPlane);
    const float f = CalculatePointShadowFarPlane(range);
    // With x and y of this vector, a view distance d has the depth (y - x * d) / d, which is 0 at
    // the near plane and 1 at the far plane. Both planes come from the helpers that
    // CalculatePointShadowFaces uses and must stay the same as there.
    return Vector4f(f / (n - f), f * n / (n - f), bias, ShadowMapSetupCpp::kPointDepthScale);
}

void ShadowMapSetup::CalculateSpotShadowMatrices(const SharedLightData& light, bool reversedDepth, Matrix4x4f& view,
                                                 Matrix4x4f& projection, Matrix4x4f& worldToShadow)
{
    Matrix4x4f flip;
    // The light looks along its +z and a view matrix along -z, so z is mirrored.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    MultiplyMatrices4x4(flip, light.m_WorldToLight, &view);
    const float range = light.GetRange();
    projection.SetPerspectiveCotan(light.m_CotanHalfSpotAngle,
                                   CalculateLocalShadowNearPlane(range, light.m_Shadows.m_NearPlane), range);
    Matrix4x4f deviceProjection, clip;
    // Only the world-to-shadow matrix gets the flipped depth; the projection handed back stays
    // unflipped.
    FlipProjectionDepth(reversedDepth, projection, deviceProjection);
    MultiplyMatrices4x4(deviceProjection, view, &clip);
    MultiplyMatrices4x4(GetShadowBiasMatrix(), clip, &worldToShadow);
}

void ShadowMapSetup::CalculatePointShadowFaces(const Vector3f& position, float range, float lightNearPlane,
                                               Matrix4x4f (&views)[6], Matrix4x4f (&projections)[6])
{
    using namespace ShadowMapSetupCpp;
    const float nearPlane = CalculateLocalShadowNearPlane(range, lightNearPlane);
    const float farPlane = CalculatePointShadowFarPlane(range);
    for (int face = 0; face < 6; ++face)
    {
        // A view looks down its own -z, so the z axis points away from the face. For face 0 this
        // gives z = (-1, 0, 0), y = (0, -1, 0) and x = (0, 0, -1).
        const Vector3f z = kFaceForward[face] * -1.0f;
        const Vector3f y = kFaceUp[face];
        const Vector3f x = Cross(y, z);
        views[face].SetBasisTransposed(x, y, z);
        views[face].Translate(position * -1.0f);
        // A square 90 degree view per face lets the six faces meet without gaps.
        projections[face].SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    }
}

Vector4f ShadowMapSetup::CalculateLightShadowData(float cameraFar, float strength, float shadowDistance,
                                                  float fadeDistance)
{
    Vector4f out(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    if (fadeDistance > 0.0f)
    {
        out.y = cameraFar / shadowDistance;
        // The fade covers the last fifth of the shadow distance. With both distances at 100 it
        // starts at 80, z is 0.05 and w is -4, so distance * z + w runs from 0 at 80 to 1 at 100.
        // Without a fade distance, z = 0 and w = 1 give 1 everywhere.
        const float start = fadeDistance - ShadowMapSetupCpp::kShadowFadeLength * shadowDistance;
        out.z = 1.0f / (fadeDistance - start);
        out.w = -start * out.z;
    }
    return out;
}
