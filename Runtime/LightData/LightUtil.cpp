/*
 * Computes how strongly lights act at a distance and feeds the results to spherical harmonics or
 * to the device's vertex-light slots. The attenuation functions work on squared distances and
 * ranges, which spares a square root, and AddLightToSH builds on them. For vertex lighting,
 * SetupForwardVertexLights copies and dims the GPU records of the chosen lights, then hands them
 * to SetupVertexLights, which moves them into view space. Both read what SharedLightData::Precalc
 * last wrote, so the lights must be up to date beforehand.
 */
#include "Runtime/LightData/LightUtil.h"

#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/LightData/ActiveLights.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace LightUtilCpp
{
constexpr float kAttenuationScale = 25.0f;
constexpr float kFalloffStart = 0.64000005f;
constexpr float kFalloffLength = 0.35999995f;

Vector3f RecordVector(const float* record, int first)
{
    return Vector3f(record[first], record[first + 1], record[first + 2]);
}

Vector4f WithW(const Vector3f& v, float w)
{
    return Vector4f(v.x, v.y, v.z, w);
}
} // namespace LightUtilCpp

// At the edge of the range, where both squares are equal, this gives 1 / 26, about 0.038, and not
// 0; FalloffCurve is the variant that reaches zero.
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
    // A directional light has no distance, so its colour is used without attenuation. The negation
    // makes the direction point towards the light, as toLight does in the other branch.
    if (light.GetType() == LightType::kDirectional)
        direction = -light.GetForward();
    else
    {
        const Vector3f toLight = light.GetPosition() - bounds.m_Center;
        const float distanceSquared = Dot(toLight, toLight);
        // A light at the centre of the bounds has no direction; the zero vector avoids a division
        // by zero.
        direction = distanceSquared <= 1e-30f ? Vector3f(0.0f, 0.0f, 0.0f) : toLight / std::sqrt(distanceSquared);
        const float range = light.GetRange();
        const float rangeSquared = range * range;
        const float extentSquared = Dot(bounds.m_Extent, bounds.m_Extent);
        // The larger of the two distances is used, so a light inside the bounds cannot grow
        // brighter as it nears the centre.
        float scale = AttenuationImportance(std::max(distanceSquared, extentSquared), rangeSquared);
        // A light whose range is smaller than the bounds reaches only part of them and is dimmed
        // further. With extents (1, 2, 2), range 2 and the light at the centre, the attenuation is
        // 1 / (1 + 25 * 9 / 4), about 0.0175, and the factor 4 / 9 brings it to about 0.0078.
        if (rangeSquared < extentSquared)
            scale *= rangeSquared / extentSquared;
        color = ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
    }
    color = ColorRGBAf(color.r * weight, color.g * weight, color.b * weight, color.a * weight);
    accumulator.AddDirectionalLight(direction, color);
}

void LightUtil::SetupVertexLights(int32_t count, const LightGpuRecord* records, GfxDevice& device)
{
    using namespace LightUtilCpp;
    using namespace LightRecord;
    // A negative count becomes 0, in which case no record is read and the slots all go dark.
    const int32_t lit = std::clamp(count, 0, kMaxVertexLights);
    const Matrix4x4f& view = device.GetViewMatrix();
    bool spotSet = false;
    bool pointSet = false;
    for (int32_t i = 0; i < lit; ++i)
    {
        const float* record = records[i];
        const auto type = static_cast<LightType>(static_cast<int32_t>(record[kType]));
        device.SetBuiltinParamVector(kShaderVecLightColor0 + i, Vector4f(record[kColor], record[kColor + 1],
                                                                         record[kColor + 2], record[kColor + 3]));
        const Vector3f position = RecordVector(record, kPosition);
        // The record of a directional light holds its forward vector in the position floats, so it
        // is rotated only and negated to point towards the light. The fourth component tells the
        // two apart: 0 for a direction, 1 for a position.
        device.SetBuiltinParamVector(kShaderVecLightPosition0 + i,
                                     type == LightType::kDirectional ? WithW(-view.MultiplyVector3(position), 0.0f)
                                                                     : WithW(view.MultiplyPoint3(position), 1.0f));
        // Defaults for lights that are not spots: -1 is the lowest cosine there is, so no
        // direction lies outside the cone.
        Vector4f spotDirection(0.0f, 0.0f, 1.0f, 0.0f);
        float cosHalfAngle = -1.0f;
        float inverseConeWidth = 1.0f;
        const float angle = record[kSpotAngle];
        // ComputeLightRecord writes -1 as the angle of the other light types, so a positive angle
        // marks a spot.
        if (angle > 0.0f)
        {
            spotDirection = WithW(-view.MultiplyVector3(RecordVector(record, kSpotAxis)), 0.0f);
            cosHalfAngle = std::cos(Deg2Rad(angle * 0.5f));
            // The cone fades between half and quarter of the full angle. For 60 degrees the
            // cosines are 0.866 at 30 and 0.966 at 15, a difference of about 0.1, so the stored
            // inverse is about 10. A very narrow cone can round to a difference of 0, which the
            // next line replaces by 1.
            const float difference = std::cos(Deg2Rad(angle * 0.25f)) - cosHalfAngle;
            inverseConeWidth = difference != 0.0f ? 1.0f / difference : 1.0f;
            spotSet = true;
        }
        else if (type == LightType::kPoint)
        {
            pointSet = true;
        }
        device.SetBuiltinParamVector(kShaderVecSpotDirection0 + i, spotDirection);
        const float range = record[kRange];
        device.SetBuiltinParamVector(kShaderVecLightAtten0 + i,
                                     Vector4f(cosHalfAngle, inverseConeWidth, record[kAttenuation], range * range));
    }
    for (int32_t i = lit; i < kMaxVertexLights; ++i)
    {
        device.SetBuiltinParamVector(kShaderVecLightColor0 + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        device.SetBuiltinParamVector(kShaderVecLightPosition0 + i, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
    device.SetBuiltinParamVector(kShaderVecVertexLightParams, Vector4f(static_cast<float>(lit), 0.0f, 0.0f, 0.0f));
    // The kind covers the whole set: one spot makes it kSpot even among points, and directional
    // lights alone leave it at kNone.
    device.SetVertexLightKind(spotSet    ? VertexLightKind::kSpot
                              : pointSet ? VertexLightKind::kPoint
                                         : VertexLightKind::kNone);
}

void LightUtil::SetupForwardVertexLights(const VertexLightList& list, const ActiveLights& lights, GfxDevice& device)
{
    using LightRecord::kColor;
    const int32_t count = std::clamp(list.count, 0, kMaxVertexLights);
    const int32_t* indices = list.lights;
    const float* occlusion = list.occlusion;
    float records[kMaxVertexLights][LightRecord::kFloatCount];
    for (int32_t i = 0; i < count; ++i)
    {
        const ActiveLight& light = lights.lights[static_cast<size_t>(indices[i])];
        // Works on a copy, because the fade and occlusion belong to this object and view while the
        // light's own record is shared. A fade of 0.5 with an occlusion of 0.5 leaves a quarter of
        // the colour.
        std::memcpy(records[i], light.light->m_GpuRecord, sizeof(records[i]));
        const float scale = light.visibilityFade * occlusion[i];
        for (int channel = 0; channel < 3; ++channel)
            records[i][kColor + channel] *= scale;
        records[i][kColor + 3] = 1.0f;
    }
    SetupVertexLights(count, records, device);
}
