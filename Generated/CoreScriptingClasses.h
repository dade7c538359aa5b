// Kept by hand: no tool generates this table. Inputs: the core module's script classes.
#pragma once
// The core module's script class table: handles of the script classes and methods that the engine's
// native code uses, each looked up by name once per load of the script assemblies. The table is
// built on first use and rebuilt at every set-up of the script classes; callers accept null slots.
//
// It holds the rows the engine reads; a generated table must keep these slot names.
//
// Main thread.
#include "Runtime/ScriptingBackend/ScriptingTypes.h"

struct CoreScriptingClasses
{
    // QuarnEngine.Object: the script base of every engine object; its image is the engine core image.
    ScriptingClassPtr object;

    // QuarnEngine.StackTraceUtility.ExtractStringFromExceptionInternal(exception, out message, out
    // stack trace), of "QuarnEngine.CoreModule.dll": the text of a script exception for the log.
    ScriptingMethodPtr stackTraceUtilityExtractStringFromExceptionInternal;

    // The job system's attribute classes (namespaces "Quarn.Collections" and
    // "Quarn.Collections.LowLevel.Unsafe"): job struct validation matches fields and container types
    // against them. Optional: a class that is missing stays null and matches nothing.
    ScriptingClassPtr deallocateOnJobCompletionAttribute;
    ScriptingClassPtr nativeDisableParallelForRestrictionAttribute;
    ScriptingClassPtr readOnlyAttribute;
    ScriptingClassPtr writeOnlyAttribute;
    ScriptingClassPtr nativeContainerAttribute;
    ScriptingClassPtr nativeContainerIsAtomicWriteOnlyAttribute;
    ScriptingClassPtr nativeContainerIsReadOnlyAttribute;
    ScriptingClassPtr nativeContainerNeedsThreadIndexAttribute;
    ScriptingClassPtr nativeContainerSupportsDeallocateOnJobCompletionAttribute;
    ScriptingClassPtr nativeContainerSupportsDeferredConvertListToArray;
    ScriptingClassPtr nativeContainerSupportsMinMaxWriteRestrictionAttribute;
    ScriptingClassPtr nativeDisableContainerSafetyRestrictionAttribute;
    ScriptingClassPtr nativeSetClassTypeToNullOnScheduleAttribute;
    ScriptingClassPtr nativeSetThreadIndexAttribute;
};

CoreScriptingClasses* GetCoreScriptingClasses();
void InitCoreScriptingClasses();
void CleanupCoreScriptingClasses();
