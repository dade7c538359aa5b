#pragma once
// Method queries and the raw invocation of the runtime access layer. Engine code calls script
// methods through ScriptingInvocation (Runtime/Scripting), which is the only caller of
// ScriptingMethodInvoke. Any thread attached to the runtime.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

const char* ScriptingMethodGetName(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method);
int32_t ScriptingMethodGetParamCount(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int32_t index); // null past the end
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
bool ScriptingMethodIsInstance(ScriptingMethodPtr method); // false for static methods
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
// The method a reflection object stands for (what a delegate's Method property returns); null for
// null and for an object that is no method reflection object.
ScriptingMethodPtr ScriptingMethodFromReflectionObject(ScriptingObjectPtr methodObject);
// The override of method that the object's class uses (the method itself when it is not virtual).
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);

// Calls method on target (null for static methods), or, for a method of a value type with a null
// target, on the value at valueTarget. arguments: one pointer per argument. With convertArguments
// the pointers are argument objects that the runtime converts to the parameter types itself.
// A script exception never leaves: it is stored in *exception (cleared first) and the result is
// null. Returns the result object (boxed for value results; null for void methods). The result and
// the exception stay valid until the calling thread's next safe point.
ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr method, ScriptingObjectPtr target, void* valueTarget,
                                         void* const* arguments, int32_t argumentCount,
                                         ScriptingExceptionPtr* exception, bool convertArguments);
