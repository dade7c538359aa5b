/*
 * Prepares the runtime and its script modules once for the test binary and puts a safe point
 * around each test.
 */
#include "Runtime/Scripting/Backend/Tests/BackendTestScripts.h"

#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"

namespace BackendTestScripts
{
void EnsureRegistered()
{
    // The initializer of a static local runs once, however many tests call this. Its order
    // matters: the runtime starts first, and the engine's module must exist before the test
    // classes that derive from it.
    static const bool s_Registered = []
    {
        ScriptRuntime::Initialize();
        // The binary's scripting environment may have registered the engine's module already.
        if (ScriptRuntime::FindImage("QuarnEngine.CoreModule.dll") == nullptr)
            QuarnEngine::RegisterCoreModuleScripts();
        RegisterTestScripts();
        return true;
    }();
    (void)s_Registered;
}

void ScriptingTest::SetUp()
{
    EnsureRegistered();
    ScriptingReachSafePoint();
}

void ScriptingTest::TearDown()
{
    // The safe point first lets go of the objects kept for the engine, so the collection after it
    // no longer finds them held.
    ScriptingReachSafePoint();
    ScriptingGCCollect();
}
} // namespace BackendTestScripts
