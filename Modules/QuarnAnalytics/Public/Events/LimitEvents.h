#pragma once
// The events of the per-event limits, a window's first refusal and the first acceptance after it,
// and the XR device description sent after "deviceInfo". This build has no XR device module, so
// the XR event holds no device and writes only the base members.
#include "Modules/QuarnAnalytics/Public/Events/BaseAnalyticsEvent.h"

#include <cstdint>

namespace QuarnEngine::Analytics
{
class EventLimitReachedEvent final : public BaseAnalyticsEvent
{
public:
    // `elapsed`: ms since the window began; `remaining`: what is left of it.
    EventLimitReachedEvent(uint32_t limit, uint64_t elapsed, uint64_t remaining, const core::string& name, bool custom);
    // "limit", "time_remaining_in_msec" (the time used, as stored files carry it),
    // "limit_reached_in_msec" (the time left), "name" when not empty.
    void Transfer(JSONWrite& writer) override;

    uint32_t m_Limit;
    uint64_t m_Elapsed;
    uint64_t m_Remaining;
    core::string m_LimitedName;
};

class EventLimitResumedEvent final : public BaseAnalyticsEvent
{
public:
    EventLimitResumedEvent(uint32_t dropped, const core::string& name, bool custom);
    void Transfer(JSONWrite& writer) override;

    uint32_t m_Dropped;
    core::string m_LimitedName;
};

class XRDeviceInfoEvent final : public BaseAnalyticsEvent
{
public:
    XRDeviceInfoEvent();
    // Only the base members without a device.
    void Transfer(JSONWrite& writer) override;
};
} // namespace QuarnEngine::Analytics
