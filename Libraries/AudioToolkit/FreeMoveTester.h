#pragma once
// FreeMoveTester: a tester's behaviour that moves its object over the ground plane with the sideways
// and forward input axes (relative to its yaw, per frame, never in height) and turns it about the
// world's up axis while exactly one of the E and Q keys is held, with a hint box at the screen's top
// left. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace OstrevanAudio
{
class FreeMoveTester final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FreeMoveTester, QuarnEngine::MonoBehaviour)

public:
    void Update();
    void OnGUI();

    float moveSpeedX = 1.0f;
    float moveSpeedZ = 1.0f;
    float turnAngle = 1.0f; // degrees a frame

    SCRIPT_HIDDEN static constexpr const char* kSidewaysAxis = "Horizontal";
    SCRIPT_HIDDEN static constexpr const char* kForwardAxis = "Vertical";
    SCRIPT_HIDDEN static constexpr const char* kBoxText = "Free move";
    SCRIPT_HIDDEN static constexpr const char* kHintText = "Arrow keys or WASD move, E and Q turn.";
};
} // namespace OstrevanAudio
