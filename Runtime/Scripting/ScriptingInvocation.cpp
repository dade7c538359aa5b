/*
 * Carries out the parts of a script call that the inline Invoke leaves out: finding the method by
 * name, calls with converted arguments or without a target object, and what follows a thrown
 * exception. The typed variants go through Invoke and turn its null result into false, 0 or null,
 * so only the exception slot tells a failed call from a method that really returned false or 0.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/ScriptingTypes/ScriptingReferenceStore.h"

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr target, const char* methodName)
    : m_Method(ScriptingClassGetMethodByName(ScriptingObjectGetClass(target), methodName, -1))
{
    SetTarget(target);
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : m_Method(ScriptingClassGetMethodByName(klass, methodName, -1))
{
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyFileName, const char* nameSpace, const char* className,
                                         const char* methodName)
{
    // m_Method keeps its null default when the class is not found, so GetMethod shows whether the
    // lookup worked.
    ScriptingClassPtr klass = FindScriptingClassInAssembly(assemblyFileName, nameSpace, className);
    if (klass != nullptr)
        m_Method = ScriptingClassGetMethodByName(klass, methodName, -1);
}

void* const* ScriptingInvocation::GetArgumentPointersForMethod()
{
    // With one argument and a three-parameter method, slots 1 and 2 are set null while GetCount
    // stays 1. A null method counts as zero parameters, so nothing is padded.
    return GetArgumentPointersFor(m_Method != nullptr ? ScriptingMethodGetParamCount(m_Method) : 0);
}

// exception must not be null, since it is read right after the call; Invoke ensures this by
// substituting a local slot.
ScriptingObjectPtr ScriptingInvocation::InvokeGeneral(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = ScriptingMethodInvoke(m_Method, m_Target, m_Target == nullptr ? m_ValueTarget : nullptr,
                                                      GetArgumentPointersForMethod(), GetCount(), exception,
                                                      convertArguments);
    if (*exception == nullptr)
        return result;
    return Thrown(*exception);
}

ScriptingObjectPtr ScriptingInvocation::Thrown(ScriptingExceptionPtr exception)
{
    if (m_LogException)
        ScriptingLogException(exception, m_ContextInstanceID, nullptr, true);
    return nullptr;
}

bool ScriptingInvocation::InvokeBoolean(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (result == nullptr) // also what a thrown exception gives
        return false;
    // The boxed value is read as a bool without a check of its type, so the method must be one
    // that returns bool.
    return *static_cast<const bool*>(ScriptingObjectUnbox(result));
}

int32_t ScriptingInvocation::InvokeInt(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (result == nullptr)
        return 0;
    return *static_cast<const int32_t*>(ScriptingObjectUnbox(result));
}

ScriptingObjectPtr ScriptingInvocation::InvokeObject(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = nullptr;
    ScriptingStoreReference(&result, Invoke(exception, convertArguments));
    return result;
}

bool ScriptingInvocation::CheckMethodAndArguments() const
{
    QUARN_FAIL_RETURN_IF(m_Method == nullptr, false, "Failed to call function because it was null");
    return GetCount() == ScriptingMethodGetParamCount(m_Method);
}

ScriptingObjectPtr ScriptingInvocation::InvokeIfValid(ScriptingExceptionPtr* exception)
{
    // A failed check returns before Invoke, which is what clears the slot, so *exception then
    // keeps its earlier value.
    if (!CheckMethodAndArguments())
        return nullptr;
    ScriptingExceptionPtr local = nullptr;
    return Invoke(exception != nullptr ? exception : &local);
}

int32_t ScriptingInvocation::AdjustArgumentCountToMethod()
{
    const int32_t parameterCount = ScriptingMethodGetParamCount(m_Method);
    // Three arguments for a one-parameter method become one. One argument for a three-parameter
    // method stays one and 3 is returned, so CheckMethodAndArguments can still give false
    // afterwards.
    if (parameterCount < GetCount())
        SetArgumentCount(parameterCount);
    return parameterCount;
}
