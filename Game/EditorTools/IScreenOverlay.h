#pragma once
// IScreenOverlay: a canvas element that sits over a point of the world. UpdateScreenPosition maps that
// point through the world camera to the screen and back through the canvas camera into the element's
// parent, where the element is placed. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class Camera;
}

namespace Brenvik
{
class IScreenOverlay
{
    SCRIPT_INTERFACE(IScreenOverlay)

public:
    virtual void UpdateScreenPosition(ScriptRuntime::Ref<QuarnEngine::Camera> worldCamera,
                                      ScriptRuntime::Ref<QuarnEngine::Camera> canvasCamera) = 0;
};
} // namespace Brenvik
