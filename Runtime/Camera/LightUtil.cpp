/*
 * Estimates how strongly a light reaches a point or a box, and adds lights to spherical harmonics
 * by that estimate. The curve 1 / (1 + 25 * d² / r²) underlies all of it: 1 at the light, about
 * 0.138 at half the range and 1/26 at the full range.
 */
#include "Runtime/Camera/LightUtil.h"

#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <algorithm>

namespace LightUtilCpp
{
constexpr float kAttenuationScale = 25.0f;
constexpr float kFalloffStart = 0.64000005f;
constexpr float kFalloffLength = 0.35999995f;
} // namespace LightUtilCpp

float LightUtil::AttenuationImportance(float distanceSquared, float rangeSquared)
{
    return 1.0f / (1.0f + LightUtilCpp::kAttenuationScale * distanceSquared / rangeSquared);
}

void LightUtil::AttenuationImportance(const float (&distanceSquared)[4], const float (&rangeSquared)[4],
                                      float (&out)[4])
{
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = AttenuationImportance(distanceSquared[lane], rangeSquared[lane]);
}

// Fades the curve linearly to 0 between x = 0.64 and 1, where the plain curve would still give
// 1/26. At x = 0.82 half of 1/21.5 is left, about 0.023.
float LightUtil::FalloffCurve(float x)
{
    using namespace LightUtilCpp;
    const float a = 1.0f / (1.0f + kAttenuationScale * x);
    if (x < kFalloffStart)
        return a;
    if (x > 1.0f)
        return 0.0f;
    return a * (1.0f - (x - kFalloffStart) / kFalloffLength);
}

void LightUtil::AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& accumulator,
                             float weight)
{
    Vector3f direction;
    ColorRGBAf color = light.m_FinalColor;
    if (light.GetType() == LightType::kDirectional)
        direction = -light.GetForward();
    else
    {
        const Vector3f toLight = light.GetPosition() - bounds.m_Center;
        const float distanceSquared = Dot(toLight, toLight);
        direction = distanceSquared <= 1e-30f ? Vector3f(0.0f, 0.0f, 0.0f) : toLight / std::sqrt(distanceSquared);
        const float range = light.GetRange();
        const float rangeSquared = range * range;
        const float extentSquared = Dot(bounds.m_Extent, bounds.m_Extent);
        // A light nearer than the box's extent counts as being at that extent, which limits its
        // brightness: with a squared extent of 3 and a range of 5, a light at the centre gets 1 /
        // (1 + 3) = 0.25.
        float scale = AttenuationImportance(std::max(distanceSquared, extentSquared), rangeSquared);
        if (rangeSquared < extentSquared)
            scale *= rangeSquared / extentSquared;
        color = ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
    }
    color = ColorRGBAf(color.r * weight, color.g * weight, color.b * weight, color.a * weight);
    accumulator.AddDirectionalLight(direction, color);
}
