/*
 * Fills one static table of script classes and one method on the first request, and registers the
 * same fill and clear functions as script class callbacks. Later requests just return the table by
 * reference.
 */
#include "Runtime/Scripting/EngineObjectScriptClasses.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace EngineObjectScriptClassesCpp
{
EngineObjectScriptClasses s_Classes = {};
bool s_Registered = false;

void Setup()
{
    // "QuarnEngine.dll" also searches the engine's module assemblies.
    const char* const kAssembly = "QuarnEngine.dll";
    s_Classes.object = GetOptionalScriptingClass(kAssembly, "QuarnEngine", "Object");
    s_Classes.monoBehaviour = GetOptionalScriptingClass(kAssembly, "QuarnEngine", "MonoBehaviour");
    s_Classes.scriptableObject = GetOptionalScriptingClass(kAssembly, "QuarnEngine", "ScriptableObject");
    s_Classes.debugCallOverridenDebugHandler =
        GetOptionalScriptingMethod(kAssembly, "QuarnEngine", "Debug", "CallOverridenDebugHandler");
}

void Cleanup()
{
    s_Classes = {};
}
} // namespace EngineObjectScriptClassesCpp

const EngineObjectScriptClasses& GetEngineObjectScriptClasses()
{
    using namespace EngineObjectScriptClassesCpp;
    if (!s_Registered)
    {
        // The flag is not reset by Cleanup, so the callbacks are registered once; after a Cleanup
        // the slots stay null until the next Setup.
        s_Registered = true;
        Setup();
        RegisterScriptingClassesCallbacks(&Setup, &Cleanup);
    }
    return s_Classes;
}
