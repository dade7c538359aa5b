#include "Libraries/StandardScripts/Dispatch/MessageDispatch.h"

#include "ScriptAPI/MonoBehaviour.h"
#include "ScriptAPI/Transform.h"

namespace Ostrevan
{
namespace
{
// Invoke with no arguments takes an empty array; one serves every call.
ScriptRuntime::Ref<System::Array<System::Object>> NoArguments()
{
    static ScriptRuntime::Ref<System::Array<System::Object>> s_Empty = System::Array<System::Object>::New(0);
    return s_Empty;
}
} // namespace

void MessageDispatch::InvokeMethod(Ref<System::Object> target, Ref<System::String> methodName, Ref<Arguments> args)
{
    InvokeMethodWith(target, methodName, args, kLookupFlags);
}

void MessageDispatch::InvokeMethodWith(Ref<System::Object> target, Ref<System::String> methodName, Ref<Arguments> args,
                                       System::Reflection::BindingFlags flags)
{
    if (target.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<Arguments> arguments = args.IsNull() ? NoArguments() : args;
    for (Ref<System::Type> type = target->GetType(); !type.IsNull(); type = type->get_BaseType())
    {
        Ref<System::Reflection::MethodInfo> method = type->GetMethod(methodName, flags);
        if (method.IsNull())
            continue;
        try
        {
            method->Invoke(target, arguments);
        }
        catch (const ScriptRuntime::ManagedException& raised)
        {
            // The called method's own exception leaves as it was raised, not wrapped by the invocation.
            if (raised.Is<System::Reflection::TargetInvocationException>() && raised.Get()->GetInnerException())
                ScriptRuntime::Raise(raised.Get()->GetInnerException());
            throw;
        }
        return;
    }
}

void MessageDispatch::InvokeMethod(Ref<System::Object> target, Ref<System::String> methodName)
{
    InvokeMethod(target, methodName, Ref<Arguments>());
}

void MessageDispatch::SendToEach(Ref<System::Array<QuarnEngine::Component>> behaviours, Ref<System::String> methodName,
                                 bool includeDisabled, Ref<Arguments> args)
{
    for (int32_t i = 0; i < behaviours->Length(); ++i)
    {
        Ref<QuarnEngine::MonoBehaviour> behaviour = ScriptRuntime::Cast<QuarnEngine::MonoBehaviour>((*behaviours)[i].Get());
        if (!includeDisabled && !behaviour->get_isActiveAndEnabled())
            continue;
        InvokeMethod(behaviour, methodName, args);
    }
}

void MessageDispatch::SendToComponents(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeDisabled,
                                       Ref<Arguments> args)
{
    if (gameObject.IsNull())
        ScriptRuntime::ThrowNullReference();
    SendToEach(gameObject->GetComponents(ScriptRuntime::TypeOf<QuarnEngine::MonoBehaviour>()), methodName,
               includeDisabled, args);
}

void MessageDispatch::SendToComponents(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeDisabled)
{
    SendToComponents(gameObject, methodName, includeDisabled, Ref<Arguments>());
}

void MessageDispatch::SendToComponents(Ref<Component> component, Ref<System::String> methodName, bool includeDisabled,
                                       Ref<Arguments> args)
{
    SendToComponents(component->get_gameObject(), methodName, includeDisabled, args);
}

void MessageDispatch::SendToComponents(Ref<Component> component, Ref<System::String> methodName, bool includeDisabled)
{
    SendToComponents(component->get_gameObject(), methodName, includeDisabled, Ref<Arguments>());
}

void MessageDispatch::SendToHierarchy(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeInactive,
                                      Ref<Arguments> args)
{
    if (gameObject.IsNull())
        ScriptRuntime::ThrowNullReference();
    SendToEach(gameObject->GetComponentsInChildren(ScriptRuntime::TypeOf<QuarnEngine::MonoBehaviour>(), includeInactive),
               methodName, includeInactive, args);
}

void MessageDispatch::SendToHierarchy(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeInactive)
{
    SendToHierarchy(gameObject, methodName, includeInactive, Ref<Arguments>());
}

void MessageDispatch::SendToHierarchy(Ref<Component> component, Ref<System::String> methodName, bool includeInactive,
                                      Ref<Arguments> args)
{
    SendToHierarchy(component->get_gameObject(), methodName, includeInactive, args);
}

void MessageDispatch::SendToHierarchy(Ref<Component> component, Ref<System::String> methodName, bool includeInactive)
{
    SendToHierarchy(component->get_gameObject(), methodName, includeInactive, Ref<Arguments>());
}

void MessageDispatch::SendUpwards(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeDisabled,
                                  Ref<Arguments> args)
{
    if (gameObject.IsNull())
        ScriptRuntime::ThrowNullReference();
    for (Ref<QuarnEngine::Transform> level = gameObject->get_transform(); level; level = level->get_parent())
        SendToComponents(level->get_gameObject(), methodName, includeDisabled, args);
}

void MessageDispatch::SendUpwards(Ref<Component> component, Ref<System::String> methodName, bool includeDisabled,
                                  Ref<Arguments> args)
{
    SendUpwards(component->get_gameObject(), methodName, includeDisabled, args);
}
} // namespace Ostrevan
