// Kept by hand: no tool generates this table. Inputs: the core module's script classes.
#include "Generated/CoreScriptingClasses.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>

namespace CoreScriptingClassesCpp
{
CoreScriptingClasses* s_Table = nullptr;
} // namespace CoreScriptingClassesCpp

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
    CleanupCoreScriptingClasses(); // a set-up without a tear-down before it must not leak the old table
    CoreScriptingClasses* table = static_cast<CoreScriptingClasses*>(
        AllocateWithLabel(sizeof(CoreScriptingClasses), kMemScriptManager, 8, __FILE__, __LINE__));
    std::memset(static_cast<void*>(table), 0, sizeof(CoreScriptingClasses));
    // Published before the lookups, so a lookup that logs (and so asks for a stack trace) finds a table.
    CoreScriptingClassesCpp::s_Table = table;
    table->stackTraceUtilityExtractStringFromExceptionInternal = GetRequiredScriptingMethod(
        "QuarnEngine.CoreModule.dll", "QuarnEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal");
}

void CleanupCoreScriptingClasses()
{
    FreeWithLabel(CoreScriptingClassesCpp::s_Table, kMemScriptManager);
    CoreScriptingClassesCpp::s_Table = nullptr;
}
