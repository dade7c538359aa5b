#include "Game/Camera/CameraViewPoint.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Screen.h"

namespace Brenvik
{
float CameraViewPoint::get_ViewSize() const
{
    const int32_t height = QuarnEngine::Screen::get_height();
    // A screen without a size yet (a headless start, a test) counts as wide.
    if (height <= 0)
        return baseSize * wideFactor;
    const float aspect = static_cast<float>(QuarnEngine::Screen::get_width()) / static_cast<float>(height);
    const float t = QuarnEngine::Mathf::InverseLerp(wideAspect, narrowAspect, aspect);
    return baseSize * QuarnEngine::Mathf::Lerp(wideFactor, narrowFactor, t);
}
} // namespace Brenvik
