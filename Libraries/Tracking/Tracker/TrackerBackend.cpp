/*
 * Gates every report to a concrete back end behind one flag and turns engine log messages into
 * error reports. Initialize sets the flag when InitializeImpl succeeds, Shutdown clears it, and
 * the Track methods test it before handing their arguments unchanged to the matching Impl member,
 * so a call made too early is dropped, not queued. Separately, OnEnable and OnDisable attach and
 * detach OnLogMessage, which filters by the same flag, by checksum and by level before it calls
 * ReportError. A log message therefore needs both the subscription and a successful start to get
 * through.
 */
#include "Libraries/Tracking/Tracker/TrackerBackend.h"

#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Libraries/StandardScripts/Formats/StringQuote.h"
#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"
#include "Libraries/Tracking/Tracker/TrackingValues.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/SystemInfo.h"

namespace Ostrevan::Tracker
{
namespace TrackerBackendCpp
{
// A warning starting with this text is the tracker's own business (a back end's own notice) and is
// never reported as an error.
constexpr std::u16string_view kUnreportedWarningPrefix = u"[tracker] ";

// Joins the parts from left to right, one Concat per part. It takes raw pointers, so the strings
// must outlive the call; temporaries written inside the braces do, because C++ keeps them until
// the end of the full expression.
Ref<System::String> Concat(std::initializer_list<const System::String*> parts)
{
    Ref<System::String> text = System::String::Empty();
    for (const System::String* part : parts)
        text = System::String::Concat(text.Get(), part);
    return text;
}

// Makes a new delegate on each call. Removal relies on delegates being matched by target and
// method, not by identity, so OnEnable and OnDisable must both bind the same method and object
// through here.
Ref<LogMessageHook::LogCallback> Handler(TrackerBackend* backend)
{
    return LogMessageHook::LogCallback::Bind<&TrackerBackend::OnLogMessage>(backend);
}
} // namespace TrackerBackendCpp

void TrackerBackend::Ctor()
{
    // OnLogMessage uses the list without a null test, so this must have run before the first
    // message gets past the initialised check.
    reportedMessageChecksums = ScriptRuntime::New<System::Collections::Generic::List<uint32_t>>();
}

void TrackerBackend::OnEnable()
{
    // The level decides here whether to subscribe at all: raising it from Off later takes effect
    // only at the next OnEnable. A change between the other levels acts at once, since
    // OnLogMessage reads the field for each message.
    if (!get_IsActive() || errorTrackingLevel == ErrorTrackingLevel::Off)
        return;
    LogMessageHook::add_MessageReceived(TrackerBackendCpp::Handler(this));
    subscribed = true;
}

void TrackerBackend::OnDisable()
{
    // Relies on what OnEnable really did, not on the active state or the level, as either may have
    // changed since.
    if (!subscribed)
        return;
    subscribed = false;
    LogMessageHook::remove_MessageReceived(TrackerBackendCpp::Handler(this));
}

void TrackerBackend::Initialize()
{
    const bool started = InitializeImpl();
    // The single element fills {0} with the quoted name of the object's runtime class, so the line
    // names the concrete back end.
    Ref<QuarnEngine::ObjectArray> args = QuarnEngine::ObjectArray::New(1);
    (*args)[0] = Ref<System::Object>(
        Ostrevan::StringQuote::Quote(ScriptRuntime::ObjectOf(this)->GetType()->get_Name()).Get());
    QuarnEngine::Debug::LogFormat(Ref<QuarnEngine::Object>(this),
                                  started ? SCRIPT_STR("Tracker back end {0} initialised")
                                          : SCRIPT_STR("Tracker back end {0} could not be initialised"),
                                  args);
    // Set after the outcome is logged, so a handler called during that logging still sees the
    // earlier state. A failed repeat leaves an already initialised back end initialised.
    if (started)
        isInitialized = true;
}

void TrackerBackend::Shutdown()
{
    if (!isInitialized)
        return;
    // Runs while the flag is still set, so reports that ShutdownImpl makes through the Track
    // methods are passed on.
    ShutdownImpl();
    isInitialized = false;
}

void TrackerBackend::TrackError(Ref<System::String> message, ErrorSeverity severity)
{
    if (isInitialized)
        TrackErrorImpl(message, severity);
}

void TrackerBackend::TrackEvent(Ref<System::String> eventName)
{
    if (isInitialized)
        TrackEventImpl(eventName);
}

void TrackerBackend::TrackEvent(Ref<System::String> eventName, float value)
{
    if (isInitialized)
        TrackEventImpl(eventName, value);
}

void TrackerBackend::TrackEvent(Ref<System::String> eventName, Ref<ParameterMap> parameters)
{
    if (isInitialized)
        TrackEventImpl(eventName, parameters);
}

void TrackerBackend::TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                        Ref<System::String> itemId, Ref<System::String> cartType,
                                        Ref<ParameterMap> parameters)
{
    if (isInitialized)
        TrackBusinessEventImpl(currency, amount, itemType, itemId, cartType, parameters);
}

void TrackerBackend::TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                        Ref<System::String> itemId, Ref<System::String> cartType,
                                        Ref<System::String> receipt, Ref<ParameterMap> parameters)
{
    // The three overloads differ by argument count (six, seven with a receipt, eight with receipt
    // and signature), which is what selects the matching Impl member.
    if (isInitialized)
        TrackBusinessEventImpl(currency, amount, itemType, itemId, cartType, receipt, parameters);
}

void TrackerBackend::TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                        Ref<System::String> itemId, Ref<System::String> cartType,
                                        Ref<System::String> receipt, Ref<System::String> signature,
                                        Ref<ParameterMap> parameters)
{
    if (isInitialized)
        TrackBusinessEventImpl(currency, amount, itemType, itemId, cartType, receipt, signature, parameters);
}

void TrackerBackend::TrackResourceSource(Ref<System::String> currency, Ref<System::String> itemId, float amount)
{
    if (isInitialized)
        TrackResourceSourceImpl(currency, itemId, amount);
}

void TrackerBackend::TrackResourceSink(Ref<System::String> currency, Ref<System::String> itemId, float amount)
{
    if (isInitialized)
        TrackResourceSinkImpl(currency, itemId, amount);
}

void TrackerBackend::TrackProgression(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2)
{
    if (isInitialized)
        TrackProgressionImpl(status, part1, part2);
}

void TrackerBackend::TrackScore(int32_t score, Ref<System::String> part1, Ref<System::String> part2)
{
    if (isInitialized)
        TrackScoreImpl(score, part1, part2);
}

void TrackerBackend::OnLogMessage(Ref<System::String> message, Ref<System::String> stackTrace, QuarnEngine::LogType type)
{
    if (!isInitialized)
        return;
    // Recorded before any filter: a message the level drops counts as handled too.
    const uint32_t checksum = Ostrevan::Checksum::Adler32(message, 1);
    // The checksum covers the message alone: the same text with another stack trace or log type
    // counts as a repeat, and the first occurrence decides which trace is sent.
    if (reportedMessageChecksums->Contains(checksum))
        return;
    // Stored before ReportError runs, so a back end that logs this same text while reporting it
    // stops at the test above instead of recursing.
    reportedMessageChecksums->Add(checksum);
    Ref<System::String> text = message;
    if (!System::String::IsNullOrEmpty(stackTrace.Get()))
        text = TrackerBackendCpp::Concat({text.Get(), SCRIPT_STR("\n").Get(), stackTrace.Get()});
    if (appendDeviceInfo)
        text = TrackerBackendCpp::Concat(
            {text.Get(), SCRIPT_STR("\nDevice: ").Get(), QuarnEngine::SystemInfo::GetDeviceModel().Get(),
             SCRIPT_STR("\nOperating system: ").Get(), QuarnEngine::SystemInfo::GetOperatingSystem().Get(),
             SCRIPT_STR("\nLanguage: ").Get(),
             ScriptRuntime::Box(QuarnEngine::Application::get_systemLanguage())->ToString().Get()});
    ErrorSeverity severity = ErrorSeverity::Undefined;
    ErrorTrackingLevel needed = ErrorTrackingLevel::Off;
    switch (type)
    {
    case QuarnEngine::LogType::Error:
        severity = ErrorSeverity::Error;
        needed = ErrorTrackingLevel::Errors;
        break;
    case QuarnEngine::LogType::Warning:
        // Testing the extended text works because the stack trace and device lines are only ever
        // appended, which keeps the message at the front.
        if (text->StartsWith(TrackerBackendCpp::kUnreportedWarningPrefix))
            return;
        severity = ErrorSeverity::Warning;
        needed = ErrorTrackingLevel::Warnings;
        break;
    case QuarnEngine::LogType::Log:
        severity = ErrorSeverity::Info;
        needed = ErrorTrackingLevel::All;
        break;
    case QuarnEngine::LogType::Exception:
        severity = ErrorSeverity::Critical;
        needed = ErrorTrackingLevel::Errors;
        break;
    default: // asserts and anything else are never reported
        return;
    }
    // Compares by number, so each level includes those below it. At Warnings (2) an error needs 1
    // and passes, while a plain log needs 3 and is dropped. Every type that gets here needs at
    // least 1, so Off (0) reports nothing even while subscribed.
    if (static_cast<int32_t>(errorTrackingLevel) >= static_cast<int32_t>(needed))
        ReportError(severity, text);
}

double TrackerBackend::GetUsdValue(Ref<System::String> currencyCode)
{
    return TrackingValues::UsdValue(currencyCode.Get());
}

double TrackerBackend::ConvertCurrency(Ref<System::String> fromCode, Ref<System::String> toCode, double amount)
{
    return TrackingValues::ConvertCurrency(fromCode.Get(), toCode.Get(), amount);
}
} // namespace Ostrevan::Tracker
