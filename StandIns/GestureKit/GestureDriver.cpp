/*
 * Brings two sources of fingers, the platform's touches and the bridge's contact records, into one
 * list of touches per frame, and turns that list into finger events, pinch moves and recognizer
 * steps. The bridge's callbacks only store what they get; Update chooses the source, builds the
 * list and hands it on. RaiseFingerEvents alone changes the per-finger state (down, time of going
 * down, last position). BridgeTouches and EndHeldFingers compare against or read that state, so
 * they must run before it in the frame.
 */
#include "StandIns/GestureKit/GestureDriver.h"

#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Time.h"
#include "StandIns/GestureKit/FingerEvents.h"
#include "StandIns/GestureKit/GestureRecognizer.h"

#include <vector>

namespace GestureKit
{
using OstrevanPlugins::ContactPhase;
using OstrevanPlugins::TouchContactBridge;
using QuarnEngine::Input;
using QuarnEngine::Touch;
using QuarnEngine::TouchPhase;
using ContactHandler = OstrevanPlugins::ContactHandler;
using ContactValueHandler = OstrevanPlugins::ContactValueHandler;

namespace
{
bool IsEnding(TouchPhase phase)
{
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

// Guards the arrays indexed by finger id: a touch with an id outside 0 to 127 raises no finger
// event and takes no part in a pinch.
bool IsSlot(int32_t finger)
{
    return finger >= 0 && finger < GestureDriver::kFingerSlots;
}

bool IsContactEnd(ContactPhase phase)
{
    return phase == ContactPhase::Ended || phase == ContactPhase::Cancelled;
}

Touch MakeTouch(int32_t finger, Vector2 position, TouchPhase phase)
{
    Touch touch{};
    touch.m_FingerId = finger;
    touch.m_Position = position;
    touch.m_RawPosition = position;
    touch.m_Phase = phase;
    touch.m_Type = QuarnEngine::TouchType::Direct;
    touch.m_Pressure = 1.0f;
    touch.m_MaximumPossiblePressure = 1.0f;
    return touch;
}

// One contact's records of a frame, folded into what a touch table shows: at most one end (the last)
// and, when the contact is down at the frame's end, where it is.
struct FoldedContact
{
    int32_t m_Contact = 0;
    bool m_Ended = false;
    TouchPhase m_EndPhase = TouchPhase::Ended;
    Vector2 m_EndPosition{};
    bool m_Down = false;
    // True only if a Began record came after the last end in the frame.
    bool m_Began = false;
    Vector2 m_Position{};
};

// The fingers down in this frame, in the order the touches come; with none and a mouse present, the
// mouse's primary button as finger 0.
std::vector<FingerSample> FingersDown(const std::vector<Touch>& touches)
{
    std::vector<FingerSample> fingers;
    for (const Touch& touch : touches)
        if (!IsEnding(touch.get_phase()))
            fingers.push_back(FingerSample{touch.get_fingerId(), touch.get_position()});
    // Touches that are ending do not count as down, so the mouse can already stand in on the frame
    // the last touch ends.
    if (fingers.empty() && Input::get_mousePresent() && Input::GetMouseButton(0))
    {
        const QuarnEngine::Vector3 mouse = Input::get_mousePosition();
        fingers.push_back(FingerSample{0, Vector2{mouse.x, mouse.y}});
    }
    return fingers;
}

void StepRecognizers(const std::vector<FingerSample>& fingers, float now)
{
    // The list is null until the first recognizer wakes.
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

void GestureDriver::Start()
{
    // Asked before the options are switched on; if they activate the capture, the next Update sees
    // a change of source and handles it there.
    m_FromBridge = TouchContactBridge::IsCaptureActive();
    TouchContactBridge::set_captureOption1(true);
    TouchContactBridge::set_captureOption2(true);
    TouchContactBridge::set_logContactInput(true);
    // Removed first, so a driver started again is subscribed once.
    OnDestroy();
    TouchContactBridge::add_ContactEvent(ContactHandler::Bind<&GestureDriver::OnContact>(this));
    TouchContactBridge::add_ContactValueEvent(ContactValueHandler::Bind<&GestureDriver::OnContactValue>(this));
}

void GestureDriver::OnDestroy()
{
    TouchContactBridge::remove_ContactEvent(ContactHandler::Bind<&GestureDriver::OnContact>(this));
    TouchContactBridge::remove_ContactValueEvent(ContactValueHandler::Bind<&GestureDriver::OnContactValue>(this));
}

void GestureDriver::OnContact(ContactPhase phase, int32_t contactId, Vector2 position)
{
    // Only queued here: the events are raised from Update, in its fixed order, however early or
    // late the bridge reports.
    m_Reports.push_back(ContactReport{phase, contactId, position});
}

void GestureDriver::OnContactValue(ContactPhase phase, Vector2 position, float value)
{
    if (phase != ContactPhase::Moved)
        return;
    // Several records in a frame add up: 3 and then -1 raise one pinch move of 2.
    m_ZoomDelta += value;
    m_ZoomPosition = position;
}

void GestureDriver::Update()
{
    const float now = QuarnEngine::Time::get_time();
    const bool fromBridge = TouchContactBridge::IsCaptureActive();
    std::vector<Touch> touches;
    if (fromBridge != m_FromBridge)
    {
        // The other source knows nothing of the fingers this one held: they go up first.
        const std::vector<Touch> ended = EndHeldFingers();
        // This pass also clears the down flags and forgets the pinch pair, so a finger the new
        // source already holds goes down anew below, and no pinch is measured across the two
        // sources.
        RaiseFingerEvents(ended.data(), static_cast<int32_t>(ended.size()), now);
        m_FromBridge = fromBridge;
    }
    if (fromBridge)
        touches = BridgeTouches();
    else
    {
        m_Reports.clear(); // records of a capture that is no longer active
        const int32_t count = Input::get_touchCount();
        touches.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            touches.push_back(Input::GetTouch(i));
    }
    RaiseFingerEvents(touches.data(), static_cast<int32_t>(touches.size()), now);
    // The capture's own zoom, after the fingers' pinch and before the recognizers, as a pinch is.
    if (fromBridge && m_ZoomDelta != 0.0f)
        FingerEvents::RaisePinchMove(m_ZoomPosition, m_ZoomPosition, m_ZoomDelta);
    // Cleared whichever source was used, so a leftover value cannot show up in a later frame.
    m_ZoomDelta = 0.0f;
    StepRecognizers(FingersDown(touches), now);
}

// Folds the queued records by contact, in order of first appearance, then polls the slots that no
// record mentioned. One contact can give two touches, an end and a new beginning.
std::vector<Touch> GestureDriver::BridgeTouches()
{
    std::vector<FoldedContact> contacts;
    for (const ContactReport& report : m_Reports)
    {
        if (!IsSlot(report.m_Contact))
            continue;
        FoldedContact* contact = nullptr;
        for (FoldedContact& seen : contacts)
            if (seen.m_Contact == report.m_Contact)
                contact = &seen;
        if (contact == nullptr)
        {
            contacts.push_back(FoldedContact{});
            contact = &contacts.back();
            contact->m_Contact = report.m_Contact;
        }
        if (IsContactEnd(report.m_Phase))
        {
            // An end wipes what came before it: Began then Ended leaves just the end, for which
            // RaiseFingerEvents supplies the missing down. Ended then Began keeps both, since the
            // later record sets the down fields again.
            contact->m_Ended = true;
            contact->m_EndPhase = report.m_Phase == ContactPhase::Cancelled ? TouchPhase::Canceled : TouchPhase::Ended;
            contact->m_EndPosition = report.m_Position;
            contact->m_Down = false;
            contact->m_Began = false;
        }
        else
        {
            // Began sticks through later moves: Began at one place and Moved to another gives one
            // Began touch at the second place.
            contact->m_Began = contact->m_Began || report.m_Phase == ContactPhase::Began;
            contact->m_Down = true;
            contact->m_Position = report.m_Position;
        }
    }
    m_Reports.clear();

    std::vector<Touch> touches;
    for (const FoldedContact& contact : contacts)
    {
        if (contact.m_Ended)
            touches.push_back(MakeTouch(contact.m_Contact, contact.m_EndPosition, contact.m_EndPhase));
        if (contact.m_Down)
            touches.push_back(MakeTouch(contact.m_Contact, contact.m_Position,
                                        contact.m_Began ? TouchPhase::Began : TouchPhase::Moved));
    }
    // The slots of contacts that sent no record: held still, or changed without one.
    for (int32_t slot = 0; slot < TouchContactBridge::kSlots; ++slot)
    {
        bool reported = false;
        for (const FoldedContact& contact : contacts)
            reported = reported || contact.m_Contact == slot;
        if (reported)
            continue;
        const Vector2 position = TouchContactBridge::GetContactPosition(slot);
        // The down flags still hold the last frame's state here. Down in both frames is
        // Stationary, newly down is Began, and held before but no longer down is Ended; a slot up
        // in both gives no touch.
        if (TouchContactBridge::IsContactDown(slot))
            touches.push_back(MakeTouch(slot, position, m_Down[slot] ? TouchPhase::Stationary : TouchPhase::Began));
        else if (m_Down[slot])
            touches.push_back(MakeTouch(slot, position, TouchPhase::Ended));
    }
    return touches;
}

std::vector<Touch> GestureDriver::EndHeldFingers() const
{
    // Leaves the down flags alone; they are cleared when the returned touches go through
    // RaiseFingerEvents.
    std::vector<Touch> ended;
    for (int32_t finger = 0; finger < kFingerSlots; ++finger)
        if (m_Down[finger])
            ended.push_back(MakeTouch(finger, m_LastPosition[finger], TouchPhase::Ended));
    return ended;
}

// Goes through the touches twice, ends first, so a finger id that ends and begins again in one
// frame gets its up before its new down. Whether a finger is new is decided by the down flags, not
// by the Began phase.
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
            // The down time is set to this frame's time, so the up that follows reports 0 seconds
            // held.
            m_DownTime[finger] = now;
            FingerEvents::RaiseFingerDown(finger, touch.get_position());
        }
        m_Down[finger] = false;
        m_LastPosition[finger] = touch.get_position();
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
        m_LastPosition[finger] = touch.get_position();
        // A finger already down only has its last position refreshed; its down time must stay, as
        // the up event subtracts it.
        if (m_Down[finger])
            continue;
        m_Down[finger] = true;
        m_DownTime[finger] = now;
        FingerEvents::RaiseFingerDown(finger, touch.get_position());
    }

    if (down.size() != 2)
    {
        // Forgetting the pair makes the next two fingers start a new measurement instead of
        // comparing with an old distance.
        m_PinchFingers[0] = m_PinchFingers[1] = -1;
        return;
    }
    const Vector2 first = down[0]->get_position();
    const Vector2 second = down[1]->get_position();
    const float distance = Vector2::Distance(first, second);
    // The ids must match in the same order. A new pair only has its distance stored: if it is 100
    // pixels apart and 130 in the next frame, that next frame raises 30. Two fingers moving in
    // parallel keep their distance and raise nothing.
    const bool samePair = m_PinchFingers[0] == down[0]->get_fingerId() && m_PinchFingers[1] == down[1]->get_fingerId();
    if (samePair && distance != m_PinchDistance)
        FingerEvents::RaisePinchMove(first, second, distance - m_PinchDistance);
    m_PinchFingers[0] = down[0]->get_fingerId();
    m_PinchFingers[1] = down[1]->get_fingerId();
    m_PinchDistance = distance;
}
} // namespace GestureKit
