/*
 * Answers questions about script methods by passing them to the runtime's method records, and runs
 * methods through one of three runtime entry points. The queries dereference the method unchecked,
 * so it must not be null. ScriptingMethodInvoke picks the entry point from the form of the
 * arguments first and from the target second.
 */
#include "Runtime/Scripting/Backend/ScriptingMethod.h"

#include "StandIns/ScriptRuntime/Attribute.h"
#include "StandIns/ScriptRuntime/FastInvoke.h"
#include "StandIns/ScriptRuntime/Invoke.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/MethodInfo.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

const char* ScriptingMethodGetName(ScriptingMethodPtr method)
{
    return method->GetName();
}

ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method)
{
    return method->GetClass();
}

int32_t ScriptingMethodGetParamCount(ScriptingMethodPtr method)
{
    return method->GetParamCount();
}

ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int32_t index)
{
    return method->GetParamType(index);
}

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method)
{
    return method->GetReturnType();
}

bool ScriptingMethodIsInstance(ScriptingMethodPtr method)
{
    return method->IsInstance();
}

bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return ScriptRuntime::AttributesContain(method->GetAttributeInfo(), attributeClass);
}

ScriptingMethodPtr ScriptingMethodFromReflectionObject(ScriptingObjectPtr methodObject)
{
    // The type test comes before the view because the object can be of any class; whatever fails
    // it, null included, gives null instead of a misread method pointer.
    if (!ScriptRuntime::Is<System::Reflection::MethodInfo>(methodObject))
        return nullptr;
    return ScriptRuntime::ViewAs<System::Reflection::MethodInfo>(methodObject)->GetRuntimeMethod();
}

ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method)
{
    return ScriptRuntime::ResolveVirtualMethod(object, method);
}

ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr method, ScriptingObjectPtr target, void* valueTarget,
                                         void* const* arguments, int32_t argumentCount,
                                         ScriptingExceptionPtr* exception, bool convertArguments)
{
    // Tested first because here the argument pointers are objects, while both calls below take
    // them as they are. This is also the only path that receives argumentCount: on the others the
    // array must already match the method's parameters.
    if (convertArguments)
        return ScriptRuntime::InvokeMethodWithObjects(
            method, target, valueTarget, reinterpret_cast<System::Object* const*>(arguments), argumentCount, exception);
    // Calls on an object take the fast path. A null target falls through to the general call,
    // which serves static methods and value type methods working on valueTarget.
    if (target != nullptr)
        return ScriptRuntime::InvokeInstanceMethodFast(method, target, arguments, exception);
    return ScriptRuntime::InvokeMethod(method, target, valueTarget, arguments, exception);
}
