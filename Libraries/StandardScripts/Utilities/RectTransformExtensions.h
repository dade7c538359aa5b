#pragma once
// Canvas conversions of rect transforms: a world point as a point of a canvas rectangle, one
// rectangle's position in another's local space, and the screen centre of a rectangle. A null
// rectangle raises NullReferenceException; WorldToCanvasPoint falls back for a missing camera or canvas
// rectangle. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/RectTransform.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

class RectTransformExtensions : public System::Object
{
    SCRIPT_CLASS(RectTransformExtensions, System::Object)

public:
    // The point's viewport position times the canvas rectangle's size; a null or destroyed camera is
    // Camera.main, a null or destroyed canvas rectangle the component's own rect transform.
    static QuarnEngine::Vector2 WorldToCanvasPoint(Ref<QuarnEngine::Component> component, Ref<QuarnEngine::Camera> camera,
                                                   Ref<QuarnEngine::RectTransform> canvasRect,
                                                   QuarnEngine::Vector3 worldPoint);
    // The source's pivot in the target's local space measured from the target's pivot, through screen
    // space without a camera.
    static QuarnEngine::Vector2 ToLocalPointOf(Ref<QuarnEngine::RectTransform> source,
                                               Ref<QuarnEngine::RectTransform> target);
    // The screen point of the centre between world corners 0 and 2, with z = 0.
    static QuarnEngine::Vector3 ScreenCenter(Ref<QuarnEngine::RectTransform> rect, Ref<QuarnEngine::Camera> camera);
};
} // namespace Ostrevan
