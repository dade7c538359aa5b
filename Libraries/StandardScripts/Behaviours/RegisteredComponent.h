#pragma once
// RegisteredComponent: a component base whose live instances can be listed by type without a scene
// search. Waking enters the instance under its own type and every base type down to this class
// (excluded); tear-down takes it out again. The pool may deliver both messages more than once to one
// object, so each keeps the registered state and warns only when the two are out of step. Main thread.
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

    bool get_isRegistered() { return isRegistered; }
    bool get_wasUnregistered() { return wasUnregistered; }

private:
    bool isRegistered = false;
    bool wasUnregistered = false;

    static inline ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::Type, Instances>> registry;
};
} // namespace Ostrevan
