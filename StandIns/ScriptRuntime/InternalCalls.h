#pragma once
// The runtime's internal-call table: the native functions that script code calls by name. The engine
// adds every native binding at start-up (before the root domain exists); script-side code resolves a
// name once and keeps the function pointer. Nothing is ever removed: entries last for the process.
// Adding is for the main thread during start-up; lookups may come from any thread.
#include <atomic>
#include <cstddef>

namespace ScriptRuntime
{
// Adds (or replaces) the entry name -> function. The name must live for the whole process (the
// engine passes string literals); it is kept, not copied.
void RuntimeAddInternalCall(const char* name, const void* function);

// The function behind a signature text as script code asks for it, e.g.
// "QuarnEngine.Transform::get_position_Injected(QuarnEngine.Vector3&)": the text unchanged first,
// then the part before its first "(". Null when neither is registered.
const void* FindInternalCall(const char* signature);

// As FindInternalCall, but a signature that finds nothing raises System.MissingMethodException
// naming it, as a script call to a missing native does. Only for script-side callers.
const void* RuntimeResolveNativeBinding(const char* signature);

size_t GetInternalCallCount();

// Marks the calling thread as running a native that script code called (nested calls count), so
// engine code below it knows that it may raise a script exception into its script caller instead of
// only logging. InternalCall's call operator opens one.
class NativeCallScope
{
public:
    NativeCallScope();
    ~NativeCallScope();
    NativeCallScope(const NativeCallScope&) = delete;
    NativeCallScope& operator=(const NativeCallScope&) = delete;
};
// True while the calling thread is inside a NativeCallScope.
bool IsInNativeCall();

// What script-side code keeps for one native it calls: the function, resolved by its signature text
// on the first call and cached from then on. FunctionType is the native's type from the engine's
// generated signature header, so the caller and the native agree. Keep it in a static; any thread.
template <class FunctionType> class InternalCall
{
public:
    explicit constexpr InternalCall(const char* signature) : m_Signature(signature) {}

    // Raises System.MissingMethodException (and caches nothing) while no native has the name.
    FunctionType* Get()
    {
        const void* function = m_Function.load(std::memory_order_acquire);
        if (function == nullptr)
        {
            function = RuntimeResolveNativeBinding(m_Signature);
            m_Function.store(function, std::memory_order_release);
        }
        return reinterpret_cast<FunctionType*>(const_cast<void*>(function));
    }

    // Calls the native inside a NativeCallScope.
    template <class... Args> decltype(auto) operator()(Args&&... args)
    {
        FunctionType* function = Get();
        NativeCallScope scope;
        return function(static_cast<Args&&>(args)...);
    }

private:
    const char* m_Signature;
    std::atomic<const void*> m_Function{nullptr};
};
} // namespace ScriptRuntime
