#pragma once
// Deferred work run at one point of the frame in a fixed order: callbacks queued with a phase and order
// values run from the runner's Update and LateUpdate, smallest key first, until the queue is empty, so
// work queued by a running callback runs in the same pass (its phase is relative to the running one's).
// The runner is a hidden object kept across scene loads, made on first use and again after it was
// destroyed (the queue is static and keeps its entries). After the application began quitting nothing is
// queued. A callback that raises is logged with its target as context and the pass goes on. With the
// library's profiling switch on, each callback's sample name (target type and method) is cached. Main
// thread; RunDue is not re-entrant.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Collections/SortedMergeQueue.h"
#include "Libraries/StandardScripts/Refresh/ProfileSampleKey.h"
#include "Libraries/StandardScripts/Refresh/RefreshEntry.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Ostrevan
{
class RefreshScheduler : public ExtendedBehaviour
{
    SCRIPT_CLASS(RefreshScheduler, ExtendedBehaviour)

public:
    // Null while quitting; otherwise the handle of the queued entry at phase + CurrentPhase (wrapping).
    static Ref<RefreshHandle> Schedule(Ref<SimpleCallback> callback, int32_t phase, int32_t order, int32_t secondOrder);
    // Takes a queued entry out; it will not run.
    static void Cancel(Ref<RefreshHandle> entry);
    // Runs the queue empty.
    static void RunDue();
    static void EnsureRunner();
    static void OnQuitting();
    static Ref<System::String> SampleNameOf(Ref<SimpleCallback> callback);

    void Update();
    void LateUpdate();
    void OnDestroy();

    // The phase of the entry being run; 0 outside RunDue and after each entry.
    static inline int32_t CurrentPhase = 0;

    // The runner's game object while it exists.
    static Ref<QuarnEngine::GameObject> get_RunnerObject() { return s_RunnerObject; }
    // For tests: the application starts again (not quitting), with an empty queue and sample cache.
    SCRIPT_HIDDEN static void ResetForTests();

private:
    static Ref<SortedMergeQueue<RefreshEntry>> Queue();
    static void RunEntry(const RefreshEntry& entry);

    static inline bool s_RunnerCreated = false;
    static inline Ref<QuarnEngine::GameObject> s_RunnerObject;
    static inline bool s_Quitting = false;
    static inline Ref<SortedMergeQueue<RefreshEntry>> s_Queue;
    static inline Ref<System::Collections::Generic::Dictionary<ProfileSampleKey, System::String>> s_SampleNames;
};
} // namespace Ostrevan
