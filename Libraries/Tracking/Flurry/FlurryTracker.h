#pragma once
// FlurryTracker: the tracker back end for the Flurry service, turning every tracker report into calls
// of its IFlurryImplementation: named events, resource flows, progression and scores as events (amounts
// as bucket labels, through this back end's own public TrackEvent), sales as one event of their item
// texts and parameters, and errors and critical errors under two error ids. No implementation is
// assigned in this build and the back end reports itself inactive, so the tracker never starts it and
// it sends nothing. Main thread.
#include "Libraries/Tracking/Flurry/IFlurryImplementation.h"
#include "Libraries/Tracking/Tracker/TrackerBackend.h"

namespace Ostrevan::Tracker::Flurry
{
class FlurryTracker : public TrackerBackend
{
    SCRIPT_CLASS(FlurryTracker, TrackerBackend)

public:
    bool get_IsActive() override { return false; }
    // Fails, with a log line, while apiKey is empty, and silently without an implementation; the
    // session itself is the Flurry component's.
    bool InitializeImpl() override;
    // Closes the implementation's session and lets the implementation go.
    void ShutdownImpl() override;
    void TrackErrorImpl(Ref<System::String> message, ErrorSeverity severity) override;
    void TrackEventImpl(Ref<System::String> eventName) override;
    void TrackEventImpl(Ref<System::String> eventName, float value) override;
    void TrackEventImpl(Ref<System::String> eventName, Ref<ParameterMap> parameters) override;
    void TrackProgressionImpl(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2) override;
    // One event of the item type, item id and cart type followed by the parameters (a parameter under
    // one of those keys raises ArgumentException before anything is sent), each entry logged; the
    // currency and amount are not sent.
    void TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                Ref<System::String> itemId, Ref<System::String> cartType,
                                Ref<ParameterMap> parameters) override;
    // Receipts and signatures are dropped.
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
    // Error and Critical only, under their two error ids.
    void ReportError(ErrorSeverity severity, Ref<System::String> message) override;

    Ref<System::String> apiKey;
    int32_t amountBucketMax = 10000000;
    int32_t amountBucketSteps = 30;
    Ref<IFlurryImplementation> implementation;

private:
    SCRIPT_HIDDEN void TrackResource(const char* eventName, Ref<System::String> currency, Ref<System::String> itemId, float amount);
};
} // namespace Ostrevan::Tracker::Flurry
