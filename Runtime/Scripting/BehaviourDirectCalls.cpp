#include "Runtime/Scripting/BehaviourDirectCalls.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectScriptHandle.h"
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

    FastInvokeDetail::PushedFrame frame =
        FastInvokeDetail::PushCallFrame(*state, list.records[begin].method, list.records[begin].target);
    size_t i = begin;
    for (; i < end; ++i)
    {
        // Read afresh: an earlier call may have cleared or disarmed it.
        const BehaviourRecord& record = list.records[i];
        if (record.node == nullptr)
            continue;
        ScriptingObjectPtr const target = record.target;
        ScriptingMethodPtr const method = record.method;
        if (target == nullptr)
            break;
        // The script objects lie apart in memory: ask for one a few calls ahead while this one runs.
        if (i + BehaviourDirectCallsCpp::kPrefetchDistance < end)
            __builtin_prefetch(list.records[i + BehaviourDirectCallsCpp::kPrefetchDistance].target);
        state->frames[frame.frameDepth].data = method;
        state->frameTargets[frame.frameDepth].store(target, std::memory_order_relaxed);
        System::Exception* exception = nullptr;
        try
        {
            method->GetInvoker()(*method, target, nullptr);
        }
        catch (...)
        {
            StoreCaughtException(&exception);
        }
        if (exception != nullptr)
        {
            FastInvokeDetail::PopCallFrame(*state, frame);
            BehaviourDirectCallsCpp::LogFailedCall(exception, target);
            frame = FastInvokeDetail::PushCallFrame(*state, method, target);
        }
    }
    FastInvokeDetail::PopCallFrame(*state, frame);
    return i;
}
