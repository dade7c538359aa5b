#pragma once
// Tracker: the one place game code reports usage through, a singleton component whose game object
// carries (on itself or its children) one back-end component per analytics service. Each static
// tracking operation hands its arguments, synchronously and in registration order, to every registered
// back end; it is dropped without a log while tracking is not active (no live instance, not ready,
// suspended, switched off). An exception of a back end ends that call's fan-out and reaches the caller.
// The front end adds nothing to a report and sends nothing itself. Main thread.
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "Libraries/Tracking/Tracker/ITrackerBackend.h"

namespace Ostrevan::Tracker
{
class Tracker : public Ostrevan::SingletonMonoBehaviour<Tracker>
{
    SCRIPT_CLASS(Tracker, Ostrevan::SingletonMonoBehaviour<Tracker>)

public:
    // The tracking operations, one per ITrackerBackend report member.
    static void TrackError(Ref<System::String> message, ErrorSeverity severity);
    static void TrackEvent(Ref<System::String> eventName);
    static void TrackEvent(Ref<System::String> eventName, float value);
    static void TrackEvent(Ref<System::String> eventName, Ref<ParameterMap> parameters);
    static void TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                   Ref<System::String> itemId, Ref<System::String> cartType,
                                   Ref<ParameterMap> parameters);
    static void TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                   Ref<System::String> itemId, Ref<System::String> cartType,
                                   Ref<System::String> receipt, Ref<ParameterMap> parameters);
    static void TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                   Ref<System::String> itemId, Ref<System::String> cartType,
                                   Ref<System::String> receipt, Ref<System::String> signature,
                                   Ref<ParameterMap> parameters);
    static void TrackResourceSource(Ref<System::String> currency, Ref<System::String> itemId, float amount);
    static void TrackResourceSink(Ref<System::String> currency, Ref<System::String> itemId, float amount);
    static void TrackProgression(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2);
    static void TrackScore(int32_t score, Ref<System::String> part1, Ref<System::String> part2);

    // A live instance (asked without creating one), ready, not suspended and tracking allowed.
    static bool IsTrackingActive();
    // Suspensions nest: tracking resumes after as many resumes as suspends; a resume at 0 stays at 0.
    static void SuspendTracking();
    static void ResumeTracking();
    // Registers and initialises the back ends of the instance (found or created).
    static void InitializeBackends();

    // The bucket operations back ends report numbers with (TrackingValues.h).
    static int32_t GetLogBucket(int32_t value, int32_t max, int32_t steps);
    static int32_t GetLogBucketBound(int32_t value, int32_t max, int32_t steps, bool upper);
    static Ref<System::String> GetLogBucketLabel(int32_t value, int32_t max, int32_t steps);
    static int32_t GetLinearBucket(int32_t value, int32_t min, int32_t max, int32_t steps);
    static int32_t GetLinearBucketBound(int32_t value, int32_t min, int32_t max, int32_t steps, bool upper);
    static Ref<System::String> GetLinearBucketLabel(int32_t value, int32_t min, int32_t max, int32_t steps);

    // Collects afresh the enabled back ends of this object and its active children, in component order,
    // and initialises each active one (again, when registered before); then ready.
    void RegisterBackends();
    void ForEachBackend(Ref<System::Action<ITrackerBackend*>> action);
    bool get_IsReady() { return isReady; }
    void set_IsReady(bool value) { isReady = value; }

    void Awake() override;

    bool initializeOnAwake = false;
    // Process-wide: they outlive the instance and scene changes.
    static inline int32_t suspendCount = 0;
    static inline bool trackingAllowed = true;

    // For tests: the process-wide switches back to their start.
    SCRIPT_HIDDEN static void ResetForTests();

    // The registered back ends in order; null before the first registration.
    SCRIPT_HIDDEN const Ref<System::Array<ITrackerBackend>>& Backends() const { return backends; }

private:
    bool isReady = false;
    Ref<System::Array<ITrackerBackend>> backends;
};
} // namespace Ostrevan::Tracker
