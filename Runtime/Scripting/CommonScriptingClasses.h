#pragma once
// Named lookups of script classes and methods, and the set-up and tear-down lists that rebuild the
// generated script class tables around every load of the script assemblies. Engine code never looks
// a class up by name where it uses it: it reads a slot of a generated table filled through these.
// Main thread.
//
// The table of common classes itself (core-library classes, the engine core image) and the
// proxies' resolve and release passes belong to the managed proxy registry, which this build lacks.
#include "Runtime/ScriptingBackend/ScriptingTypes.h"

// The class by assembly file name, namespace and name, through the scripting manager (null while
// there is none, and for an assembly that is not loaded).
ScriptingClassPtr FindScriptingClassInAssembly(const char* assemblyFileName, const char* nameSpace,
                                               const char* className);
// classPath may name nested classes, outer name first, joined by "/".
ScriptingClassPtr GetOptionalScriptingClass(const char* assemblyFileName, const char* nameSpace, const char* classPath);
// The same; a miss logs "Unable to find type [%s]%s.%s".
ScriptingClassPtr GetRequiredScriptingClass(const char* assemblyFileName, const char* nameSpace, const char* classPath);
ScriptingMethodPtr GetOptionalScriptingMethod(const char* assemblyFileName, const char* nameSpace,
                                              const char* classPath, const char* methodName);
// The same; a miss logs "Unable to find method %s in [%s]%s.%s".
ScriptingMethodPtr GetRequiredScriptingMethod(const char* assemblyFileName, const char* nameSpace,
                                              const char* classPath, const char* methodName);

using ScriptingClassesCallback = void (*)();
// Adds each function to its list unless it is there already.
void RegisterScriptingClassesCallbacks(ScriptingClassesCallback setup, ScriptingClassesCallback cleanup);
// Runs every set-up callback in registration order (after the script assemblies loaded).
void InitializeCommonScriptingClasses();
// Runs every clean-up callback in registration order (before a reload and at shutdown).
void CleanupCommonScriptingClasses();
