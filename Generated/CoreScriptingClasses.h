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

    // Serialization of script objects (namespace "QuarnEngine" unless noted; "object" above is the
    // engine-object root): the component and asset bases at which the walk of a class's fields stops,
    // the markers that decide which fields are stored, the callback interface with its two methods,
    // the value classes of the transfer traits rows and the exposed-reference generic. Optional: a
    // missing class is null and matches no field.
    ScriptingClassPtr monoBehaviour;
    ScriptingClassPtr scriptableObject;
    ScriptingClassPtr serializeField;
    ScriptingClassPtr serializePrivateVariables;
    ScriptingClassPtr serializeReference;
    ScriptingClassPtr iSerializationCallbackReceiver;
    ScriptingMethodPtr iSerializationCallbackReceiverOnBeforeSerialize;
    ScriptingMethodPtr iSerializationCallbackReceiverOnAfterDeserialize;
    ScriptingClassPtr vector2;
    ScriptingClassPtr vector2Int;
    ScriptingClassPtr vector3;
    ScriptingClassPtr vector3Int;
    ScriptingClassPtr vector4;
    ScriptingClassPtr quaternion;
    ScriptingClassPtr color;
    ScriptingClassPtr color32;
    ScriptingClassPtr rect;
    ScriptingClassPtr rectInt;
    ScriptingClassPtr bounds;
    ScriptingClassPtr boundsInt;
    ScriptingClassPtr matrix4x4;
    ScriptingClassPtr layerMask;
    ScriptingClassPtr propertyName;
    ScriptingClassPtr sphericalHarmonicsL2; // "QuarnEngine.Rendering"
    ScriptingClassPtr animationCurve;
    ScriptingClassPtr gradient;
    ScriptingClassPtr rectOffset;
    ScriptingClassPtr exposedReference; // "ExposedReference`1"
};

CoreScriptingClasses* GetCoreScriptingClasses();
void InitCoreScriptingClasses();
void CleanupCoreScriptingClasses();
