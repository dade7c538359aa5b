#pragma once
// The per-event limits every analytics event passes before it is queued: each event's full name
// ("prefix.name.vN") has a limit entry (enabled flag, name length, events per hour, items) and a
// counter of the current hour-long window. The first refusal of a window and the first acceptance
// after it are reported to the listener, which sends the limit-reached and limit-resumed events.
// The configuration's own entries, when it has one for the name, govern in place of the registered
// one. Main thread (the callers of the service's event path); no lock.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// A continuous event's sampling: "collector_name", "interval", "period", "custom" and
// "histogram_thresholds" of its limits entry.
struct EventDataConfig
{
    core::string collectorName;
    core::string histogramThresholds;
    float interval = 0.0f;
    float period = 0.0f;
    bool custom = false;
};

// One event's limits; a new entry holds these defaults.
struct LimitEventConfig
{
    bool enabled = true;
    uint32_t limits = 100; // the longest full name, in bytes
    uint32_t maxEventPerHour = 100;
    uint32_t maxNumOfItems = 10;
    uint32_t maxTotalItemsSize = 500;
    EventDataConfig continuousEventConfig;
};

// The checks' answers, as the script API numbers them.
enum class AnalyticsLimitResult : int32_t
{
    Accepted = 0,
    Disabled = 2,
    TooManyItems = 3,
    SizeLimitReached = 4,
    TooManyRequests = 5,
    InvalidData = 6,
};

class IAnalyticsLimitListener
{
public:
    virtual ~IAnalyticsLimitListener() = default;
    // The first refusal of a window, `elapsedMs` into it.
    virtual void OnEventLimitReached(uint32_t limit, uint64_t elapsedMs, uint64_t remainingMs, const std::string& name,
                                     bool custom) = 0;
    // The first acceptance after a window in which `dropped` events were refused.
    virtual void OnEventLimitResumed(uint32_t dropped, const std::string& name, bool custom) = 0;
};

class AnalyticsEventLimits
{
public:
    static constexpr uint64_t kWindowMs = 3600000;
    static constexpr uint32_t kRegisteredEventsPerHour = 10000;
    static constexpr uint32_t kRegisteredItems = 1000;
    static constexpr const char* kNamespacePrefix = "quarn.";

    struct Counter
    {
        uint32_t count = 0;   // accepted in the current window
        uint32_t dropped = 0; // refused in the current window
        uint64_t windowStart = 0;
    };
    struct RegisteredEvent
    {
        std::string text, second, third;
    };
    // The configuration's entry for a full name, or null.
    using ConfiguredLimit = std::function<const LimitEventConfig*(const std::string& fullName)>;

    explicit AnalyticsEventLimits(IAnalyticsLimitListener& listener) : m_Listener(listener) {}

    void SetConfiguredLimits(ConfiguredLimit lookup) { m_Configured = std::move(lookup); }

    // "%s.%s.v%u" of prefix, name and version.
    static std::string FormatEventName(const std::string& name, uint32_t version, const std::string& prefix);
    // Splits at every "."; outputs without their part keep their values.
    static void SplitEventName(const std::string& fullName, std::string& name, uint32_t& version, std::string& prefix);

    // At engine time `nowMs`. A name without an entry is disabled, unless `createEntry` makes one
    // with the registered defaults.
    AnalyticsLimitResult CheckEventLimitByName(const std::string& fullName, bool createEntry, uint64_t nowMs);
    bool CheckHourlyLimit(uint32_t limit, Counter& counter, const std::string& name, bool custom, uint64_t nowMs);
    // Finds or makes the entry: the flag given, 10000 per hour, 1000 items.
    void RegisterLimitEntry(const std::string& fullName, bool enabled);
    // A script's or module's own limits; the namespace must begin with "quarn.".
    AnalyticsLimitResult RegisterEventLimits(const std::string& fullName, uint32_t maxPerHour, uint32_t maxItems,
                                             const std::string& nameSpace, const std::string& text);

    const std::map<std::string, LimitEventConfig>& GetRegisteredLimits() const { return m_RegisteredLimits; }
    const std::map<std::string, Counter>& GetEventCounters() const { return m_EventCounters; }
    const std::map<std::string, RegisteredEvent>& GetRegisteredEvents() const { return m_RegisteredEvents; }

private:
    IAnalyticsLimitListener& m_Listener;
    ConfiguredLimit m_Configured;
    std::map<std::string, LimitEventConfig> m_RegisteredLimits;
    std::map<std::string, Counter> m_EventCounters;
    std::map<std::string, RegisteredEvent> m_RegisteredEvents;
};
