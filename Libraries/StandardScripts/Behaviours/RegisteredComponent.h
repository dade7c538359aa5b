#pragma once
// RegisteredComponent: a component base whose live instances can be listed by type without a scene
// search. Waking (Register) enters the instance under its own type and every base type down to the
// registry root (excluded: this class unless a subclass names another); tear-down (Unregister) takes it
// out again. The pool may deliver both messages more than once to one object, so each keeps the
// registered state and warns only when the two are out of step; a second tear-down warns, as the audio
// objects' pool relies on, where a second Unregister is silent. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"

namespace Ostrevan
{
class RegisteredComponent : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RegisteredComponent, QuarnEngine::MonoBehaviour)

public:
    using Instances = System::Collections::Generic::List<RegisteredComponent>;

    // Subclasses overriding these call the base first. A second Awake without a tear-down between warns
    // with the object's name and registers nothing.
    virtual void Awake();
    // A tear-down of an instance that is not registered warns with its name and both flags.
    virtual void OnDestroy();

    // A second Register without Unregister between warns with the object's name and changes nothing.
    void Register();
    // An Unregister after an Unregister does nothing; one of an object never registered warns with its
    // name and both flags.
    void Unregister();
    // The type registration stops at (not registered itself); the chain of the object's class must meet it.
    virtual ScriptRuntime::Ref<System::Type> GetRegistryRootType();

    // Every registered instance of the type (its subclasses' too), in registration order; empty when none.
    static ScriptRuntime::Ref<System::Array<RegisteredComponent>> GetAllOfType(ScriptRuntime::Ref<System::Type> type);
    template <class T> static ScriptRuntime::Ref<System::Collections::Generic::List<T>> GetAllOf()
    {
        ScriptRuntime::Ref<System::Array<RegisteredComponent>> all = GetAllOfType(ScriptRuntime::TypeOf<T>());
        auto typed = ScriptRuntime::New<System::Collections::Generic::List<T>>();
        for (int32_t i = 0; i < all->Length(); ++i)
            typed->Add(ScriptRuntime::Cast<T>((*all)[i]));
        return typed;
    }

    // The registered instances of exactly that entry (the type's own and its subclasses'), as an array.
    static ScriptRuntime::Ref<System::Array<RegisteredComponent>> GetAll(ScriptRuntime::Ref<System::Type> type)
    {
        return GetAllOfType(type);
    }
    // Each cast to T (an instance that is not a T raises InvalidCastException).
    template <class T> static ScriptRuntime::Ref<System::Array<T>> GetAll()
    {
        ScriptRuntime::Ref<System::Array<RegisteredComponent>> all = GetAllOfType(ScriptRuntime::TypeOf<T>());
        ScriptRuntime::Ref<System::Array<T>> typed = System::Array<T>::New(all->Length());
        for (int32_t i = 0; i < all->Length(); ++i)
            (*typed)[i] = ScriptRuntime::Cast<T>((*all)[i]);
        return typed;
    }
    template <class T> static int32_t GetCount() { return CountOfType(ScriptRuntime::TypeOf<T>()); }
    static int32_t CountOfType(ScriptRuntime::Ref<System::Type> type);

    bool get_isRegistered() { return isRegistered; }
    bool get_wasUnregistered() { return wasUnregistered; }

private:
    bool isRegistered = false;
    bool wasUnregistered = false;

    SCRIPT_HIDDEN void WarnUnbalanced();

    static inline ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::Type, Instances>> registry;
};
} // namespace Ostrevan
