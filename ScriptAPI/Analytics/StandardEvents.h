#pragma once
// The standard events package: named custom events, and fixed custom events for a level's begin, pass
// and failure and for resources gained and spent, each with its values under the package's own keys,
// sent through the analytics service (Analytics.h). An empty name, level name, context or item raises
// ArgumentException before anything is sent. Each answers the service's result. With debugMode set the
// package also logs each event it hands on. Main thread.
#include "ScriptAPI/Analytics/Analytics.h"

namespace QuarnEngine::Analytics
{
using EventParameters = System::Collections::Generic::Dictionary<System::String, System::Object>;

// How a resource was come by, sent as its name.
enum class ResourceKind : int32_t
{
    Standard = 0,
    Premium = 1,
};

class StandardEvents final : public System::Object
{
    SCRIPT_CLASS(StandardEvents, System::Object)

public:
    // By name alone when the parameters are absent.
    static AnalyticsResult SendNamedEvent(Ref<System::String> eventName, Ref<EventParameters> parameters);
    // "level_begun", "level_passed", "level_failed" with the name under "level_name", then the extra
    // parameters.
    static AnalyticsResult SendLevelBegun(Ref<System::String> levelName, Ref<EventParameters> parameters);
    static AnalyticsResult SendLevelPassed(Ref<System::String> levelName, Ref<EventParameters> parameters);
    static AnalyticsResult SendLevelFailed(Ref<System::String> levelName, Ref<EventParameters> parameters);
    // "resource_gained", "resource_spent": the kind's name, the context, the amount and the item, then
    // the item type, level and transaction id when given, then the extra parameters.
    static AnalyticsResult SendResourceGained(ResourceKind kind, Ref<System::String> context, float amount,
                                              Ref<System::String> item, Ref<System::String> itemType,
                                              Ref<System::String> level, Ref<System::String> transactionId,
                                              Ref<EventParameters> parameters);
    static AnalyticsResult SendResourceSpent(ResourceKind kind, Ref<System::String> context, float amount,
                                             Ref<System::String> item, Ref<System::String> itemType,
                                             Ref<System::String> level, Ref<System::String> transactionId,
                                             Ref<EventParameters> parameters);

    static inline bool debugMode = false;

private:
    SCRIPT_HIDDEN static AnalyticsResult SendLevelEvent(const char* eventName, Ref<System::String> levelName,
                                          Ref<EventParameters> parameters);
    SCRIPT_HIDDEN static AnalyticsResult SendResourceEvent(const char* eventName, ResourceKind kind, Ref<System::String> context,
                                             float amount, Ref<System::String> item, Ref<System::String> itemType,
                                             Ref<System::String> level, Ref<System::String> transactionId,
                                             Ref<EventParameters> parameters);
};
} // namespace QuarnEngine::Analytics

SCRIPT_ENUM(QuarnEngine::Analytics::ResourceKind)
