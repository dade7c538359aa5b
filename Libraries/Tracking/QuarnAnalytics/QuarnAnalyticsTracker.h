#pragma once
// QuarnAnalyticsTracker: the tracker back end for the engine's own analytics service, through the
// engine's analytics script API (QuarnEngine.Analytics): named events as custom events, progression as
// the standard level events (other statuses as custom events), scores as custom events, virtual-currency
// flows as resource events and sales as transactions. Each session is announced by one custom event
// named after versionInfo; errors go out as custom events named after their severity, with the version
// texts as context. One parameter map is cleared and refilled for every event. A failed send is
// logged and otherwise ignored. Main thread.
#include "Libraries/Tracking/Tracker/TrackerBackend.h"
#include "ScriptAPI/Analytics/Analytics.h"
#include "ScriptAPI/Core/Attributes.h"

namespace Ostrevan::Tracker::QuarnAnalytics
{
class QuarnAnalyticsTracker : public TrackerBackend
{
    SCRIPT_CLASS(QuarnAnalyticsTracker, TrackerBackend)

public:
    void Ctor();

    // True outside the editor; in it, activeInEditor.
    bool get_IsActive() override;
    // False while the service is disabled, the player opted out or versionInfo is empty; otherwise
    // sends the session event.
    bool InitializeImpl() override;
    void ShutdownImpl() override {}
    void TrackErrorImpl(Ref<System::String> message, ErrorSeverity severity) override;
    void TrackEventImpl(Ref<System::String> eventName) override;
    void TrackEventImpl(Ref<System::String> eventName, float value) override;
    // A null map sends the event with no parameters.
    void TrackEventImpl(Ref<System::String> eventName, Ref<ParameterMap> parameters) override;
    // Start, Complete and Fail as level events of part 1 directly followed by part 2.
    void TrackProgressionImpl(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2) override;
    // A transaction of amount hundredths for the item id; item type, cart type and parameters are not sent.
    void TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                Ref<System::String> itemId, Ref<System::String> cartType,
                                Ref<ParameterMap> parameters) override;
    void TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                Ref<System::String> itemId, Ref<System::String> cartType,
                                Ref<System::String> receipt, Ref<System::String> signature,
                                Ref<ParameterMap> parameters) override;
    void TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                Ref<System::String> itemId, Ref<System::String> cartType,
                                Ref<System::String> receipt, Ref<ParameterMap> parameters) override;
    // The premium currency text (any case) is kind Premium, every other one Standard.
    void TrackResourceSourceImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount) override;
    void TrackResourceSinkImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount) override;
    void TrackScoreImpl(int32_t score, Ref<System::String> part1, Ref<System::String> part2) override;
    // Messages beginning with this back end's own prefix (its failed-send lines) are not reported.
    void ReportError(ErrorSeverity severity, Ref<System::String> message) override;

    // Logs a result other than Ok as an error.
    static void CheckResult(QuarnEngine::Analytics::AnalyticsResult result);
    // The text cut to 500 - reserved characters, and to max when max is not -1; a limit below 0 gives
    // the empty text, a null text stays null.
    static Ref<System::String> LimitLength(Ref<System::String> text, int32_t reserved, int32_t max);

    bool logCalls = false;
    SCRIPT_ATTR(Tooltip("A version info, e.g. 'GooglePlay' or 'Steam'"))
    Ref<System::String> versionInfo;
    SCRIPT_ATTR(Tooltip("A version number info, e.g. '1.1 r20'"))
    Ref<System::String> versionNumber;
    bool activeInEditor = false;
    // Drops every report but errors.
    bool suppressEvents = false;
    Ref<System::Collections::Generic::Dictionary<System::String, System::Object>> eventParameters;

private:
    // A transaction of amount hundredths for the item id.
    void SendTransaction(Ref<System::String> currency, int32_t amount, Ref<System::String> itemId,
                         Ref<System::String> receipt, Ref<System::String> signature);
    // False when events are suppressed; otherwise logs the call first when logCalls asks.
    SCRIPT_HIDDEN bool BeginCall(const char* format, std::initializer_list<Ref<System::Object>> arguments);
};
} // namespace Ostrevan::Tracker::QuarnAnalytics
