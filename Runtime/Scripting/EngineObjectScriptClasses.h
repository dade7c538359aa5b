#pragma once
// The script classes and methods the wrapper layer reads: the script root of engine objects, the
// two bases of script-defined engine objects, and the script side's log handler. Looked up by name
// (optional: a missing class or method stays null) on first use and again at every set-up of the
// script classes; the wrapper layer and the exception log accept null slots.
//
// Main thread.
#include "Runtime/ScriptingBackend/ScriptingTypes.h"

struct EngineObjectScriptClasses
{
    ScriptingClassPtr object;           // QuarnEngine.Object
    ScriptingClassPtr monoBehaviour;    // QuarnEngine.MonoBehaviour
    ScriptingClassPtr scriptableObject; // QuarnEngine.ScriptableObject
    // static bool QuarnEngine.Debug.CallOverridenDebugHandler(Exception, Object): true when a
    // script-side log handler took the exception.
    ScriptingMethodPtr debugCallOverridenDebugHandler;
};

// Never null.
const EngineObjectScriptClasses& GetEngineObjectScriptClasses();
