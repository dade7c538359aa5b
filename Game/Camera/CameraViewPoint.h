#pragma once
// CameraViewPoint: a point the camera can be focused on, chosen by its id (id 0 is the start view),
// with the view size to use there, whatever the screen's aspect. Main thread.
#include "ScriptAPI/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class CameraViewPoint final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CameraViewPoint, QuarnEngine::MonoBehaviour)

public:
    float ZoomSize() const { return baseSize; }

    int32_t viewId = 0;
    float baseSize = 20.0f;
};
} // namespace Brenvik
