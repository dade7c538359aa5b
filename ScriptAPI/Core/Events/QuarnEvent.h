#pragma once
// Script events: stored (persistent) listeners and listeners script code adds at run time, invoked
// in that order. QuarnEvent takes no arguments; GenericEvents.h holds the forms with one to four.
#include "ScriptAPI/Core/Events/PersistentListeners.h"

#include <initializer_list>

namespace QuarnEngine::Events
{
class SCRIPT_ATTR(Serializable) QuarnEventBase : public System::Object,
                                                 public QuarnEngine::ISerializationCallbackReceiver
{
    SCRIPT_CLASS(QuarnEventBase, System::Object)

public:
    void Ctor();

    Ref<System::String> ToString() override;
    // The method of that name on the target that takes the event's own arguments.
    virtual Ref<System::Reflection::MethodInfo> FindMethodForName(Ref<System::String> name,
                                                                  Ref<System::Object> targetObject) = 0;
    // A record of the event's own arity for a method of a target.
    virtual Ref<EventCallBase> CreateCall(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method) = 0;

    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override { MarkPersistentDirty(); }

    void AddCall(Ref<EventCallBase> call);
    SCRIPT_HIDDEN void RemoveListener(System::Object* target, const void* method);
    void MarkPersistentDirty();
    void RebuildPersistentIfDirty();
    Ref<System::Collections::Generic::List<EventCallBase>> PrepareCalls();

    // The method a stored listener calls, by its mode; null when none fits.
    Ref<System::Reflection::MethodInfo> ResolveMethod(Ref<PersistentListener> listener);
    // The type a stored object argument must have: the named type, else the engine object type.
    SCRIPT_HIDDEN static ScriptRuntime::Class* ResolveObjectArgumentType(Ref<ListenerArguments> arguments);
    SCRIPT_HIDDEN static const ScriptRuntime::Method* FindCompatibleMethod(
        System::Object* target, System::String* name, std::initializer_list<ScriptRuntime::Class*> argumentTypes);
    static Ref<EventCallBase> CreateObjectCall(Ref<QuarnEngine::Object> target,
                                               Ref<System::Reflection::MethodInfo> method,
                                               Ref<ListenerArguments> arguments);

    SCRIPT_HIDDEN Ref<EventCallList> GetCallList() const { return calls; }
    SCRIPT_HIDDEN Ref<PersistentListenerGroup> GetPersistentListeners() const { return persistentListeners; }

private:
    Ref<EventCallList> calls;
    SCRIPT_ATTR(SerializeField) Ref<PersistentListenerGroup> persistentListeners;
    bool persistentDirty = false;
};

class SCRIPT_ATTR(Serializable) QuarnEvent : public QuarnEventBase
{
    SCRIPT_CLASS(QuarnEvent, QuarnEventBase)

public:
    void AddListener(Ref<System::Action<>> call);
    void RemoveListener(Ref<System::Action<>> call);
    Ref<System::Reflection::MethodInfo> FindMethodForName(Ref<System::String> name,
                                                          Ref<System::Object> targetObject) override;
    Ref<EventCallBase> CreateCall(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method) override;
    void Invoke();

private:
    Ref<System::Array<System::Object>> invokeArguments;
};
} // namespace QuarnEngine::Events
