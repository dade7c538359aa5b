#pragma once
// The kit's three global finger events, raised by the gesture driver from the frame's touches only
// (never from the mouse): a finger went down (finger id, position), a finger went up (finger id,
// position, seconds it was down), and two fingers moved (both positions, and the change of their
// distance in pixels since the last frame: positive when they spread). Handlers are added and removed
// by compare-exchange on the event field, so a raise never sees a half-changed list. Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace GestureKit
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
using FingerDownHandler = System::Action<int32_t, Vector2>;
using FingerUpHandler = System::Action<int32_t, Vector2, float>;
using PinchMoveHandler = System::Action<Vector2, Vector2, float>;

class FingerEvents final : public System::Object
{
    SCRIPT_CLASS(FingerEvents, System::Object)

public:
    SCRIPT_STATIC_EVENT_ON(FingerDown, FingerDown, FingerDownHandler)
    SCRIPT_STATIC_EVENT_ON(FingerUp, FingerUp, FingerUpHandler)
    SCRIPT_STATIC_EVENT_ON(PinchMove, PinchMove, PinchMoveHandler)

    static void RaiseFingerDown(int32_t finger, Vector2 position);
    static void RaiseFingerUp(int32_t finger, Vector2 position, float timeHeld);
    static void RaisePinchMove(Vector2 first, Vector2 second, float delta);

    static inline Ref<FingerDownHandler> FingerDown;
    static inline Ref<FingerUpHandler> FingerUp;
    static inline Ref<PinchMoveHandler> PinchMove;
};
} // namespace GestureKit
