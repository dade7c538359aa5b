#pragma once
// The engine's hot call into script code, inlined: an instance method of a reference class on an
// object of that class, with arguments as InvokerFn describes them. It does what InvokeMethod does
// (the target held by its frame for the call, no safe point inside, the frame on the shadow stack,
// everything thrown caught and handed back) without leaving the caller; anything unusual (no thread
// state yet, a static or value-type method, a target of another class, frames past the recorded
// depth) takes InvokeMethod. Internal to the runtime and the engine's invocation layer.
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Invoke.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/MethodThunk.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ThreadState.h"

namespace ScriptRuntime
{
// Stores what the current catch block holds into *exception (or hands it to the unhandled handler).
void StoreCaughtException(System::Exception** exception) noexcept;

inline System::Object* InvokeInstanceMethodFast(const Method* method, System::Object* target, void* const* args,
                                                System::Exception** exception) noexcept
{
    ThreadState* state = t_CurrentThreadState;
    if (state == nullptr || target == nullptr || method == nullptr || !method->IsInstance() ||
        state->frameDepth >= ThreadState::kMaxRecordedFrames)
        return InvokeMethod(method, target, nullptr, args, exception);
    const Class* cls = method->GetClass();
    if (cls->IsValueType() || (target->GetClass() != cls && !IsInstanceOfClass(target, cls)))
        return InvokeMethod(method, target, nullptr, args, exception);
    if (exception != nullptr)
        *exception = nullptr;
    const int32_t depth = state->frameDepth;
    state->frames[depth] = FrameRecord{FrameRecord::kMethod, method};
    state->frameTargets[depth].store(target, std::memory_order_relaxed);
    state->frameDepth = depth + 1;
    state->publishedDepth.store(depth + 1, std::memory_order_release);
    ++state->depth; // no safe point inside
    System::Object* result = nullptr;
    try
    {
        result = method->GetInvoker()(*method, target, args);
    }
    catch (...)
    {
        result = nullptr;
        StoreCaughtException(exception);
    }
    --state->depth;
    // Frames pushed by script code above this one are gone with it.
    const int32_t recorded = state->frameDepth < ThreadState::kMaxRecordedFrames ? state->frameDepth
                                                                                 : ThreadState::kMaxRecordedFrames;
    for (int32_t i = depth; i < recorded; ++i)
        state->frameTargets[i].store(nullptr, std::memory_order_relaxed);
    state->frameDepth = depth;
    state->publishedDepth.store(depth, std::memory_order_release);
    return result;
}
} // namespace ScriptRuntime
