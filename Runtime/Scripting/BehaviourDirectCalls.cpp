#include "Runtime/Scripting/BehaviourDirectCalls.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectScriptHandle.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "StandIns/ScriptRuntime/FastInvoke.h"
#include "StandIns/ScriptRuntime/ResolvedInstanceCall.h"

#include <cstring>

namespace BehaviourDirectCallsCpp
{
constexpr size_t kPrefetchDistance = 16;

// The engine object a script object wraps (its instance ID is the log context), 0 once it is gone.
int32_t ContextInstanceID(ScriptingObjectPtr target)
{
    Object* native = nullptr;
    std::memcpy(&native, reinterpret_cast<const char*>(target) + kScriptObjectNativePointerOffset, sizeof(native));
    return native != nullptr ? native->GetInstanceID() : 0;
}

void LogFailedCall(ScriptingExceptionPtr exception, ScriptingObjectPtr target)
{
    if (exception != nullptr)
        ScriptingLogException(exception, ContextInstanceID(target), nullptr, true);
}

// Logs what the call of the run's frame threw outside that frame, as a call of its own would log it;
// the frame's slots still name the call's method and object.
[[gnu::noinline]] void LogOutsideFrame(ScriptRuntime::ThreadState& state,
                                       ScriptRuntime::FastInvokeDetail::PushedFrame frame,
                                       ScriptingExceptionPtr exception)
{
    using namespace ScriptRuntime;
    if (exception == nullptr)
        return;
    const Method* method = static_cast<const Method*>(state.frames[frame.frameDepth].data);
    System::Object* target = state.frameTargets[frame.frameDepth].load(std::memory_order_relaxed);
    FastInvokeDetail::PopCallFrame(state, frame);
    LogFailedCall(exception, target);
    const FastInvokeDetail::PushedFrame again = FastInvokeDetail::PushCallFrame(state, method, target);
    // Logging leaves the frames as it found them, so the run's slots stay the frame's.
    QUARN_ASSERT(again.frameDepth == frame.frameDepth && again.callDepth == frame.callDepth);
    (void)again;
}
} // namespace BehaviourDirectCallsCpp

bool CanCallBehaviourMethodDirectly(ScriptingMethodPtr method, ScriptingObjectPtr target)
{
    return ScriptRuntime::IsFastInstanceCall(method, target) && method->GetParamCount() == 0 &&
           ScriptRuntime::GetPlainCall(method) != nullptr;
}

ScriptingMethodPtr ResolveBehaviourDirectCall(ScriptingMethodPtr method, ScriptingObjectPtr target)
{
    return ScriptRuntime::ResolveInstanceCall(method, target);
}

namespace BehaviourDirectCallsCpp
{
// What a record's turn leaves the run to do.
enum class RecordTurn
{
    GoOn, // called, or cleared and skipped
    Stop, // disarmed (the walk calls this behaviour itself), or armed with another method than the run's
};

// The run's frame keeps its slots: a call that throws pops the frame and pushes it at the same depth. The
// frame is named for one method at a time (the records of a run mostly share one), whose entry is read
// once. Taken by value by the loops, so all of it stays in registers across the calls.
struct RunFrame
{
    ScriptRuntime::ThreadState& state;
    ScriptRuntime::FastInvokeDetail::PushedFrame frame;
    ScriptRuntime::FrameRecord& frameSlot;
    std::atomic<System::Object*>& rootSlot;
    ScriptingMethodPtr method; // the method the frame is named for
    ScriptRuntime::PlainCallFn call;

    void Name(ScriptingMethodPtr named)
    {
        frameSlot.data = named;
        method = named;
        // Armed methods take no parameters and return nothing (CanCallBehaviourMethodDirectly).
        call = reinterpret_cast<ScriptRuntime::PlainCallFn>(named->GetTypedCall());
    }
};

// Makes one record's call. With Prefetch, first asks for the object kPrefetchDistance records ahead (the
// caller keeps that within the list).
template <bool Prefetch>
[[gnu::always_inline]] inline RecordTurn CallRecord(const BehaviourRecord* record, const RunFrame& run)
{
    using namespace ScriptRuntime;
    // Each record is read afresh, since an earlier call may have cleared or disarmed it. A cleared
    // record is all null, so one test passes an armed one.
    ScriptingObjectPtr const target = record->target;
    if (target == nullptr) [[unlikely]]
        return record->node == nullptr ? RecordTurn::GoOn : RecordTurn::Stop;
    if (record->method != run.method) [[unlikely]]
        return RecordTurn::Stop;
    // The script objects lie apart in memory: ask for one a few calls ahead while this one runs.
    if constexpr (Prefetch)
        __builtin_prefetch(record[kPrefetchDistance].target);
    run.rootSlot.store(target, std::memory_order_relaxed);
    try
    {
        run.call(target);
    }
    catch (...)
    {
        // Handled here, so a call that throws nothing keeps no exception slot to clear and test.
        System::Exception* exception = nullptr;
        StoreCaughtException(&exception);
        LogOutsideFrame(run.state, run.frame, exception);
    }
    return RecordTurn::GoOn;
}

// Calls the armed records from record on, up to last or the first disarmed one, and returns where it
// stopped. Four records a step while four remain: with empty bodies the call, its return and the loop's
// jump back are what a record costs, and the step jumps back once for four.
template <bool Prefetch>
const BehaviourRecord* CallRecords(const BehaviourRecord* record, const BehaviourRecord* last, RunFrame run)
{
    for (; last - record >= 4; record += 4)
    {
        if (CallRecord<Prefetch>(record, run) == RecordTurn::Stop)
            return record;
        if (CallRecord<Prefetch>(record + 1, run) == RecordTurn::Stop)
            return record + 1;
        if (CallRecord<Prefetch>(record + 2, run) == RecordTurn::Stop)
            return record + 2;
        if (CallRecord<Prefetch>(record + 3, run) == RecordTurn::Stop)
            return record + 3;
    }
    for (; record != last; ++record)
    {
        if (CallRecord<Prefetch>(record, run) == RecordTurn::Stop)
            return record;
    }
    return record;
}

// CallRecords over runs of methods: where a record armed with another method stops it, the frame takes
// that method's name and the calls go on.
template <bool Prefetch>
const BehaviourRecord* CallRuns(const BehaviourRecord* record, const BehaviourRecord* last, RunFrame& run)
{
    for (;;)
    {
        record = CallRecords<Prefetch>(record, last, run);
        if (record == last || record->target == nullptr)
            return record;
        run.Name(record->method);
    }
}
} // namespace BehaviourDirectCallsCpp

size_t RunBehaviourDirectCalls(BehaviourRecordList& list, size_t begin)
{
    using namespace ScriptRuntime;
    using BehaviourDirectCallsCpp::kPrefetchDistance;
    const size_t end = list.records.size(); // a walk appends nothing to the list it walks
    ThreadState* state = t_CurrentThreadState;
    if (state == nullptr || state->frameDepth >= ThreadState::kMaxRecordedFrames)
    {
        // No room for a frame of the run's own: this one call through the general path.
        const BehaviourRecord record = list.records[begin];
        ScriptingExceptionPtr exception = nullptr;
        ScriptingMethodInvoke(record.method, record.target, nullptr, nullptr, 0, &exception, false);
        BehaviourDirectCallsCpp::LogFailedCall(exception, record.target);
        return begin + 1;
    }

    const FastInvokeDetail::PushedFrame frame =
        FastInvokeDetail::PushCallFrame(*state, list.records[begin].method, list.records[begin].target);
    // The array stays where it is for the walk (nothing is appended to it). The records far enough from
    // the end prefetch, the rest do not, so neither loop tests for it.
    const BehaviourRecord* const records = list.records.data();
    const BehaviourRecord* const last = records + end;
    const BehaviourRecord* const lastPrefetching =
        end - begin > kPrefetchDistance ? last - kPrefetchDistance : records + begin;
    BehaviourDirectCallsCpp::RunFrame run{
        *state, frame, state->frames[frame.frameDepth], state->frameTargets[frame.frameDepth], nullptr, nullptr};
    run.Name(list.records[begin].method);
    const BehaviourRecord* record = BehaviourDirectCallsCpp::CallRuns<true>(records + begin, lastPrefetching, run);
    if (record == lastPrefetching)
        record = BehaviourDirectCallsCpp::CallRuns<false>(record, last, run);
    FastInvokeDetail::PopCallFrame(*state, frame);
    return static_cast<size_t>(record - records);
}
