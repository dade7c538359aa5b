/*
 * Turns light, camera and device values into what a shadow map needs: its size and format, the
 * projections to draw it with, and the constants receivers sample it by. For a directional light,
 * the split fractions from CalculateShadowSplits drive FitDirectionalCascades, which fits one
 * light-space box per cascade and packs the cascades into atlas tiles.
 * SetCascadedShadowReceiverParams then hands the resulting matrices, distances and spheres to the
 * device. Spot and point lights take a shorter path with one matrix set or six cube faces. Apart
 * from the constant bias matrix nothing is kept between calls, so results travel through return
 * values and out parameters.
 */
#include "Runtime/Shadows/ShadowMapSetup.h"

#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Math/PowerOfTwo.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shadows/ShadowCullData.h"

#include <algorithm>
#include <cmath>
#include <iterator>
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
// Growth of the unused split slots, which keeps the distances increasing past the last real split.
constexpr float kSlotGrowth = 1.01f;
// "SHADOWS_SINGLE_CASCADE": the built-in keyword after "SHADOWS_SPLIT_SPHERES".
constexpr int32_t kKeywordShadowsSingleCascade = kKeywordShadowsSplitSpheres + 1;

// The cube faces (+x, -x, +y, -y, +z, -z): where each looks and which way is up, as cube maps are
// laid out.
const Vector3f kFaceForward[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                  Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
// Each up vector pairs with the forward vector of the same index. CalculatePointShadowFaces
// derives the third axis from the two, so changing one sign here mirrors or turns that face.
const Vector3f kFaceUp[6] = {Vector3f(0, -1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1),
                             Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(0, -1, 0)};

// Each shift step halves the size. A shift of 0 or less leaves it alone, since shifting by a
// negative count is undefined in C++.
int32_t Shifted(int32_t wanted, int32_t shift)
{
    return shift > 0 ? wanted >> shift : wanted;
}
} // namespace ShadowMapSetupCpp

// The clamp runs after the fallback to the quality level, so out-of-range settings still give a
// shift of 0 to 3: a resolution of 7 gives 0, one of -2 gives 3. With the light at -1 and the
// quality level at 2 the shift is 1.
int32_t ShadowMapSetup::GetResolutionShift(int32_t lightResolution, int32_t qualityResolution)
{
    const int32_t resolution = lightResolution == -1 ? qualityResolution : lightResolution;
    return 3 - std::clamp(resolution, 0, 3);
}

// The shift matters for directional lights only. With 512 MB and a 4096 texture limit, a
// directional light may use 4096 at shift 0 but 2048 at shift 1 or more; with 256 MB these become
// 2048 and 1024.
int32_t ShadowMapSetup::GetMaxShadowMapSize(LightType type, int32_t customResolution, int32_t shift,
                                            const ShadowDeviceLimits& limits)
{
    const int32_t deviceLimit =
        std::min(type == LightType::kPoint ? limits.maxCubeMapSize : limits.maxTextureSize, kShadowMapSizeCeiling);
    // A custom resolution skips the memory tiers, so only the device limit and the ceiling hold it
    // back.
    if (customResolution > 0)
        return deviceLimit;
    const bool large = limits.videoMemoryMB >= kShadowLargeMemoryMB;
    int32_t bound = 0;
    switch (type)
    {
        case LightType::kDirectional:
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

// Derives a wanted size from screen coverage, then fits it between a bound and a minimum. For a
// directional light on a 1920 by 1080 view at shift 1: 1920 * 3.8 is about 7296, rounded up to
// 8192, shifted to 4096, then bounded to 2048 on a device with large memory.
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
                // Rounding comes before the shift, so the halved size is still a power of two.
                wanted = Shifted(NextPowerOfTwo(static_cast<int32_t>(static_cast<float>(side) * kDirectionalScreenFactor)),
                                 shift);
                break;
            }
            case LightType::kSpot:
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
                // This size ignores both the screen and the shift.
                wanted = kOtherLightShadowMapSize;
                break;
        }
    }
    const int32_t bound = GetMaxShadowMapSize(type, customResolution, shift, limits);
    // The minimum is applied after the bound and therefore wins over it. A spot light 3 pixels
    // across wants 2 * 3 = 6, rounded to 8, and gets 16.
    const int32_t minimum =
        type == LightType::kDirectional ? kMinimumDirectionalShadowMapSize : kMinimumLocalShadowMapSize;
    // A wanted size of 0 or less (a degenerate screen) is the minimum, never a negative texture size.
    return std::max(std::min(bound, wanted), minimum);
}

// Fills all five slots whatever the count. With near 0, distance 100 and a two-cascade split of
// 0.25, the distances are 0, 25, 100, 101, 102.01 and the fractions 0, 0.25, 1, 1.01, 1.0201.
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
    for (int32_t k = 1; k < count; ++k)
        splits.distances[k] = nearClip + (shadowDistance - nearClip) * splits.fractions[k];
    splits.distances[count] = shadowDistance;
    splits.fractions[count] = 1.0f;
    // SetCascadedShadowReceiverParams uploads all five distances without looking at the count, so
    // spare slots must hold increasing values beyond the shadow distance rather than zeros. With
    // four cascades there are no spare slots and the loop does not run.
    for (int32_t k = count + 1; k < kMaxShadowSplitSlots; ++k)
    {
        splits.distances[k] = splits.distances[k - 1] * kSlotGrowth;
        splits.fractions[k] = splits.fractions[k - 1] * kSlotGrowth;
    }
    return splits;
}

// CalculateShadowSplits yields only 1, 2 or 4 cascades, so for its counts the layout has exactly
// one tile per cascade. A new count needs a case here and in GetShadowMapSize.
ShadowCascadeLayout ShadowMapSetup::GetCascadeLayout(int32_t cascadeCount)
{
    ShadowCascadeLayout layout;
    if (cascadeCount == 2)
        layout.columns = 2;
    else if (cascadeCount == 4)
        layout.columns = layout.rows = 2;
    return layout;
}

// Halving the height keeps the tiles square: at 2048, two cascades share a 2048 by 1024 map as two
// 1024 tiles, and four share 2048 by 2048 as four 1024 tiles.
void ShadowMapSetup::GetShadowMapSize(int32_t resolution, int32_t cascadeCount, int32_t& width, int32_t& height)
{
    width = resolution;
    height = cascadeCount == 2 ? resolution / 2 : resolution;
}

// Negating the z row turns a clip depth of -1 into 1. After the bias matrix, what would be depth 0
// is then 1, which is the reversed-depth convention. The destination is written even when nothing
// is flipped.
void ShadowMapSetup::FlipProjectionDepth(bool flip, const Matrix4x4f& source, Matrix4x4f& destination)
{
    destination = source;
    if (!flip)
        return;
    for (int column = 0; column < 4; ++column)
        destination.Get(2, column) = -destination.Get(2, column);
}

// The last four arguments are the translation, so the elements are listed column by column. A
// coordinate of -1 becomes 0 and 1 becomes 1. The static is built once, by the first call.
const Matrix4x4f& ShadowMapSetup::GetShadowBiasMatrix()
{
    static const Matrix4x4f bias(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f,
                                 0.5f, 1.0f);
    return bias;
}

// A range of 5 gives 0.05 and a range of 50 gives the cap of 0.1, unless the light's own near
// plane is larger. Spot and point lights both go through here, so their matrices and constants
// agree.
float ShadowMapSetup::CalculateLocalShadowNearPlane(float range, float lightNearPlane)
{
    using namespace ShadowMapSetupCpp;
    return std::max(lightNearPlane, std::min(kMaximumLocalNearPlane, kNearPlaneRangeFraction * range));
}

// Lies 1% past the range, so that geometry right at the range is not cut by the far plane: a range
// of 10 gives 10.1.
float ShadowMapSetup::CalculatePointShadowFarPlane(float range)
{
    return ShadowMapSetupCpp::kPointFarPlaneFactor * range;
}

// Uses the same two planes as CalculatePointShadowFaces, so receivers can rebuild the depth stored
// in a face. For near 0.1 and far 10.1, x is -1.01 and y is -0.101; at distance d, y / d - x is
// then 0 at the near plane and 1 at the far plane. The planes must differ, or the division fails.
Vector4f ShadowMapSetup::CalculatePointLightProjectionParams(float range, float lightNearPlane, float bias)
{
    const float n = CalculateLocalShadowNearPlane(range, lightNearPlane);
    const float f = CalculatePointShadowFarPlane(range);
    return Vector4f(f / (n - f), f * n / (n - f), bias, ShadowMapSetupCpp::kPointDepthScale);
}

// Only worldToShadow carries the device's depth flip. The projection handed back is unflipped, so
// a caller that needs device depth has to flip it itself.
void ShadowMapSetup::CalculateSpotShadowMatrices(const SharedLightData& light, bool reversedDepth, Matrix4x4f& view,
                                                 Matrix4x4f& projection, Matrix4x4f& worldToShadow)
{
    // Light space looks along +z while the projection looks along -z, so the view mirrors z after
    // the world-to-light transform.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    MultiplyMatrices4x4(flip, light.m_WorldToLight, &view);
    const float range = light.GetRange();
    projection.SetPerspectiveCotan(light.m_CotanHalfSpotAngle,
                                   CalculateLocalShadowNearPlane(range, light.m_Shadows.m_NearPlane), range);
    Matrix4x4f deviceProjection, clip;
    FlipProjectionDepth(reversedDepth, projection, deviceProjection);
    // The order matters: view first, then the flipped projection, then the bias that moves clip
    // space to texture space.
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
        // A view looks down its own -z axis, hence the negated forward vector.
        const Vector3f z = kFaceForward[face] * -1.0f;
        const Vector3f y = kFaceUp[face];
        // The order of the cross product sets the handedness. For the +x face, y = (0, -1, 0) and
        // z = (-1, 0, 0) give x = (0, 0, -1).
        const Vector3f x = Cross(y, z);
        views[face].SetBasisTransposed(x, y, z);
        views[face].Translate(position * -1.0f);
        // Ninety degrees at an aspect of 1 makes the six faces meet at their edges without gap or
        // overlap.
        projections[face].SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    }
}

// With far 1000, strength 0.8 and both distances 100, the result is (0.2, 10, 0.05, -4). A view
// distance d then fades by d * z + w, which is 0 at 80 and 1 at 100. With a positive fade distance
// the shadow distance must not be 0, because it is divided by.
Vector4f ShadowMapSetup::CalculateLightShadowData(float cameraFar, float strength, float shadowDistance,
                                                  float fadeDistance)
{
    Vector4f out(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    if (fadeDistance > 0.0f)
    {
        out.y = cameraFar / shadowDistance;
        const float start = fadeDistance - ShadowMapSetupCpp::kShadowFadeLength * shadowDistance;
        out.z = 1.0f / (fadeDistance - start);
        out.w = -start * out.z;
    }
    return out;
}

namespace ShadowMapSetupCpp
{
constexpr float kLightBackOff = 1.2f;
constexpr float kBorderTexels = 10.0f;
constexpr float kNearPlaneFactor = 0.1f;
constexpr float kFarPlaneFactor = 2.3f;
constexpr float kNearOffsetScale = 10.0f;
constexpr float kMinimumRangeFraction = 0.00001f;

// The test is written as a negated "ordered" check so that a NaN bound also counts as empty. A
// flat box, with min equal to max on an axis, is not empty.
bool IsEmpty(const MinMaxAABB& box)
{
    return !(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z);
}

// Leaves usable placeholder matrices in a cascade that gets no fit. The view and world-to-shadow
// matrices are not touched, so check the valid flag before using them.
void MarkInvalid(ShadowCascadeRecord& cascade)
{
    cascade.valid = false;
    cascade.lightToWorld = Matrix4x4f::Identity;
    cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
}

Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    const Vector3f q = m.MultiplyPoint3(p);
    return std::fabs(w) > 1e-7f ? q * (1.0f / w) : q;
}

// The range fraction of the camera's projection that the shadows cover.
float RangeFraction(const DirectionalShadowFitInput& input, float projectionNear, float projectionFar)
{
    const ShadowCullData& data = *input.cullData;
    const float span = projectionFar - projectionNear;
    // Written so that a NaN span also ends here; the caller turns the 0 into an invalid cascade.
    if (!(span > 0.0f))
        return 0.0f;
    // A close fit measures along the view axis: with near 1, far 101 and a shadow distance of 51,
    // the shadows cover 0.5 of the range.
    if (input.shadowProjection != 1)
        return (data.shadowDistance - projectionNear) / span;
    const float g = ShadowCulling::CalculateShadowSphereOffset(data.orthographic, data.fieldOfView);
    Matrix4x4f inverse;
    InvertMatrix4x4Full(input.cameraProjection, &inverse);
    // This is the inverse projection applied to (1, 1, 1, 1), which gives a far corner of the
    // frustum in camera space before the divide by w.
    const Vector4f corner(inverse.Get(0, 0) + inverse.Get(0, 1) + inverse.Get(0, 2) + inverse.Get(0, 3),
                          inverse.Get(1, 0) + inverse.Get(1, 1) + inverse.Get(1, 2) + inverse.Get(1, 3),
                          inverse.Get(2, 0) + inverse.Get(2, 1) + inverse.Get(2, 2) + inverse.Get(2, 3),
                          inverse.Get(3, 0) + inverse.Get(3, 1) + inverse.Get(3, 2) + inverse.Get(3, 3));
    // Stays 1 when the corner has no usable w, which gives the close-fit fraction.
    float a = 1.0f;
    if (std::fabs(corner.w) > 1e-7f)
    {
        const Vector3f p(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
        const float ratio = std::sqrt(Dot(p, p)) / projectionFar;
        const float h = ratio * ratio;
        // For a perspective camera this solves h a² - 2 g a + g² = (1 - g)². In units of the
        // shadow distance, a is the depth at which the corner ray leaves a sphere centred g ahead
        // of the camera with radius 1 - g. With g = 0 and a corner 1.25 times as far as the far
        // plane, h is 1.5625 and a is 0.8.
        a = (g + std::sqrt(g * g + h * (1.0f - g) * (1.0f - g) - h * g * g)) / h;
    }
    return (a * data.shadowDistance - projectionNear) / span;
}
} // namespace ShadowMapSetupCpp

// Sends every world point to texture coordinate (0, 0) at the depth nearest the light, 0 normally
// and 1 when reversed, so no stored depth can lie in front of it.
Matrix4x4f ShadowMapSetup::GetResetReceiverMatrix(bool reversedDepth)
{
    Matrix4x4f m;
    m.SetZero();
    m.Get(3, 3) = 1.0f;
    if (reversedDepth)
        m.Get(2, 3) = 1.0f;
    return m;
}

// Works in two passes: fit each cascade on its own, then apply its atlas tile. The cull data
// pointer must be set, the map size must be positive, and the light's axes must be orthonormal,
// because they are used both for dot products and to rebuild world positions.
void ShadowMapSetup::FitDirectionalCascades(const DirectionalShadowFitInput& input, DirectionalShadowFit& out)
{
    using namespace ShadowMapSetupCpp;
    const ShadowCullData& data = *input.cullData;
    const int32_t count = std::clamp(input.splits.count, 1, 4);
    out.layout = GetCascadeLayout(count);
    out.tileWidth = input.mapWidth / out.layout.columns;
    out.tileHeight = input.mapHeight / out.layout.rows;
    // All four entries are reset, not just those in use, so nothing from an earlier fit survives
    // in cascades that are skipped or beyond the count.
    for (int32_t k = 0; k < 4; ++k)
    {
        out.cascades[k] = ShadowCascadeRecord();
        out.receiverWorldToShadow[k] = GetResetReceiverMatrix(input.reversedDepth);
        out.splitSpheres[k] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const Vector3f right = input.lightToWorld.GetAxis(0);
    const Vector3f up = input.lightToWorld.GetAxis(1);
    const Vector3f forward = input.lightToWorld.GetAxis(2);
    const bool casterBoundsEmpty = IsEmpty(input.casterBounds);
    const Vector3f m = (input.casterBounds.m_Min + input.casterBounds.m_Max) * 0.5f;
    const Vector3f halfDiagonal = (input.casterBounds.m_Max - input.casterBounds.m_Min) * 0.5f;
    // An empty box can hold inverted or infinite bounds, so its diagonal is not measured.
    const float r = casterBoundsEmpty ? 0.0f : std::sqrt(Dot(halfDiagonal, halfDiagonal));
    const bool stable = input.shadowProjection == 1;
    const float projectionNear = data.nearClip;
    const float projectionFar = data.farClip;

    // The camera frustum's corners: in the world for a close fit, in camera space for a stable one.
    Vector3f corners[8];
    // In camera space the slice, and so its bounding sphere, does not change as the camera moves
    // or turns. That keeps the stable fit's texel size constant.
    if (stable)
    {
        Matrix4x4f inverseProjection;
        InvertMatrix4x4Full(input.cameraProjection, &inverseProjection);
        Geometry::FrustumCornersFromInverseMatrix(inverseProjection, corners);
    }
    else
        Geometry::FrustumCornersFromInverseMatrix(data.cameraClipToWorld, corners);

    for (int32_t k = 0; k < count; ++k)
    {
        ShadowCascadeRecord& cascade = out.cascades[k];
        cascade.sphereCentre = Vector3f(0.0f, 0.0f, 0.0f);
        cascade.sphereRadius = -1e9f;
        if (casterBoundsEmpty)
        {
            MarkInvalid(cascade);
            continue;
        }
        const float f = RangeFraction(input, projectionNear, projectionFar);
        // Also catches a shadow distance at or before the near plane, where the fraction is 0 or
        // negative.
        if (f <= kMinimumRangeFraction)
        {
            MarkInvalid(cascade);
            continue;
        }
        // Split fractions are of the shadowed range, while slices are cut from the whole frustum,
        // so f converts between them. With f = 0.5 and a split at 0.25, cascade 0 covers 0 to
        // 0.125 and cascade 1 covers 0.125 to 0.5. Reading k + 1 relies on the closing fraction of
        // 1.
        const float nearFraction = f * input.splits.fractions[k];
        const float farFraction = f * input.splits.fractions[k + 1];
        Vector3f slice[8];
        Geometry::FrustumSliceCorners(corners, nearFraction, farFraction, slice);
        cascade.nearViewDistance = projectionNear + (projectionFar - projectionNear) * nearFraction;
        cascade.farViewDistance = projectionNear + (projectionFar - projectionNear) * farFraction;

        dynamic_array<Vector3f> clipped(kMemTempAlloc);
        if (!stable)
        {
            // A close fit spends texels only on the part of the slice with receivers. An empty
            // result means there are none, and the min and max loop below needs at least one
            // point.
            Geometry::ClipFrustumSliceToBox(slice, forward, input.receiverBounds, clipped);
            if (clipped.empty())
            {
                MarkInvalid(cascade);
                continue;
            }
        }
        // Just a reference origin for the light-space coordinates. It is added back when the
        // centre is rebuilt, so the fitted position does not depend on the caster bounds.
        const Vector3f lightPosition = m - forward * (kLightBackOff * r);
        Vector3f low, high;
        if (stable)
        {
            Vector3f centre;
            float radius = 0.0f;
            Geometry::BoundingSphereOfSliceCorners(slice, centre, radius);
            // Camera space looks along -z, so the absolute value is the centre's depth, and adding
            // the radius gives the deepest point of the sphere.
            const float reach = radius + std::fabs(centre.z);
            cascade.farViewDistance = data.shadowDistance < reach ? data.shadowDistance : reach;
            const Vector3f worldCentre = input.cameraToWorld.MultiplyPoint3(centre);
            cascade.sphereCentre = worldCentre;
            cascade.sphereRadius = radius;
            const Vector3f relative = worldCentre - lightPosition;
            const Vector3f lightSpace(Dot(relative, right), Dot(relative, up), Dot(relative, forward));
            // A cube around the sphere has the same extent from every light direction, so rotation
            // does not resize the map.
            low = lightSpace - Vector3f(radius, radius, radius);
            high = lightSpace + Vector3f(radius, radius, radius);
        }
        else
        {
            const float infinity = std::numeric_limits<float>::infinity();
            low = Vector3f(infinity, infinity, infinity);
            high = low * -1.0f;
            for (const Vector3f& point : clipped)
            {
                const Vector3f relative = point - lightPosition;
                const Vector3f p(Dot(relative, right), Dot(relative, up), Dot(relative, forward));
                low = Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high = Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            }
        }
        float w = high.x - low.x, h = high.y - low.y;
        const float d = high.z - low.z;
        // Adds ten texels in all, five a side, so that filtering at a tile's edge does not read
        // the neighbouring cascade. A width of 100 on a 1024 tile becomes about 100.98. A lone
        // cascade has no neighbour.
        if (count > 1)
        {
            w += kBorderTexels * w / static_cast<float>(out.tileWidth);
            h += kBorderTexels * h / static_cast<float>(out.tileHeight);
        }
        // Taken after the border is added, since the snapping below must use the final texel size.
        cascade.texelSize = Vector2f(w / static_cast<float>(out.tileWidth), h / static_cast<float>(out.tileHeight));
        const Vector3f lightSpaceCentre = (low + high) * 0.5f;
        Vector3f centre = lightPosition + right * lightSpaceCentre.x + up * lightSpaceCentre.y + forward * lightSpaceCentre.z;
        // Snapped to whole texels, so a moving camera does not make the shadow edges crawl.
        if (cascade.texelSize.x > 0.0f)
            centre = centre - right * std::fmod(Dot(centre, right), cascade.texelSize.x);
        // With a position of 10.3 along the axis and texels of 0.25, the remainder 0.05 is
        // removed, leaving 10.25. The guard avoids fmod by zero, which gives NaN.
        if (cascade.texelSize.y > 0.0f)
            centre = centre - up * std::fmod(Dot(centre, up), cascade.texelSize.y);
        const Vector3f position = centre - forward * (kLightBackOff * d * 0.5f);
        cascade.lightToWorld = input.lightToWorld;
        cascade.lightToWorld.Get(0, 3) = position.x;
        cascade.lightToWorld.Get(1, 3) = position.y;
        cascade.lightToWorld.Get(2, 3) = position.z;
        // For a depth d of 20, the position is 12 before the centre and the box spans 2 to 22 from
        // it; the planes at 1 and 23 leave a margin of 1 on both ends. An offset of 3 pulls the
        // near plane to -29, which an orthographic projection allows, to take in casters nearer
        // the light.
        cascade.nearClip = kNearPlaneFactor * d * 0.5f - kNearOffsetScale * std::max(input.shadowNearPlaneOffset, 0.0f);
        cascade.farClip = kFarPlaneFactor * d * 0.5f;
        cascade.projection.SetOrtho(-w * 0.5f, w * 0.5f, -h * 0.5f, h * 0.5f, cascade.nearClip, cascade.farClip);
        Matrix4x4f worldToLight;
        worldToLight.SetBasisTransposed(right, up, forward);
        worldToLight.Translate(position * -1.0f);
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        MultiplyMatrices4x4(flip, worldToLight, &cascade.view);
        Matrix4x4f deviceProjection;
        // As with spot lights, the stored projection stays unflipped while worldToClip and
        // worldToShadow include the flip.
        FlipProjectionDepth(input.reversedDepth, cascade.projection, deviceProjection);
        MultiplyMatrices4x4(deviceProjection, cascade.view, &cascade.worldToClip);
        MultiplyMatrices4x4(GetShadowBiasMatrix(), cascade.worldToClip, &cascade.worldToShadow);
        cascade.valid = true;
        // A close fit keeps the radius of -1e9, whose square of 1e18 makes a sphere about the
        // origin that takes in practically any point.
        out.splitSpheres[k] = Vector4f(cascade.sphereCentre.x, cascade.sphereCentre.y, cascade.sphereCentre.z,
                                       cascade.sphereRadius * cascade.sphereRadius);
    }
    // Tiles fill row by row. Of four cascades, number 3 lands in column 1, row 1, so its
    // coordinates 0 to 1 become 0.5 to 1 on both axes. The cascade's own worldToShadow stays
    // without the tile.
    for (int32_t k = 0; k < count; ++k)
    {
        if (!out.cascades[k].valid)
            continue;
        const int32_t column = k % out.layout.columns;
        const int32_t row = k / out.layout.columns;
        Matrix4x4f tile;
        tile.SetScale(Vector3f(1.0f / static_cast<float>(out.layout.columns), 1.0f / static_cast<float>(out.layout.rows), 1.0f));
        tile.Get(0, 3) = static_cast<float>(column) / static_cast<float>(out.layout.columns);
        tile.Get(1, 3) = static_cast<float>(row) / static_cast<float>(out.layout.rows);
        MultiplyMatrices4x4(tile, out.cascades[k].worldToShadow, &out.receiverWorldToShadow[k]);
    }
}

void ShadowMapSetup::SetCascadedShadowReceiverParams(GfxDevice& device, const Matrix4x4f (&receiverMatrices)[4],
                                                     const float (&splitDistances)[kMaxShadowSplitSlots],
                                                     const Vector4f (&splitSpheres)[4], int32_t cascadeCount,
                                                     ShaderPassContext& context)
{
    for (int32_t k = 1; k < 4; ++k)
        device.SetBuiltinParamMatrix(kShaderMatWorldToShadow0 + k, receiverMatrices[k]);
    device.SetBuiltinParamVector(kShaderVecLightSplitsNear,
                                 Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    // The far vector is the near one moved by one slot, so each cascade ends exactly where the
    // next begins.
    device.SetBuiltinParamVector(kShaderVecLightSplitsFar,
                                 Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    for (int32_t k = 0; k < 4; ++k)
        device.SetBuiltinParamVector(kShaderVecShadowSplitSpheres0 + k, splitSpheres[k]);
    device.SetBuiltinParamVector(kShaderVecShadowSplitSqRadii,
                                 Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
    // How much larger each cascade's texels are than the first's: the receivers scale their filter by it.
    const auto columnLength = [](const Matrix4x4f& m) {
        const Vector3f column = m.GetAxis(0);
        // Unused cascades have the reset matrix, whose first column has length 0; the small term
        // keeps the divisions below finite.
        return std::sqrt(Dot(column, column)) + 1e-6f;
    };
    const float first = columnLength(receiverMatrices[0]);
    device.SetBuiltinParamVector(kShaderVecShadowCascadeScales,
                                 Vector4f(1.0f, first / columnLength(receiverMatrices[1]),
                                          first / columnLength(receiverMatrices[2]),
                                          first / columnLength(receiverMatrices[3])));
    // Both branches set the keyword, so a state left by an earlier light cannot carry over.
    if (cascadeCount < 2)
        context.keywords.Enable(ShadowMapSetupCpp::kKeywordShadowsSingleCascade);
    else
        context.keywords.Disable(ShadowMapSetupCpp::kKeywordShadowsSingleCascade);
}

void ShadowMapSetup::ClearShadowKeywords(ShaderPassContext& context)
{
    // Relies on the keyword numbers being consecutive; any keyword numbered inside this range is
    // switched off too.
    for (int32_t keyword = kKeywordShadowsDepth; keyword <= ShadowMapSetupCpp::kKeywordShadowsSingleCascade; ++keyword)
        context.keywords.Disable(keyword);
}

// Tries the choices in order of preference: native comparison formats first, then colour formats
// that hold distances, for point lights only.
int32_t ShadowMapSetup::ChooseShadowMapFormat(LightType type, const ShadowFormatCaps& caps)
{
    // Formats outside the table count as not renderable instead of being read out of bounds.
    auto renderable = [&caps](int32_t format) {
        return format >= 0 && format < static_cast<int32_t>(std::size(caps.canRender)) && caps.canRender[format];
    };
    if (type != LightType::kPoint)
        return caps.shadowMapFormat ? kShadowMapFormatShadow : kShadowMapFormatDepth;
    if (caps.cubeShadowMaps)
        return kShadowMapFormatShadow;
    // Encoded distances accept only this one format; without it the answer is 0 and the list below
    // is not tried.
    if (caps.encodedCubeDistances)
        return renderable(kShadowMapFormatRGBA8) ? kShadowMapFormatRGBA8 : 0;
    for (int32_t format : kShadowMapFormatsForDistance)
        if (renderable(format))
            return format;
    return 0;
}

ShadowMapSetup::ShadowFormatCaps ShadowMapSetup::GetDeviceShadowFormatCaps()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    ShadowFormatCaps out;
    out.shadowMapFormat = caps.m_RenderTextures.hasNativeShadowMap;
    out.cubeShadowMaps = caps.m_RenderTextures.hasNativeShadowMap && caps.m_RenderTextures.hasDepthCubeTextures;
    out.encodedCubeDistances = false;
    // Only these four entries are queried and the rest stay false, so a new candidate format must
    // be added here as well and be below the table's size of 64.
    for (int32_t format : {kShadowMapFormatRGBA8, kShadowMapFormatsForDistance[0], kShadowMapFormatsForDistance[1],
                           kShadowMapFormatsForDistance[2]})
        out.canRender[format] = caps.IsFormatSupported(format, kFormatUsageRender, kFormatNoFallback);
    return out;
}
