#pragma once
// The callable records of a script event: one per listener, persistent (made from stored listener
// data) or added at run time. EventCallList keeps them in invocation order. Events run on the thread
// of their caller; only EventCall's add_callback/remove_callback may race (they compare-exchange).
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/MethodInfo.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Events
{
using ScriptRuntime::Ref;

class EventCallBase : public System::Object
{
    SCRIPT_CLASS(EventCallBase, System::Object)

public:
    void Ctor() { System::Object::Ctor(); }
    // A record for a method of a target: both are required.
    void Ctor(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method);

    // Invokes with an argument array (records of arity 0 ignore it).
    virtual void Invoke(Ref<System::Array<System::Object>> args) = 0;
    // Whether the record calls this method of this target: the method is the delegate's identity
    // (the method record or the C++ function it calls), as delegate equality compares it.
    SCRIPT_HIDDEN virtual bool Matches(System::Object* target, const void* method) const = 0;

    // False only for a delegate whose target is an engine object that no longer lives.
    static bool CanInvokeDelegate(Ref<System::Delegate> callback);
    // Null passes; otherwise the value must be an instance of type (ArgumentException).
    SCRIPT_HIDDEN static void CheckArgumentType(ScriptRuntime::Class* type, System::Object* value);
};

// The record without arguments.
class EventCall : public EventCallBase
{
    SCRIPT_CLASS(EventCall, EventCallBase)

public:
    void Ctor(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method);
    void Ctor(Ref<System::Action<>> action);

    void Invoke(Ref<System::Array<System::Object>> args) override;
    SCRIPT_HIDDEN bool Matches(System::Object* target, const void* method) const override;
    void Invoke();

    SCRIPT_EVENT_ACCESSOR void add_callback(Ref<System::Action<>> value);
    SCRIPT_EVENT_ACCESSOR void remove_callback(Ref<System::Action<>> value);

private:
    Ref<System::Action<>> callback;
};

class EventCallList : public System::Object
{
    SCRIPT_CLASS(EventCallList, System::Object)

public:
    void Ctor();

    void AddPersistentCall(Ref<EventCallBase> call);
    void AddRuntimeCall(Ref<EventCallBase> call);
    // Removes every runtime record that calls this method of this target (persistent ones stay).
    SCRIPT_HIDDEN void RemoveRuntimeCalls(System::Object* target, const void* method);
    void ClearPersistentCalls();
    // Persistent records then runtime records; the same list object every time. Rebuilt only after a
    // change, so a listener added or removed while the list is being walked counts from the next build.
    Ref<System::Collections::Generic::List<EventCallBase>> BuildExecutionList();

    SCRIPT_HIDDEN int32_t GetRuntimeCallCount() const { return runtimeCalls->Count(); }
    SCRIPT_HIDDEN int32_t GetPersistentCallCount() const { return persistentCalls->Count(); }

private:
    Ref<System::Collections::Generic::List<EventCallBase>> persistentCalls;
    Ref<System::Collections::Generic::List<EventCallBase>> runtimeCalls;
    Ref<System::Collections::Generic::List<EventCallBase>> executingCalls;
    bool needsRebuild = false;
};
} // namespace QuarnEngine::Events
