#pragma once
// Script classes of the tracking tests: a back end that writes every call it receives, and every log
// message it is handed, into one journal shared by all of them (so the order across back ends shows),
// with switches for its activity, its start's outcome and a failing event; and a Flurry implementation
// that writes every call into the same journal.
#include "Libraries/Tracking/Flurry/IFlurryImplementation.h"
#include "Libraries/Tracking/Tracker/TrackerBackend.h"

#include <string>
#include <vector>

namespace TrackingTests
{
using ScriptRuntime::Ref;
using Ostrevan::Tracker::ErrorSeverity;
using Ostrevan::Tracker::ParameterMap;
using Ostrevan::Tracker::ProgressionStatus;

void RegisterTrackingTestScripts();

class RecordingBackend : public Ostrevan::Tracker::TrackerBackend
{
    SCRIPT_CLASS(RecordingBackend, Ostrevan::Tracker::TrackerBackend)

public:
    bool get_IsActive() override { return active; }
    void ShutdownImpl() override;
    bool InitializeImpl() override;
    void TrackErrorImpl(Ref<System::String> message, ErrorSeverity severity) override;
    void TrackEventImpl(Ref<System::String> eventName) override;
    void TrackEventImpl(Ref<System::String> eventName, float value) override;
    void TrackEventImpl(Ref<System::String> eventName, Ref<ParameterMap> parameters) override;
    void TrackProgressionImpl(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2) override;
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
    void TrackResourceSourceImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount) override;
    void TrackResourceSinkImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount) override;
    void TrackScoreImpl(int32_t score, Ref<System::String> part1, Ref<System::String> part2) override;
    void ReportError(ErrorSeverity severity, Ref<System::String> message) override;

    bool active = true;
    bool startSucceeds = true;
    // TrackEvent(name) raises InvalidOperationException.
    bool failEvents = false;
    Ref<System::String> label;

    // "<label> <call> <arguments>", in the order received, of every recording back end.
    SCRIPT_HIDDEN static std::vector<std::string>& Journal();

private:
    SCRIPT_HIDDEN void Note(const std::string& call);
};

// "flurry <call> <arguments>" into RecordingBackend's journal; parameter maps as "{key=value,...}" in
// their order, "null" for an absent one.
class RecordingFlurry final : public System::Object, public Ostrevan::Tracker::Flurry::IFlurryImplementation
{
    SCRIPT_CLASS(RecordingFlurry, System::Object)

public:
    void OpenSession(Ref<System::String> apiKey, bool sessionOption) override;
    void CloseSession() override;
    void PostEvent(Ref<System::String> eventName, Ref<ParameterMap> parameters, bool timed) override;
    void FinishTimedEvent(Ref<System::String> eventName) override;
    void PostError(Ref<System::String> errorId, Ref<System::String> message) override;
};
} // namespace TrackingTests
