#include "StandIns/GestureKit/GestureDriver.h"

#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Time.h"
#include "StandIns/GestureKit/FingerEvents.h"
#include "StandIns/GestureKit/GestureRecognizer.h"

#include <vector>

namespace GestureKit
{
using QuarnEngine::Input;
using QuarnEngine::Touch;
using QuarnEngine::TouchPhase;

namespace
{
bool IsEnding(TouchPhase phase)
{
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

bool IsSlot(int32_t finger)
{
    return finger >= 0 && finger < GestureDriver::kFingerSlots;
}

// The fingers down in this frame, in the order the touches come; with none and a mouse present, the
// mouse's primary button as finger 0.
std::vector<FingerSample> FingersDown(const std::vector<Touch>& touches)
{
    std::vector<FingerSample> fingers;
    for (const Touch& touch : touches)
        if (!IsEnding(touch.get_phase()))
            fingers.push_back(FingerSample{touch.get_fingerId(), touch.get_position()});
    if (fingers.empty() && Input::get_mousePresent() && Input::GetMouseButton(0))
    {
        const QuarnEngine::Vector3 mouse = Input::get_mousePosition();
        fingers.push_back(FingerSample{0, Vector2{mouse.x, mouse.y}});
    }
    return fingers;
}

void StepRecognizers(const std::vector<FingerSample>& fingers, float now)
{
    Ref<System::Collections::Generic::List<GestureRecognizer>> list = GestureRecognizer::recognizers;
    if (!list)
        return;
    // A handler may add or remove recognizers: step the ones awake when the frame began.
    std::vector<Ref<GestureRecognizer>> awake;
    for (int32_t i = 0; i < list->Count(); ++i)
        awake.push_back((*list)[i]);
    for (const Ref<GestureRecognizer>& recognizer : awake)
        if (recognizer && recognizer->get_isActiveAndEnabled())
            recognizer->Step(fingers.data(), static_cast<int32_t>(fingers.size()), now);
}
} // namespace

void GestureDriver::Update()
{
    const float now = QuarnEngine::Time::get_time();
    const int32_t count = Input::get_touchCount();
    std::vector<Touch> touches;
    touches.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        touches.push_back(Input::GetTouch(i));
    RaiseFingerEvents(touches.data(), count, now);
    StepRecognizers(FingersDown(touches), now);
}

void GestureDriver::RaiseFingerEvents(const Touch* touches, int32_t count, float now)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const Touch& touch = touches[i];
        const int32_t finger = touch.get_fingerId();
        if (!IsSlot(finger) || !IsEnding(touch.get_phase()))
            continue;
        if (!m_Down[finger]) // began and ended within the frame
        {
            m_DownTime[finger] = now;
            FingerEvents::RaiseFingerDown(finger, touch.get_position());
        }
        m_Down[finger] = false;
        FingerEvents::RaiseFingerUp(finger, touch.get_position(), now - m_DownTime[finger]);
    }
    std::vector<const Touch*> down;
    for (int32_t i = 0; i < count; ++i)
    {
        const Touch& touch = touches[i];
        const int32_t finger = touch.get_fingerId();
        if (!IsSlot(finger) || IsEnding(touch.get_phase()))
            continue;
        down.push_back(&touch);
        if (m_Down[finger])
            continue;
        m_Down[finger] = true;
        m_DownTime[finger] = now;
        FingerEvents::RaiseFingerDown(finger, touch.get_position());
    }

    if (down.size() != 2)
    {
        m_PinchFingers[0] = m_PinchFingers[1] = -1;
        return;
    }
    const Vector2 first = down[0]->get_position();
    const Vector2 second = down[1]->get_position();
    const float distance = Vector2::Distance(first, second);
    const bool samePair = m_PinchFingers[0] == down[0]->get_fingerId() && m_PinchFingers[1] == down[1]->get_fingerId();
    if (samePair && distance != m_PinchDistance)
        FingerEvents::RaisePinchMove(first, second, distance - m_PinchDistance);
    m_PinchFingers[0] = down[0]->get_fingerId();
    m_PinchFingers[1] = down[1]->get_fingerId();
    m_PinchDistance = distance;
}
} // namespace GestureKit
