#pragma once
// The standard events package: custom events by name, and fixed custom events (three that carry one
// text, two that carry a kind and an amount) whose values go under the package's own keys in one shared
// dictionary, cleared at each call, sent through the analytics service (Analytics.h). An empty event
// name or required text raises ArgumentException before anything is sent (a required text raises with
// itself as the message). Each answers the service's result and logs the ones that are not Ok (errors
// for TooManyItems and InvalidData, warnings for the rest); with debugMode set it also logs every Ok
// send with its parameters. One thread at a time: the shared dictionary takes no lock.
#include "ScriptAPI/Analytics/Analytics.h"
#include "ScriptAPI/AnalyticsStandardEvents/StandardEventAttributes.h"

namespace QuarnEngine::Analytics
{
using EventParameters = System::Collections::Generic::Dictionary<System::String, System::Object>;

// How an amount was come by, sent as the text enumTexts holds for its name.
enum class AmountEventKind : int32_t
{
    Standard = 0,
    Premium = 1,
};

class SCRIPT_ATTR(EventCatalogue) SCRIPT_ATTR(EventSchemaVersion(1)) StandardEvent final : public System::Object
{
    SCRIPT_CLASS(StandardEvent, System::Object)

public:
    static bool IsDebugMode() { return debugMode; }

    // By name alone when the parameters are absent; else beforeSendHook sees them first.
    static AnalyticsResult Send(Ref<System::String> eventName, Ref<EventParameters> parameters);
    // "level_begun", "level_passed", "level_failed" with the text under "level_name", then the custom
    // parameters whose keys are not taken.
    static AnalyticsResult SendTextEventA(Ref<System::String> levelName, Ref<EventParameters> parameters);
    static AnalyticsResult SendTextEventB(Ref<System::String> levelName, Ref<EventParameters> parameters);
    static AnalyticsResult SendTextEventC(Ref<System::String> levelName, Ref<EventParameters> parameters);
    // "resource_gained", "resource_spent": "kind", "context", "amount", "item", then "item_type", "level"
    // and "transaction_id" when given, then the custom parameters whose keys are not taken.
    static AnalyticsResult SendAmountEventA(AmountEventKind kind, Ref<System::String> context, float amount,
                                            Ref<System::String> item, Ref<System::String> itemType,
                                            Ref<System::String> level, Ref<System::String> transactionId,
                                            Ref<EventParameters> parameters);
    static AnalyticsResult SendAmountEventB(AmountEventKind kind, Ref<System::String> context, float amount,
                                            Ref<System::String> item, Ref<System::String> itemType,
                                            Ref<System::String> level, Ref<System::String> transactionId,
                                            Ref<EventParameters> parameters);

    // Raises ArgumentException with the message.
    [[noreturn]] static void FailValidation(Ref<System::String> message);
    // Adds each entry whose key sharedEventData lacks (a fixed key is never replaced); nothing for null.
    static void MergeCustomData(Ref<EventParameters> parameters);
    // The text enumTexts holds for an enumeration value's name, else the name lower-cased.
    static Ref<System::String> EnumText(Ref<System::String> valueName);

    static inline Ref<System::String> packageVersion;
    static inline Ref<System::Action<Ref<EventParameters>>> beforeSendHook;
    static inline Ref<EventParameters> sharedEventData;
    static inline bool debugMode = false;
    static inline Ref<System::Collections::Generic::Dictionary<System::String, System::String>> enumTexts;

private:
    // The package's static initialisation, on first use.
    SCRIPT_HIDDEN static void EnsureStatics();
    // beforeSendHook's first target: the parameters go out as they are.
    SCRIPT_HIDDEN static void LeaveParameters(Ref<EventParameters> parameters);
    SCRIPT_HIDDEN static AnalyticsResult SendTextEvent(const char* eventName, Ref<System::String> text,
                                                       Ref<EventParameters> parameters);
    SCRIPT_HIDDEN static AnalyticsResult SendAmountEvent(const char* eventName, AmountEventKind kind,
                                                         Ref<System::String> context, float amount,
                                                         Ref<System::String> item, Ref<System::String> itemType,
                                                         Ref<System::String> level, Ref<System::String> transactionId,
                                                         Ref<EventParameters> parameters);
};
} // namespace QuarnEngine::Analytics

SCRIPT_ENUM(QuarnEngine::Analytics::AmountEventKind)
