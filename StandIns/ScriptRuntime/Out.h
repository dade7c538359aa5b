#pragma once
// Out<T>: an out parameter of a script method, as script code's `out T`. A method taking Out<T> must
// assign it; its registered parameter is marked out from the signature alone. A plain T& parameter
// stays by-reference (script code's `ref T`). Callers write the wrapper where script code writes `out`:
//
//   bool Mover::TryGetFollowed(Out<Ref<Mover>> followed) { followed = m_Follow; return !m_Follow.IsNull(); }
//   Ref<Mover> followed;
//   if (mover->TryGetFollowed(Out(followed))) ...
#include <type_traits>
#include <utility>

namespace ScriptRuntime
{
template <class T> class Out
{
public:
    using ValueType = T;

    explicit Out(T& target) noexcept : m_Target(&target) {}
    Out(const Out&) = default;
    Out& operator=(const Out&) = delete; // assigning writes the caller's value, never rebinds

    Out& operator=(const T& value)
    {
        *m_Target = value;
        return *this;
    }
    Out& operator=(T&& value)
    {
        *m_Target = std::move(value);
        return *this;
    }
    T& operator*() const noexcept { return *m_Target; }
    T* operator->() const noexcept { return m_Target; }

private:
    T* m_Target;
};

template <class T> Out(T&) -> Out<T>;

template <class T> struct IsOut : std::false_type
{
};
template <class T> struct IsOut<Out<T>> : std::true_type
{
};
} // namespace ScriptRuntime
