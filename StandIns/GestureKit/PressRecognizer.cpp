/*
 * Each call to Step either drops the hold, anchors a new one at the current finger, or tests the
 * running one against that anchor; State then blocks further tests until tracking restarts.
 */
#include "StandIns/GestureKit/PressRecognizer.h"

namespace GestureKit
{

void PressRecognizer::Step(const FingerSample* fingers, int32_t count, float now)
{
    if (count != 1)
    {
        m_Tracking = false;
        State = GestureState::Ready;
        return;
    }
    Position = fingers[0].position;
    if (!m_Tracking)
    {
        m_Tracking = true;
        m_StartPosition = Position;
        m_StartTime = now;
        State = GestureState::Started;
        return;
    }
    if (State != GestureState::Started)
        return; // recognised or failed: nothing more until the finger lifts
    // Distance is tested before time, so a finger 11 pixels away when holdTime runs out fails.
    if (Vector2::Distance(Position, m_StartPosition) > moveTolerance)
        State = GestureState::Failed;
    else if (now - m_StartTime >= holdTime)
    {
        State = GestureState::Recognized;
        if (Ref<PressHandler> handlers = Pressed)
            handlers->Invoke(this);
    }
}
} // namespace GestureKit
