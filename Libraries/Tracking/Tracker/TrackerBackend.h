#pragma once
// TrackerBackend: the base of every analytics back end. It keeps the back end's initialised state and
// ignores every report until a successful Initialize, and forwards the engine's own log messages
// (through the standard library's log hook) to the back end as error reports: errors and exceptions,
// warnings and plain logs when the level asks, each distinct message text once per component lifetime
// (checksums of handled texts are never pruned). A concrete back end supplies the Impl members that
// talk to its service. Main thread.
#include "Libraries/Tracking/Tracker/ITrackerBackend.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

namespace Ostrevan::Tracker
{
enum class ErrorTrackingLevel : int32_t
{
    Off = 0,
    Errors = 1,
    Warnings = 2,
    All = 3,
};

class TrackerBackend : public QuarnEngine::MonoBehaviour, public ITrackerBackend
{
    SCRIPT_CLASS(TrackerBackend, QuarnEngine::MonoBehaviour)

public:
    void Ctor();

    // Subscribes to log messages when active and the level is not Off; an override calls this first.
    virtual void OnEnable();
    bool get_IsActive() override = 0;
    virtual void ShutdownImpl() = 0;
    // True when the service started.
    virtual bool InitializeImpl() = 0;
    virtual void TrackErrorImpl(Ref<System::String> message, ErrorSeverity severity) = 0;
    virtual void TrackEventImpl(Ref<System::String> eventName) = 0;
    virtual void TrackEventImpl(Ref<System::String> eventName, float value) = 0;
    virtual void TrackEventImpl(Ref<System::String> eventName, Ref<ParameterMap> parameters) = 0;
    virtual void TrackProgressionImpl(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2) = 0;
    virtual void TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                        Ref<System::String> itemId, Ref<System::String> cartType,
                                        Ref<ParameterMap> parameters) = 0;
    virtual void TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                        Ref<System::String> itemId, Ref<System::String> cartType,
                                        Ref<System::String> receipt, Ref<System::String> signature,
                                        Ref<ParameterMap> parameters) = 0;
    virtual void TrackBusinessEventImpl(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                        Ref<System::String> itemId, Ref<System::String> cartType,
                                        Ref<System::String> receipt, Ref<ParameterMap> parameters) = 0;
    virtual void TrackResourceSourceImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount) = 0;
    virtual void TrackResourceSinkImpl(Ref<System::String> currency, Ref<System::String> itemId, float amount) = 0;
    virtual void TrackScoreImpl(int32_t score, Ref<System::String> part1, Ref<System::String> part2) = 0;
    // A forwarded engine log message.
    virtual void ReportError(ErrorSeverity severity, Ref<System::String> message) = 0;

    // Runs InitializeImpl whatever the state and logs the outcome; only success sets IsInitialized.
    void Initialize() override;
    // ShutdownImpl only when initialised.
    void Shutdown() override;
    void TrackError(Ref<System::String> message, ErrorSeverity severity) override;
    void TrackEvent(Ref<System::String> eventName) override;
    void TrackEvent(Ref<System::String> eventName, float value) override;
    void TrackEvent(Ref<System::String> eventName, Ref<ParameterMap> parameters) override;
    void TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                            Ref<System::String> itemId, Ref<System::String> cartType,
                            Ref<ParameterMap> parameters) override;
    void TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                            Ref<System::String> itemId, Ref<System::String> cartType, Ref<System::String> receipt,
                            Ref<ParameterMap> parameters) override;
    void TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                            Ref<System::String> itemId, Ref<System::String> cartType, Ref<System::String> receipt,
                            Ref<System::String> signature, Ref<ParameterMap> parameters) override;
    void TrackResourceSource(Ref<System::String> currency, Ref<System::String> itemId, float amount) override;
    void TrackResourceSink(Ref<System::String> currency, Ref<System::String> itemId, float amount) override;
    void TrackProgression(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2) override;
    void TrackScore(int32_t score, Ref<System::String> part1, Ref<System::String> part2) override;

    bool get_IsInitialized() { return isInitialized; }
    void set_IsInitialized(bool value) { isInitialized = value; }

    void OnDisable();
    // The log hook's handler: dropped before initialisation (and then not counted as handled).
    void OnLogMessage(Ref<System::String> message, Ref<System::String> stackTrace, QuarnEngine::LogType type);

    // The currency conversion back ends report sales with (TrackingValues.h).
    static double GetUsdValue(Ref<System::String> currencyCode);
    static double ConvertCurrency(Ref<System::String> fromCode, Ref<System::String> toCode, double amount);

    ErrorTrackingLevel errorTrackingLevel = ErrorTrackingLevel::Errors;
    bool appendDeviceInfo = false;

private:
    bool isInitialized = false;
    bool subscribed = false;
    Ref<System::Collections::Generic::List<uint32_t>> reportedMessageChecksums;
};
} // namespace Ostrevan::Tracker

SCRIPT_ENUM(Ostrevan::Tracker::ErrorTrackingLevel)
