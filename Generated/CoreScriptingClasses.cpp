// Kept by hand: no tool generates this table. Inputs: the core module's script classes.
#include "Generated/CoreScriptingClasses.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>

namespace CoreScriptingClassesCpp
{
CoreScriptingClasses* s_Table = nullptr;
} // namespace CoreScriptingClassesCpp

// The first call builds the table and hands the runtime the set-up and tear-down pair. The pointer
// returned is good until the next clean-up, because a rebuild frees the old table and allocates
// another. Ask again after the script classes are set up anew instead of keeping it.
CoreScriptingClasses* GetCoreScriptingClasses()
{
    if (CoreScriptingClassesCpp::s_Table != nullptr)
        return CoreScriptingClassesCpp::s_Table;
    InitCoreScriptingClasses();
    RegisterScriptingClassesCallbacks(&InitCoreScriptingClasses, &CleanupCoreScriptingClasses);
    return CoreScriptingClassesCpp::s_Table;
}

void InitCoreScriptingClasses()
{
    // This also resets the pointer, so from here until the new table is published there is none to
    // hand out.
    CleanupCoreScriptingClasses(); // a set-up without a tear-down before it must not leak the old table
    CoreScriptingClasses* table = static_cast<CoreScriptingClasses*>(
        AllocateWithLabel(sizeof(CoreScriptingClasses), kMemScriptManager, 8, __FILE__, __LINE__));
    // No constructor runs on this memory, so the zeroing is what makes every slot null. Code that
    // asks for the table while the lookups below are still running reads null from the slots not
    // yet filled, not garbage.
    std::memset(static_cast<void*>(table), 0, sizeof(CoreScriptingClasses));
    // Published before the lookups, so a lookup that logs (and so asks for a stack trace) finds a table.
    CoreScriptingClassesCpp::s_Table = table;
    // These two are required lookups: a class or method that is not found is reported as a failure
    // in the log, and its slot stays null.
    table->object = GetRequiredScriptingClass("QuarnEngine.CoreModule.dll", "QuarnEngine", "Object");
    table->stackTraceUtilityExtractStringFromExceptionInternal = GetRequiredScriptingMethod(
        "QuarnEngine.CoreModule.dll", "QuarnEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal");

    const char* const kModule = "QuarnEngine.CoreModule.dll";
    const char* const kCollections = "Quarn.Collections";
    const char* const kUnsafe = "Quarn.Collections.LowLevel.Unsafe";
    // From here on the lookups are optional: a missing attribute class is no failure and leaves
    // its slot null.
    table->deallocateOnJobCompletionAttribute =
        GetOptionalScriptingClass(kModule, kCollections, "DeallocateOnJobCompletionAttribute");
    table->nativeDisableParallelForRestrictionAttribute =
        GetOptionalScriptingClass(kModule, kCollections, "NativeDisableParallelForRestrictionAttribute");
    table->readOnlyAttribute = GetOptionalScriptingClass(kModule, kCollections, "ReadOnlyAttribute");
    table->writeOnlyAttribute = GetOptionalScriptingClass(kModule, kCollections, "WriteOnlyAttribute");
    table->nativeContainerAttribute = GetOptionalScriptingClass(kModule, kUnsafe, "NativeContainerAttribute");
    table->nativeContainerIsAtomicWriteOnlyAttribute =
        GetOptionalScriptingClass(kModule, kUnsafe, "NativeContainerIsAtomicWriteOnlyAttribute");
    table->nativeContainerIsReadOnlyAttribute =
        GetOptionalScriptingClass(kModule, kUnsafe, "NativeContainerIsReadOnlyAttribute");
    table->nativeContainerNeedsThreadIndexAttribute =
        GetOptionalScriptingClass(kModule, kUnsafe, "NativeContainerNeedsThreadIndexAttribute");
    table->nativeContainerSupportsDeallocateOnJobCompletionAttribute =
        GetOptionalScriptingClass(kModule, kUnsafe, "NativeContainerSupportsDeallocateOnJobCompletionAttribute");
    table->nativeContainerSupportsDeferredConvertListToArray =
        GetOptionalScriptingClass(kModule, kUnsafe, "NativeContainerSupportsDeferredConvertListToArray");
    table->nativeContainerSupportsMinMaxWriteRestrictionAttribute =
        GetOptionalScriptingClass(kModule, kUnsafe, "NativeContainerSupportsMinMaxWriteRestrictionAttribute");
    table->nativeDisableContainerSafetyRestrictionAttribute =
        GetOptionalScriptingClass(kModule, kUnsafe, "NativeDisableContainerSafetyRestrictionAttribute");
    table->nativeSetClassTypeToNullOnScheduleAttribute =
        GetOptionalScriptingClass(kModule, kUnsafe, "NativeSetClassTypeToNullOnScheduleAttribute");
    table->nativeSetThreadIndexAttribute = GetOptionalScriptingClass(kModule, kUnsafe, "NativeSetThreadIndexAttribute");
}

// Runs at tear-down and at the start of every set-up, so it also meets a null pointer, on the very
// first build. Clearing the pointer keeps a second call from freeing the same table twice and
// makes the next request build a new one. The label has to stay the one used for the allocation.
void CleanupCoreScriptingClasses()
{
    FreeWithLabel(CoreScriptingClassesCpp::s_Table, kMemScriptManager);
    CoreScriptingClassesCpp::s_Table = nullptr;
}
