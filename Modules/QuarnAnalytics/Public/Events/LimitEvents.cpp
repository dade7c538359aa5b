/*
 * Builds and writes the records for a limit being reached, a limit being lifted, and the XR
 * device. A constructor settles the event name and flags, and Transfer later writes the base
 * members ahead of the event's own.
 */
#include "Modules/QuarnAnalytics/Public/Events/LimitEvents.h"

namespace QuarnEngine::Analytics
{
// `custom` changes only the event name; the members written are the same for both names.
EventLimitReachedEvent::EventLimitReachedEvent(uint32_t limit, uint64_t elapsed, uint64_t remaining,
                                               const core::string& name, bool custom)
    : BaseAnalyticsEvent(custom ? "customLimitReached" : "eventLimitReached", 0),
      m_Limit(limit),
      m_Elapsed(elapsed),
      m_Remaining(remaining),
      m_LimitedName(name)
{
}

void EventLimitReachedEvent::Transfer(JSONWrite& writer)
{
    BaseAnalyticsEvent::Transfer(writer);
    writer.TransferUInt32(m_Limit, "limit");
    // The keys stay crossed to match stored files: with 600000 ms used and 3000000 ms left, this
    // key carries 600000 and the next one 3000000.
    writer.TransferUInt64(m_Elapsed, "time_remaining_in_msec");
    writer.TransferUInt64(m_Remaining, "limit_reached_in_msec");
    if (!m_LimitedName.empty())
        writer.TransferString(m_LimitedName, "name");
}

EventLimitResumedEvent::EventLimitResumedEvent(uint32_t dropped, const core::string& name, bool custom)
    : BaseAnalyticsEvent(custom ? "customLimitResumed" : "eventLimitResumed", 0), m_Dropped(dropped), m_LimitedName(name)
{
}

void EventLimitResumedEvent::Transfer(JSONWrite& writer)
{
    BaseAnalyticsEvent::Transfer(writer);
    writer.TransferUInt32(m_Dropped, "dropped_events");
    if (!m_LimitedName.empty())
        writer.TransferString(m_LimitedName, "name");
}

XRDeviceInfoEvent::XRDeviceInfoEvent() : BaseAnalyticsEvent("xrDeviceInfo", kEventFlagSaveContainer)
{
}

void XRDeviceInfoEvent::Transfer(JSONWrite& writer)
{
    BaseAnalyticsEvent::Transfer(writer);
}
} // namespace QuarnEngine::Analytics
