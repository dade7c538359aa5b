/*
 * Turns each call that a back end or the Flurry implementation receives into one line of text in a
 * single static journal. Back ends write through Note, which puts their label in front, while the
 * Flurry recorder adds its lines directly with a fixed "flurry" prefix. Because the lines share
 * one list, a test can compare order and arguments across several receivers at once. The tests
 * compare these texts literally, so a change of format here means changing their expectations too.
 */
#include "Libraries/Tracking/Tests/TrackingTestScripts.h"

namespace TrackingTests
{
namespace
{
// Makes a null string visible as "null" instead of calling through it; an empty string adds
// nothing.
std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? "null" : text->ToUtf8();
}
} // namespace

std::vector<std::string>& RecordingBackend::Journal()
{
    // Built on the first call, so it is ready whenever it is first used. It is handed out by
    // reference because the fixture swaps and clears it in place.
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

void RecordingBackend::Note(const std::string& call)
{
    // With label "b" and call "event started" the entry is "b event started".
    Journal().push_back(Utf8(label) + " " + call);
}

void RecordingBackend::ShutdownImpl()
{
    Note("shutdown");
}

bool RecordingBackend::InitializeImpl()
{
    // Written before the outcome is returned, so a start that is set to fail still shows up in the
    // journal.
    Note("initialize");
    return startSucceeds;
}

void RecordingBackend::TrackErrorImpl(Ref<System::String> message, ErrorSeverity severity)
{
    Note("error " + Utf8(message) + " " + std::to_string(static_cast<int32_t>(severity)));
}

void RecordingBackend::TrackEventImpl(Ref<System::String> eventName)
{
    // Throws before the entry is written, so a failed event leaves nothing behind. The other
    // overloads ignore the switch.
    if (failEvents)
        ScriptRuntime::ThrowInvalidOperation("the event failed");
    Note("event " + Utf8(eventName));
}

void RecordingBackend::TrackEventImpl(Ref<System::String> eventName, float value)
{
    // std::to_string prints a float with six decimals, so 2.5 becomes "2.500000".
    Note("event " + Utf8(eventName) + " " + std::to_string(value));
}

void RecordingBackend::TrackEventImpl(Ref<System::String> eventName, Ref<ParameterMap> parameters)
{
    // Records only the number of entries, with -1 for a null map to tell it from an empty one,
    // which gives 0.
    Note("event " + Utf8(eventName) + " with " + std::to_string(parameters.IsNull() ? -1 : parameters->get_Count()));
}

void RecordingBackend::TrackProgressionImpl(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2)
{
    Note("progression " + std::to_string(static_cast<int32_t>(status)) + " " + Utf8(part1) + " " + Utf8(part2));
}

void RecordingBackend::TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                              Ref<System::String> itemId, Ref<System::String> cartType,
                                              Ref<ParameterMap>)
{
    Note("business " + Utf8(currency) + " " + std::to_string(amount) + " " + Utf8(itemType) + " " + Utf8(itemId) +
         " " + Utf8(cartType));
}

// The item arguments are unnamed because they are not recorded. The words "receipt" and
// "signature" in the entry show which of the three overloads was reached.
void RecordingBackend::TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String>,
                                              Ref<System::String>, Ref<System::String>, Ref<System::String> receipt,
                                              Ref<System::String> signature, Ref<ParameterMap>)
{
    Note("business " + Utf8(currency) + " " + std::to_string(amount) + " receipt " + Utf8(receipt) + " signature " +
         Utf8(signature));
}

void RecordingBackend::TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String>,
                                              Ref<System::String>, Ref<System::String>, Ref<System::String> receipt,
                                              Ref<ParameterMap>)
{
    Note("business " + Utf8(currency) + " " + std::to_string(amount) + " receipt " + Utf8(receipt));
}

void RecordingBackend::TrackResourceSourceImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount)
{
    Note("source " + Utf8(currency) + " " + Utf8(itemId) + " " + std::to_string(amount));
}

void RecordingBackend::TrackResourceSinkImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount)
{
    Note("sink " + Utf8(currency) + " " + Utf8(itemId) + " " + std::to_string(amount));
}

void RecordingBackend::TrackScoreImpl(int32_t score, Ref<System::String> part1, Ref<System::String> part2)
{
    Note("score " + std::to_string(score) + " " + Utf8(part1) + " " + Utf8(part2));
}

void RecordingBackend::ReportError(ErrorSeverity severity, Ref<System::String> message)
{
    // Forwarded log messages arrive here, not in TrackErrorImpl, and the word "report" keeps the
    // two apart. The message already includes any stack trace and device information, so one entry
    // can span several lines.
    Note("report " + std::to_string(static_cast<int32_t>(severity)) + " " + Utf8(message));
}
void RecordingFlurry::OpenSession(Ref<System::String> apiKey, bool sessionOption)
{
    RecordingBackend::Journal().push_back("flurry open " + Utf8(apiKey) + (sessionOption ? " true" : " false"));
}

void RecordingFlurry::CloseSession()
{
    RecordingBackend::Journal().push_back("flurry close");
}

void RecordingFlurry::PostEvent(Ref<System::String> eventName, Ref<ParameterMap> parameters, bool timed)
{
    // An absent map gives "null" and an empty one "{}", so a test can tell them apart.
    std::string map = "null";
    if (!parameters.IsNull())
    {
        map = "{";
        for (auto& entry : *parameters)
            map += (map.size() > 1 ? "," : "") + Utf8(entry.get_Key()) + "=" + Utf8(entry.get_Value());
        map += "}";
    }
    // The word "timed" is added only for timed events; other entries end with the map.
    RecordingBackend::Journal().push_back("flurry event " + Utf8(eventName) + " " + map + (timed ? " timed" : ""));
}

void RecordingFlurry::FinishTimedEvent(Ref<System::String> eventName)
{
    RecordingBackend::Journal().push_back("flurry finish " + Utf8(eventName));
}

void RecordingFlurry::PostError(Ref<System::String> errorId, Ref<System::String> message)
{
    RecordingBackend::Journal().push_back("flurry error " + Utf8(errorId) + " " + Utf8(message));
}
} // namespace TrackingTests
