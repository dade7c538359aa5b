/*
 * Derives the stable-fit sphere's offset factor from the camera's projection and hands out the
 * culling sphere held in a cull's context.
 */
#include "Runtime/Shadows/ShadowCullData.h"

#include <algorithm>

namespace ShadowCullDataCpp
{
constexpr float kSphereOffsetFactor = 0.4f;
} // namespace ShadowCullDataCpp

float ShadowCulling::CalculateShadowSphereOffset(bool orthographic, float fieldOfView)
{
    if (orthographic)
        return ShadowCullDataCpp::kSphereOffsetFactor;
    // A field of view of 60 gives 0.4 * (1 - 1/3), about 0.267; from 180 upward the clamp gives 0.
    return ShadowCullDataCpp::kSphereOffsetFactor * std::clamp(1.0f - fieldOfView / 180.0f, 0.0f, 1.0f);
}

void ShadowCulling::GetShadowCullingSphere(const ShadowCullData& data, Vector4f& centreAndFlag, float& distance,
                                           float& radius)
{
    centreAndFlag = Vector4f(data.sphereCentre.x, data.sphereCentre.y, data.sphereCentre.z, data.useSphere ? 1.0f : 0.0f);
    distance = data.shadowDistance;
    radius = data.useSphere ? data.sphereRadius : data.shadowDistance;
}
