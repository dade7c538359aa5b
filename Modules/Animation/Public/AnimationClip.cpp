/*
 * Checks a clip's length and event times as they are set and keeps its events sorted by time, so
 * readers can walk them in play order.
 */
#include "Modules/Animation/Public/AnimationClip.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"

#include <cmath>

QUARN_IMPLEMENT_OBJECT(AnimationClip, 74, "", TypeFlags::None)

void AnimationClip::SetLength(float seconds)
{
    // Written as a negated comparison so that NaN fails it too; infinity needs the second test.
    QUARN_FAIL_RETURN_VOID_IF(!(seconds > 0.0f) || !std::isfinite(seconds),
                              Format("AnimationClip '%s': length %g is not above 0", GetName(), seconds).c_str(),
                              GetInstanceID());
    m_Length = seconds;
}

void AnimationClip::AddEvent(const char* functionName, const char* data, float normalizedTime)
{
    QUARN_FAIL_RETURN_VOID_IF(!(normalizedTime >= 0.0f && normalizedTime <= 1.0f),
                              Format("AnimationClip '%s': event time %g is outside 0..1", GetName(), normalizedTime).c_str(),
                              GetInstanceID());
    AnimationEvent event;
    event.functionName = functionName != nullptr ? functionName : "";
    event.data = data != nullptr ? data : "";
    event.normalizedTime = normalizedTime;
    // Searches from the back and stops at the first event not later than the new one: adding 0.5
    // to 0.2, 0.5, 0.8 inserts at index 2.
    size_t at = m_Events.size();
    while (at > 0 && m_Events[at - 1].normalizedTime > normalizedTime)
        --at;
    m_Events.insert(m_Events.begin() + at, std::move(event));
}
