#include "Runtime/Camera/RenderLoops/ForwardShadows.h"

#include "Runtime/Camera/LightCulling.h"

#include <algorithm>

void ForwardShadows::AddShadowReceiver(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                                       dynamic_array<ShadowedLightRecord>& shadowLights, float shadowDistance)
{
    const Vector3f low = bounds.m_Center - bounds.m_Extent, high = bounds.m_Center + bounds.m_Extent;
    for (ShadowedLightRecord& record : shadowLights)
    {
        if (record.m_Light != &light && record.m_Light->light != light.light)
            continue;
        MinMaxAABB& box = record.m_ReceiverBounds;
        box.m_Min = Vector3f(std::min(box.m_Min.x, low.x), std::min(box.m_Min.y, low.y), std::min(box.m_Min.z, low.z));
        box.m_Max = Vector3f(std::max(box.m_Max.x, high.x), std::max(box.m_Max.y, high.y), std::max(box.m_Max.z, high.z));
        return;
    }
    if (light.type != LightType::kDirectional)
    {
        const float viewDepth = -worldToCamera.MultiplyPoint3(light.position).z;
        if (shadowDistance < viewDepth - light.range)
            return;
    }
    ShadowedLightRecord record;
    record.m_Light = &light;
    record.m_ReceiverBounds.m_Min = low;
    record.m_ReceiverBounds.m_Max = high;
    shadowLights.push_back(record);
}

MinMaxAABB ForwardShadows::GrowReceiverBounds(const MinMaxAABB& bounds, float margin)
{
    MinMaxAABB out = bounds;
    const Vector3f grow(margin, margin, margin);
    out.m_Min = bounds.m_Min - grow;
    out.m_Max = bounds.m_Max + grow;
    return out;
}
