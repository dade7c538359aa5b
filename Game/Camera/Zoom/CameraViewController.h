#pragma once
// CameraViewController: the zoom keeps the visible half-height of the level plane (z = 0), measured at
// initialisation, within its limits by scaling the projection, so the picture grows without the camera moving.
// Its view transitions move the projection between the perspective view it was set up with and the flat view
// (orthographic, no shift) as the level state changes. Main thread only.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class CameraViewController final : public StateListenerBehaviour
{
    SCRIPT_CLASS(CameraViewController, StateListenerBehaviour)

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

    float get_TransitionProgress() const { return transitionProgress; }
    // Notifies the change listeners when the value changes.
    void set_TransitionProgress(float value);
    // Running or finished: towards the perspective view; building, the secondary state, stopped and the
    // alternative building state: towards the flat view; any other state leaves a transition running.
    // A transition starts from the projection's current blend; the nearer the target, the shorter it runs
    // (transitionDuration for the whole way).
    void StartTransition(bool towardsPerspective);
    // The per-frame step: the half-height kept in step with the zoom, then the running transition.
    void Update();
    void OnStateEvent1(LevelState previous, LevelState state) override;

    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> InitializeSteps();

    float transitionDuration = 0.5f;
    // Off: the level state leaves the view where it is (a scene that keeps the perspective throughout).
    bool followLevelState = true;
    bool transitionRunning = false;
    float transitionSpeed = 0.0f;
    // The projection's vertical lens shift, vertical screen offset and orthographic blend of the two views.
    QuarnEngine::Vector3 flatView{0.0f, 0.0f, 1.0f};
    QuarnEngine::Vector3 perspectiveView{0.0f, 0.0f, 0.0f};
    float transitionProgress = 0.0f;
    float minHalfHeight = 20.0f;
    float maxHalfHeight = 120.0f;
    Ref<QuarnEngine::Camera> viewCamera;
    Ref<OstrevanAudio::CameraProjectionController> projection;
    float zoom = 1.0f;
    float baseHalfHeight = 0.0f;
    float visibleHalfHeight = 0.0f;

private:
    void ApplyView(QuarnEngine::Vector3 view);
};
} // namespace Brenvik
