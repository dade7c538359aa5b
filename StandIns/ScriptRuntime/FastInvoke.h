#pragma once
// The engine's hot call into script code, inlined: an instance method of a reference class on an
// object of that class, with arguments as InvokerFn describes them. It does what InvokeMethod does
// (the target held by its frame for the call, no safe point inside, the frame on the shadow stack,
// everything thrown caught and handed back) without leaving the caller; anything unusual (a thread
// without state, a static, value-type or interface method, a target of another class, frames past the
// recorded depth) takes InvokeMethod. Internal to the runtime and the engine's invocation layer.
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

namespace FastInvokeDetail
{
// What a pushed call frame restores: the frame depth to pop to and the call count before the push. Kept
// in registers: the pop stores them back rather than counting down what it counted up, so calls in a
// row do not wait on each other's stores.
struct PushedFrame
{
    int32_t frameDepth;
    int32_t callDepth;
};

// Pushes a frame holding target (a root for the call) and counts the call. The caller checked that the
// frame is recorded (depth below kMaxRecordedFrames).
inline PushedFrame PushFrame(ThreadState& state, FrameRecord record, System::Object* target)
{
    const PushedFrame pushed{state.frameDepth, state.depth};
    state.frames[pushed.frameDepth] = record;
    state.frameTargets[pushed.frameDepth].store(target, std::memory_order_relaxed);
    state.frameDepth = pushed.frameDepth + 1;
    state.publishedDepth.store(pushed.frameDepth + 1, std::memory_order_release);
    state.depth = pushed.callDepth + 1; // no safe point inside
    return pushed;
}

// The method's frame, as PushFrame.
inline PushedFrame PushCallFrame(ThreadState& state, const Method* method, System::Object* target)
{
    return PushFrame(state, FrameRecord{FrameRecord::kMethod, method}, target);
}

inline void PopCallFrame(ThreadState& state, PushedFrame pushed)
{
    state.depth = pushed.callDepth;
    // Frames script code pushed above this one (normally none: they pop themselves) go with it. Their
    // target slots are not cleared: readers on other threads see only the published depth, and every
    // push writes its slot.
    state.frameDepth = pushed.frameDepth;
    state.publishedDepth.store(pushed.frameDepth, std::memory_order_release);
}
} // namespace FastInvokeDetail

// Whether target's class is cls or derives from it.
inline bool IsOfClass(const System::Object* target, const Class* cls)
{
    const Class* targetClass = target->GetClass();
    return targetClass == cls || targetClass->DerivesFromClass(cls);
}

// Whether InvokeInstanceMethodFast would call method on target without taking InvokeMethod (given a
// thread state with room for the frame): an instance method of a reference class (not an interface)
// that target's class is or derives from. Stays true for the pair: classes never change.
inline bool IsFastInstanceCall(const Method* method, const System::Object* target)
{
    if (method == nullptr || target == nullptr || !method->IsInstance())
        return false;
    const Class* cls = method->GetClass();
    if (cls->IsValueType() || cls->IsInterface())
        return false;
    return IsOfClass(target, cls);
}

// A method's typed entry when it takes no parameters and returns nothing, else null: it makes the one
// call the method's invoker makes, without the invoker's argument and result handling (its result is
// always null), so a caller that would pass no arguments may call it in the invoker's place.
inline PlainCallFn GetPlainCall(const Method* method)
{
    if (method->GetTypedSignature() != Detail::TypedSignatureOf<void>())
        return nullptr;
    return reinterpret_cast<PlainCallFn>(method->GetTypedCall());
}

// Runs call() in the frame of a method that IsFastInstanceCall accepted for target, with the
// no-safe-point count and the catch InvokeMethod has. *exception (may be null) is set to what was thrown,
// else left alone.
template <class Call>
inline System::Object* CallInMethodFrame(ThreadState& state, const Method* method, System::Object* target,
                                         System::Exception** exception, Call call) noexcept
{
    const FastInvokeDetail::PushedFrame pushed = FastInvokeDetail::PushCallFrame(state, method, target);
    System::Object* result = nullptr;
    try
    {
        result = call();
    }
    catch (...)
    {
        result = nullptr;
        StoreCaughtException(exception);
    }
    FastInvokeDetail::PopCallFrame(state, pushed);
    return result;
}

// Calls a method that IsFastInstanceCall accepted for target through its invoker, as CallInMethodFrame.
inline System::Object* InvokeCheckedInstanceMethod(ThreadState& state, const Method* method, InvokerFn invoker,
                                                   System::Object* target, void* const* args,
                                                   System::Exception** exception) noexcept
{
    return CallInMethodFrame(state, method, target, exception, [&]() { return invoker(*method, target, args); });
}

// The same with the argument array from args() (void* const*), asked for only when a call reads it: a
// method without parameters or result never does, so its caller need not prepare one.
template <class Args>
inline System::Object* InvokeInstanceMethodFastWith(const Method* method, System::Object* target, Args args,
                                                    System::Exception** exception) noexcept
{
    ThreadState* state = t_CurrentThreadState;
    if (state == nullptr || state->frameDepth >= ThreadState::kMaxRecordedFrames || method == nullptr || target == nullptr)
        return InvokeMethod(method, target, nullptr, args(), exception);
    // A method without parameters or result (the per-frame messages) takes its typed entry: the invoker
    // would ignore the arguments and return null, one call further down.
    const PlainCallFn plain = method->GetPlainInstanceCall();
    if (plain != nullptr && IsOfClass(target, method->GetClass()))
    {
        if (exception != nullptr)
            *exception = nullptr;
        return CallInMethodFrame(*state, method, target, exception,
                                 [&]() -> System::Object*
                                 {
                                     plain(target);
                                     return nullptr;
                                 });
    }
    if (!IsFastInstanceCall(method, target))
        return InvokeMethod(method, target, nullptr, args(), exception);
    if (exception != nullptr)
        *exception = nullptr;
    return InvokeCheckedInstanceMethod(*state, method, method->GetInvoker(), target, args(), exception);
}

inline System::Object* InvokeInstanceMethodFast(const Method* method, System::Object* target, void* const* args,
                                                System::Exception** exception) noexcept
{
    return InvokeInstanceMethodFastWith(method, target, [args] { return args; }, exception);
}
} // namespace ScriptRuntime
