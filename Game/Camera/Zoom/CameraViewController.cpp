#include "Game/Camera/Zoom/CameraViewController.h"

#include "Game/Camera/Zoom/LevelFocusMarker.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Time.h"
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
    baseHalfHeight = -(cameraZ * static_cast<float>(std::tan(viewCamera->get_fieldOfView() * 0.5f * 0.017453292f)));
    SetZoom(1.0f);
    set_VisibleHalfHeight(baseHalfHeight * zoom);
}

void CameraViewController::set_TransitionProgress(float value)
{
    if (value == transitionProgress)
        return;
    transitionProgress = value;
    NotifyChanged();
}

void CameraViewController::ApplyView(QuarnEngine::Vector3 view)
{
    if (!projection)
        return;
    projection->lensShift = QuarnEngine::Vector2{projection->lensShift.x, view.x};
    projection->offset = QuarnEngine::Vector2{projection->offset.x, view.y};
    projection->orthographicBlend = view.z;
    projection->Apply();
}

void CameraViewController::StartTransition(bool towardsPerspective)
{
    transitionRunning = true;
    set_TransitionProgress(1.0f - (projection ? projection->orthographicBlend : 0.0f));
    const float minimum = 0.0001f;
    const float duration = towardsPerspective ? QuarnEngine::Mathf::SmoothStep(transitionDuration, minimum, transitionProgress)
                                              : QuarnEngine::Mathf::SmoothStep(minimum, transitionDuration, transitionProgress);
    const float targetBlend = towardsPerspective ? perspectiveView.z : flatView.z;
    transitionSpeed = (1.0f - targetBlend - transitionProgress) / duration;
}

void CameraViewController::Update()
{
    set_VisibleHalfHeight(baseHalfHeight * zoom);
    if (!transitionRunning)
        return;
    const float step = transitionSpeed * QuarnEngine::Time::get_deltaTime();
    if (step == 0.0f)
        return;
    set_TransitionProgress(transitionProgress + step);
    ApplyView(QuarnEngine::Vector3{QuarnEngine::Mathf::Lerp(flatView.x, perspectiveView.x, transitionProgress),
                                   QuarnEngine::Mathf::Lerp(flatView.y, perspectiveView.y, transitionProgress),
                                   QuarnEngine::Mathf::Lerp(flatView.z, perspectiveView.z, transitionProgress)});
    if (step < 0.0f)
    {
        if (transitionProgress > 0.0f)
            return;
        set_TransitionProgress(0.0f);
        ApplyView(flatView);
    }
    else
    {
        if (transitionProgress < 1.0f)
            return;
        set_TransitionProgress(1.0f);
        ApplyView(perspectiveView);
    }
    transitionRunning = false;
}

void CameraViewController::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    if (!followLevelState)
        return;
    switch (state)
    {
    case LevelState::kSimulation:
    case LevelState::kFinished:
        StartTransition(true);
        break;
    case LevelState::kBuilding:
    case LevelState::kSecondary:
    case LevelState::kStopped:
    case LevelState::kAltBuilding:
        StartTransition(false);
        break;
    default:
        break;
    }
}

Ref<System::Object> CameraViewController::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> CameraViewController::InitializeSteps()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    Measure();
    if (projection)
    {
        flatView = QuarnEngine::Vector3{0.0f, 0.0f, 1.0f};
        perspectiveView = QuarnEngine::Vector3{projection->lensShift.y, projection->offset.y, 0.0f};
        set_TransitionProgress(1.0f - projection->orthographicBlend);
        if (Ref<LevelFocusMarker> focus = QuarnEngine::Object::FindObjectOfType<LevelFocusMarker>())
            projection->focusTarget = focus->get_transform();
        else // the level plane z = 0, straight ahead
            projection->focusDistance = -viewCamera->get_transform()->get_position().z;
    }
}
} // namespace Brenvik
