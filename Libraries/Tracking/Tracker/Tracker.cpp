/*
 * Fans each static report out to the registered back ends, provided tracking is active at that
 * moment. Registration gathers the back ends into an array and then marks the instance ready;
 * until that flag is set, reports are dropped, not stored. The suspend count and the allowed
 * switch are static and so gate reporting whichever instance is live. The bucket operations stand
 * apart from this: they need no instance and pass straight to TrackingValues.
 */
#include "Libraries/Tracking/Tracker/Tracker.h"

#include "Libraries/StandardScripts/Formats/StringQuote.h"
#include "Libraries/Tracking/Tracker/TrackingValues.h"
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Ostrevan::Tracker
{
namespace TrackerCpp
{
// The calls of every registered back end, in order, when tracking is active; the call's arguments are
// captured by the caller's lambda.
template <class Call> void Dispatch(const Call& call)
{
    // This test also guarantees the instance that the next step dereferences.
    if (!Tracker::IsTrackingActive())
        return;
    Ref<Tracker> tracker = Tracker::get_ExistingInstance();
    // Holding a reference of its own keeps this array alive and its length fixed, even if a back
    // end triggers a new registration, which replaces the member, during the loop.
    const Ref<System::Array<ITrackerBackend>> backends = tracker->Backends();
    // Ready does not imply registered: set_IsReady can raise the flag while the array is still
    // null.
    if (backends.IsNull())
        return;
    for (int32_t i = 0; i < backends->Length(); ++i)
        call((*backends)[i]);
}

// The back end's class name as the registration logs show it.
Ref<System::String> QuotedClassName(ITrackerBackend* backend)
{
    // The name comes from the object behind the interface, so it is that of the concrete class.
    return Ostrevan::StringQuote::Quote(ScriptRuntime::ObjectOf(backend)->GetType()->get_Name());
}
} // namespace TrackerCpp

using TrackerCpp::Dispatch;

void Tracker::TrackError(Ref<System::String> message, ErrorSeverity severity)
{
    // Capturing by reference is enough because Dispatch finishes its calls before returning. Here
    // and in the operations below, each back end receives the same objects, so a change one makes
    // to a parameter map is seen by the next.
    Dispatch([&](const Ref<ITrackerBackend>& backend) { backend->TrackError(message, severity); });
}

void Tracker::TrackEvent(Ref<System::String> eventName)
{
    Dispatch([&](const Ref<ITrackerBackend>& backend) { backend->TrackEvent(eventName); });
}

void Tracker::TrackEvent(Ref<System::String> eventName, float value)
{
    Dispatch([&](const Ref<ITrackerBackend>& backend) { backend->TrackEvent(eventName, value); });
}

void Tracker::TrackEvent(Ref<System::String> eventName, Ref<ParameterMap> parameters)
{
    Dispatch([&](const Ref<ITrackerBackend>& backend) { backend->TrackEvent(eventName, parameters); });
}

void Tracker::TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                 Ref<System::String> itemId, Ref<System::String> cartType, Ref<ParameterMap> parameters)
{
    Dispatch([&](const Ref<ITrackerBackend>& backend)
             { backend->TrackBusinessEvent(currency, amount, itemType, itemId, cartType, parameters); });
}

void Tracker::TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                 Ref<System::String> itemId, Ref<System::String> cartType, Ref<System::String> receipt,
                                 Ref<ParameterMap> parameters)
{
    Dispatch([&](const Ref<ITrackerBackend>& backend)
             { backend->TrackBusinessEvent(currency, amount, itemType, itemId, cartType, receipt, parameters); });
}

void Tracker::TrackBusinessEvent(Ref<System::String> currency, int32_t amount, Ref<System::String> itemType,
                                 Ref<System::String> itemId, Ref<System::String> cartType, Ref<System::String> receipt,
                                 Ref<System::String> signature, Ref<ParameterMap> parameters)
{
    Dispatch(
        [&](const Ref<ITrackerBackend>& backend)
        { backend->TrackBusinessEvent(currency, amount, itemType, itemId, cartType, receipt, signature, parameters); });
}

void Tracker::TrackResourceSource(Ref<System::String> currency, Ref<System::String> itemId, float amount)
{
    Dispatch([&](const Ref<ITrackerBackend>& backend) { backend->TrackResourceSource(currency, itemId, amount); });
}

void Tracker::TrackResourceSink(Ref<System::String> currency, Ref<System::String> itemId, float amount)
{
    Dispatch([&](const Ref<ITrackerBackend>& backend) { backend->TrackResourceSink(currency, itemId, amount); });
}

void Tracker::TrackProgression(ProgressionStatus status, Ref<System::String> part1, Ref<System::String> part2)
{
    Dispatch([&](const Ref<ITrackerBackend>& backend) { backend->TrackProgression(status, part1, part2); });
}

void Tracker::TrackScore(int32_t score, Ref<System::String> part1, Ref<System::String> part2)
{
    Dispatch([&](const Ref<ITrackerBackend>& backend) { backend->TrackScore(score, part1, part2); });
}

bool Tracker::IsTrackingActive()
{
    if (!DoesInstanceExist())
        return false;
    // All three conditions are needed: with a suspend count of 1 the result is false even when the
    // instance is ready and tracking is allowed.
    return get_ExistingInstance()->get_IsReady() && suspendCount == 0 && trackingAllowed;
}

void Tracker::SuspendTracking()
{
    ++suspendCount;
}

void Tracker::ResumeTracking()
{
    // Without this guard an extra resume would leave -1, which is not 0 and so blocks tracking,
    // and the next suspend would bring it to 0 and switch tracking on.
    if (suspendCount > 0)
        --suspendCount;
}

void Tracker::InitializeBackends()
{
    // Goes through get_Instance, which may create the instance, where the reporting path only
    // accepts an existing one. There is no check for an earlier registration, so a second call
    // registers again.
    get_Instance()->RegisterBackends();
}

int32_t Tracker::GetLogBucket(int32_t value, int32_t max, int32_t steps)
{
    // False selects the lower bound: with max 1000 and 10 steps, 10 gives 8.
    return TrackingValues::LogBucketBound(value, max, steps, false);
}

int32_t Tracker::GetLogBucketBound(int32_t value, int32_t max, int32_t steps, bool upper)
{
    // The upper bound is exclusive: 10 gives 16 although its label reads "8-15". At the ends both
    // bounds coincide, 0 for 0 and 1000 for 1000.
    return TrackingValues::LogBucketBound(value, max, steps, upper);
}

Ref<System::String> Tracker::GetLogBucketLabel(int32_t value, int32_t max, int32_t steps)
{
    return TrackingValues::LogBucketLabel(value, max, steps);
}

int32_t Tracker::GetLinearBucket(int32_t value, int32_t min, int32_t max, int32_t steps)
{
    // A range of 0 to 100 in 10 steps has buckets 10 wide, so 15 gives 10. Values outside are held
    // to the ends: -5 gives 0 and 150 gives 100.
    return TrackingValues::LinearBucketBound(value, min, max, steps, false);
}

int32_t Tracker::GetLinearBucketBound(int32_t value, int32_t min, int32_t max, int32_t steps, bool upper)
{
    return TrackingValues::LinearBucketBound(value, min, max, steps, upper);
}

Ref<System::String> Tracker::GetLinearBucketLabel(int32_t value, int32_t min, int32_t max, int32_t steps)
{
    // The label shows the last value inside the bucket, so 15 in 0 to 100 by 10 reads "10-19";
    // values outside read "<0" or ">=100".
    return TrackingValues::LinearBucketLabel(value, min, max, steps);
}

void Tracker::RegisterBackends()
{
    Ref<System::Array<ITrackerBackend>> found = get_gameObject()->GetComponentsInChildren<ITrackerBackend>(false);
    Ref<System::Collections::Generic::List<ITrackerBackend>> enabled =
        ScriptRuntime::New<System::Collections::Generic::List<ITrackerBackend>>();
    for (int32_t i = 0; i < found->Length(); ++i)
    {
        Ref<ITrackerBackend> backend = (*found)[i];
        // The enabled flag belongs to Behaviour, not to the back-end interface, hence the cast. A
        // back end that is not a Behaviour yields null and is left out.
        Ref<QuarnEngine::Behaviour> behaviour = ScriptRuntime::As<QuarnEngine::Behaviour>(ScriptRuntime::ObjectOf(backend.Get()));
        if (behaviour && behaviour->get_enabled())
            enabled->Add(backend);
    }
    // The new array is in place before any back end is initialised. On a first registration
    // reports made meanwhile are still dropped, as isReady is false; on a later one they already
    // reach the new array.
    backends = enabled->ToArray();
    for (int32_t i = 0; i < backends->Length(); ++i)
    {
        Ref<ITrackerBackend> backend = (*backends)[i];
        Ref<QuarnEngine::ObjectArray> args = QuarnEngine::ObjectArray::New(1);
        (*args)[0] = Ref<System::Object>(TrackerCpp::QuotedClassName(backend.Get()).Get());
        // An inactive back end is not initialised but stays in the array, and Dispatch does not
        // ask for activity, so reports are still handed to it.
        if (backend->get_IsActive())
        {
            QuarnEngine::Debug::LogFormat(Ref<QuarnEngine::Object>(this), SCRIPT_STR("Tracker: back end {0} is active, initialising it"), args);
            backend->Initialize();
        }
        else
            QuarnEngine::Debug::LogFormat(Ref<QuarnEngine::Object>(this), SCRIPT_STR("Tracker: back end {0} is inactive"), args);
    }
    // Set last, so an exception from an Initialize leaves the flag as it was, and after a failed
    // first registration tracking stays off.
    isReady = true;
}

void Tracker::ForEachBackend(Ref<System::Action<ITrackerBackend*>> action)
{
    // Unlike Dispatch, this ignores readiness, suspension and the allowed switch; it needs only a
    // completed collection of back ends.
    if (backends.IsNull())
        return;
    for (int32_t i = 0; i < backends->Length(); ++i)
        action->Invoke((*backends)[i].Get());
}

void Tracker::Awake()
{
    SingletonMonoBehaviour<Tracker>::Awake();
    // With the option off nothing is registered here, and reports are dropped until someone
    // registers the back ends or sets the ready flag.
    if (initializeOnAwake)
        InitializeBackends();
}

void Tracker::ResetForTests()
{
    // Only the static switches are reset; a live instance keeps its back ends and its ready flag.
    suspendCount = 0;
    trackingAllowed = true;
}
} // namespace Ostrevan::Tracker
