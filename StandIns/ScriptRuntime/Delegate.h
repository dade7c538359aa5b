#pragma once
// Delegates: managed (target, method) pairs, equal when both match, so a listener removed with a
// freshly made delegate of the same target and method comes off. Immutable; a multicast delegate
// (event field) holds an ordered invocation list, and += / -= on a Ref<Func<...>> field make new
// delegates (so a list being raised is never changed under the raise); an example is at Delegate.
// Bound targets are traced by the collector. A lambda (FromLambda) is kept inside its delegate; the
// references it captures the collector cannot see: they count as external (see GarbageCollector.h).
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/MethodThunk.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <atomic>
#include <type_traits>
#include <utility>

namespace System
{
class Delegate;
class Type;
namespace Reflection
{
class MethodInfo;
}
} // namespace System

namespace ScriptRuntime
{
System::Object* InvokeMethodRaising(const Method* method, System::Object* target, void* const* args);
namespace Detail
{
Class* GetDelegateClass(bool returnsVoid, std::initializer_list<Class*> arguments, ObjectFactory factory);
// Registers the delegate class's "Invoke" method, so the engine can call a delegate by name as it
// calls any script method.
void AddDelegateInvokeMethod(Class* cls, InvokerFn invoker, void (*addParameters)(Method&), TypeResolver returnType);
// How Delegate.CreateDelegate makes a delegate of a class known only at run time: its FromMethod.
using DelegateMaker = Ref<System::Delegate> (*)(System::Object* target, const Method* method);
void RegisterDelegateMaker(Class* cls, DelegateMaker maker);
// Whether a delegate of that typed signature may call the method's typed entry for target: the
// signatures match and the method is static or target is of its class.
bool CanCallTyped(const Method* method, const System::Object* target, const void* typedSignature);

// The method record registered for the C++ function Fn, found once and kept; null while there is none.
template <auto Fn> const Method* RegisteredMethodOf()
{
    static std::atomic<const Method*> s_Found{nullptr};
    const Method* found = s_Found.load(std::memory_order_acquire);
    if (found == nullptr)
    {
        found = FindMethodOfFunction(FunctionKey<Fn>());
        if (found != nullptr)
            s_Found.store(found, std::memory_order_release);
    }
    return found;
}
// How one invocation hands its arguments on to each handler's thunk: a reference argument (and any value
// that is not a small plain one) by const reference to the invocation's own copy, so a handler costs no
// count changes or copies before the handler itself takes its parameters; references and small plain
// values as declared.
template <class T> struct HandedOnTraits
{
    using Type =
        std::conditional_t<std::is_reference_v<T> || (std::is_trivially_copyable_v<T> && sizeof(T) <= 16), T, const T&>;
};
template <class T> using HandedOn = typename HandedOnTraits<T>::Type;

template <class T> void* ArgumentPointer(T& value)
{
    if constexpr (IsRef<std::remove_cvref_t<T>>::value)
        return value.GetObject();
    else if constexpr (std::is_pointer_v<std::remove_cvref_t<T>> &&
                       ManagedType<std::remove_pointer_t<std::remove_cvref_t<T>>>)
        return ObjectOf(value);
    else
        return const_cast<void*>(static_cast<const void*>(&value));
}
} // namespace Detail
} // namespace ScriptRuntime

namespace System
{
//   Ref<System::Action<int>> m_Changed;                                 // an event field
//   m_Changed += System::Action<int>::Bind<&Foo::OnChanged>(this);      // member function
//   m_Changed += System::Action<int>::Bind(this, [](Foo* self, int v) { self->m_Value = v; });
//   m_Changed -= System::Action<int>::Bind<&Foo::OnChanged>(this);      // equal: target and method
//   if (m_Changed) m_Changed->Invoke(3);
class Delegate : public Object
{
    SCRIPT_CLASS(Delegate, Object)

public:
    Object* GetTarget() const { return m_Target.GetObject(); }
    const void* GetIdentity() const { return m_Identity; }
    const ScriptRuntime::Method* GetMethod() const { return m_Method; } // when made from a method record
    // The Method property: the method record as a reflection object; null when the delegate was made
    // from a C++ function rather than a method record.
    ScriptRuntime::Ref<Reflection::MethodInfo> GetMethodInfo() const;
    int32_t GetInvocationCount() const;
    Delegate* GetInvocationEntry(int32_t index) const;

    bool Equals(Object* other) override;
    int32_t GetHashCode() override;

    // Delegate.CreateDelegate: a delegate of that delegate type calling the method, static or (with a
    // target of its class) instance. Parameters must match the delegate's (a delegate parameter may
    // derive from the method's, the method's result from the delegate's). A null argument raises
    // ArgumentNullException; a type that is no delegate type ArgumentException; a method that does not
    // bind ArgumentException, or gives null when throwOnBindFailure is false.
    static ScriptRuntime::Ref<Delegate> CreateDelegate(ScriptRuntime::Ref<Type> type,
                                                       ScriptRuntime::Ref<Reflection::MethodInfo> method);
    static ScriptRuntime::Ref<Delegate> CreateDelegate(ScriptRuntime::Ref<Type> type,
                                                       ScriptRuntime::Ref<Reflection::MethodInfo> method,
                                                       bool throwOnBindFailure);
    static ScriptRuntime::Ref<Delegate> CreateDelegate(ScriptRuntime::Ref<Type> type, ScriptRuntime::Ref<Object> target,
                                                       ScriptRuntime::Ref<Reflection::MethodInfo> method);
    static ScriptRuntime::Ref<Delegate> CreateDelegate(ScriptRuntime::Ref<Type> type, ScriptRuntime::Ref<Object> target,
                                                       ScriptRuntime::Ref<Reflection::MethodInfo> method,
                                                       bool throwOnBindFailure);

    // Delegate.Combine / Delegate.Remove (removes the last occurrence of value's invocation list).
    static ScriptRuntime::Ref<Delegate> Combine(Delegate* a, Delegate* b);
    static ScriptRuntime::Ref<Delegate> Remove(Delegate* source, Delegate* value);

    // Runtime start-up: declares the traced slots of System.Delegate.
    static void DescribeClass(ScriptRuntime::Class* cls);
    // The size of a delegate object, header included (its class's ObjectSizeFn): a lambda's delegate
    // holds the lambda after its own fields.
    static size_t ObjectSizeOf(const Object* object);

protected:
    virtual size_t InstanceBytes() const { return sizeof(Delegate); }
    bool EqualsSingle(const Delegate* other) const;
    static ScriptRuntime::Ref<Delegate> FromEntries(Delegate* shape, Delegate* const* entries, int32_t count);

    ScriptRuntime::Ref<Object> m_Target;                  // 16: traced
    ScriptRuntime::Ref<Array<Delegate>> m_InvocationList; // 24: traced; null for one pair
    const void* m_Identity = nullptr;                     // what the method is compared by
    void (*m_Function)() = nullptr;                       // the typed thunk, type-erased
    const ScriptRuntime::Method* m_Method = nullptr;
};

// The base of every delegate type (Action and Func); it adds nothing to Delegate.
class MulticastDelegate : public Delegate
{
    SCRIPT_CLASS(MulticastDelegate, Delegate)
};

template <class Sig> class Func;

template <class R, class... A> class Func<R(A...)> : public MulticastDelegate
{
public:
    using ScriptSelf = Func;
    using ScriptBase = MulticastDelegate;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = DefineDelegateClass();
        return s_Class;
    }

    // The arguments are taken by value once: every handler sees what the caller passed, even when an
    // earlier handler changes the variables the caller passed them from.
    R Invoke(A... args) const { return InvokeAll(args...); }
    R operator()(A... args) const { return InvokeAll(args...); }

    // A member function of target (a script class or interface). When Fn is a registered method, the
    // delegate reports that record and equals one made FromMethod of it.
    template <auto Fn, class T> static ScriptRuntime::Ref<Func> Bind(T* target)
    {
        const ScriptRuntime::Method* method = ScriptRuntime::Detail::RegisteredMethodOf<Fn>();
        return Make(ScriptRuntime::ObjectOf(target), IdentityOf(method, reinterpret_cast<const void*>(&MemberThunk<Fn>)),
                    &MemberThunk<Fn>, method);
    }
    // A lambda without captures taking the target first: Bind(this, [](Foo* self, int v) {...}).
    template <class T, class F> static ScriptRuntime::Ref<Func> Bind(T* target, F function)
    {
        using Pointer = R (*)(T*, A...);
        static_assert(std::is_convertible_v<F, Pointer>,
                      "Bind(target, lambda): the lambda must not capture and take (T*, args...)");
        Pointer pointer = function;
        return Make(ScriptRuntime::ObjectOf(target), reinterpret_cast<const void*>(pointer), &TargetLambdaThunk<T>,
                    nullptr);
    }
    // A static or free function.
    template <auto Fn> static ScriptRuntime::Ref<Func> Static()
    {
        return Make(nullptr, reinterpret_cast<const void*>(&StaticThunk<Fn>), &StaticThunk<Fn>, nullptr);
    }
    // Any callable, kept inside the delegate: one object, with no target. Each call makes a delegate
    // equal only to itself.
    template <class F> static ScriptRuntime::Ref<Func> FromLambda(F function)
    {
        return ScriptRuntime::Ref<Func>::Adopt(Allocate<Lambda<F>>(nullptr, std::move(function)));
    }
    // A registered method record (reflection); equal to other delegates made from the same record. A
    // method of this delegate's typed signature is called through its typed entry (nothing boxed);
    // any other through the runtime's invocation, with its arguments and result boxed.
    static ScriptRuntime::Ref<Func> FromMethod(Object* target, const ScriptRuntime::Method* method)
    {
        if (!ScriptRuntime::Detail::CanCallTyped(method, target, ScriptRuntime::Detail::TypedSignatureOf<R, A...>()))
            return Make(target, method, &MethodThunk, method);
        const bool onValue = method->IsInstance() && method->GetClass()->IsValueType();
        return Make(target, method, onValue ? &TypedMethodThunk<true> : &TypedMethodThunk<false>, method);
    }

private:
    template <class T> using HandedOn = ScriptRuntime::Detail::HandedOn<T>;
    using Thunk = R (*)(const Delegate& self, HandedOn<A>... args);

    // A delegate of FromLambda: the lambda after the delegate's fields, its identity the object itself.
    template <class F> class Lambda;

    // A new D of this class; one with no target holds nothing traced for its whole life (delegates do
    // not change), so it stays out of the cycle collector's registry and off its lock.
    template <class D, class... Args> static D* Allocate(const Object* target, Args&&... args)
    {
        static_assert(alignof(D) <= 16, "objects are 16-byte aligned");
        ScriptRuntime::Class* cls = StaticClass();
        void* memory = ScriptRuntime::Detail::AllocateObjectMemory(sizeof(D) + 16);
        if (memory == nullptr)
            ScriptRuntime::Detail::ThrowOutOfMemory();
        ScriptRuntime::Detail::ExpectConstruction(memory);
        D* self = new (memory) D(std::forward<Args>(args)...);
        if (target != nullptr)
            ScriptRuntime::Detail::FinishConstruction(self, cls, memory);
        else
            ScriptRuntime::Detail::FinishUntrackedConstruction(self, cls, memory);
        return self;
    }

    static ScriptRuntime::Class* DefineDelegateClass()
    {
        ScriptRuntime::Class* cls = ScriptRuntime::Detail::GetDelegateClass(
            std::is_void_v<R>, {ScriptRuntime::Detail::TypeMapping<A>::GetClass()...},
            &ScriptRuntime::Detail::ConstructAt<Func>);
        using Traits = ScriptRuntime::Detail::FunctionTraits<R (Func::*)(A...) const>;
        ScriptRuntime::Detail::AddDelegateInvokeMethod(cls, &Traits::template Thunk<&Func::Invoke>,
                                                       &Traits::AddParameters,
                                                       &ScriptRuntime::Detail::ResolveReturnType<R>);
        ScriptRuntime::Detail::RegisterDelegateMaker(cls, &MakeFromMethod);
        return cls;
    }
    static ScriptRuntime::Ref<Delegate> MakeFromMethod(Object* target, const ScriptRuntime::Method* method)
    {
        return FromMethod(target, method);
    }
    static const void* IdentityOf(const ScriptRuntime::Method* method, const void* function)
    {
        return method != nullptr ? static_cast<const void*>(method) : function;
    }

    R InvokeAll(HandedOn<A>... args) const
    {
        if (m_InvocationList.IsNull()) [[likely]]
            return InvokeSingle(args...);
        return InvokeList(args...);
    }
    // Out of line, so that a call site's common case, one handler, stays a test and a call.
    [[gnu::noinline]] R InvokeList(HandedOn<A>... args) const
    {
        const Array<Delegate>* list = m_InvocationList.Get();
        ScriptRuntime::Ref<Array<Delegate>> keep = m_InvocationList;
        int32_t count = list->Length();
        for (int32_t i = 0; i + 1 < count; ++i)
            static_cast<const Func*>((*list)[i].Get())->InvokeSingle(args...);
        return static_cast<const Func*>((*list)[count - 1].Get())->InvokeSingle(args...);
    }
    R InvokeSingle(HandedOn<A>... args) const { return reinterpret_cast<Thunk>(m_Function)(*this, args...); }

    static ScriptRuntime::Ref<Func> Make(Object* target, const void* identity, Thunk thunk,
                                         const ScriptRuntime::Method* method)
    {
        ScriptRuntime::Ref<Func> ref = ScriptRuntime::Ref<Func>::Adopt(Allocate<Func>(target));
        Func* self = ref.Get();
        self->m_Target = target;
        self->m_Identity = identity;
        self->m_Function = reinterpret_cast<void (*)()>(thunk);
        self->m_Method = method;
        return ref;
    }

    template <auto Fn> static R MemberThunk(const Delegate& self, HandedOn<A>... args)
    {
        using Owner = std::remove_const_t<typename ScriptRuntime::Detail::FunctionTraits<decltype(Fn)>::Owner>;
        return (ScriptRuntime::ViewAs<Owner>(self.GetTarget())->*Fn)(args...);
    }
    template <class T> static R TargetLambdaThunk(const Delegate& self, HandedOn<A>... args)
    {
        auto pointer = reinterpret_cast<R (*)(T*, A...)>(const_cast<void*>(self.GetIdentity()));
        return pointer(ScriptRuntime::ViewAs<T>(self.GetTarget()), args...);
    }
    template <auto Fn> static R StaticThunk(const Delegate&, HandedOn<A>... args) { return Fn(args...); }
    // onValue: an instance method of a value type, whose self is the boxed target's data.
    template <bool onValue> static R TypedMethodThunk(const Delegate& self, HandedOn<A>... args)
    {
        using Call = ScriptRuntime::Detail::TypedCallOf<R, A...>;
        const Call call = reinterpret_cast<Call>(self.GetMethod()->GetTypedCall());
        void* target = onValue ? ScriptRuntime::UnboxAddress(self.GetTarget()) : self.GetTarget();
        if constexpr (std::is_void_v<R>)
            call(target, ScriptRuntime::Detail::TypedForm<A>::ToPass(args)...);
        else if constexpr (std::is_pointer_v<R>)
            return call(target, ScriptRuntime::Detail::TypedForm<A>::ToPass(args)...).Get();
        else
            return call(target, ScriptRuntime::Detail::TypedForm<A>::ToPass(args)...);
    }
    static R MethodThunk(const Delegate& self, HandedOn<A>... args)
    {
        void* pointers[sizeof...(A) + 1] = {ScriptRuntime::Detail::ArgumentPointer(args)..., nullptr};
        Object* result = ScriptRuntime::InvokeMethodRaising(self.GetMethod(), self.GetTarget(), pointers);
        if constexpr (std::is_void_v<R>)
            return;
        else if constexpr (ScriptRuntime::IsRef<R>::value)
            return R::FromObject(result);
        else
            return ScriptRuntime::Unbox<R>(result);
    }
};

// Func's delegate of FromLambda.
template <class R, class... A> template <class F> class Func<R(A...)>::Lambda final : public Func<R(A...)>
{
public:
    explicit Lambda(F&& function) : m_Lambda(std::move(function))
    {
        this->m_Identity = this;
        this->m_Function = reinterpret_cast<void (*)()>(&Call);
    }

private:
    static R Call(const Delegate& self, HandedOn<A>... args)
    {
        return const_cast<Lambda&>(static_cast<const Lambda&>(self)).m_Lambda(args...);
    }
    size_t InstanceBytes() const override { return sizeof(Lambda); }

    F m_Lambda;
};

template <class... A> using Action = Func<void(A...)>;

// Event-style combination on delegate fields.
template <class Sig>
ScriptRuntime::Ref<Func<Sig>>& operator+=(ScriptRuntime::Ref<Func<Sig>>& field,
                                          const ScriptRuntime::Ref<Func<Sig>>& value)
{
    field = ScriptRuntime::Ref<Func<Sig>>::FromObject(Delegate::Combine(field.Get(), value.Get()).GetObject());
    return field;
}
template <class Sig>
ScriptRuntime::Ref<Func<Sig>>& operator-=(ScriptRuntime::Ref<Func<Sig>>& field,
                                          const ScriptRuntime::Ref<Func<Sig>>& value)
{
    field = ScriptRuntime::Ref<Func<Sig>>::FromObject(Delegate::Remove(field.Get(), value.Get()).GetObject());
    return field;
}
} // namespace System
