#pragma once
// FlyCamera: free flight for looking around a scene in development. Keys move the object in its own
// frame (boost doubles), a right-button drag that starts inside the view turns it (a drag across the
// whole view is a full turn), and a pad's sticks and up and down buttons move and turn it too. Time is
// real time, so a paused game still flies. A press outside the view blocks the keys while it is held.
// Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace OstrevanPlugins
{
class FlyCamera final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FlyCamera, QuarnEngine::MonoBehaviour)

public:
    float moveSpeed = 4.0f;
    float stickDeadZone = 0.2f;
    float stickSaturation = 1.0f;
    float strafeSpeedMin = 0.0f;
    float strafeSpeedMax = 5.0f;
    float verticalSpeed = 4.0f;
    float forwardSpeedMin = 0.0f;
    float forwardSpeedMax = 5.0f;
    float lookSpeedMin = 0.0f;
    float lookSpeedMax = 126.0f;

    void Awake();
    void Start();
    void Update();

    // The two steps of a frame; the controller's with the sticks, the up and down axis and boost as read.
    SCRIPT_HIDDEN void MouseStep(float dt);
    SCRIPT_HIDDEN void ControllerStep(QuarnEngine::Vector2 leftStick, QuarnEngine::Vector2 rightStick, int32_t upDown,
                                      bool boost, float dt);

    SCRIPT_HIDDEN static constexpr const char* kMouseAxisX = "Mouse X";
    SCRIPT_HIDDEN static constexpr const char* kMouseAxisY = "Mouse Y";
    SCRIPT_HIDDEN static constexpr const char* kLeftStickX = "Fly Left Stick X";
    SCRIPT_HIDDEN static constexpr const char* kLeftStickY = "Fly Left Stick Y";
    SCRIPT_HIDDEN static constexpr const char* kRightStickX = "Fly Right Stick X";
    SCRIPT_HIDDEN static constexpr const char* kRightStickY = "Fly Right Stick Y";

private:
    QuarnEngine::Vector3 MouseViewportPoint();

    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Transform> m_Transform;
    SCRIPT_HIDDEN bool m_Looking = false;
    SCRIPT_HIDDEN QuarnEngine::Vector3 m_DragStart{};
    SCRIPT_HIDDEN QuarnEngine::Vector3 m_AnglesAtDragStart{};
    SCRIPT_HIDDEN float m_LastRealTime = 0.0f;
};
} // namespace OstrevanPlugins
