/*
 * Turns an argument type known only at run time into a record class fixed at compile time. A table
 * pairs each supported engine class with a function that makes the matching FixedArgumentCall.
 * CreateFixedObjectCall picks the row that fits the type most closely and passes target, method
 * and value to its maker. A script type without a row of its own therefore shares the record class
 * of an ancestor.
 */
#include "ScriptAPI/Core/Events/FixedArgumentCalls.h"

#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"

namespace QuarnEngine::Events
{
namespace
{
using MakeFn = Ref<EventCallBase> (*)(Ref<QuarnEngine::Object> target, Ref<System::Reflection::MethodInfo> method,
                                      Ref<QuarnEngine::Object> value);

template <class T>
Ref<EventCallBase> MakeFixedCall(Ref<QuarnEngine::Object> target, Ref<System::Reflection::MethodInfo> method,
                                 Ref<QuarnEngine::Object> value)
{
    // A null value has no object to view, so it stays a null pointer and the record passes null.
    T* typed = value.IsNull() ? nullptr : ScriptRuntime::ViewAs<T>(value.GetObject());
    Ref<System::Object> targetObject = Ref<System::Object>::FromObject(target.GetObject());
    return Ref<EventCallBase>::FromObject(
        ScriptRuntime::New<FixedArgumentCall<T*>>(targetObject, method, typed).GetObject());
}

struct FixedForm
{
    // A function instead of a class pointer, so filling the table requests no class record.
    ScriptRuntime::Class* (*cls)();
    MakeFn make;
};

// The deepest base of the argument type among these wins.
const FixedForm kForms[] = {
    {&ScriptRuntime::ClassOf<QuarnEngine::Object>, &MakeFixedCall<QuarnEngine::Object>},
    {&ScriptRuntime::ClassOf<QuarnEngine::Component>, &MakeFixedCall<QuarnEngine::Component>},
    {&ScriptRuntime::ClassOf<QuarnEngine::Behaviour>, &MakeFixedCall<QuarnEngine::Behaviour>},
    {&ScriptRuntime::ClassOf<QuarnEngine::MonoBehaviour>, &MakeFixedCall<QuarnEngine::MonoBehaviour>},
    {&ScriptRuntime::ClassOf<QuarnEngine::ScriptableObject>, &MakeFixedCall<QuarnEngine::ScriptableObject>},
};
} // namespace

Ref<EventCallBase> CreateFixedObjectCall(ScriptRuntime::Class* type, Ref<QuarnEngine::Object> target,
                                         Ref<System::Reflection::MethodInfo> method, Ref<QuarnEngine::Object> value)
{
    const FixedForm* best = nullptr;
    for (const FixedForm& form : kForms)
    {
        ScriptRuntime::Class* cls = form.cls();
        // Depth decides, so row order does not matter. A type derived from MonoBehaviour also
        // matches Object, Component and Behaviour, and the MonoBehaviour row wins.
        if (type->IsSubclassOf(cls, false) && (best == nullptr || cls->GetDepth() > best->cls()->GetDepth()))
            best = &form;
    }
    // Without a matching row the result is a null record, which AddUsableCalls leaves out of the
    // call list.
    return best == nullptr ? Ref<EventCallBase>() : best->make(target, method, value);
}
} // namespace QuarnEngine::Events
