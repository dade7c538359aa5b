/*
 * Translates tracker calls into analytics events. A Track method first passes BeginCall, which may
 * drop the call or log it, then sends through the analytics API, and CheckResult logs a failed
 * send. Events with parameters share the one eventParameters map, so each method must clear it,
 * fill it and send it before another event begins. Errors and the session event bypass BeginCall.
 * ReportError recognises the lines CheckResult writes by their prefix and drops them, which keeps
 * a failed send from feeding itself.
 */
#include "Libraries/Tracking/QuarnAnalytics/QuarnAnalyticsTracker.h"

#include "Libraries/StandardScripts/Formats/StringQuote.h"
#include "Libraries/Tracking/Tracker/BackendTexts.h"
#include "ScriptAPI/AnalyticsStandardEvents/StandardEvents.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

#include <algorithm>
#include <cstdlib>

namespace Ostrevan::Tracker::QuarnAnalytics
{
namespace QuarnAnalyticsTrackerCpp
{
using QuarnEngine::Analytics::AnalyticsResult;
using QuarnEngine::Analytics::AmountEventKind;
using QuarnEngine::Analytics::StandardEvent;
using Parameters = System::Collections::Generic::Dictionary<System::String, System::Object>;

// What this back end's own log lines begin with: the failed-send lines would otherwise come back as
// engine errors and be sent again.
constexpr const char* kOwnPrefix = "QuarnAnalyticsTracker: ";
// This text and the next repeat kOwnPrefix letter for letter. ReportError compares with kOwnPrefix
// alone, so a change to the wording must be made in all three.
constexpr const char* kSessionPrefix = "QuarnAnalyticsTracker: session started as ";
constexpr const char* kFailedSendPrefix = "QuarnAnalyticsTracker: a send failed with ";
// Compared with a lower-cased currency, so it must stay in lower case itself.
constexpr const char* kPremiumCurrency = "premium";
constexpr const char* kContextKey = "context";
constexpr const char* kMessageKey = "message";
// A logged parameter is its key, this text and its value.
constexpr const char* kParameterSeparator = "=";
// LimitLength subtracts its reserved count from this to get the room left for a text.
constexpr int32_t kMaxTextLength = 500;
// What the message keeps free besides the context: its key and separators in the service's limit.
constexpr int32_t kMessageReserve = 6;
// Leaves the context at most 500 - 3 = 497 characters.
constexpr int32_t kContextReserve = 3;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

Ref<System::String> Concat(const Ref<System::String>& a, const Ref<System::String>& b)
{
    return System::String::Concat(a.Get(), b.Get());
}

Ref<System::Object> Quoted(const Ref<System::String>& text)
{
    return Ref<System::Object>(Ostrevan::StringQuote::Quote(text).Get());
}

// Boxing lets one helper serve numbers and enum values alike, since the quoting works on an
// object.
template <class T> Ref<System::Object> QuotedValue(T value)
{
    return Ref<System::Object>(Ostrevan::StringQuote::OfObject(ScriptRuntime::Box(value)).Get());
}

template <class T> Ref<System::String> NameOf(T value)
{
    return ScriptRuntime::Box(value)->ToString();
}

// The parameters as the logged line shows them: each entry, then the line separator.
Ref<System::String> ParameterText(const Ref<ParameterMap>& parameters)
{
    // A map holding a with 1 and b with 2 gives a=1 and b=2, each followed by the separator, the
    // last one too. A null map gives the empty text.
    Ref<System::String> text = System::String::Empty();
    if (parameters.IsNull())
        return text;
    for (auto& entry : *parameters)
    {
        text = Concat(text, Concat(Concat(entry.get_Key(), Text(kParameterSeparator)), entry.get_Value()));
        text = Concat(text, Text(BackendTexts::kLineSeparator));
    }
    return text;
}

// The hundredths as an exact decimal: the magnitude with two decimal places.
System::Decimal Hundredths(int32_t amount)
{
    // Widened to 64 bits before the sign is removed: the magnitude of -2147483648 is 2147483648,
    // which does not fit in an int32_t.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(amount));
    System::Decimal value{};
    // The arguments are the low, middle and high words, the sign and the number of decimals. For
    // -1999 they are 1999, 0, 0, true and 2, which is -19.99. The low word is read as unsigned
    // bits, so a magnitude of 2147483648 survives the cast. No float is involved, so no cent is
    // lost to rounding.
    value.Ctor(static_cast<int32_t>(static_cast<uint32_t>(magnitude)), 0, 0, amount < 0, 2);
    return value;
}

AmountEventKind KindOf(const Ref<System::String>& currency)
{
    // A null currency is tested first, because ToLower needs a text, and it counts as Standard.
    const bool premium =
        !currency.IsNull() && System::String::Equals(currency->ToLower().Get(), Text(kPremiumCurrency).Get());
    return premium ? AmountEventKind::Premium : AmountEventKind::Standard;
}
} // namespace QuarnAnalyticsTrackerCpp

using namespace QuarnAnalyticsTrackerCpp;

void QuarnAnalyticsTracker::Ctor()
{
    TrackerBackend::Ctor();
    // The event methods and ReportError use the map without a null test, so this must run before
    // any of them.
    eventParameters = ScriptRuntime::New<Parameters>();
}

bool QuarnAnalyticsTracker::get_IsActive()
{
    return !QuarnEngine::Application::get_isEditor() || activeInEditor;
}

// The gate in front of the Track methods: a false answer means the caller must return without
// sending. The arguments are built before this is entered, so quoting and boxing cost the same
// whether or not anything is logged.
bool QuarnAnalyticsTracker::BeginCall(const char* format, std::initializer_list<Ref<System::Object>> arguments)
{
    // Tested before logging, so a suppressed call leaves no log line either.
    if (suppressEvents)
        return false;
    if (!logCalls)
        return true;
    Ref<QuarnEngine::ObjectArray> args = QuarnEngine::ObjectArray::New(static_cast<int32_t>(arguments.size()));
    int32_t index = 0;
    for (const Ref<System::Object>& argument : arguments)
        (*args)[index++] = argument;
    QuarnEngine::Debug::LogFormat(Ref<QuarnEngine::Object>(this), Text(format), args);
    return true;
}

bool QuarnAnalyticsTracker::InitializeImpl()
{
    // The version text doubles as the name of the session event, so without one there is nothing
    // to announce and the back end does not start.
    if (!QuarnEngine::Analytics::Analytics::get_enabledInternal() ||
        QuarnEngine::Analytics::Analytics::get_playerOptedOutInternal() ||
        System::String::IsNullOrEmpty(versionInfo.Get()))
        return false;
    // Sent directly, so suppressEvents does not hold it back. A failed send is logged but does not
    // change the answer: initialization still succeeds.
    CheckResult(StandardEvent::Send(versionInfo, Ref<Parameters>()));
    QuarnEngine::Debug::Log(Ref<System::Object>(Concat(Text(kSessionPrefix), versionInfo).Get()));
    return true;
}

void QuarnAnalyticsTracker::TrackErrorImpl(Ref<System::String> message, ErrorSeverity severity)
{
    ReportError(severity, message);
}

void QuarnAnalyticsTracker::TrackEventImpl(Ref<System::String> eventName)
{
    if (!BeginCall("QuarnAnalyticsTracker.TrackEvent({0})", {Quoted(eventName)}))
        return;
    CheckResult(StandardEvent::Send(eventName, Ref<Parameters>()));
}

void QuarnAnalyticsTracker::TrackEventImpl(Ref<System::String> eventName, float value)
{
    if (!BeginCall("QuarnAnalyticsTracker.TrackEvent({0}, {1})", {Quoted(eventName), QuotedValue(value)}))
        return;
    // Without this, entries left by the previous event would go out with this one.
    eventParameters->Clear();
    eventParameters->set_Item(Text(BackendTexts::kScoreKey), ScriptRuntime::Box(value));
    CheckResult(StandardEvent::Send(eventName, eventParameters));
}

void QuarnAnalyticsTracker::TrackEventImpl(Ref<System::String> eventName, Ref<ParameterMap> parameters)
{
    // The parameter text is built only when logCalls is set, because it loops over the whole map
    // and would be thrown away otherwise. The null put in its place is never read, as BeginCall
    // returns before using its arguments.
    if (!BeginCall("QuarnAnalyticsTracker.TrackEvent({0}, {1})",
                   {Quoted(eventName), logCalls ? Ref<System::Object>(ParameterText(parameters).Get()) : Ref<System::Object>()}))
        return;
    eventParameters->Clear();
    // A null map leaves the cleared map empty, so the event is sent with an empty map rather than
    // a null one. Values go out as the texts they are.
    if (!parameters.IsNull())
        for (auto& entry : *parameters)
            eventParameters->set_Item(entry.get_Key(), Ref<System::Object>(entry.get_Value().Get()));
    CheckResult(StandardEvent::Send(eventName, eventParameters));
}

void QuarnAnalyticsTracker::TrackProgressionImpl(ProgressionStatus status, Ref<System::String> part1,
                                                 Ref<System::String> part2)
{
    if (!BeginCall("QuarnAnalyticsTracker.TrackProgression({0}, {1}, {2})",
                   {QuotedValue(status), Quoted(part1), Quoted(part2)}))
        return;
    // Parts World1 and Boss give World1Boss, with nothing between them; an empty or null second
    // part leaves the first as it is.
    Ref<System::String> level = System::String::IsNullOrEmpty(part2.Get()) ? part1 : Concat(part1, part2);
    switch (status)
    {
    // These three statuses return from inside the switch with the joined name and no parameters,
    // so the shared map is not touched for them.
    case ProgressionStatus::Fail:
        return CheckResult(StandardEvent::SendTextEventC(level, Ref<Parameters>()));
    case ProgressionStatus::Complete:
        return CheckResult(StandardEvent::SendTextEventB(level, Ref<Parameters>()));
    case ProgressionStatus::Start:
        return CheckResult(StandardEvent::SendTextEventA(level, Ref<Parameters>()));
    // Any other status goes on below as a custom event named by the progression prefix and the
    // status name. There the two parts stay separate, each under its own key.
    default:
        break;
    }
    eventParameters->Clear();
    eventParameters->set_Item(Text(BackendTexts::kPart1Key), Ref<System::Object>(part1.Get()));
    eventParameters->set_Item(Text(BackendTexts::kPart2Key), Ref<System::Object>(part2.Get()));
    CheckResult(StandardEvent::Send(Concat(Text(BackendTexts::kProgressionPrefix), NameOf(status)),
                                               eventParameters));
}

void QuarnAnalyticsTracker::TrackScoreImpl(int32_t score, Ref<System::String> part1, Ref<System::String> part2)
{
    if (!BeginCall("QuarnAnalyticsTracker.TrackScore({0}, {1}, {2})", {QuotedValue(score), Quoted(part1), Quoted(part2)}))
        return;
    eventParameters->Clear();
    // Boxed as a whole number, while TrackEventImpl with a value puts a float under this same key.
    eventParameters->set_Item(Text(BackendTexts::kScoreKey), ScriptRuntime::Box(score));
    eventParameters->set_Item(Text(BackendTexts::kPart1Key), Ref<System::Object>(part1.Get()));
    eventParameters->set_Item(Text(BackendTexts::kPart2Key), Ref<System::Object>(part2.Get()));
    CheckResult(StandardEvent::Send(Text(BackendTexts::kScoreEventName), eventParameters));
}

void QuarnAnalyticsTracker::TrackResourceSourceImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount)
{
    if (!BeginCall("QuarnAnalyticsTracker.TrackResourceSource({0}, {1}, {2})",
                   {Quoted(currency), Quoted(itemId), QuotedValue(amount)}))
        return;
    // The amount keeps the sign it came with. Source and sink are told apart by the event method
    // called, not by a negative amount.
    CheckResult(StandardEvent::SendAmountEventA(KindOf(currency), itemId, amount, currency, {}, {}, {}, {}));
}

void QuarnAnalyticsTracker::TrackResourceSinkImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount)
{
    if (!BeginCall("QuarnAnalyticsTracker.TrackResourceSink({0}, {1}, {2})",
                   {Quoted(currency), Quoted(itemId), QuotedValue(amount)}))
        return;
    CheckResult(StandardEvent::SendAmountEventB(KindOf(currency), itemId, amount, currency, {}, {}, {}, {}));
}

void QuarnAnalyticsTracker::TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount,
                                                   Ref<System::String> itemType, Ref<System::String> itemId,
                                                   Ref<System::String> cartType, Ref<ParameterMap>)
{
    if (!BeginCall("QuarnAnalyticsTracker.TrackBusinessEvent({0}, {1}, {2}, {3}, {4})",
                   {Quoted(currency), QuotedValue(amount), Quoted(itemType), Quoted(itemId), Quoted(cartType)}))
        return;
    // The TrackBusinessEventImpl overloads all end in SendTransaction; a receipt or signature the
    // overload does not take is passed as an empty text, not as null.
    SendTransaction(currency, amount, itemId, System::String::Empty(), System::String::Empty());
}

void QuarnAnalyticsTracker::TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount,
                                                   Ref<System::String> itemType, Ref<System::String> itemId,
                                                   Ref<System::String> cartType, Ref<System::String> receipt,
                                                   Ref<ParameterMap>)
{
    // Item type and cart type appear in this log line and nowhere else.
    if (!BeginCall("QuarnAnalyticsTracker.TrackBusinessEvent({0}, {1}, {2}, {3}, {4}, receipt {5})",
                   {Quoted(currency), QuotedValue(amount), Quoted(itemType), Quoted(itemId), Quoted(cartType),
                    Quoted(receipt)}))
        return;
    SendTransaction(currency, amount, itemId, receipt, System::String::Empty());
}

void QuarnAnalyticsTracker::TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount,
                                                   Ref<System::String> itemType, Ref<System::String> itemId,
                                                   Ref<System::String> cartType, Ref<System::String> receipt,
                                                   Ref<System::String> signature, Ref<ParameterMap>)
{
    if (!BeginCall("QuarnAnalyticsTracker.TrackBusinessEvent({0}, {1}, {2}, {3}, {4}, receipt {5}, signature {6})",
                   {Quoted(currency), QuotedValue(amount), Quoted(itemType), Quoted(itemId), Quoted(cartType),
                    Quoted(receipt), Quoted(signature)}))
        return;
    SendTransaction(currency, amount, itemId, receipt, signature);
}

void QuarnAnalyticsTracker::SendTransaction(Ref<System::String> currency, int32_t amount, Ref<System::String> itemId,
                                            Ref<System::String> receipt, Ref<System::String> signature)
{
    // The amount is in hundredths of the currency: 499 is sent as 4.99.
    CheckResult(QuarnEngine::Analytics::Analytics::Transaction(itemId, Hundredths(amount), currency, receipt, signature));
}

// Does not pass BeginCall, so errors are sent even while suppressEvents is set, and logCalls does
// not show them. It refills the shared map, as the event methods do.
void QuarnAnalyticsTracker::ReportError(ErrorSeverity severity, Ref<System::String> message)
{
    // The line logged by CheckResult stops here. A null message passes the test and stays null
    // through LimitLength, so the event then carries the message key with a null value.
    if (!message.IsNull() && message->StartsWith(Text(kOwnPrefix).Get(), System::StringComparison::CurrentCulture))
        return;
    eventParameters->Clear();
    Ref<System::String> versions = Concat(Concat(versionInfo, Text(BackendTexts::kKeyValueSeparator)), versionNumber);
    // The -1 sets no second limit, so only the reserve shortens the text.
    Ref<System::String> context = LimitLength(versions, kContextReserve, -1);
    if (!System::String::IsNullOrEmpty(context.Get()))
        eventParameters->set_Item(Text(kContextKey), Ref<System::Object>(context.Get()));
    // The message gets what the context leaves. A context of 20 characters reserves 26, so up to
    // 474 characters of the message are kept; from 494 characters of context on, the message is
    // cut to nothing. The context must therefore be cut first.
    const int32_t contextLength = context.IsNull() ? 0 : context->GetLength();
    eventParameters->set_Item(Text(kMessageKey),
                              Ref<System::Object>(LimitLength(message, contextLength + kMessageReserve, -1).Get()));
    // The severity's name is the event name, so renaming a value of that enum renames the event on
    // the service.
    CheckResult(StandardEvent::Send(NameOf(severity), eventParameters));
}

// The callers are not told of a failure: there is no retry, and the event is lost apart from the
// logged line.
void QuarnAnalyticsTracker::CheckResult(QuarnEngine::Analytics::AnalyticsResult result)
{
    if (result == AnalyticsResult::Ok)
        return;
    QuarnEngine::Debug::LogError(Ref<System::Object>(Concat(Text(kFailedSendPrefix), NameOf(result)).Get()));
}

Ref<System::String> QuarnAnalyticsTracker::LimitLength(Ref<System::String> text, int32_t reserved, int32_t max)
{
    if (text.IsNull())
        return text;
    int32_t limit = kMaxTextLength - reserved;
    const int32_t length = text->GetLength();
    // A text that fits both limits is returned as it is, without a copy being cut.
    if (limit >= length && (max == -1 || max >= length))
        return text;
    // A max of 0 is a real limit and gives the empty text. With 600 characters, 100 reserved and a
    // max of 50, the limit falls from 400 to 50. For a max of -1 or more, one of the limits is
    // below the length by now, so the cut cannot run past the end.
    if (max >= 0)
        limit = std::min(limit, max);
    // A context longer than the service's limit leaves the message no room at all.
    return text->Substring(0, std::max(limit, 0));
}
} // namespace Ostrevan::Tracker::QuarnAnalytics
