/*
 * Translates tracker calls into posts on a Flurry implementation: values are written as text into
 * a string map that travels with an event name. Resource, progression and score events go back
 * through TrackEvent, while the main business event calls TrackEventImpl itself. The posting
 * methods use the implementation without a null check, so they rely on InitializeImpl having
 * returned true and ShutdownImpl not having run since.
 */
#include "Libraries/Tracking/Flurry/FlurryTracker.h"

#include "Libraries/Tracking/Flurry/FlurryTexts.h"
#include "Libraries/Tracking/Tracker/BackendTexts.h"
#include "Libraries/Tracking/Tracker/Tracker.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"

namespace Ostrevan::Tracker::Flurry
{
namespace FlurryTrackerCpp
{
Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// Boxing gives access to the runtime's ToString, which yields an enum value's name rather than its
// number.
template <class T> Ref<System::String> NameOf(T value)
{
    return ScriptRuntime::Box(value)->ToString();
}

// Fills the map it is given and returns that same map, so the call can stand inside an argument
// list. The map must not hold either part key yet, because Add raises on a key that is already
// present.
Ref<ParameterMap> Parts(Ref<ParameterMap> map, const Ref<System::String>& part1, const Ref<System::String>& part2)
{
    map->Add(Text(BackendTexts::kPart1Key), part1);
    map->Add(Text(BackendTexts::kPart2Key), part2);
    return map;
}
} // namespace FlurryTrackerCpp

using FlurryTrackerCpp::Text;

bool FlurryTracker::InitializeImpl()
{
    // The two reasons to stay off differ in what they leave behind: a missing key is logged, a
    // missing implementation only returns false.
    if (System::String::IsNullOrEmpty(apiKey.Get()))
    {
        QuarnEngine::Debug::Log(Ref<System::Object>(Text(FlurryTexts::kMissingKey).Get()));
        return false;
    }
    return !implementation.IsNull();
}

void FlurryTracker::ShutdownImpl()
{
    // The session is closed while the reference is still held. The check lets a shutdown pass when
    // initialization found no implementation, or when it runs a second time.
    if (!implementation.IsNull())
        implementation->CloseSession();
    implementation = nullptr;
}

void FlurryTracker::TrackErrorImpl(Ref<System::String> message, ErrorSeverity severity)
{
    // The severity's name serves as the error id here, unlike in ReportError, which uses fixed
    // ids.
    implementation->PostError(FlurryTrackerCpp::NameOf(severity), message);
}

void FlurryTracker::TrackEventImpl(Ref<System::String> eventName)
{
    // A null map stands for an event without parameters. The last argument is the timed flag,
    // which this class leaves off in all its posts.
    implementation->PostEvent(eventName, Ref<ParameterMap>(), false);
}

void FlurryTracker::TrackEventImpl(Ref<System::String> eventName, float value)
{
    Ref<ParameterMap> map = ScriptRuntime::New<ParameterMap>();
    map->Add(Text(FlurryTexts::kValueKey), ScriptRuntime::Box(value)->ToString());
    implementation->PostEvent(eventName, map, false);
}

void FlurryTracker::TrackEventImpl(Ref<System::String> eventName, Ref<ParameterMap> parameters)
{
    implementation->PostEvent(eventName, parameters, false);
}

void FlurryTracker::TrackResource(const char* eventName, Ref<System::String> currency, Ref<System::String> itemId,
                                  float amount)
{
    Ref<ParameterMap> map = ScriptRuntime::New<ParameterMap>();
    map->Add(Text(FlurryTexts::kCurrencyKey), currency);
    // The event carries a bucket label instead of the exact amount, which keeps the number of
    // distinct values small. The amount is rounded first, so 12.4 is sorted into its bucket as 12.
    map->Add(Text(FlurryTexts::kAmountKey), Tracker::GetLogBucketLabel(QuarnEngine::Mathf::RoundToInt(amount),
                                                                      amountBucketMax, amountBucketSteps));
    map->Add(Text(FlurryTexts::kResourceItemKey), itemId);
    TrackEvent(Text(eventName), map);
}

void FlurryTracker::TrackResourceSourceImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount)
{
    TrackResource(FlurryTexts::kResourceGained, currency, itemId, amount);
}

void FlurryTracker::TrackResourceSinkImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount)
{
    TrackResource(FlurryTexts::kResourceSpent, currency, itemId, amount);
}

void FlurryTracker::TrackProgressionImpl(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2)
{
    // The status becomes part of the event name, so each status is an event of its own, with the
    // two parts as its parameters.
    Ref<System::String> name =
        System::String::Concat(Text(BackendTexts::kProgressionPrefix).Get(), FlurryTrackerCpp::NameOf(status).Get());
    TrackEvent(name, FlurryTrackerCpp::Parts(ScriptRuntime::New<ParameterMap>(), part1, part2));
}

void FlurryTracker::TrackScoreImpl(int32_t score, Ref<System::String> part1, Ref<System::String> part2)
{
    Ref<ParameterMap> map = ScriptRuntime::New<ParameterMap>();
    map->Add(Text(BackendTexts::kScoreKey), ScriptRuntime::Box(score)->ToString());
    TrackEvent(Text(BackendTexts::kScoreEventName), FlurryTrackerCpp::Parts(map, part1, part2));
}

void FlurryTracker::TrackBusinessEventImpl(Ref<System::String>, int32_t, Ref<System::String> itemType,
                                           Ref<System::String> itemId, Ref<System::String> cartType,
                                           Ref<ParameterMap> parameters)
{
    // Null parameters count as none. The map is sized for the caller's entries plus the three set
    // here, so two extra entries ask for room for five.
    const int32_t extra = parameters.IsNull() ? 0 : parameters->get_Count();
    Ref<ParameterMap> map = ScriptRuntime::New<ParameterMap>(extra + 3);
    map->Add(Text(FlurryTexts::kItemTypeKey), itemType);
    map->Add(Text(FlurryTexts::kItemIdKey), itemId);
    map->Add(Text(FlurryTexts::kCartTypeKey), cartType);
    // The caller's keys must differ from the three item keys above, since Add raises on a
    // duplicate.
    if (!parameters.IsNull())
        for (auto& entry : *parameters)
            map->Add(entry.get_Key(), entry.get_Value());
    Ref<System::String> separator = Text(BackendTexts::kKeyValueSeparator);
    // Runs after the merge, so the console shows the caller's entries together with the fixed
    // ones, one line for each.
    for (auto& entry : *map)
        QuarnEngine::Debug::Log(Ref<System::Object>(
            System::String::Concat(System::String::Concat(entry.get_Key().Get(), separator.Get()).Get(),
                                   entry.get_Value().Get())
                .Get()));
    TrackEventImpl(Text(FlurryTexts::kBusinessEvent), map);
}

// This overload and the next drop their unnamed strings and hand the rest to the shared
// TrackBusinessEvent.
void FlurryTracker::TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                           Ref<System::String> itemId, Ref<System::String> cartType,
                                           Ref<System::String>, Ref<System::String>, Ref<ParameterMap> parameters)
{
    TrackBusinessEvent(currency, amount, itemType, itemId, cartType, parameters);
}

void FlurryTracker::TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                           Ref<System::String> itemId, Ref<System::String> cartType,
                                           Ref<System::String>, Ref<ParameterMap> parameters)
{
    TrackBusinessEvent(currency, amount, itemType, itemId, cartType, parameters);
}

void FlurryTracker::ReportError(ErrorSeverity severity, Ref<System::String> message)
{
    // Only these two severities are posted; any other is dropped without a message. The ids are
    // the ones Flurry::OnEngineLog uses, so errors from both sources share them.
    if (severity == ErrorSeverity::Error)
        implementation->PostError(Text(FlurryTexts::kErrorId), message);
    else if (severity == ErrorSeverity::Critical)
        implementation->PostError(Text(FlurryTexts::kCriticalErrorId), message);
}
} // namespace Ostrevan::Tracker::Flurry
