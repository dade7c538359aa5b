#pragma once
// CameraZoomLimits: the smallest and the largest view size (half height, world units) the game camera
// may zoom to in this level. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class CameraZoomLimits final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CameraZoomLimits, QuarnEngine::MonoBehaviour)

public:
    float minimumSize = 10.0f;
    float maximumSize = 30.0f;
};
} // namespace Brenvik
