/*
 * Turns a batch of platform touches into touchscreen events, one for each touch that gets an id,
 * and passes stylus touches on to the pen code. The platform knows a touch by a 64-bit identity,
 * which m_TouchIds maps to the id the engine sees: a begin adds the entry, a move looks it up, and
 * an end or cancel removes it.
 */
#include "PlatformDependent/PlatformNewInput/NewInput.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstdio>

namespace iphone::NewInput::NewInputTouchCpp
{

// The phase code of a touch, with its id; false when the touch is skipped.
bool TouchPhaseAndId(NewInputBackend& backend, const PlatformTouch& touch, TouchPhaseCode& code, int32_t& id)
{
    switch (touch.phase)
    {
    case TouchPhase::Began:
        code = TouchPhaseCode::Began;
        return backend.AllocateTouchId(touch.identity, id);
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        if (backend.FindTouchId(touch.identity, id))
        {
            code = TouchPhaseCode::Moved;
            return true;
        }
        // Its began was never seen: it begins here.
        code = TouchPhaseCode::Began;
        return backend.AllocateTouchId(touch.identity, id);
    // Releasing hands back the id as it erases the entry, so the final event can still carry it.
    case TouchPhase::Ended:
        code = TouchPhaseCode::Ended;
        return backend.ReleaseTouchId(touch.identity, id);
    case TouchPhase::Canceled:
        code = TouchPhaseCode::Canceled;
        return backend.ReleaseTouchId(touch.identity, id);
    }
    char message[64];
    snprintf(message, sizeof(message), "Unknown touch event: %d", static_cast<int>(touch.phase));
    ErrorString(message);
    return false;
}
} // namespace iphone::NewInput::NewInputTouchCpp

namespace iphone::NewInput
{
void NewInputBackend::ProcessTouches(const PlatformTouch* touches, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const PlatformTouch& touch = touches[i];
        if (touch.type == TouchType::Stylus)
        {
            ProcessStylusTouch(touch);
            continue;
        }
        TouchPhaseCode phase = TouchPhaseCode::None;
        int32_t id = 0;
        // The failure has been logged by then, so only this touch is dropped and the batch goes
        // on.
        if (!NewInputTouchCpp::TouchPhaseAndId(*this, touch, phase, id))
            continue;
        // Made afresh for each touch, so the indirect flag of one cannot carry over to the next.
        TouchEvent event;
        event.SetHeader(m_TouchscreenDeviceId, Format::kTouch);
        event.header.time = ConvertEventTimestamp(touch.timestamp);
        event.state.touchId = id;
        event.state.phase = uint8_t(phase);
        ConvertViewPointToScreen(touch.locationX, touch.locationY, event.state.positionX, event.state.positionY);
        if (touch.type == TouchType::Indirect)
            event.state.flags |= kTouchFlagIndirect;
        event.state.pressure = IsForceTouchAvailable() ? touch.force : 1.0f;
        event.state.radiusX = touch.majorRadius;
        event.state.radiusY = touch.majorRadius;
        m_Module.QueueInputEvent(&event);
    }
}

// A repeated begin is refused before the counter moves and so uses up no id. The step is unsigned
// because a signed one would overflow at the top: 2147483647 is followed by -2147483648, and -1 by
// 1.
bool NewInputBackend::AllocateTouchId(uint64_t touch, int32_t& id)
{
    QUARN_FAIL_RETURN_IF(m_TouchIds.count(touch) != 0, false, "Touch was already allocated");
    // Ids run on through the negative numbers after the largest and skip 0, which marks no touch.
    m_LastTouchId = m_LastTouchId == -1 ? 1 : int32_t(uint32_t(m_LastTouchId) + 1u);
    id = m_LastTouchId;
    m_TouchIds.emplace(touch, id);
    return true;
}

bool NewInputBackend::FindTouchId(uint64_t touch, int32_t& id) const
{
    const auto found = m_TouchIds.find(touch);
    if (found == m_TouchIds.end())
        return false;
    id = found->second;
    return true;
}

bool NewInputBackend::ReleaseTouchId(uint64_t touch, int32_t& id)
{
    const auto found = m_TouchIds.find(touch);
    QUARN_FAIL_RETURN_IF(found == m_TouchIds.end(), false, "Touch was already deallocated");
    id = found->second;
    m_TouchIds.erase(found);
    return true;
}
} // namespace iphone::NewInput
