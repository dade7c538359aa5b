#pragma once
// IEnumerator and C++20-coroutine enumerators. A member function returning Ref<IEnumerator> that uses
// co_yield is a script iterator method, run step by step through MoveNext like its script original
// (an example is at CoroutineEnumerator). Nothing runs until the first MoveNext. The enumerator holds
// the object whose method it is (as a traced reference), so the object lives while the enumerator
// does. Locals and parameters live in the coroutine frame: Refs there are invisible to the cycle
// collector (they count as external).
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <coroutine>
#include <cstddef>
#include <exception>
#include <source_location>
#include <type_traits>

namespace System::Collections
{
class IEnumerator
{
    SCRIPT_INTERFACE(IEnumerator)

public:
    virtual bool MoveNext() = 0;
    // Registered as get_Current (the property's getter); a script class's override registers under that
    // name too, so the engine's scheduler finds it.
    SCRIPT_NAME("get_Current") virtual ScriptRuntime::Ref<Object> GetCurrent() = 0;
    virtual void Reset() = 0;
};

// A collection that hands out a fresh enumerator over its elements (what a foreach loop asks for).
class IEnumerable
{
    SCRIPT_INTERFACE(IEnumerable)

public:
    virtual ScriptRuntime::Ref<IEnumerator> GetEnumerator() = 0;
};
} // namespace System::Collections

namespace ScriptRuntime
{
class Class;
struct EnumeratorPromise;

// Where a coroutine was made, for its stack frames. libstdc++'s std::source_location needs a compiler
// builtin that clang 14 (the registration generator's parser) lacks; that parse only needs the
// declarations, so it gets a stand-in without the function name.
#if defined(__has_builtin) && __has_builtin(__builtin_source_location)
using SourceLocation = std::source_location;
#else
struct SourceLocation
{
    static constexpr SourceLocation current() noexcept { return {}; }
    constexpr const char* function_name() const noexcept { return ""; }
};
#endif

//   ScriptRuntime::Ref<System::Collections::IEnumerator> Blinker::Blink(float seconds)
//   {
//       co_yield nullptr;                                 // yield return null: resume next frame
//       co_yield ScriptRuntime::New<WaitForSeconds>(seconds);  // a wait object
//       co_yield FadeOut();                               // a nested enumerator
//   }                                                     // falling off the end (or co_return) ends it
//
// A function returning Ref<IEnumerable> that uses co_yield is an iterator method returning IEnumerable:
// its first GetEnumerator gives the coroutine's enumerator, a second raises NotSupportedException.
//
// The managed object behind a coroutine enumerator; it owns the coroutine frame.
class CoroutineEnumerator final : public System::Object, public System::Collections::IEnumerator
{
    SCRIPT_CLASS(CoroutineEnumerator, System::Object)

public:
    ~CoroutineEnumerator() override;
    bool MoveNext() override;
    Ref<System::Object> GetCurrent() override { return m_Current; }
    void Reset() override; // raises NotSupportedException, as iterator methods do

    static void DescribeClass(Class* cls); // runtime start-up: the traced slots

private:
    friend struct EnumeratorPromise;
    friend bool MoveNextAndPeek(System::Object* enumerator, System::Object*& current);
    void Resume(); // runs the body to its next yield or its end
    Ref<System::Object> m_Current;
    Ref<System::Object> m_Owner;
    std::coroutine_handle<EnumeratorPromise> m_Handle;
    const char* m_Signature = nullptr;
    bool m_Running = false;
};

// One step of an enumerator as a scheduler's loop takes it: MoveNext, then (when it moved) the current
// value, borrowed: valid until the enumerator's next step or the calling thread's next safe point (keep
// it in a Ref to hold it longer). A coroutine enumerator is stepped directly, without the interface
// lookups of calls through a Ref<IEnumerator> and without a counted copy of its value; any other
// enumerator gets its MoveNext and get_Current. Raises what MoveNext raises. In line: schedulers take
// a step of each of their routines this way, so the call itself is a share of the step's cost.
bool MoveNextAndPeekOther(System::Object* enumerator, System::Object*& current);
inline bool MoveNextAndPeek(System::Object* enumerator, System::Object*& current)
{
    if (enumerator != nullptr && enumerator->GetClass() == ClassOf<CoroutineEnumerator>()) [[likely]]
    {
        CoroutineEnumerator* coroutine = static_cast<CoroutineEnumerator*>(enumerator);
        const bool moved = coroutine->MoveNext(); // final class: a direct call
        current = coroutine->m_Current.GetObject();
        return moved;
    }
    return MoveNextAndPeekOther(enumerator, current);
}

struct EnumeratorPromise
{
    EnumeratorPromise() = default;
    // Member coroutines: the promise sees the object first and the enumerator keeps it alive.
    template <class Self, class... Args>
    requires ManagedClass<std::remove_cvref_t<Self>> EnumeratorPromise(Self& self, Args&&...)
        : m_Self(static_cast<System::Object*>(&self))
    {
    }

    Ref<System::Collections::IEnumerator>
    get_return_object(SourceLocation where = SourceLocation::current());
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(std::nullptr_t) noexcept
    {
        SetCurrent(nullptr);
        return {};
    }
    template <class U> std::suspend_always yield_value(const Ref<U>& value) noexcept
    {
        SetCurrent(value.GetObject());
        return {};
    }
    template <class U>
    requires ManagedType<U> std::suspend_always yield_value(U* value)
    noexcept
    {
        SetCurrent(ObjectOf(value));
        return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { m_Exception = std::current_exception(); }

    // Coroutine frames live in the managed heap's label.
    static void* operator new(size_t size);
    static void operator delete(void* frame, size_t size) noexcept;

    void SetCurrent(System::Object* value) noexcept
    {
        // A routine that yields the same object again (a re-armed wait) changes no count.
        if (m_Enumerator != nullptr && m_Enumerator->m_Current.GetObject() != value)
            m_Enumerator->m_Current = Ref<System::Object>::FromObject(value);
    }

    CoroutineEnumerator* m_Enumerator = nullptr;
    System::Object* m_Self = nullptr;
    std::exception_ptr m_Exception;
};
} // namespace ScriptRuntime

namespace ScriptRuntime
{
// The object an iterator method returning IEnumerable gives: its one enumerator, handed out by the first
// GetEnumerator. A coroutine cannot be run again from its start, so a second GetEnumerator raises
// NotSupportedException (script code's iterators would start afresh).
class CoroutineEnumerable final : public System::Object, public System::Collections::IEnumerable
{
    SCRIPT_CLASS(CoroutineEnumerable, System::Object)

public:
    Ref<System::Collections::IEnumerator> GetEnumerator() override;

    static void DescribeClass(Class* cls); // runtime start-up: the traced slot

private:
    friend struct EnumerablePromise;
    Ref<System::Collections::IEnumerator> m_Enumerator; // traced; null once handed out
};

struct EnumerablePromise : EnumeratorPromise
{
    using EnumeratorPromise::EnumeratorPromise;
    Ref<System::Collections::IEnumerable> get_return_object(SourceLocation where = SourceLocation::current());
};
} // namespace ScriptRuntime

template <class... Args> struct std::coroutine_traits<ScriptRuntime::Ref<System::Collections::IEnumerator>, Args...>
{
    using promise_type = ScriptRuntime::EnumeratorPromise;
};
template <class... Args> struct std::coroutine_traits<ScriptRuntime::Ref<System::Collections::IEnumerable>, Args...>
{
    using promise_type = ScriptRuntime::EnumerablePromise;
};
