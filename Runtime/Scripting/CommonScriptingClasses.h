#pragma once
// Named lookups of script classes and methods, the table of core-library classes the engine uses
// everywhere (CommonScriptingClasses), and the set-up and tear-down that rebuild the generated script
// class tables and the type proxies around every load of the script assemblies. Engine code never
// looks a class up by name where it uses it: it reads a slot of a table filled through these.
// Main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

// Every slot is null until InitializeCommonScriptingClasses and again after the clean-up. One
// instance, held by the scripting manager.
struct CommonScriptingClasses
{
    ScriptingImagePtr engineCoreImage; // the image of the engine's script class "Object"
    ScriptingClassPtr systemEnum;
    ScriptingClassPtr iEnumerator;
    ScriptingClassPtr systemObject;
    ScriptingClassPtr systemType;
    ScriptingClassPtr valueType;
    ScriptingClassPtr attribute;
    ScriptingClassPtr fixedBufferAttribute;
    ScriptingClassPtr intPtr;
    ScriptingClassPtr uInt16;
    ScriptingClassPtr uInt32;
    ScriptingClassPtr uInt64;
    ScriptingClassPtr int16;
    ScriptingClassPtr int32;
    ScriptingClassPtr int64;
    ScriptingClassPtr boolean;
    ScriptingClassPtr multicastDelegate;
    ScriptingClassPtr attributeUsageAttribute;
    ScriptingClassPtr hashtable;
    ScriptingClassPtr arrayList;
    ScriptingClassPtr dateTime;
    ScriptingClassPtr iDictionary;
    ScriptingClassPtr iList;
    ScriptingClassPtr sByte;
    ScriptingClassPtr byte;
    ScriptingClassPtr charType;
    ScriptingClassPtr string;
    ScriptingClassPtr single;
    ScriptingClassPtr singleArray; // System.Single[], rank 1
    ScriptingClassPtr doubleType;
    ScriptingMethodPtr iEnumeratorMoveNext;
    ScriptingMethodPtr iEnumeratorGetCurrent;
    ScriptingMethodPtr iDisposableDispose;
};
constexpr int kCommonScriptingClassSlotCount = 33;
static_assert(sizeof(CommonScriptingClasses) == kCommonScriptingClassSlotCount * sizeof(void*),
              "every slot is one handle");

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
// A class of the core library; a miss logs "Unable to find corlib type %s.%s".
ScriptingClassPtr GetCorlibScriptingClass(const char* nameSpace, const char* className);
// The first method of that name in a core-library class or its bases; a miss logs
// "Unable to find method %s in corlib %s.%s".
ScriptingMethodPtr GetCorlibScriptingMethod(const char* nameSpace, const char* className, const char* methodName);

// The scripting manager's table; an all-null table while there is no scripting manager.
const CommonScriptingClasses& GetCommonScriptingClasses();

// The exception slot of a generated table's typed call: with the caller's slot the exception is handed
// back unlogged; without one the invocation logs it into `local`, which the caller then drops.
class ScriptingInvocation;
ScriptingExceptionPtr* ScriptingInvocationExceptionSlot(ScriptingInvocation& invocation,
                                                        ScriptingExceptionPtr* exception, ScriptingExceptionPtr* local);

using ScriptingClassesCallback = void (*)();
// Adds each function to its list unless it is there already (at most 128 per list).
void RegisterScriptingClassesCallbacks(ScriptingClassesCallback setup, ScriptingClassesCallback cleanup);
// After the script assemblies loaded: every set-up callback in registration order, the engine core
// image, the core-library classes and methods, then every proxy's resolve function.
void InitializeCommonScriptingClasses(CommonScriptingClasses& table);
// Before a reload and at shutdown: every proxy's release function, every clean-up callback (both in
// registration order), the threads' remembered class user data forgotten, then every slot of the table
// is cleared.
void CleanupCommonScriptingClasses(CommonScriptingClasses& table);
