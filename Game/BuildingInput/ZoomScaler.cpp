/*
 * Rescales the object whenever the camera view announces a change. OnEnable finds the view,
 * subscribes and applies once; each Apply multiplies the scale saved at Awake, not the current
 * one, so repeated updates do not compound.
 */
#include "Game/BuildingInput/ZoomScaler.h"

#include "Game/Camera/Zoom/CameraViewController.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void ZoomScaler::Ctor()
{
    zoomedInScale = 1.0f;
    zoomedOutScale = 2.5f;
    referenceSize = 80.0f;
    baseScale = QuarnEngine::Vector3{1.0f, 1.0f, 1.0f};
    QuarnEngine::MonoBehaviour::Ctor();
}

void ZoomScaler::Awake()
{
    baseScale = get_transform()->get_localScale();
}

void ZoomScaler::OnEnable()
{
    cameraController = QuarnEngine::Object::FindObjectOfType<CameraViewController>();
    if (!cameraController)
        return;
    if (!m_OnChange)
        m_OnChange = Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { Apply(); });
    cameraController->AddChangeListener(m_OnChange);
    Apply();
}

void ZoomScaler::OnDisable()
{
    if (cameraController && m_OnChange)
        cameraController->RemoveChangeListener(m_OnChange);
}

float ZoomScaler::ScaleFactor(float zoomFraction, float maxSize)
{
    // With the default fields, a zoom fraction of 0.5 and a maxSize of 40 give t = 0.5 * (40 / 80)
    // = 0.25 and a factor of 1.375; t stops at 1, so the factor stops at 2.5.
    const float t = QuarnEngine::Mathf::Clamp01(zoomFraction * (maxSize / referenceSize));
    return QuarnEngine::Mathf::Lerp(zoomedInScale, zoomedOutScale, t);
}

void ZoomScaler::Apply()
{
    if (!cameraController)
        return;
    const float s = ScaleFactor(cameraController->get_ZoomFraction(), cameraController->maxHalfHeight);
    get_transform()->set_localScale(QuarnEngine::Vector3{baseScale.x * s, baseScale.y * s, baseScale.z * s});
    if (Ref<System::Action<>> handlers = ScaleChanged)
        handlers->Invoke();
}
} // namespace Brenvik
