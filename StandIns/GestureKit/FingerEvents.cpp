#include "StandIns/GestureKit/FingerEvents.h"

#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace GestureKit
{
using Ostrevan::AtomicCallbackList::Subscribe;
using Ostrevan::AtomicCallbackList::Unsubscribe;

void FingerEvents::add_FingerDown(Ref<FingerDownHandler> handler)
{
    Subscribe(FingerDown, handler);
}

void FingerEvents::remove_FingerDown(Ref<FingerDownHandler> handler)
{
    Unsubscribe(FingerDown, handler);
}

void FingerEvents::add_FingerUp(Ref<FingerUpHandler> handler)
{
    Subscribe(FingerUp, handler);
}

void FingerEvents::remove_FingerUp(Ref<FingerUpHandler> handler)
{
    Unsubscribe(FingerUp, handler);
}

void FingerEvents::add_PinchMove(Ref<PinchMoveHandler> handler)
{
    Subscribe(PinchMove, handler);
}

void FingerEvents::remove_PinchMove(Ref<PinchMoveHandler> handler)
{
    Unsubscribe(PinchMove, handler);
}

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
