/*
 * Looks up a fixed set of script classes and hands out one static table of them by reference. The
 * first request fills the table and registers Build and Clear as callbacks, which refill or empty
 * that same storage. A kept reference therefore stays valid across a rebuild, while a class
 * pointer copied out of it may not.
 */
#include "Runtime/Mono/MonoScriptingClasses.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"

namespace MonoScriptingClassesCpp
{
MonoScriptingClasses s_Classes{};
bool s_Built = false;

void Build()
{
    ScriptingImagePtr corlib = ScriptingGetCorlib();
    s_Classes.systemObject = ScriptingClassFromName(corlib, "System", "Object");
    s_Classes.iEnumerator = ScriptingClassFromName(corlib, "System.Collections", "IEnumerator");
    s_Classes.int32 = ScriptingClassFromName(corlib, "System", "Int32");
    s_Classes.single = ScriptingClassFromName(corlib, "System", "Single");
    s_Classes.doubleClass = ScriptingClassFromName(corlib, "System", "Double");
    s_Classes.boolean = ScriptingClassFromName(corlib, "System", "Boolean");
    s_Classes.string = ScriptingClassFromName(corlib, "System", "String");
    s_Classes.engineObject = GetOptionalScriptingClass("QuarnEngine.CoreModule.dll", "QuarnEngine", "Object");
    s_Built = true;
}

void Clear()
{
    // Value-initialising sets each pointer to null, and dropping the flag makes the next request
    // look up again.
    s_Classes = MonoScriptingClasses{};
    s_Built = false;
}
} // namespace MonoScriptingClassesCpp

const MonoScriptingClasses& GetMonoScriptingClasses()
{
    using namespace MonoScriptingClassesCpp;
    if (!s_Built)
    {
        Build();
        RegisterScriptingClassesCallbacks(&Build, &Clear);
    }
    return s_Classes;
}
