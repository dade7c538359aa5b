#pragma once
// ClickRayLogger: a test behaviour that, on each release of the left mouse button, casts the mouse's
// ray from the main camera and the ray the render scaler on that camera gives, kRayLength long against
// the default layers, and logs each hit point. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace OstrevanPlugins
{
class ClickRayLogger final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ClickRayLogger, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kRayLength = 1000.0f;
    SCRIPT_HIDDEN static constexpr const char* kCameraHitPrefix = "Camera ray hit at ";
    SCRIPT_HIDDEN static constexpr const char* kScaledHitPrefix = "Scaled camera ray hit at ";

    void Update();
};
} // namespace OstrevanPlugins
