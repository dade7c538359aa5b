/*
 * Turns a zoom factor into a visible half-height and a projection scale. Measure must find a
 * non-zero base half-height first, since SetZoom does nothing without one.
 */
#include "Game/LevelPresentation/CameraViewController.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
void CameraViewController::set_VisibleHalfHeight(float value)
{
    if (value == visibleHalfHeight)
        return;
    visibleHalfHeight = value;
    NotifyChanged();
}

float CameraViewController::get_ZoomFraction() const
{
    return QuarnEngine::Mathf::Clamp01(QuarnEngine::Mathf::InverseLerp(minHalfHeight, maxHalfHeight, visibleHalfHeight));
}

void CameraViewController::SetZoom(float factor)
{
    if (baseHalfHeight == 0.0f)
        return;
    // With a base of 50 and limits of 20 and 120 the factor stays within 0.4 and 2.4: asking for 3
    // gives 2.4, a half-height of 120 and a scale of about 0.417.
    const float clamped = QuarnEngine::Mathf::Clamp(factor, minHalfHeight / baseHalfHeight, maxHalfHeight / baseHalfHeight);
    if (clamped == zoom)
        return;
    zoom = clamped;
    set_VisibleHalfHeight(clamped * baseHalfHeight);
    if (projection)
    {
        const float scale = baseHalfHeight / visibleHalfHeight;
        projection->scale = QuarnEngine::Vector2{scale, scale};
        projection->Apply();
    }
}

void CameraViewController::Measure()
{
    if (!viewCamera)
        viewCamera = get_gameObject()->GetComponent<QuarnEngine::Camera>();
    if (!projection)
        projection = get_gameObject()->GetComponent<OstrevanAudio::CameraProjectionController>();
    const float cameraZ = viewCamera->get_transform()->get_position().z;
    // Half the field of view, in radians, gives the slope: a camera at z = -50 with 90 degrees
    // sees a half-height of 50.
    baseHalfHeight = -(cameraZ * static_cast<float>(std::tan(viewCamera->get_fieldOfView() * 0.5f * 0.017453292f)));
    SetZoom(1.0f);
    // SetZoom returns early when the factor is already 1, so the half-height is set here as well.
    set_VisibleHalfHeight(baseHalfHeight * zoom);
}

Ref<System::Object> CameraViewController::OnInitialize()
{
    Measure();
    return Ostrevan::ExtendedBehaviour::OnInitialize();
}
} // namespace Brenvik
