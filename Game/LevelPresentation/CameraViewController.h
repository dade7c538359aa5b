#pragma once
// CameraViewController, its zoom half: the visible half-height of the level plane (z = 0) as a factor of
// the half-height the camera sees unzoomed, measured once at initialisation from the camera's distance
// and field of view. SetZoom clamps the factor so that the half-height stays within the limits and hands
// the projection controller the matching scale, so the picture grows without the camera moving. Main
// thread only.
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Camera.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class CameraViewController final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CameraViewController, Ostrevan::ExtendedBehaviour)

public:
    float get_Zoom() const { return zoom; }
    float get_BaseHalfHeight() const { return baseHalfHeight; }
    void set_BaseHalfHeight(float value) { baseHalfHeight = value; }
    float get_VisibleHalfHeight() const { return visibleHalfHeight; }
    // Where the visible half-height lies between the limits: 0 closest, 1 farthest.
    float get_ZoomFraction() const;
    // Notifies the change listeners when the value changes.
    void set_VisibleHalfHeight(float value);

    // Nothing while the base half-height is 0; else clamps the factor to the limits and, when it changed,
    // stores it, the half-height and the projection's scale (base / visible).
    void SetZoom(float factor);
    // The camera's unzoomed half-height on the plane z = 0 and the factor 1.
    void Measure();

    Ref<System::Object> OnInitialize() override;

    float minHalfHeight = 20.0f;
    float maxHalfHeight = 120.0f;
    Ref<QuarnEngine::Camera> viewCamera;
    Ref<OstrevanAudio::CameraProjectionController> projection;
    float zoom = 1.0f;
    float baseHalfHeight = 0.0f;
    float visibleHalfHeight = 0.0f;
};
} // namespace Brenvik
