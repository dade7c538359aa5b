/*
 * Follows the centre of the fingers from frame to frame: Step decides which state the drag is in,
 * and Raise stores state and move before calling the handlers, which read them from the
 * recognizer.
 */
#include "StandIns/GestureKit/DragRecognizer.h"

namespace GestureKit
{

void DragRecognizer::Raise(GestureState state, Vector2 delta)
{
    State = state;
    MoveDelta = delta;
    if (Ref<DragHandler> handlers = Dragged)
        handlers->Invoke(this);
}

void DragRecognizer::Step(const FingerSample* fingers, int32_t count, float)
{
    const bool started = State == GestureState::Started || State == GestureState::InProgress;
    if (count != fingersRequired)
    {
        if (started)
            Raise(GestureState::Recognized, Vector2{});
        m_Tracking = false;
        // Set after the raise, so handlers still see Recognized, and the next frame with the right
        // count starts afresh.
        State = GestureState::Ready;
        return;
    }
    const Vector2 centre = CentreOf(fingers, count);
    if (!m_Tracking)
    {
        m_Tracking = true;
        m_StartPosition = Position = centre;
        State = GestureState::Ready;
        return;
    }
    const Vector2 previous = Position;
    Position = centre;
    if (!started)
    {
        // With startDistance 5, a centre 3 pixels away raises nothing; at 6 the whole 6 are
        // reported.
        if (Vector2::Distance(centre, m_StartPosition) > startDistance)
            Raise(GestureState::Started, centre - m_StartPosition);
        return;
    }
    if (centre != previous)
        Raise(GestureState::InProgress, centre - previous);
}
} // namespace GestureKit
