#pragma once
// GATracker: the tracker back end for the GameAnalytics service, through its SDK (on this host the
// recording fake of StandIns/GameAnalytics). Every tracker report becomes one of the SDK's five event
// kinds (design, error, business, resource, progression), and it takes over the SDK's own reporting of
// engine log messages so that each reaches the service once, through the tracker's de-duplicated
// forwarding. Keeps no state beyond its fields; the SDK keeps its session. Main thread.
#include "Libraries/Tracking/Tracker/TrackerBackend.h"
#include "ScriptAPI/Core/Attributes.h"
#include "StandIns/GameAnalytics/GameAnalytics.h"

namespace Ostrevan::Tracker::GA
{
class GATracker : public TrackerBackend
{
    SCRIPT_CLASS(GATracker, TrackerBackend)

public:
    void Ctor();

    bool get_IsActive() override { return true; }
    // Also switches the SDK's automatic error submission off.
    void OnEnable() override;
    // Placeholder keys fail; empty keys initialise from the SDK settings when they list a platform.
    bool InitializeImpl() override;
    // Ends the SDK's session under manual session handling, then hands sessions back to the SDK.
    void ShutdownImpl() override;
    void TrackErrorImpl(Ref<System::String> message, ErrorSeverity severity) override;
    void TrackEventImpl(Ref<System::String> eventName) override;
    void TrackEventImpl(Ref<System::String> eventName, float value) override;
    // One design event per entry ("name:key:value"); a null map raises NullReferenceException.
    void TrackEventImpl(Ref<System::String> eventName, Ref<ParameterMap> parameters) override;
    void TrackProgressionImpl(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2) override;
    // The parameters are not sent.
    void TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                Ref<System::String> itemId, Ref<System::String> cartType,
                                Ref<ParameterMap> parameters) override;
    // With a signature nothing is sent: the SDK takes no signed receipts.
    void TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                Ref<System::String> itemId, Ref<System::String> cartType,
                                Ref<System::String> receipt, Ref<System::String> signature,
                                Ref<ParameterMap> parameters) override;
    void TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                Ref<System::String> itemId, Ref<System::String> cartType,
                                Ref<System::String> receipt, Ref<ParameterMap> parameters) override;
    void TrackResourceSourceImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount) override;
    void TrackResourceSinkImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount) override;
    // A completed progression of part 1 with the score; part 2 is not sent.
    void TrackScoreImpl(int32_t score, Ref<System::String> part1, Ref<System::String> part2) override;
    // Messages the SDK logged itself are dropped unless forwardPrefixedMessages.
    void ReportError(ErrorSeverity severity, Ref<System::String> message) override;

    static int32_t ToCents(float value);

    // Tracker severities to the SDK's; a severity outside 0 to 5 raises KeyNotFoundException.
    Ref<System::Collections::Generic::Dictionary<ErrorSeverity, GameAnalyticsSDK::GAErrorSeverity>> severityMap;
    bool forwardPrefixedMessages = false;
    SCRIPT_ATTR(Tooltip("You must specify a ResourceItemType with this name in the GameAnylyics settings"))
    Ref<System::String> resourceItemType;
    Ref<System::String> gameKey;
    Ref<System::String> secretKey;
};
} // namespace Ostrevan::Tracker::GA
