#pragma once
// QuarnEngine.GUIElement and QuarnEngine.GUILayer: the script faces of the screen-space GUI elements
// drawn over a camera's image and of the camera component that draws them and answers which element
// lies under a screen point (the mouse dispatch asks it). Main thread.
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Vector3.h"

namespace QuarnEngine
{
class GUIElement : public Behaviour
{
    SCRIPT_CLASS(GUIElement, Behaviour)
};

class GUILayer final : public Behaviour
{
    SCRIPT_CLASS(GUILayer, Behaviour)

public:
    // The element under the screen point (pixels; z unused) nearest to the viewer, or null; a layer
    // without a camera beside it hits nothing. A destroyed layer raises NullReferenceException.
    ScriptRuntime::Ref<GUIElement> HitTest(Vector3 screenPosition);
};
} // namespace QuarnEngine
