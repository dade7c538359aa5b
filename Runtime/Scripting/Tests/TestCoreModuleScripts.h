#pragma once
// Test copies of the engine script API classes the scripting layer calls (a behaviour base with a virtual
// Update over the script API's QuarnEngine.Behaviour,
// QuarnEngine.QuarnException, QuarnEngine.StackTraceUtility), written the way the script API writes its
// classes. Their registration into "QuarnEngine.CoreModule.dll", beside the production QuarnEngine::Object, is
// generated from this header (Tests/Generated/ScriptingTestCoreModule.cpp). The script API (ScriptAPI/) does
// not define these classes, so the tests bring their own.
#include "ScriptAPI/Behaviour.h"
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

class QuarnException : public System::Exception
{
    SCRIPT_CLASS(QuarnException, System::Exception)
};

class StackTraceUtility : public System::Object
{
    SCRIPT_CLASS(StackTraceUtility, System::Object)

public:
    // The script stack of the calling thread without this method's own frame.
    static ScriptRuntime::Ref<System::String> ExtractStackTrace();
    static void ExtractStringFromExceptionInternal(ScriptRuntime::Ref<System::Object> exception,
                                                   ScriptRuntime::Out<ScriptRuntime::Ref<System::String>> message,
                                                   ScriptRuntime::Out<ScriptRuntime::Ref<System::String>> stackTrace);
    SCRIPT_HIDDEN static inline bool s_FailExtraction = false; // tests: the extractor throws
};
} // namespace QuarnEngine

namespace ScriptingTests
{
// The test classes of "QuarnEngine.CoreModule.dll", after QuarnEngine::RegisterCoreModuleScripts().
void RegisterTestCoreModuleScripts();
} // namespace ScriptingTests
