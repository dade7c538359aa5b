#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Logging/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/ScriptingClass.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace CommonScriptingClassesCpp
{
// Filled by the generated tables on their first use, never emptied.
dynamic_array<ScriptingClassesCallback> s_SetupCallbacks(kMemScriptManager);
dynamic_array<ScriptingClassesCallback> s_CleanupCallbacks(kMemScriptManager);

void AddUnique(dynamic_array<ScriptingClassesCallback>& list, ScriptingClassesCallback callback)
{
    if (callback == nullptr)
        return;
    for (ScriptingClassesCallback existing : list)
    {
        if (existing == callback)
            return;
    }
    list.push_back(callback);
}

void ReportRequiredMiss(const core::string& message)
{
    ErrorString(message.c_str());
}

ScriptingClassPtr FindNested(ScriptingClassPtr outer, const char* name, size_t length)
{
    dynamic_array<ScriptingClassPtr> nested(kMemTempAlloc);
    ScriptingClassGetNestedTypes(outer, nested);
    for (ScriptingClassPtr inner : nested)
    {
        const char* innerName = ScriptingClassGetName(inner);
        if (std::strlen(innerName) == length && std::strncmp(innerName, name, length) == 0)
            return inner;
    }
    return nullptr;
}
} // namespace CommonScriptingClassesCpp

ScriptingClassPtr FindScriptingClassInAssembly(const char* assemblyFileName, const char* nameSpace,
                                               const char* className)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    return manager->FindClassInAssembly(assemblyFileName, nameSpace, className);
}

ScriptingClassPtr GetOptionalScriptingClass(const char* assemblyFileName, const char* nameSpace, const char* classPath)
{
    const char* separator = std::strchr(classPath, '/');
    if (separator == nullptr)
        return FindScriptingClassInAssembly(assemblyFileName, nameSpace, classPath);

    core::string outerName(classPath, static_cast<size_t>(separator - classPath), kMemTempAlloc);
    ScriptingClassPtr current = FindScriptingClassInAssembly(assemblyFileName, nameSpace, outerName.c_str());
    const char* piece = separator + 1;
    while (current != nullptr)
    {
        const char* end = std::strchr(piece, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - piece) : std::strlen(piece);
        current = CommonScriptingClassesCpp::FindNested(current, piece, length);
        if (end == nullptr)
            break;
        piece = end + 1;
    }
    return current;
}

ScriptingClassPtr GetRequiredScriptingClass(const char* assemblyFileName, const char* nameSpace, const char* classPath)
{
    ScriptingClassPtr klass = GetOptionalScriptingClass(assemblyFileName, nameSpace, classPath);
    if (klass == nullptr)
        CommonScriptingClassesCpp::ReportRequiredMiss(
            Format("Unable to find type [%s]%s.%s", assemblyFileName, nameSpace, classPath));
    return klass;
}

ScriptingMethodPtr GetOptionalScriptingMethod(const char* assemblyFileName, const char* nameSpace,
                                              const char* classPath, const char* methodName)
{
    ScriptingClassPtr klass = GetOptionalScriptingClass(assemblyFileName, nameSpace, classPath);
    return klass != nullptr ? ScriptingClassGetMethodByName(klass, methodName, -1) : nullptr;
}

ScriptingMethodPtr GetRequiredScriptingMethod(const char* assemblyFileName, const char* nameSpace,
                                              const char* classPath, const char* methodName)
{
    ScriptingMethodPtr method = GetOptionalScriptingMethod(assemblyFileName, nameSpace, classPath, methodName);
    if (method == nullptr)
        CommonScriptingClassesCpp::ReportRequiredMiss(
            Format("Unable to find method %s in [%s]%s.%s", methodName, assemblyFileName, nameSpace, classPath));
    return method;
}

void RegisterScriptingClassesCallbacks(ScriptingClassesCallback setup, ScriptingClassesCallback cleanup)
{
    CommonScriptingClassesCpp::AddUnique(CommonScriptingClassesCpp::s_SetupCallbacks, setup);
    CommonScriptingClassesCpp::AddUnique(CommonScriptingClassesCpp::s_CleanupCallbacks, cleanup);
}

void InitializeCommonScriptingClasses()
{
    // By index: a set-up callback may register further tables while the list runs.
    for (size_t i = 0; i < CommonScriptingClassesCpp::s_SetupCallbacks.size(); ++i)
        CommonScriptingClassesCpp::s_SetupCallbacks[i]();
}

void CleanupCommonScriptingClasses()
{
    for (size_t i = 0; i < CommonScriptingClassesCpp::s_CleanupCallbacks.size(); ++i)
        CommonScriptingClassesCpp::s_CleanupCallbacks[i]();
}
