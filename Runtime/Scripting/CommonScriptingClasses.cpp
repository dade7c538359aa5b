/*
 * Resolves script classes and methods by name, and fills or clears the table of core-library
 * handles around a load of the script assemblies. The required lookups wrap the optional ones and
 * add a log entry; the optional ones follow nested names through the scripting manager, while the
 * corlib ones ask the core library directly. A miss is a null handle and does not stop the
 * filling, so a table can be partly null. Set-up runs the registered callbacks, the table, then
 * the proxies; clean-up releases the proxies first and clears the table last.
 */
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ManagedProxyRegistry.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace CommonScriptingClassesCpp
{
// Filled by the generated tables on their first use, never emptied.
CallbackArray<> s_SetupCallbacks;
CallbackArray<> s_CleanupCallbacks;
// Value-initialised, so its slots are null. Its static lifetime lets GetCommonScriptingClasses
// hand out a reference even with no manager.
const CommonScriptingClasses s_EmptyTable{};

// A null callback is skipped, so a caller may register just one half of a pair. A repeated one
// keeps its first place, so callbacks run in the order of first registration.
void AddUnique(CallbackArray<>& list, ScriptingClassesCallback callback)
{
    if (callback != nullptr && !list.IsRegistered(callback))
        list.Register(callback);
}

void ReportRequiredMiss(const core::string& message)
{
    ErrorString(message.c_str());
}

// Takes a length because the name is a piece of a longer path and is not terminated where it ends.
// It looks one level down only.
ScriptingClassPtr FindNested(ScriptingClassPtr outer, const char* name, size_t length)
{
    dynamic_array<ScriptingClassPtr> nested(kMemTempAlloc);
    ScriptingClassGetNestedTypes(outer, nested);
    for (ScriptingClassPtr inner : nested)
    {
        const char* innerName = ScriptingClassGetName(inner);
        // The lengths have to agree as well: for the piece "Key" of "Map/Key/Part", comparing 3
        // characters alone would also accept a nested class named "KeyList".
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

// For "Map/Key/Part" the manager is asked for "Map"; the loop then takes "Key" with length 3 from
// end - piece, moves past the slash, and takes "Part" with length 4 from strlen, where the missing
// slash ends it.
ScriptingClassPtr GetOptionalScriptingClass(const char* assemblyFileName, const char* nameSpace, const char* classPath)
{
    const char* separator = std::strchr(classPath, '/');
    if (separator == nullptr)
        return FindScriptingClassInAssembly(assemblyFileName, nameSpace, classPath);

    core::string outerName(classPath, static_cast<size_t>(separator - classPath), kMemTempAlloc);
    ScriptingClassPtr current = FindScriptingClassInAssembly(assemblyFileName, nameSpace, outerName.c_str());
    const char* piece = separator + 1;
    // A level that is not found leaves current null, which ends the loop and is also the result;
    // an outer class is never returned in place of a missing inner one.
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
    // Built on the optional lookup, so a missing class gives one entry, about the method, and not
    // a second one about the class.
    ScriptingMethodPtr method = GetOptionalScriptingMethod(assemblyFileName, nameSpace, classPath, methodName);
    if (method == nullptr)
        CommonScriptingClassesCpp::ReportRequiredMiss(
            Format("Unable to find method %s in [%s]%s.%s", methodName, assemblyFileName, nameSpace, classPath));
    return method;
}

ScriptingClassPtr GetCorlibScriptingClass(const char* nameSpace, const char* className)
{
    // Does not go through the scripting manager, so the lookup does not depend on one existing.
    // The name is passed on whole, not split at slashes.
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingGetCorlib(), nameSpace, className);
    if (klass == nullptr)
        CommonScriptingClassesCpp::ReportRequiredMiss(Format("Unable to find corlib type %s.%s", nameSpace, className));
    return klass;
}

ScriptingMethodPtr GetCorlibScriptingMethod(const char* nameSpace, const char* className, const char* methodName)
{
    // Looks the class up directly: through GetCorlibScriptingClass a missing class would be logged
    // twice, once as a type and once as a method.
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingGetCorlib(), nameSpace, className);
    ScriptingMethodPtr method = klass != nullptr ? ScriptingClassGetMethodByName(klass, methodName, -1) : nullptr;
    if (method == nullptr)
        CommonScriptingClassesCpp::ReportRequiredMiss(
            Format("Unable to find method %s in corlib %s.%s", methodName, nameSpace, className));
    return method;
}

const CommonScriptingClasses& GetCommonScriptingClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses() : CommonScriptingClassesCpp::s_EmptyTable;
}

ScriptingExceptionPtr* ScriptingInvocationExceptionSlot(ScriptingInvocation& invocation,
                                                        ScriptingExceptionPtr* exception, ScriptingExceptionPtr* local)
{
    if (exception == nullptr)
        return local;
    // Has to happen before the call is made; otherwise an exception that the caller receives would
    // also be logged.
    invocation.SetLogException(false);
    return exception;
}

void RegisterScriptingClassesCallbacks(ScriptingClassesCallback setup, ScriptingClassesCallback cleanup)
{
    CommonScriptingClassesCpp::AddUnique(CommonScriptingClassesCpp::s_SetupCallbacks, setup);
    CommonScriptingClassesCpp::AddUnique(CommonScriptingClassesCpp::s_CleanupCallbacks, cleanup);
}

void InitializeCommonScriptingClasses(CommonScriptingClasses& table)
{
    // The array re-reads its count at each step: a set-up callback may register further tables.
    CommonScriptingClassesCpp::s_SetupCallbacks.Invoke();

    // Read after the callbacks, since the core module's class table is one of the generated tables
    // that the set-up rebuilds.
    ScriptingClassPtr engineObject = GetCoreScriptingClasses()->object;
    table.engineCoreImage = engineObject != nullptr ? ScriptingClassGetImage(engineObject) : nullptr;

    // This order fixes the order of the log entries when core-library classes are missing.
    table.iEnumerator = GetCorlibScriptingClass("System.Collections", "IEnumerator");
    table.systemObject = GetCorlibScriptingClass("System", "Object");
    table.systemType = GetCorlibScriptingClass("System", "Type");
    table.valueType = GetCorlibScriptingClass("System", "ValueType");
    table.attribute = GetCorlibScriptingClass("System", "Attribute");
    table.string = GetCorlibScriptingClass("System", "String");
    table.int32 = GetCorlibScriptingClass("System", "Int32");
    table.single = GetCorlibScriptingClass("System", "Single");
    table.doubleType = GetCorlibScriptingClass("System", "Double");
    table.sByte = GetCorlibScriptingClass("System", "SByte");
    table.byte = GetCorlibScriptingClass("System", "Byte");
    table.charType = GetCorlibScriptingClass("System", "Char");
    table.intPtr = GetCorlibScriptingClass("System", "IntPtr");
    table.uInt16 = GetCorlibScriptingClass("System", "UInt16");
    table.uInt32 = GetCorlibScriptingClass("System", "UInt32");
    table.uInt64 = GetCorlibScriptingClass("System", "UInt64");
    table.int16 = GetCorlibScriptingClass("System", "Int16");
    table.int64 = GetCorlibScriptingClass("System", "Int64");
    table.boolean = GetCorlibScriptingClass("System", "Boolean");
    table.multicastDelegate = GetCorlibScriptingClass("System", "MulticastDelegate");
    table.attributeUsageAttribute = GetCorlibScriptingClass("System", "AttributeUsageAttribute");
    table.hashtable = GetCorlibScriptingClass("System.Collections", "Hashtable");
    table.arrayList = GetCorlibScriptingClass("System.Collections", "ArrayList");
    table.iList = GetCorlibScriptingClass("System.Collections", "IList");
    table.iDictionary = GetCorlibScriptingClass("System.Collections", "IDictionary");
    table.dateTime = GetCorlibScriptingClass("System", "DateTime");
    table.fixedBufferAttribute = GetCorlibScriptingClass("System.Runtime.CompilerServices", "FixedBufferAttribute");
    // The methods are found from names again, not from the class slots above, so a missing
    // IEnumerator gives three entries: one for its class, one for MoveNext and one for
    // get_Current.
    table.iEnumeratorMoveNext = GetCorlibScriptingMethod("System.Collections", "IEnumerator", "MoveNext");
    table.iEnumeratorGetCurrent = GetCorlibScriptingMethod("System.Collections", "IEnumerator", "get_Current");
    table.iDisposableDispose = GetCorlibScriptingMethod("System", "IDisposable", "Dispose");
    table.systemEnum = GetCorlibScriptingClass("System", "Enum");
    // Derived from the single slot, so it has to follow that assignment; a missing System.Single
    // leaves it null without an entry of its own.
    table.singleArray = table.single != nullptr ? ScriptingClassGetArrayClass(table.single, 1) : nullptr;

    // Last: a proxy's resolve function may read the table and the core module's classes.
    if (ManagedProxyRegistry* proxies = GetManagedProxyRegistry())
        proxies->ResolveAll();
}

void CleanupCommonScriptingClasses(CommonScriptingClasses& table)
{
    // Runs while the table is still filled, so a release function can read the same slots as its
    // resolve function.
    if (ManagedProxyRegistry* proxies = GetManagedProxyRegistry())
        proxies->ReleaseAll();
    // The lists keep their functions, so the next set-up runs the same callbacks without a new
    // registration.
    CommonScriptingClassesCpp::s_CleanupCallbacks.Invoke();
    ScriptingForgetRememberedClassUserData();
    // Assigning a value-initialised table nulls all slots at once, including ones added later. It
    // comes last so that the functions called above still find the handles.
    table = CommonScriptingClasses{};
}
