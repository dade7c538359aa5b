#pragma once
// Test copies of the engine script classes the wrapper tests need beside the script API's
// (QuarnEngine.Object, GameObject, Component, Behaviour, MonoBehaviour, ScriptableObject): the script
// side's log handler. Registered into "QuarnEngine.CoreModule.dll" from this
// header (Tests/Generated/WrapperTestEngineScripts.cpp).
#include "Runtime/Scripting/Tests/TestCoreModuleScripts.h"
#include "ScriptAPI/GameObject.h"
#include "ScriptAPI/MonoBehaviour.h"
#include "ScriptAPI/ScriptableObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class Debug : public System::Object
{
    SCRIPT_CLASS(Debug, System::Object)

public:
    // Hands the exception to the test's handler; false without one.
    static bool CallOverridenDebugHandler(ScriptRuntime::Ref<System::Exception> exception,
                                          ScriptRuntime::Ref<QuarnEngine::Object> context);
    // Tests: the script-side handler; null answers false.
    SCRIPT_HIDDEN static inline bool (*s_Handler)(System::Exception* exception, QuarnEngine::Object* context) = nullptr;
};
} // namespace QuarnEngine

namespace WrapperTests
{
void RegisterWrapperTestEngineScripts();
} // namespace WrapperTests
