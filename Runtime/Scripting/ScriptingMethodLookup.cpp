/*
 * Finds script methods by name, either through one search on a class or by walking its parent
 * chain, where a null class ends the walk and gives null.
 */
#include "Runtime/Scripting/ScriptingMethodLookup.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"

ScriptingMethodPtr FindScriptMethod(ScriptingClassPtr klass, const char* name)
{
    if (klass == nullptr)
        return nullptr;
    return ScriptingClassGetMethodWithFlags(klass, name, -1, 0);
}

ScriptingMethodPtr FindScriptMethodByNames(const char* assemblyFileName, const char* nameSpace, const char* className,
                                           const char* methodName)
{
    // An unknown class arrives as null, which FindScriptMethod turns into a null method.
    return FindScriptMethod(FindScriptingClassInAssembly(assemblyFileName, nameSpace, className), methodName);
}

ScriptingMethodPtr FindScriptMethodWithFlags(ScriptingClassPtr klass, const char* name, int32_t flags)
{
    for (; klass != nullptr; klass = ScriptingClassGetParent(klass))
    {
        if (ScriptingMethodPtr method = ScriptingClassGetMethodWithFlags(klass, name, -1, flags))
            return method;
        // With flags 9 (8 and 1) the first class is searched once and the walk ends there.
        if ((flags & kScriptingMethodThisClassOnly) != 0)
            return nullptr;
    }
    return nullptr;
}

ScriptingMethodPtr FindScriptMethodBelow(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // The this-class-only flag keeps each search from reaching into base classes, which could
    // return a method of stopClass or above.
    for (; klass != nullptr && klass != stopClass; klass = ScriptingClassGetParent(klass))
        if (ScriptingMethodPtr method = ScriptingClassGetMethodWithFlags(klass, name, -1, kScriptingMethodThisClassOnly))
            return method;
    return nullptr;
}

ScriptingClassPtr SkipGenericClasses(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // The result may be stopClass itself, or null when the chain ends in generic classes.
    while (klass != nullptr && klass != stopClass && ScriptingClassIsGeneric(klass))
        klass = ScriptingClassGetParent(klass);
    return klass;
}
