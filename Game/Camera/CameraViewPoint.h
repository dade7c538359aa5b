#pragma once
// CameraViewPoint: a point the camera can be focused on, chosen by its id (id 0 is the start view),
// with the view size to use there: baseSize at wideAspect or wider, baseSize times narrowFactor at
// narrowAspect or narrower, linear between, by the screen's width over its height. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class CameraViewPoint final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CameraViewPoint, QuarnEngine::MonoBehaviour)

public:
    float get_ViewSize() const;

    float narrowAspect = 1.33f;
    float wideAspect = 1.77f;
    float wideFactor = 1.0f;
    float narrowFactor = 1.25f;
    int32_t viewId = 0;
    float baseSize = 20.0f;
};
} // namespace Brenvik
