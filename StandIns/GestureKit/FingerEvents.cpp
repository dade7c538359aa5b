/*
 * Each raise reads its event field once into a local, so the null test and the call use the same
 * handlers even if one changes the event; without handlers nothing happens.
 */
#include "StandIns/GestureKit/FingerEvents.h"

namespace GestureKit
{

void FingerEvents::RaiseFingerDown(int32_t finger, Vector2 position)
{
    if (Ref<FingerDownHandler> handlers = FingerDown)
        handlers->Invoke(finger, position);
}

void FingerEvents::RaiseFingerUp(int32_t finger, Vector2 position, float timeHeld)
{
    if (Ref<FingerUpHandler> handlers = FingerUp)
        handlers->Invoke(finger, position, timeHeld);
}

void FingerEvents::RaisePinchMove(Vector2 first, Vector2 second, float delta)
{
    if (Ref<PinchMoveHandler> handlers = PinchMove)
        handlers->Invoke(first, second, delta);
}
} // namespace GestureKit
