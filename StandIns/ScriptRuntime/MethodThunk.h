#pragma once
// Generates invoker thunks and parameter type lists from C++ member functions, so registering a
// method is one line: .Method<&Mover::Update>("Update").
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/Out.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ScriptRuntime
{
bool IsInstanceOfClass(const System::Object* object, const Class* cls);
[[noreturn]] void ThrowArgumentTypeMismatch(const System::Object* object, const Class* expected);

namespace Detail
{
// Type records of C++ parameter, return and field types --------------------------------------
template <class T> struct TypeMapping // a value by value or const reference
{
    static Class* GetClass() { return ClassOf<std::remove_cvref_t<T>>(); }
    static constexpr bool kByRef = false;
};
template <class U> struct TypeMapping<Ref<U>>
{
    static Class* GetClass() { return ClassOf<U>(); }
    static constexpr bool kByRef = false;
};
template <class U> struct TypeMapping<const Ref<U>&> : TypeMapping<Ref<U>>
{
};
template <class U>
requires ManagedType<U>
struct TypeMapping<U*> : TypeMapping<Ref<U>>
{
};
template <class U> struct TypeMapping<Ref<U>&>
{
    static Class* GetClass() { return ClassOf<U>(); }
    static constexpr bool kByRef = true;
};
template <class V>
requires(!std::is_const_v<V>) struct TypeMapping<V&>
{
    static Class* GetClass() { return ClassOf<V>(); }
    static constexpr bool kByRef = true;
};
template <class V> struct TypeMapping<Out<V>> : TypeMapping<V&>
{
};

template <class T> Type* ResolveType()
{
    Class* cls = TypeMapping<T>::GetClass();
    if (cls == nullptr)
        return nullptr;
    if constexpr (IsOut<T>::value)
        return cls->GetOutType();
    else
        return TypeMapping<T>::kByRef ? cls->GetByRefType() : cls->GetType();
}
inline Type* ResolveVoidType()
{
    Class* cls = ClassOf<void>();
    return cls ? cls->GetType() : nullptr;
}

// Argument adapters: engine argument pointer -> C++ parameter ---------------------------------
template <class U> System::Object* CheckedArgument(void* arg)
{
    System::Object* object = static_cast<System::Object*>(arg);
    if (object != nullptr && !IsInstanceOfClass(object, ClassOf<U>()))
        ThrowArgumentTypeMismatch(object, ClassOf<U>());
    return object;
}

template <class P> struct ArgAdapter // value by value or const reference: the pointer is the value's address
{
    using V = std::remove_cvref_t<P>;
    V* m_Value;
    ArgAdapter(void* arg) : m_Value(static_cast<V*>(arg)) {}
    V& Get() { return *m_Value; }
};
template <class U> struct RefArgAdapter // a reference parameter: the pointer is the object
{
    Ref<U> m_Ref;
    RefArgAdapter(void* arg) : m_Ref(Ref<U>::FromObject(CheckedArgument<U>(arg))) {}
    Ref<U>& Get() { return m_Ref; }
};
template <class U> struct ArgAdapter<Ref<U>> : RefArgAdapter<U>
{
    using RefArgAdapter<U>::RefArgAdapter;
};
template <class U> struct ArgAdapter<const Ref<U>&> : RefArgAdapter<U>
{
    using RefArgAdapter<U>::RefArgAdapter;
};
template <class U>
requires ManagedType<U>
struct ArgAdapter<U*>
{
    U* m_Pointer;
    ArgAdapter(void* arg) : m_Pointer(ViewAs<U>(CheckedArgument<U>(arg))) {}
    U* Get() { return m_Pointer; }
};
// An out or by-reference object parameter: the pointer is the caller's slot, in engine memory (a plain
// object pointer). The callee works on a counted local; afterwards the slot gets the result, kept alive
// until the caller's next safe point.
template <class U> struct ArgAdapter<Ref<U>&>
{
    System::Object** m_Slot;
    Ref<U> m_Local;
    ArgAdapter(void* arg) : m_Slot(static_cast<System::Object**>(arg))
    {
        if (m_Slot != nullptr)
            m_Local = Ref<U>::FromObject(*m_Slot);
    }
    ~ArgAdapter()
    {
        if (m_Slot != nullptr)
            *m_Slot = KeepUntilSafePoint(m_Local.GetObject());
    }
    ArgAdapter(const ArgAdapter&) = delete;
    Ref<U>& Get() { return m_Local; }
};
template <class V>
requires(!std::is_const_v<V>) struct ArgAdapter<V&> // a value by reference: the pointer is the caller's value
{
    V* m_Value;
    ArgAdapter(void* arg) : m_Value(static_cast<V*>(arg)) {}
    V& Get() { return *m_Value; }
};
// An out parameter: as by-reference, seen through the wrapper.
template <class V> struct ArgAdapter<Out<V>> : ArgAdapter<V&>
{
    using ArgAdapter<V&>::ArgAdapter;
    Out<V> Get() { return Out<V>(ArgAdapter<V&>::Get()); }
};

// Results -> objects ------------------------------------------------------------------------------
template <class R> System::Object* ResultToObject(R&& result)
{
    using Plain = std::remove_cvref_t<R>;
    if constexpr (IsRef<Plain>::value)
        return KeepUntilSafePoint(result.GetObject());
    else if constexpr (std::is_pointer_v<Plain> && !std::is_same_v<Plain, void*>) // void*: a boxed IntPtr
    {
        static_assert(ManagedType<std::remove_pointer_t<Plain>>, "methods return script objects by Ref");
        return KeepUntilSafePoint(ObjectOf(result));
    }
    else
    {
        Ref<System::Object> boxed = Box<Plain>(result);
        return KeepUntilSafePoint(boxed.GetObject());
    }
}

// Typed calls: the forms in which a delegate and a method agree on parameters, so a delegate calls a
// method record of its own signature directly. Tag is what identifies the parameter in a signature
// (every way C++ writes one script type gives one tag); Pass is how it travels (references as plain
// objects, which the caller keeps alive; small values by value).
template <class T> struct TypedForm // a value by value or const reference
{
    using Tag = std::remove_cvref_t<T>;
    using Pass = std::conditional_t<std::is_trivially_copyable_v<Tag> && sizeof(Tag) <= 16, Tag, const Tag&>;
    static Pass ToPass(const Tag& value) { return value; }
    static Pass FromPass(Pass value) { return value; }
};
template <class U> struct TypedForm<Ref<U>>
{
    using Tag = Ref<U>;
    using Pass = System::Object*;
    static Pass ToPass(const Ref<U>& value) { return value.GetObject(); }
    static Ref<U> FromPass(Pass object) { return Ref<U>::FromObject(object); }
};
template <class U> struct TypedForm<const Ref<U>&> : TypedForm<Ref<U>>
{
};
template <class U>
requires ManagedType<U>
struct TypedForm<U*> : TypedForm<Ref<U>>
{
    static System::Object* ToPass(U* value) { return ObjectOf(value); }
    static U* FromPass(System::Object* object) { return ViewAs<U>(object); }
};
template <class V>
requires(!std::is_const_v<V>) struct TypedForm<V&> // by reference (values and Ref slots alike)
{
    using Tag = V&;
    using Pass = V&;
    static Pass ToPass(V& value) { return value; }
    static Pass FromPass(Pass value) { return value; }
};
template <class V> struct TypedForm<Out<V>>
{
    using Tag = Out<V>;
    using Pass = Out<V>;
    static Pass ToPass(Out<V> value) { return value; }
    static Pass FromPass(Pass value) { return value; }
};

// A result travels as its tag, as a copy: references counted (Ref<U>), values as themselves.
template <class R> struct TypedResultOf
{
    using Type = typename TypedForm<std::remove_cvref_t<R>>::Tag;
};
template <> struct TypedResultOf<void>
{
    using Type = void;
};
template <class R> using TypedResult = typename TypedResultOf<R>::Type;

// One distinct address per typed signature (writable, so no linker folds two of them).
template <class... Tags> struct TypedSignatureMark
{
    static inline char s_Mark = 0;
};
template <class R, class... A> const void* TypedSignatureOf()
{
    return &TypedSignatureMark<TypedResult<R>, typename TypedForm<A>::Tag...>::s_Mark;
}
template <class R, class... A>
using TypedCallOf = TypedResult<R> (*)(void* self, typename TypedForm<A>::Pass... args);

// What names a C++ function across the runtime without instantiating anything for it: registration
// records it on the method, delegates bound to the function look the record up by it.
template <auto Fn> struct FunctionMark
{
    static inline char s_Mark = 0;
};
template <auto Fn> const void* FunctionKey()
{
    return &FunctionMark<Fn>::s_Mark;
}

template <class C> C* SelfAs(void* self)
{
    if constexpr (ManagedClass<C> || ManagedInterface<C>)
        return ViewAs<C>(static_cast<System::Object*>(self));
    else
        return static_cast<C*>(self); // a value type's data
}

// An invoker over a typed entry: engine argument pointers -> the parameters' typed forms, the result
// boxed. One per signature, shared by every method of that signature.
template <class R, class... A> struct BoxedCall
{
    static System::Object* Through(TypedCallOf<R, A...> call, void* self, void* const* args)
    {
        return Unpack(call, self, args, std::index_sequence_for<A...>{});
    }

private:
    template <size_t... I>
    static System::Object* Unpack(TypedCallOf<R, A...> call, void* self, void* const* args, std::index_sequence<I...>)
    {
        std::tuple<ArgAdapter<A>...> adapters(args[I]...);
        if constexpr (std::is_void_v<R>)
        {
            call(self, TypedForm<A>::ToPass(std::get<I>(adapters).Get())...);
            return nullptr;
        }
        else
            return ResultToObject(call(self, TypedForm<A>::ToPass(std::get<I>(adapters).Get())...));
    }
};

template <class F> struct FunctionTraits;

template <class C, class R, class... A> struct MemberFunctionTraits
{
    using Owner = C;
    using Return = R;
    static constexpr bool kStatic = false;
    static constexpr size_t kArity = sizeof...(A);
    static void AddParameters(Method& method) { (method.AddParameter(&ResolveType<A>), ...); }
    // The typed entry of Fn: what delegates of its signature call, and what its invoker calls.
    template <auto Fn> static TypedResult<R> TypedThunk(void* self, typename TypedForm<A>::Pass... args)
    {
        C* target = SelfAs<C>(self);
        if constexpr (std::is_void_v<R>)
            (target->*Fn)(TypedForm<A>::FromPass(args)...);
        else
            return (target->*Fn)(TypedForm<A>::FromPass(args)...);
    }
    template <auto Fn> static System::Object* Thunk(const Method&, void* self, void* const* args)
    {
        return BoxedCall<R, A...>::Through(&TypedThunk<Fn>, self, args);
    }
    static const void* TypedSignature() { return TypedSignatureOf<R, A...>(); }
};

template <class R, class... A> struct FreeFunctionTraits
{
    using Owner = void;
    using Return = R;
    static constexpr bool kStatic = true;
    static constexpr size_t kArity = sizeof...(A);
    static void AddParameters(Method& method) { (method.AddParameter(&ResolveType<A>), ...); }
    template <auto Fn> static TypedResult<R> TypedThunk(void*, typename TypedForm<A>::Pass... args)
    {
        if constexpr (std::is_void_v<R>)
            Fn(TypedForm<A>::FromPass(args)...);
        else
            return Fn(TypedForm<A>::FromPass(args)...);
    }
    template <auto Fn> static System::Object* Thunk(const Method&, void* self, void* const* args)
    {
        return BoxedCall<R, A...>::Through(&TypedThunk<Fn>, self, args);
    }
    static const void* TypedSignature() { return TypedSignatureOf<R, A...>(); }
};

template <class C, class R, class... A> struct FunctionTraits<R (C::*)(A...)> : MemberFunctionTraits<C, R, A...>
{
};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) const> : MemberFunctionTraits<const C, R, A...>
{
};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : MemberFunctionTraits<C, R, A...>
{
};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : MemberFunctionTraits<const C, R, A...>
{
};
template <class R, class... A> struct FunctionTraits<R (*)(A...)> : FreeFunctionTraits<R, A...>
{
};
template <class R, class... A> struct FunctionTraits<R (*)(A...) noexcept> : FreeFunctionTraits<R, A...>
{
};

template <class R> Type* ResolveReturnType()
{
    if constexpr (std::is_void_v<R>)
        return ResolveVoidType();
    else
        return ResolveType<R>();
}
} // namespace Detail
} // namespace ScriptRuntime
