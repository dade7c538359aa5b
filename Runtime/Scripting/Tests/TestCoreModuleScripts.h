#pragma once
// Test copies of the engine script API classes the scripting layer calls (a behaviour base with a virtual
// Update over the script API's QuarnEngine.Behaviour), written the way the script API writes its
// classes. Their registration into "QuarnEngine.CoreModule.dll", beside the production QuarnEngine::Object, is
// generated from this header (Tests/Generated/ScriptingTestCoreModule.cpp). The script API (ScriptAPI/) does
// not define these classes, so the tests bring their own.
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/QuarnException.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
// A script component base whose Update is virtual, so the engine's call lands in the override.
class ScriptedBehaviour : public Behaviour
{
    SCRIPT_CLASS(ScriptedBehaviour, Behaviour)

public:
    virtual void Update() {}
};

// The script class of the native test class ScriptedTestComponent (module "Core").
class ScriptedTestComponent : public Object
{
    SCRIPT_CLASS(ScriptedTestComponent, Object)
};

// Named like a native class but not an engine object: never a native type's script class.
class UnexposedTestComponent : public System::Object
{
    SCRIPT_CLASS(UnexposedTestComponent, System::Object)
};

// The last script-side start-up method the scripting manager calls after loading the assemblies (the
// ones before it are the script API's own); it reports its call to the test's hook.
class UnhandledExceptionHandler : public System::Object
{
    SCRIPT_CLASS(UnhandledExceptionHandler, System::Object)

public:
    static void RegisterUECatcher();
    SCRIPT_HIDDEN static inline bool s_Fail = false; // tests: the registration throws
};

// Where the start-up methods report: name and argument (empty for none). Null: nobody listens.
SCRIPT_HIDDEN inline void (*g_OnStartupCall)(const char* name, const char* argument) = nullptr;
} // namespace QuarnEngine

namespace ScriptingTests
{
// The test classes of "QuarnEngine.CoreModule.dll", after QuarnEngine::RegisterCoreModuleScripts().
void RegisterTestCoreModuleScripts();
} // namespace ScriptingTests
