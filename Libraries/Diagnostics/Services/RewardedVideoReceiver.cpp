/*
 * Turns text messages into typed event calls by two routes. HandleNativeCallback picks a branch by
 * kind and splits the payload at colons where it carries several values; the JSON handlers read an
 * object through Members and take values from it with MemberText and GetBool. Both routes invoke
 * the same static events, so a subscriber is not told which one delivered. They differ in their
 * time unit and in where the finish result is kept.
 */
#include "Libraries/Diagnostics/Services/RewardedVideoReceiver.h"

#include "Libraries/Diagnostics/NativeBridge/BridgeJson.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/QuarnException.h"

#include <string>

namespace OstrevanDiagnostics
{
namespace RewardedVideoReceiverCpp
{
using System::String;
using ValueMap = RewardedVideoReceiver::ValueMap;

Ref<String> VideoText(const char* text)
{
    return String::FromUtf8(text);
}

// Exact comparison: "Yes" does not match "yes", and a null text simply does not match.
bool IsText(const Ref<String>& text, const char* expected)
{
    return String::Equals(text.Get(), VideoText(expected).Get());
}

// The payload's colon-separated field; past the last one IndexOutOfRangeException.
Ref<String> Field(const Ref<System::Array<String>>& fields, int32_t index)
{
    if (index >= fields->Length())
        ScriptRuntime::ThrowIndexOutOfRange();
    return (*fields)[index];
}

Ref<System::Array<String>> Fields(const Ref<String>& payload)
{
    const Ref<System::Array<char16_t>> separators = System::Array<char16_t>::New(1);
    (*separators)[0] = u':';
    return payload->Split(separators.Get());
}

// The JSON object of a message: null when it does not parse, InvalidCastException for other JSON.
Ref<ValueMap> Members(const Ref<String>& payload)
{
    return ScriptRuntime::Cast<ValueMap>(CallbackJson::Read(payload));
}

Ref<String> MemberText(const Ref<ValueMap>& members, const char* key)
{
    // Going through ToString lets a JSON number or boolean serve as well as a string. A null from
    // Members is not tested earlier, so it raises at this lookup.
    return members->get_Item(VideoText(key))->ToString();
}

bool ParseBool(const Ref<String>& text)
{
    std::u16string_view view = text->View();
    // Blanks are the space and the range from tab to carriage return. For example " True\n" is
    // trimmed to "True", lowered to "true" and accepted, while "1" or an empty text reaches the
    // FormatException.
    const auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (!view.empty() && blank(view.front()))
        view.remove_prefix(1);
    while (!view.empty() && blank(view.back()))
        view.remove_suffix(1);
    const Ref<String> word = String::New(view)->ToLowerInvariant();
    if (IsText(word, "true"))
        return true;
    if (IsText(word, "false"))
        return false;
    ScriptRuntime::RaiseNew<System::FormatException>("String was not recognized as a valid Boolean.");
}
} // namespace RewardedVideoReceiverCpp

using namespace RewardedVideoReceiverCpp;

void RewardedVideoReceiver::CreateReceiver()
{
    try
    {
        const Ref<QuarnEngine::GameObject> owner = ScriptRuntime::New<QuarnEngine::GameObject>(VideoText(kObjectName));
        owner->AddComponent<RewardedVideoReceiver>();
        QuarnEngine::Object::DontDestroyOnLoad(Ref<QuarnEngine::Object>(owner.Get()));
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        // Only the engine's own exception becomes a warning; any other managed exception continues
        // to the caller unchanged.
        if (!e.Is<QuarnEngine::QuarnException>())
            throw;
        QuarnEngine::Debug::LogWarning(VideoText(kCreateWarning));
    }
}

void RewardedVideoReceiver::HandleNativeCallback(Ref<System::String> kind, Ref<System::String> payload)
{
    // The kinds are distinct texts, so at most one of these separate tests succeeds; an unknown
    // kind falls through all of them without an effect.
    if (IsText(kind, kNoticeKind))
        textNotice1->Invoke(payload.Get());
    if (IsText(kind, kFinishedKind))
    {
        // A new record for each message, so one that a subscriber kept from an earlier video is
        // not overwritten.
        lastResult = ScriptRuntime::New<AdResultEventArgs>();
        // "yes:lobby:true:12500" gives flag true, placement "lobby", completed true and 12.5
        // seconds. A colon inside the placement would shift the later fields: "yes:a:b:true:12500"
        // offers "b" as the boolean and raises.
        const Ref<System::Array<String>> fields = Fields(payload);
        lastResult->flag = IsText(Field(fields, 0), kAffirmative);
        lastResult->completed = ParseBool(Field(fields, 2));
        lastResult->seconds = Ostrevan::InvariantFormat::ParseDouble(Field(fields, 3)) / 1000.0;
        videoFinished->Invoke(Field(fields, 1).Get(), lastResult.Get());
    }
    if (IsText(kind, kAvailabilityKind))
    {
        const Ref<System::Array<String>> fields = Fields(payload);
        // Any first field other than the exact affirmative text reports the video as unavailable
        // rather than raising.
        availabilityChanged->Invoke(Field(fields, 1).Get(), IsText(Field(fields, 0), kAffirmative));
    }
    if (IsText(kind, kLoadedKind))
        textNotice2->Invoke(payload.Get());
    // A signal with another payload is dropped quietly.
    if (IsText(kind, kSignalKind) && IsText(payload, kAffirmative))
        emptySignal->Invoke();
}

void RewardedVideoReceiver::OnTextNotice1(Ref<System::String> payload)
{
    textNotice1->Invoke(payload.Get());
}

void RewardedVideoReceiver::OnAvailabilityChanged(Ref<System::String> payload)
{
    const Ref<ValueMap> members = Members(payload);
    // Read before the event is invoked, so a missing or malformed value raises before any
    // subscriber runs.
    const bool available = GetBool(members, VideoText(kAvailableKey));
    availabilityChanged->Invoke(MemberText(members, kPlacementKey).Get(), available);
}

void RewardedVideoReceiver::OnTextNotice2(Ref<System::String> payload)
{
    textNotice2->Invoke(payload.Get());
}

void RewardedVideoReceiver::OnPairNotice1(Ref<System::String> payload)
{
    const Ref<ValueMap> members = Members(payload);
    pairNotice1->Invoke(MemberText(members, kPlacementKey).Get(), MemberText(members, kRewardKey).Get());
}

void RewardedVideoReceiver::OnPairNotice2(Ref<System::String> payload)
{
    const Ref<ValueMap> members = Members(payload);
    pairNotice2->Invoke(MemberText(members, kPlacementKey).Get(), MemberText(members, kErrorKey).Get());
}

void RewardedVideoReceiver::OnEmptySignal(Ref<System::String>)
{
    emptySignal->Invoke();
}

void RewardedVideoReceiver::OnVideoFinished(Ref<System::String> payload)
{
    // A local record: this route leaves lastResult as it was.
    const Ref<AdResultEventArgs> result = ScriptRuntime::New<AdResultEventArgs>();
    const Ref<ValueMap> members = Members(payload);
    result->flag = GetBool(members, VideoText(kFlagKey));
    result->completed = GetBool(members, VideoText(kCompletedKey));
    // Already in seconds, so there is no division by 1000 as in the colon-separated route.
    result->seconds = Ostrevan::InvariantFormat::ParseDouble(MemberText(members, kSecondsKey));
    videoFinished->Invoke(MemberText(members, kPlacementKey).Get(), result.Get());
}

bool RewardedVideoReceiver::GetJsonBool(Ref<System::String> json, Ref<System::String> key)
{
    // Parses the whole text on each call; the handlers above call Members once and read several
    // keys from it.
    return GetBool(Members(json), key);
}

bool RewardedVideoReceiver::GetBool(Ref<ValueMap> values, Ref<System::String> key)
{
    return ParseBool(values->get_Item(key)->ToString());
}
} // namespace OstrevanDiagnostics
