#pragma once
// SliderSpinner: a demonstration behaviour that spins its object about its own y axis at spinSpeed
// degrees a second, set by a slider in the GUI pass (0 to kMaxSpeed shown, spinning the other way).
// Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace OstrevanPlugins
{
class SliderSpinner final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SliderSpinner, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kCaption = "Spin speed";
    SCRIPT_HIDDEN static constexpr float kMaxSpeed = 50.0f;

    void Update();
    void OnGUI();

    float spinSpeed = 0.0f;
};
} // namespace OstrevanPlugins
