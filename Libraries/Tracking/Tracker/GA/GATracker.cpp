/*
 * Translates tracker reports into GameAnalytics SDK calls, rearranging arguments and adding the
 * flow type, item type or status the SDK expects. The constructor has to run first: it builds the
 * severity table that both error paths look up and the item type that both resource paths send.
 * Initialisation then chooses between the component's own keys and the SDK settings, and returns
 * false when it starts neither way. Nothing is queued here; a report goes to the SDK within the
 * call that brings it.
 */
#include "Libraries/Tracking/Tracker/GA/GATracker.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"

namespace Ostrevan::Tracker::GA
{
namespace GATrackerCpp
{
using GameAnalyticsSDK::GameAnalytics;
using GameAnalyticsSDK::GAProgressionStatus;
using GameAnalyticsSDK::GAResourceFlowType;

// The texts a scene shows before anyone entered the service's keys: never worth starting with.
constexpr std::u16string_view kGameKeyPlaceholder = u"<game key>";
constexpr std::u16string_view kSecretKeyPlaceholder = u"<secret key>";
// What the SDK's own log lines begin with: reporting them would echo the SDK back to its service.
constexpr std::u16string_view kSdkMessagePrefix = u"GameAnalytics: ";

// An exact, case-sensitive comparison. A null text matches nothing, so a null key passes the
// placeholder test and is caught by the empty-key test after it.
bool IsText(const Ref<System::String>& text, std::u16string_view expected)
{
    return !text.IsNull() && text->View() == expected;
}

// Joins the three texts into one id: "level", "mode" and "hard" give "level:mode:hard". A ':'
// already inside one of them is not escaped and so adds a further level.
Ref<System::String> EventId(const Ref<System::String>& name, const Ref<System::String>& key,
                            const Ref<System::String>& value)
{
    // The SDK reads ':' as its event-id level separator.
    Ref<System::String> separator = SCRIPT_STR(":");
    Ref<System::String> id = System::String::Concat(name.Get(), separator.Get());
    id = System::String::Concat(id.Get(), key.Get());
    id = System::String::Concat(id.Get(), separator.Get());
    return System::String::Concat(id.Get(), value.Get());
}

void Log(const Ref<System::String>& text)
{
    QuarnEngine::Debug::Log(Ref<System::Object>(text.Get()));
}
} // namespace GATrackerCpp

using GATrackerCpp::GameAnalytics;
using GATrackerCpp::GAProgressionStatus;
using GATrackerCpp::GAResourceFlowType;

void GATracker::Ctor()
{
    TrackerBackend::Ctor();
    severityMap = ScriptRuntime::New<
        System::Collections::Generic::Dictionary<ErrorSeverity, GameAnalyticsSDK::GAErrorSeverity>>();
    // Both enums are matched by number, so Warning (3) maps to the SDK's value 3. The bounds cover
    // ErrorSeverity as declared; a new severity needs a wider loop, or its lookup raises.
    for (int32_t severity = 0; severity <= 5; ++severity)
        severityMap->Add(static_cast<ErrorSeverity>(severity), static_cast<GameAnalyticsSDK::GAErrorSeverity>(severity));
    resourceItemType = SCRIPT_STR("currency");
    gameKey = System::String::Empty();
    secretKey = System::String::Empty();
}

void GATracker::OnEnable()
{
    TrackerBackend::OnEnable();
    Ref<GameAnalyticsSDK::Settings> settings = GameAnalytics::get_SettingsGA();
    // The SDK's settings object is written only when the flag is on. Left on, the SDK would submit
    // engine log messages that ReportError also sends.
    if (settings->SubmitErrors)
        settings->SubmitErrors = false;
}

bool GATracker::InitializeImpl()
{
    // One placeholder is enough to give up, and this comes before the empty-key test because a
    // placeholder is not empty and would otherwise be passed on as a real key.
    if (GATrackerCpp::IsText(gameKey, GATrackerCpp::kGameKeyPlaceholder) ||
        GATrackerCpp::IsText(secretKey, GATrackerCpp::kSecretKeyPlaceholder))
        return false;
    // Both keys are needed for the explicit start. With only one of them set, the settings route
    // is taken and the set key is not used.
    if (System::String::IsNullOrEmpty(gameKey.Get()) || System::String::IsNullOrEmpty(secretKey.Get()))
    {
        if (GameAnalytics::get_SettingsGA()->Platforms->Count() == 0)
        {
            GATrackerCpp::Log(SCRIPT_STR("GATracker: no game and secret key set, and the GameAnalytics settings list no platform"));
            return false;
        }
        GameAnalytics::Initialize();
    }
    else
        GameAnalytics::InitializeWithGameKey(gameKey, secretKey);
    GATrackerCpp::Log(System::String::Concat(SCRIPT_STR("GATracker: started, error tracking level ").Get(),
                                             ScriptRuntime::Box(errorTrackingLevel)->ToString().Get()));
    return true;
}

void GATracker::ShutdownImpl()
{
    // The order matters: the session is ended between the two switches, while manual handling is
    // on.
    GameAnalytics::SetEnabledManualSessionHandling(true);
    GameAnalytics::EndSession();
    GameAnalytics::SetEnabledManualSessionHandling(false);
}

void GATracker::TrackErrorImpl(Ref<System::String> message, ErrorSeverity severity)
{
    // Unlike ReportError, this path has no prefix filter, so an error reported explicitly is sent
    // even when its text begins like an SDK log line.
    GameAnalytics::NewErrorEvent(severityMap->get_Item(severity), message);
}

void GATracker::TrackEventImpl(Ref<System::String> eventName)
{
    GameAnalytics::NewDesignEvent(eventName);
}

void GATracker::TrackEventImpl(Ref<System::String> eventName, float value)
{
    GameAnalytics::NewDesignEvent(eventName, value);
}

void GATracker::TrackEventImpl(Ref<System::String> eventName, Ref<ParameterMap> parameters)
{
    // The event name is never sent alone: an empty map sends nothing, while {mode: hard, lives: 3}
    // under "level" sends "level:mode:hard" and "level:lives:3".
    for (auto& entry : *parameters)
        GameAnalytics::NewDesignEvent(GATrackerCpp::EventId(eventName, entry.get_Key(), entry.get_Value()));
}

void GATracker::TrackProgressionImpl(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2)
{
    // The status is converted by number alone, Undefined included, so the two enums must keep the
    // same values. The SDK's third progression part is passed as null.
    GameAnalytics::NewProgressionEvent(static_cast<GAProgressionStatus>(status), part1, part2, Ref<System::String>());
}

void GATracker::TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                       Ref<System::String> itemId, Ref<System::String> cartType, Ref<ParameterMap>)
{
    GameAnalytics::NewBusinessEvent(currency, amount, itemType, itemId, cartType);
}

void GATracker::TrackBusinessEventImpl(Ref<System::String>, int32_t, Ref<System::String>, Ref<System::String>,
                                       Ref<System::String>, Ref<System::String>, Ref<System::String>, Ref<ParameterMap>)
{
}

void GATracker::TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                       Ref<System::String> itemId, Ref<System::String> cartType,
                                       Ref<System::String> receipt, Ref<ParameterMap>)
{
    GameAnalytics::NewBusinessEvent(currency, amount, itemType, itemId, cartType, receipt);
}

void GATracker::TrackResourceSourceImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount)
{
    // The flow type carries the direction, and the amount goes through with its sign unchanged,
    // here and for sinks.
    GameAnalytics::NewResourceEvent(GAResourceFlowType::Source, currency, amount, resourceItemType, itemId);
}

void GATracker::TrackResourceSinkImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount)
{
    GameAnalytics::NewResourceEvent(GAResourceFlowType::Sink, currency, amount, resourceItemType, itemId);
}

void GATracker::TrackScoreImpl(int32_t score, Ref<System::String> part1, Ref<System::String>)
{
    GameAnalytics::NewProgressionEvent(GAProgressionStatus::Complete, part1, Ref<System::String>(),
                                       Ref<System::String>(), score);
}

void GATracker::ReportError(ErrorSeverity severity, Ref<System::String> message)
{
    // Only the start of the text counts: a message that mentions the prefix further on is still
    // sent. With forwardPrefixedMessages set, the text is not examined at all.
    if (!forwardPrefixedMessages &&
        message->StartsWith(System::String::New(GATrackerCpp::kSdkMessagePrefix).Get(), System::StringComparison::CurrentCulture))
        return;
    GameAnalytics::NewErrorEvent(severityMap->get_Item(severity), message);
}

int32_t GATracker::ToCents(float value)
{
    // Rounds down, not towards zero: 2.5 gives 250, and -0.125 gives -13 because -12.5 is floored.
    return QuarnEngine::Mathf::FloorToInt(value * 100.0f);
}
} // namespace Ostrevan::Tracker::GA
