#pragma once
// The script classes the behaviour layer tests values and methods against: core-library classes and
// the engine's own script base classes. Looked up once per load of the script assemblies (rebuilt by
// the scripting manager's set-up list), null while no scripting manager has loaded them.
//
// Threads: main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

struct MonoScriptingClasses
{
    ScriptingClassPtr systemObject;
    ScriptingClassPtr iEnumerator; // System.Collections.IEnumerator
    ScriptingClassPtr int32;
    ScriptingClassPtr single;
    ScriptingClassPtr doubleClass;
    ScriptingClassPtr boolean;
    ScriptingClassPtr string;
    ScriptingClassPtr engineObject; // QuarnEngine.Object
};

// The table, built on first use after the script assemblies loaded.
const MonoScriptingClasses& GetMonoScriptingClasses();
