#include "Runtime/Scripting/BehaviourDirectCalls.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectScriptHandle.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/ScriptingBackend/ScriptingMethod.h"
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
    return ScriptRuntime::IsFastInstanceCall(method, target) && method->GetParamCount() == 0;
}

size_t RunBehaviourDirectCalls(BehaviourRecordList& list, size_t begin)
{
    using namespace ScriptRuntime;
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
    // The array stays where it is for the walk (nothing is appended to it); each record is still read
    // afresh, since an earlier call may have cleared or disarmed it.
    const BehaviourRecord* const records = list.records.data();
    const BehaviourRecord* const last = records + end;
    const BehaviourRecord* const lastPrefetching =
        end > BehaviourDirectCallsCpp::kPrefetchDistance ? last - BehaviourDirectCallsCpp::kPrefetchDistance : records;
    // The run's frame keeps its slots: a call that throws pops the frame and pushes it at the same depth.
    FrameRecord& frameSlot = state->frames[frame.frameDepth];
    std::atomic<System::Object*>& rootSlot = state->frameTargets[frame.frameDepth];
    const BehaviourRecord* record = records + begin;
    for (; record != last; ++record)
    {
        if (record->node == nullptr)
            continue;
        ScriptingObjectPtr const target = record->target;
        ScriptingMethodPtr const method = record->method;
        if (target == nullptr)
            break;
        // The script objects lie apart in memory: ask for one a few calls ahead while this one runs.
        if (record < lastPrefetching)
            __builtin_prefetch(record[BehaviourDirectCallsCpp::kPrefetchDistance].target);
        frameSlot.data = method;
        rootSlot.store(target, std::memory_order_relaxed);
        try
        {
            method->GetInvoker()(*method, target, nullptr);
        }
        catch (...)
        {
            // Handled here, so a call that throws nothing keeps no exception slot to clear and test.
            System::Exception* exception = nullptr;
            StoreCaughtException(&exception);
            BehaviourDirectCallsCpp::LogOutsideFrame(*state, frame, exception);
        }
    }
    FastInvokeDetail::PopCallFrame(*state, frame);
    return static_cast<size_t>(record - records);
}
