#pragma once
// GestureSource: the gestures building by hand listens to, as events: a press (gesture state, gesture
// name, screen point), a drag (the two drag deltas and the screen point), a drag end (state, screen point;
// state 4 is recognised or ended) and a tap (whether something already handled it, screen point). The
// gesture kit's press and drag recognizers given to it raise the first three (a drag the kit reports as
// recognised ends it), and the pointer input controller given to it raises the tap (its primary taps,
// at their release points); tests raise any. ScreenToWorld maps a screen point through the camera rays
// onto the plane z = 0. Main thread only.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace OstrevanAudio
{
class CameraProjectionController;
}
namespace GestureKit
{
class DragRecognizer;
class PressRecognizer;
} // namespace GestureKit

namespace Brenvik
{
using ScriptRuntime::Ref;
class PointerInputController;

class GestureSource final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GestureSource, QuarnEngine::MonoBehaviour)

public:
    using PressCallback = System::Action<int32_t, Ref<System::String>, QuarnEngine::Vector3>;
    using DragCallback = System::Action<float, float, QuarnEngine::Vector3>;
    using DragEndCallback = System::Action<int32_t, QuarnEngine::Vector3>;
    using TapCallback = System::Action<bool, QuarnEngine::Vector3>;
    static constexpr int32_t kGestureEnded = 4;

    void RaisePressed(int32_t state, Ref<System::String> gesture, QuarnEngine::Vector3 screenPoint);
    void RaiseDragged(float deltaX, float deltaY, QuarnEngine::Vector3 screenPoint);
    void RaiseDragEnded(int32_t state, QuarnEngine::Vector3 screenPoint);
    void RaiseTapped(bool handled, QuarnEngine::Vector3 screenPoint);

    // Engine messages: listens to its recognizers exactly while enabled.
    void OnEnable();
    void OnDisable();
    void OnPress(GestureKit::PressRecognizer* recognizer);
    void OnDrag(GestureKit::DragRecognizer* recognizer);
    void OnPointerTap(int32_t button, QuarnEngine::Vector2 from, QuarnEngine::Vector2 to);

    // The world point on z = 0 under the screen point; the point itself without camera rays.
    QuarnEngine::Vector3 ScreenToWorld(QuarnEngine::Vector3 screenPoint);

    Ref<OstrevanAudio::CameraProjectionController> rayCamera;
    Ref<GestureKit::PressRecognizer> pressRecognizer;
    Ref<GestureKit::DragRecognizer> dragRecognizer;
    Ref<PointerInputController> pointerInput;
    SCRIPT_EVENT(Pressed, PressCallback)
    SCRIPT_EVENT(Dragged, DragCallback)
    SCRIPT_EVENT(DragEnded, DragEndCallback)
    SCRIPT_EVENT(Tapped, TapCallback)

private:
    Ref<System::Action<GestureKit::PressRecognizer*>> m_OnPress;
    Ref<System::Action<GestureKit::DragRecognizer*>> m_OnDrag;
    Ref<System::Action<int32_t, QuarnEngine::Vector2, QuarnEngine::Vector2>> m_OnPointerTap;
};
} // namespace Brenvik
