#pragma once
// Method lookups the bridge shares. All give null when nothing matches. Flags are those of
// ScriptingClassGetMethodWithFlags (ScriptingClass.h): 1 instance only, 2 static only, 4 no
// parameters, 8 this class only. Main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// Any parameter count, base classes included; a null class gives null.
ScriptingMethodPtr FindScriptMethod(ScriptingClassPtr klass, const char* name);
// The class by assembly, namespace and name (through the scripting manager), then FindScriptMethod.
ScriptingMethodPtr FindScriptMethodByNames(const char* assemblyFileName, const char* nameSpace, const char* className,
                                           const char* methodName);
// The search with the flags on the class; when it finds nothing and flag 8 is clear, the same on
// the parent, and so on up the chain.
ScriptingMethodPtr FindScriptMethodWithFlags(ScriptingClassPtr klass, const char* name, int32_t flags);
// Declared on the class itself, else on each parent in turn, stopping before `stopClass` (which is
// not searched) or at the end of the chain: finds overrides declared below a base class.
ScriptingMethodPtr FindScriptMethodBelow(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
// Walks up while the class is not `stopClass` and is a generic definition; the class where either stops.
ScriptingClassPtr SkipGenericClasses(ScriptingClassPtr klass, ScriptingClassPtr stopClass);
