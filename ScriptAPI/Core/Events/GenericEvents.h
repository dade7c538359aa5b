/*
 * Templates that carry one argument list from an event's Invoke down to its listeners' delegates.
 * AddListener wraps a delegate in a record and hands it to the base's call list; Invoke gets the
 * execution list from PrepareCalls and walks it. A record of exactly the event's own form receives
 * the arguments directly, an EventCall receives none, and other records receive them as objects in
 * an array that the event reuses. EventArgument does the conversions between parameter, stored
 * field and array element. Each instance defines its class record once, on the first StaticClass
 * call, after obtaining its parent's.
 */
#pragma once
// The generic forms of the event records and events, with one to four type arguments
// (EventCallOf<A...>, FixedArgumentCall<T>, QuarnEventOf<A...>). Their class records are made on
// first use, one per instance ("QuarnEvent`2" with its arguments), as the runtime makes list and
// delegate classes. Script object arguments are X* (as delegates take them), kept as Ref<X>.
#include "ScriptAPI/Core/Events/QuarnEvent.h"
#include "StandIns/ScriptRuntime/ClassBuilder.h"

#include <initializer_list>

namespace QuarnEngine::Events
{
namespace Detail
{
ScriptRuntime::Class* DefineGenericClass(const char* name, ScriptRuntime::Class* parent,
                                         std::initializer_list<ScriptRuntime::Class*> arguments, int32_t instanceSize,
                                         ScriptRuntime::ObjectFactory factory);
void AddGenericField(ScriptRuntime::Class* cls, const char* name, ScriptRuntime::TypeResolver type, int32_t offset,
                     bool traced);

// How an argument type travels: values as themselves (boxed in argument arrays), script objects
// as X* in delegate calls (as the runtime's delegates take them) and as Ref<X> where they are kept.
template <class T> struct EventArgument
{
    using Storage = T;
    static ScriptRuntime::Class* GetClass() { return ScriptRuntime::ClassOf<T>(); }
    static Ref<System::Object> ToObject(const T& value) { return ScriptRuntime::Box(value); }
    // Null stands for the default value, so a null element for an int32_t argument arrives as 0
    // instead of being unboxed.
    static T FromObject(System::Object* object) { return object == nullptr ? T{} : ScriptRuntime::Unbox<T>(object); }
    static T Pass(const Storage& stored) { return stored; }
};
template <class X> struct EventArgument<X*>
{
    using Storage = Ref<X>;
    static ScriptRuntime::Class* GetClass() { return ScriptRuntime::ClassOf<X>(); }
    static Ref<System::Object> ToObject(X* value)
    {
        // ObjectOf is reached only with a real pointer; a null argument becomes a null reference
        // in the array.
        return Ref<System::Object>::FromObject(value == nullptr ? nullptr : ScriptRuntime::ObjectOf(value));
    }
    static X* FromObject(System::Object* object)
    {
        return object == nullptr ? nullptr : ScriptRuntime::ViewAs<X>(object);
    }
    static X* Pass(const Storage& stored) { return stored.Get(); }
};

// The field's type, offset and traced flag all come from the member pointer, so they follow the
// C++ declaration if the member changes.
template <class T, class M> void AddField(ScriptRuntime::Class* cls, const char* name, M T::*member)
{
    AddGenericField(cls, name, &ScriptRuntime::Detail::ResolveType<M>, ScriptRuntime::Detail::MemberOffset(member),
                    ScriptRuntime::IsRef<M>::value);
}
} // namespace Detail

// The record with typed arguments.
template <class... A> class EventCallOf : public EventCallBase
{
    // The limit goes with the names in DefineClass, whose last branch takes whatever is left: a
    // fifth argument would also be named "EventCall`4".
    static_assert(sizeof...(A) >= 1 && sizeof...(A) <= 4, "event records take one to four arguments");

public:
    using ScriptSelf = EventCallOf;
    using ScriptBase = EventCallBase;
    static ScriptRuntime::Class* StaticClass()
    {
        // The local static is initialised once, so the class record of an instance is one pointer
        // for the whole run. QuarnEventOf::Invoke compares such pointers to recognise a record's
        // exact form.
        static ScriptRuntime::Class* const s_Class = DefineClass(
            ScriptRuntime::ClassOf<EventCallBase>(), sizeof(EventCallOf), &ScriptRuntime::Detail::ConstructAt<EventCallOf>);
        return s_Class;
    }

    void Ctor(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method)
    {
        // The base constructor comes first because it requires both values, and the next line
        // dereferences method.
        EventCallBase::Ctor(target, method);
        m_Delegate += System::Action<A...>::FromMethod(target.Get(), method->GetRuntimeMethod());
    }
    void Ctor(Ref<System::Action<A...>> action)
    {
        EventCallBase::Ctor();
        m_Delegate += action;
    }

    void Invoke(Ref<System::Array<System::Object>> args) override
    {
        // The length must match exactly: a record with two arguments refuses arrays of one or
        // three elements, and also a null array.
        if (args.IsNull() || args->Length() != static_cast<int32_t>(sizeof...(A)))
            ScriptRuntime::ThrowArgument("Passed argument 'args' is invalid size. Expected size is " +
                                         std::to_string(sizeof...(A)));
        // Every element is checked before the first is unboxed, so a wrong type in the last place
        // throws before the listener has run.
        for (int32_t i = 0; i < static_cast<int32_t>(sizeof...(A)); ++i)
            CheckArgumentType(ArgumentClass(i), (*args)[i].GetObject());
        InvokeFromArray(args, std::index_sequence_for<A...>{});
    }
    // Virtual so that FixedArgumentCall can put its stored argument in place of the one passed.
    virtual void Invoke(A... args)
    {
        // A delegate whose engine object no longer lives is skipped without an error, and the
        // event goes on to its next record.
        if (CanInvokeDelegate(m_Delegate))
            m_Delegate->Invoke(args...);
    }
    bool Matches(System::Object* target, const void* method) const override
    {
        // Compares target and method, not the delegate object, so another delegate made for the
        // same method of the same target matches too.
        return m_Delegate->GetTarget() == target && m_Delegate->GetIdentity() == method;
    }

protected:
    static ScriptRuntime::Class* DefineClass(ScriptRuntime::Class* parent, int32_t size, ScriptRuntime::ObjectFactory factory)
    {
        ScriptRuntime::Class* cls = Detail::DefineGenericClass(
            sizeof...(A) == 1 ? "EventCall`1" : sizeof...(A) == 2 ? "EventCall`2" : sizeof...(A) == 3 ? "EventCall`3" : "EventCall`4",
            parent, {Detail::EventArgument<A>::GetClass()...}, size, factory);
        Detail::AddField(cls, "Delegate", &EventCallOf::m_Delegate);
        return cls;
    }

private:
    static ScriptRuntime::Class* ArgumentClass(int32_t index)
    {
        ScriptRuntime::Class* classes[] = {Detail::EventArgument<A>::GetClass()...};
        return classes[index];
    }
    // The index sequence pairs each position with its type: for <int32_t, bool>, element 0 is read
    // as int32_t and element 1 as bool.
    template <size_t... I> void InvokeFromArray(const Ref<System::Array<System::Object>>& args, std::index_sequence<I...>)
    {
        if (CanInvokeDelegate(m_Delegate))
            m_Delegate->Invoke(Detail::EventArgument<A>::FromObject((*args)[static_cast<int32_t>(I)].GetObject())...);
    }

    Ref<System::Action<A...>> m_Delegate;
};

// A one-argument record that always passes its stored argument.
template <class T> class FixedArgumentCall : public EventCallOf<T>
{
public:
    using ScriptSelf = FixedArgumentCall;
    using ScriptBase = EventCallOf<T>;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = DefineClass();
        return s_Class;
    }

    // The value is kept in its storage form, so an X* argument is held as a Ref<X> for as long as
    // the record exists.
    void Ctor(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method, T value)
    {
        EventCallOf<T>::Ctor(target, method);
        argument = value;
    }
    // The array is neither read nor checked, so this record can serve an event with other argument
    // types or another argument count.
    void Invoke(Ref<System::Array<System::Object>>) override { EventCallOf<T>::Invoke(Stored()); }
    // The qualified name calls the base version directly. A plain Invoke(Stored()) would come back
    // to this override and never end.
    void Invoke(T) override { EventCallOf<T>::Invoke(Stored()); }

private:
    static ScriptRuntime::Class* DefineClass()
    {
        // Asking for the parent's class here defines EventCallOf<T> first if nothing has used it
        // yet.
        ScriptRuntime::Class* cls = Detail::DefineGenericClass("FixedArgumentCall`1", ScriptRuntime::ClassOf<EventCallOf<T>>(),
                                                               {Detail::EventArgument<T>::GetClass()}, sizeof(FixedArgumentCall),
                                                               &ScriptRuntime::Detail::ConstructAt<FixedArgumentCall>);
        Detail::AddField(cls, "argument", &FixedArgumentCall::argument);
        return cls;
    }

    T Stored() const { return Detail::EventArgument<T>::Pass(argument); }

    typename Detail::EventArgument<T>::Storage argument{};
};

// An event whose listeners take the arguments A.
template <class... A> class QuarnEventOf : public QuarnEventBase
{
    static_assert(sizeof...(A) >= 1 && sizeof...(A) <= 4, "events take one to four arguments");

public:
    using ScriptSelf = QuarnEventOf;
    using ScriptBase = QuarnEventBase;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = DefineClass();
        return s_Class;
    }

    void AddListener(Ref<System::Action<A...>> call)
    {
        // Each call makes a new record, even for a delegate that was added before.
        AddCall(Ref<EventCallBase>::FromObject(ScriptRuntime::New<EventCallOf<A...>>(call).GetObject()));
    }
    void RemoveListener(Ref<System::Action<A...>> call)
    {
        // Target and identity are read from the delegate, so null is refused before either is
        // touched.
        System::Delegate* callback = call.Get();
        if (callback == nullptr)
            ScriptRuntime::ThrowNullReference();
        QuarnEventBase::RemoveListener(callback->GetTarget(), callback->GetIdentity());
    }
    Ref<System::Reflection::MethodInfo> FindMethodForName(Ref<System::String> name, Ref<System::Object> targetObject) override
    {
        // The event's own argument types choose among overloads: an event of <int32_t> finds a
        // method with one parameter that accepts an int32_t.
        return System::Reflection::MethodInfo::For(
            FindCompatibleMethod(targetObject.Get(), name.Get(), {Detail::EventArgument<A>::GetClass()...}));
    }
    Ref<EventCallBase> CreateCall(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method) override
    {
        return Ref<EventCallBase>::FromObject(ScriptRuntime::New<EventCallOf<A...>>(target, method).GetObject());
    }

    void Invoke(A... args)
    {
        Ref<System::Collections::Generic::List<EventCallBase>> calls = PrepareCalls();
        // The list object is shared with nested invocations of this event, which may rebuild it,
        // so the count is read again at each step.
        for (int32_t i = 0; i < calls->Count(); ++i)
        {
            Ref<EventCallBase> call = (*calls)[i];
            // The cast alone would also accept FixedArgumentCall<T>, which derives from
            // EventCallOf<T>. The exact class comparison sends that record to the array path
            // below.
            if (auto* typed = ScriptRuntime::As<EventCallOf<A...>>(call.GetObject()).Get();
                typed != nullptr && call->GetClass() == ScriptRuntime::ClassOf<EventCallOf<A...>>())
            {
                typed->Invoke(args...);
                continue;
            }
            if (EventCall* plain = ScriptRuntime::As<EventCall>(call.GetObject()).Get())
            {
                plain->Invoke();
                continue;
            }
            // Made when a record first needs it and then kept; events with only direct records
            // never allocate it.
            if (invokeArguments.IsNull())
                invokeArguments = System::Array<System::Object>::New(static_cast<int32_t>(sizeof...(A)));
            // Filled again for each record, because a listener that invokes this event again
            // writes to the same array. The comma fold runs left to right, so slot 0 gets the
            // first argument.
            int32_t slot = 0;
            (((*invokeArguments)[slot++] = Detail::EventArgument<A>::ToObject(args)), ...);
            call->Invoke(invokeArguments);
        }
    }

private:
    static ScriptRuntime::Class* DefineClass()
    {
        ScriptRuntime::Class* cls = Detail::DefineGenericClass(
            sizeof...(A) == 1 ? "QuarnEvent`1" : sizeof...(A) == 2 ? "QuarnEvent`2" : sizeof...(A) == 3 ? "QuarnEvent`3" : "QuarnEvent`4",
            ScriptRuntime::ClassOf<QuarnEventBase>(), {Detail::EventArgument<A>::GetClass()...}, sizeof(QuarnEventOf),
            &ScriptRuntime::Detail::ConstructAt<QuarnEventOf>);
        Detail::AddField(cls, "invokeArguments", &QuarnEventOf::invokeArguments);
        return cls;
    }

    Ref<System::Array<System::Object>> invokeArguments;
};
} // namespace QuarnEngine::Events
