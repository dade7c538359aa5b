#pragma once
// How other engine modules reach the analytics service: API usage reports, events with a parameter
// object of their own, and their own per-event limits. The service publishes itself when made and
// withdraws when destroyed; null without a service. Main thread.
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class IAnalytics
{
public:
    virtual void SendApiUsage(const core::string& apiName) = 0;
    // The service's answer: 0 when nothing was sent, 1 when the limits refused the event.
    virtual int32_t SendEventWithParams(const core::string& name, JSONWrite& params, uint32_t version,
                                        const core::string& prefix) = 0;
    virtual int32_t SendEventWithParamsDefault(const core::string& name, JSONWrite& params) = 0;
    // True when the limits were taken; the namespace must begin with "quarn.".
    virtual bool RegisterEvent(const core::string& name, uint32_t maxPerHour, uint32_t maxItems,
                               const core::string& nameSpace, uint32_t version, const core::string& prefix,
                               const core::string& text) = 0;

protected:
    virtual ~IAnalytics() = default;
};

void SetIAnalytics(IAnalytics* analytics);
IAnalytics* GetIAnalytics();
