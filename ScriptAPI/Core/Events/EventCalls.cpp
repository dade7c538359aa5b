/*
 * Holds the callbacks of script events and gathers them for invoking. An EventCall wraps one
 * delegate field, built from a target and method or from a ready action, and runs it unless its
 * target is an engine object without a native pointer. EventCallList keeps persistent and runtime
 * calls apart and merges them, on request, into one execution list. Each change to either source
 * list sets needsRebuild, which the next BuildExecutionList clears.
 */
#include "ScriptAPI/Core/Events/EventCalls.h"

namespace QuarnEngine::Events
{
using System::Collections::Generic::List;

void EventCallBase::Ctor(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method)
{
    System::Object::Ctor();
    if (target.IsNull())
        ScriptRuntime::ThrowArgumentNull("target");
    if (method.IsNull())
        ScriptRuntime::ThrowArgumentNull("method");
}

bool EventCallBase::CanInvokeDelegate(Ref<System::Delegate> callback)
{
    System::Object* target = callback->GetTarget();
    // No target, as with a static method, means there is no object whose state could block the
    // call.
    if (target == nullptr)
        return true;
    // An engine object can outlive its native side; the null cached pointer then makes Invoke skip
    // the callback silently.
    if (QuarnEngine::Object* engineObject = ScriptRuntime::As<QuarnEngine::Object>(target).Get())
        return engineObject->GetCachedPtr() != nullptr;
    return true;
}

void EventCallBase::CheckArgumentType(ScriptRuntime::Class* type, System::Object* value)
{
    // Null is accepted whatever type is expected, since it has no class to compare.
    if (value == nullptr || value->GetClass()->IsSubclassOf(type))
        return;
    std::string message = "Passed argument 'args' is of the wrong type. Type:";
    message += value->GetClass()->GetFullName();
    message += " Expected:";
    message += type->GetFullName();
    ScriptRuntime::ThrowArgument(message);
}

void EventCall::Ctor(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method)
{
    EventCallBase::Ctor(target, method);
    add_callback(System::Action<>::FromMethod(target.Get(), method->GetRuntimeMethod()));
}

void EventCall::Ctor(Ref<System::Action<>> action)
{
    EventCallBase::Ctor();
    add_callback(action);
}

namespace
{
// Event accessors may run on several threads at once: combine into a fresh delegate and publish it
// only if nobody replaced the field meanwhile, else retry over what the other thread stored.
template <class Update> void UpdateCallbackAtomically(Ref<System::Action<>>& field, Update update)
{
    Ref<System::Action<>> current = field.LoadAtomic();
    for (;;)
    {
        Ref<System::Action<>> updated = Ref<System::Action<>>::FromObject(update(current.Get()).GetObject());
        Ref<System::Action<>> seen = field.CompareExchange(updated, current);
        // The exchange took effect only if the field still held current. Example: two threads add
        // A and B to an empty field; A is stored first, the second thread sees A instead of null
        // and retries, giving A then B.
        if (seen.GetObject() == current.GetObject())
            return;
        current = std::move(seen);
    }
}
} // namespace

void EventCall::add_callback(Ref<System::Action<>> value)
{
    UpdateCallbackAtomically(callback, [&value](System::Delegate* current)
                             { return System::Delegate::Combine(current, value.Get()); });
}

void EventCall::remove_callback(Ref<System::Action<>> value)
{
    UpdateCallbackAtomically(callback, [&value](System::Delegate* current)
                             { return System::Delegate::Remove(current, value.Get()); });
}

void EventCall::Invoke(Ref<System::Array<System::Object>>)
{
    Invoke();
}

void EventCall::Invoke()
{
    if (CanInvokeDelegate(callback))
        callback->Invoke();
}

bool EventCall::Matches(System::Object* target, const void* method) const
{
    // Both must agree, the target by address and the method by its identity, so the same method on
    // another object does not match.
    return callback->GetTarget() == target && callback->GetIdentity() == method;
}

void EventCallList::Ctor()
{
    System::Object::Ctor();
    persistentCalls = ScriptRuntime::New<List<EventCallBase>>();
    runtimeCalls = ScriptRuntime::New<List<EventCallBase>>();
    executingCalls = ScriptRuntime::New<List<EventCallBase>>();
    needsRebuild = true;
}

void EventCallList::AddPersistentCall(Ref<EventCallBase> call)
{
    persistentCalls->Add(call);
    needsRebuild = true;
}

void EventCallList::AddRuntimeCall(Ref<EventCallBase> call)
{
    runtimeCalls->Add(call);
    needsRebuild = true;
}

void EventCallList::RemoveRuntimeCalls(System::Object* target, const void* method)
{
    Ref<List<EventCallBase>> matched = ScriptRuntime::New<List<EventCallBase>>();
    for (int32_t i = 0; i < runtimeCalls->Count(); ++i)
    {
        Ref<EventCallBase> call = (*runtimeCalls)[i];
        if (call->Matches(target, method))
            matched->Add(call);
    }
    // One pass keeping what did not match (a record added twice goes with both entries).
    Ref<List<EventCallBase>> kept = ScriptRuntime::New<List<EventCallBase>>();
    for (int32_t i = 0; i < runtimeCalls->Count(); ++i)
        if (!matched->Contains((*runtimeCalls)[i]))
            kept->Add((*runtimeCalls)[i]);
    // The old list is replaced, not edited; the order of the remaining calls is kept.
    runtimeCalls = kept;
    needsRebuild = true;
}

void EventCallList::ClearPersistentCalls()
{
    persistentCalls->Clear();
    needsRebuild = true;
}

Ref<List<EventCallBase>> EventCallList::BuildExecutionList()
{
    if (needsRebuild)
    {
        // Refilled in place: a caller still holding the list from an earlier build sees it change.
        executingCalls->Clear();
        for (int32_t i = 0; i < persistentCalls->Count(); ++i)
            executingCalls->Add((*persistentCalls)[i]);
        // Runtime calls come after the persistent ones, each group in the order added.
        for (int32_t i = 0; i < runtimeCalls->Count(); ++i)
            executingCalls->Add((*runtimeCalls)[i]);
        needsRebuild = false;
    }
    return executingCalls;
}
} // namespace QuarnEngine::Events
