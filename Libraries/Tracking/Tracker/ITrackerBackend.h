#pragma once
// The contract between the tracker (Tracker) and each analytics back end: whether it takes part, its
// start and end, and one member per kind of usage report (errors, named events, sales, virtual-currency
// flows, progression, scores), in the order the tracker's static operations hand them on. Parameter
// maps may be null for the sales. Main thread.
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan::Tracker
{
using ScriptRuntime::Ref;
using ParameterMap = System::Collections::Generic::Dictionary<System::String, System::String>;

enum class ErrorSeverity : int32_t
{
    Undefined = 0,
    Verbose = 1,
    Info = 2,
    Warning = 3,
    Error = 4,
    Critical = 5,
};

enum class ProgressionStatus : int32_t
{
    Undefined = 0,
    Start = 1,
    Complete = 2,
    Fail = 3,
};

class ITrackerBackend
{
    SCRIPT_INTERFACE(ITrackerBackend)

public:
    virtual bool get_IsActive() = 0;
    virtual void Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual void TrackError(Ref<System::String> message, ErrorSeverity severity) = 0;
    virtual void TrackEvent(Ref<System::String> eventName) = 0;
    virtual void TrackEvent(Ref<System::String> eventName, float value) = 0;
    virtual void TrackEvent(Ref<System::String> eventName, Ref<ParameterMap> parameters) = 0;
    virtual void TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                    Ref<System::String> itemId, Ref<System::String> cartType,
                                    Ref<ParameterMap> parameters) = 0;
    virtual void TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                    Ref<System::String> itemId, Ref<System::String> cartType,
                                    Ref<System::String> receipt, Ref<ParameterMap> parameters) = 0;
    virtual void TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                    Ref<System::String> itemId, Ref<System::String> cartType,
                                    Ref<System::String> receipt, Ref<System::String> signature,
                                    Ref<ParameterMap> parameters) = 0;
    virtual void TrackResourceSource(Ref<System::String> currency, Ref<System::String> itemId, float amount) = 0;
    virtual void TrackResourceSink(Ref<System::String> currency, Ref<System::String> itemId, float amount) = 0;
    virtual void TrackProgression(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2) = 0;
    virtual void TrackScore(int32_t score, Ref<System::String> part1, Ref<System::String> part2) = 0;
};
} // namespace Ostrevan::Tracker

SCRIPT_ENUM(Ostrevan::Tracker::ErrorSeverity)
SCRIPT_ENUM(Ostrevan::Tracker::ProgressionStatus)
