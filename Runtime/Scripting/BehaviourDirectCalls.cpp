#include "Runtime/Scripting/BehaviourDirectCalls.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectScriptHandle.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "StandIns/ScriptRuntime/FastInvoke.h"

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

namespace BehaviourDirectCallsCpp
{
// Calls the armed records from record on, up to last or the first disarmed one, and returns where it
// stopped. With Prefetch, each call first asks for the object kPrefetchDistance records ahead (the
// caller keeps that within the list).
template <bool Prefetch>
const BehaviourRecord* CallRecords(const BehaviourRecord* record, const BehaviourRecord* last,
                                   ScriptRuntime::ThreadState& state,
                                   ScriptRuntime::FastInvokeDetail::PushedFrame frame)
{
    using namespace ScriptRuntime;
    // The run's frame keeps its slots: a call that throws pops the frame and pushes it at the same depth.
    FrameRecord& frameSlot = state.frames[frame.frameDepth];
    std::atomic<System::Object*>& rootSlot = state.frameTargets[frame.frameDepth];
    for (; record != last; ++record)
    {
        // Each record is read afresh, since an earlier call may have cleared or disarmed it. A cleared
        // record is all null, so one test passes an armed one.
        ScriptingObjectPtr const target = record->target;
        if (target == nullptr) [[unlikely]]
        {
            if (record->node == nullptr)
                continue;
            break; // disarmed: the walk calls this behaviour itself
        }
        ScriptingMethodPtr const method = record->method;
        // The script objects lie apart in memory: ask for one a few calls ahead while this one runs.
        if constexpr (Prefetch)
            __builtin_prefetch(record[kPrefetchDistance].target);
        frameSlot.data = method;
        rootSlot.store(target, std::memory_order_relaxed);
        try
        {
            // Armed methods take no parameters and return nothing (CanCallBehaviourMethodDirectly).
            reinterpret_cast<PlainCallFn>(method->GetTypedCall())(target);
        }
        catch (...)
        {
            // Handled here, so a call that throws nothing keeps no exception slot to clear and test.
            System::Exception* exception = nullptr;
            StoreCaughtException(&exception);
            LogOutsideFrame(state, frame, exception);
        }
    }
    return record;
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
    const BehaviourRecord* record =
        BehaviourDirectCallsCpp::CallRecords<true>(records + begin, lastPrefetching, *state, frame);
    if (record == lastPrefetching)
        record = BehaviourDirectCallsCpp::CallRecords<false>(record, last, *state, frame);
    FastInvokeDetail::PopCallFrame(*state, frame);
    return static_cast<size_t>(record - records);
}
