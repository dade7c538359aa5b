// The scripts' entry points of the analytics service: custom events under the "analytics" section's
// limits (the limits of a name listed in "custom_limits" with its own hourly counter, the
// "custom_event" limits with one shared counter for every other name) and transactions.
#include "Modules/QuarnAnalytics/QuarnAnalytics.h"

#include "Modules/JSONSerialize/Public/JSONValue.h"

#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace QuarnEngine::Analytics
{
namespace AnalyticsCustomEventsCpp
{
int32_t Code(AnalyticsSendResult result)
{
    return static_cast<int32_t>(result);
}

size_t ParamCount(UserCustomEvent& event)
{
    const JSONValue* params = event.GetParams().GetCurrentNode();
    return params != nullptr && params->IsObject() ? params->MemberCount() : 0;
}
} // namespace AnalyticsCustomEventsCpp

int32_t QuarnAnalytics::CheckEnabled() const
{
    using AnalyticsCustomEventsCpp::Code;
    const QuarnAnalyticsSettings* settings = GetQuarnAnalyticsSettings();
    if (settings == nullptr || !settings->IsEnabled())
        return Code(AnalyticsSendResult::NotInitialized);
    return Code(IsEnabled() ? AnalyticsSendResult::Ok : AnalyticsSendResult::AnalyticsDisabled);
}

int32_t QuarnAnalytics::Transaction(const core::string& productId, const core::string& currency,
                                    const core::string& receiptData, const core::string& receiptSignature,
                                    bool usingIapService, double amount)
{
    using AnalyticsCustomEventsCpp::Code;
    if (const int32_t enabled = CheckEnabled(); enabled != Code(AnalyticsSendResult::Ok))
        return enabled;
    if (productId.empty() || currency.empty())
        return Code(AnalyticsSendResult::InvalidData);
    TransactionEvent event(productId, currency, receiptData, receiptSignature,
                           AnalyticsSessionService::GenerateSessionId(), usingIapService, amount);
    SendEvent(event, m_EventPrefix, m_CoreEventVersion, 0, false);
    return Code(AnalyticsSendResult::Ok);
}

int32_t QuarnAnalytics::SendCustomEventName(const core::string& name)
{
    using AnalyticsCustomEventsCpp::Code;
    if (const int32_t enabled = CheckEnabled(); enabled != Code(AnalyticsSendResult::Ok))
        return enabled;
    UserCustomEvent event(name.c_str());
    return SendCustomEvent(&event);
}

int32_t QuarnAnalytics::SendCustomEvent(UserCustomEvent* event)
{
    using AnalyticsCustomEventsCpp::Code;
    if (event == nullptr)
        return Code(AnalyticsSendResult::InvalidData);
    if (const int32_t enabled = CheckEnabled(); enabled != Code(AnalyticsSendResult::Ok))
        return enabled;
    if (const int32_t limited = CheckCustomEventLimits(*event); limited != Code(AnalyticsSendResult::Ok))
        return limited;
    SendEvent(*event, m_EventPrefix, m_CoreEventVersion, 0, true);
    return Code(AnalyticsSendResult::Ok);
}

int32_t QuarnAnalytics::CheckCustomEventLimits(UserCustomEvent& event)
{
    using AnalyticsCustomEventsCpp::Code;
    const std::string name(event.m_CustomName.c_str(), event.m_CustomName.size());
    const auto listed = m_EventsConfig.customLimits.find(name);
    const bool own = listed != m_EventsConfig.customLimits.end();
    const LimitEventConfig& limits = own ? listed->second : m_EventsConfig.customEvent;
    AnalyticsEventLimits::Counter& counter = own ? m_CustomCounters[name] : m_DefaultCustomCounter;
    if (!limits.enabled)
        return Code(AnalyticsSendResult::AnalyticsDisabled);
    if (limits.limits < name.size())
        return Code(AnalyticsSendResult::SizeLimitReached);
    if (limits.maxNumOfItems < AnalyticsCustomEventsCpp::ParamCount(event))
        return Code(AnalyticsSendResult::TooManyItems);
    if (limits.maxTotalItemsSize < event.m_ParamsSize)
        return Code(AnalyticsSendResult::SizeLimitReached);
    const uint64_t nowMs = static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
    if (!GetEventLimits().CheckHourlyLimit(limits.maxEventPerHour, counter, name, true, nowMs))
        return Code(AnalyticsSendResult::TooManyRequests);
    return Code(AnalyticsSendResult::Ok);
}
} // namespace QuarnEngine::Analytics
