#include "Runtime/Scripting/ScriptingClassIDTable.h"

#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace ScriptingClassIDTableCpp
{
// Indexed by runtime type index; runtime type indices stay below kMaxRuntimeTypeCount.
ScriptingClassPtr s_Classes[kMaxRuntimeTypeCount] = {};
bool s_CleanupRegistered = false;
} // namespace ScriptingClassIDTableCpp

void ClearScriptClassTable()
{
    for (ScriptingClassPtr& klass : ScriptingClassIDTableCpp::s_Classes)
        klass = nullptr;
}

void SetScriptClassOfNativeType(const TypeRecord* type, ScriptingClassPtr klass)
{
    if (type == nullptr || type->typeIndex >= kMaxRuntimeTypeCount)
        return;
    // The classes go with the script class set-up they came from: emptied at its tear-down.
    if (!ScriptingClassIDTableCpp::s_CleanupRegistered)
    {
        ScriptingClassIDTableCpp::s_CleanupRegistered = true;
        RegisterScriptingClassesCallbacks(nullptr, &ClearScriptClassTable);
    }
    ScriptingClassIDTableCpp::s_Classes[type->typeIndex] = klass;
}

ScriptingClassPtr GetScriptClassOfNativeType(const TypeRecord* type)
{
    if (type == nullptr || type->typeIndex >= kMaxRuntimeTypeCount)
        return nullptr;
    return ScriptingClassIDTableCpp::s_Classes[type->typeIndex];
}
