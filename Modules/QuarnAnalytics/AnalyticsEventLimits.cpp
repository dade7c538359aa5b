#include "Modules/QuarnAnalytics/AnalyticsEventLimits.h"

#include <cstdlib>
#include <vector>

std::string AnalyticsEventLimits::FormatEventName(const std::string& name, uint32_t version, const std::string& prefix)
{
    return prefix + "." + name + ".v" + std::to_string(version);
}

void AnalyticsEventLimits::SplitEventName(const std::string& fullName, std::string& name, uint32_t& version,
                                          std::string& prefix)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dot = fullName.find('.'); dot != std::string::npos; dot = fullName.find('.', start))
    {
        parts.push_back(fullName.substr(start, dot - start));
        start = dot + 1;
    }
    parts.push_back(fullName.substr(start));
    if (parts.size() == 1)
    {
        name = fullName;
        return;
    }
    prefix = parts[0];
    name = parts[1];
    if (parts.size() >= 3)
    {
        std::string digits;
        for (char c : parts[2])
            if (c != 'v')
                digits += c;
        version = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
    }
}

AnalyticsLimitResult AnalyticsEventLimits::CheckEventLimitByName(const std::string& fullName, bool createEntry,
                                                                 uint64_t nowMs)
{
    auto entry = m_RegisteredLimits.find(fullName);
    if (entry == m_RegisteredLimits.end())
    {
        if (!createEntry)
            return AnalyticsLimitResult::Disabled;
        LimitEventConfig created;
        created.maxEventPerHour = kRegisteredEventsPerHour;
        created.maxNumOfItems = kRegisteredItems;
        entry = m_RegisteredLimits.emplace(fullName, created).first;
    }
    Counter& counter = m_EventCounters[fullName];
    const LimitEventConfig* configured = m_Configured ? m_Configured(fullName) : nullptr;
    const LimitEventConfig& governing = configured != nullptr ? *configured : entry->second;
    if (!governing.enabled)
        return AnalyticsLimitResult::Disabled;
    if (fullName.size() > governing.limits)
        return AnalyticsLimitResult::SizeLimitReached;
    return CheckHourlyLimit(governing.maxEventPerHour, counter, fullName, false, nowMs)
               ? AnalyticsLimitResult::Accepted
               : AnalyticsLimitResult::TooManyRequests;
}

bool AnalyticsEventLimits::CheckHourlyLimit(uint32_t limit, Counter& counter, const std::string& name, bool custom,
                                            uint64_t nowMs)
{
    const uint64_t elapsed = nowMs - counter.windowStart;
    if (elapsed >= kWindowMs)
    {
        if (counter.dropped != 0)
        {
            m_Listener.OnEventLimitResumed(counter.dropped, name, custom);
            counter.dropped = 0;
        }
        counter.windowStart = nowMs;
        counter.count = 1;
        return true;
    }
    if (static_cast<uint64_t>(counter.count) + 1 <= limit)
    {
        ++counter.count;
        return true;
    }
    // Only the first refusal of a window is reported.
    if (counter.dropped == 0)
        m_Listener.OnEventLimitReached(limit, elapsed, kWindowMs - elapsed, name, custom);
    ++counter.dropped;
    return false;
}

void AnalyticsEventLimits::RegisterLimitEntry(const std::string& fullName, bool enabled)
{
    LimitEventConfig& entry = m_RegisteredLimits[fullName];
    entry.enabled = enabled;
    entry.maxEventPerHour = kRegisteredEventsPerHour;
    entry.maxNumOfItems = kRegisteredItems;
}

AnalyticsLimitResult AnalyticsEventLimits::RegisterEventLimits(const std::string& fullName, uint32_t maxPerHour,
                                                               uint32_t maxItems, const std::string& nameSpace,
                                                               const std::string& text)
{
    if (maxItems == 0 || maxPerHour == 0 || nameSpace.compare(0, 6, kNamespacePrefix) != 0)
        return AnalyticsLimitResult::InvalidData;
    if (maxPerHour > kRegisteredEventsPerHour)
        return AnalyticsLimitResult::SizeLimitReached;
    if (maxItems > kRegisteredItems)
        return AnalyticsLimitResult::TooManyItems;
    LimitEventConfig& entry = m_RegisteredLimits[fullName];
    entry.maxEventPerHour = maxPerHour;
    entry.maxNumOfItems = maxItems;
    m_RegisteredEvents[fullName] = RegisteredEvent{text, std::string(), std::string()};
    return AnalyticsLimitResult::Accepted;
}
