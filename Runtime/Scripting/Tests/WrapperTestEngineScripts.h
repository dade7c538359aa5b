#pragma once
// Test copies of the engine script classes the wrapper tests need beside the script API's
// (QuarnEngine.Object, GameObject, Component, Behaviour, MonoBehaviour, ScriptableObject, Debug): a
// script-side log handler that reports to the test. Registered into "QuarnEngine.CoreModule.dll" from this
// header (Tests/Generated/WrapperTestEngineScripts.cpp).
#include "Runtime/Scripting/Tests/TestCoreModuleScripts.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
// Installed as the logger's handler by the tests; hands each exception to the test's function.
class RecordingLogHandler : public System::Object, public ILogHandler
{
    SCRIPT_CLASS(RecordingLogHandler, System::Object)

public:
    void LogFormat(LogType, ScriptRuntime::Ref<QuarnEngine::Object>, ScriptRuntime::Ref<System::String>,
                   ScriptRuntime::Ref<System::Array<System::Object>>) override
    {
    }
    void LogException(ScriptRuntime::Ref<System::Exception> exception,
                      ScriptRuntime::Ref<QuarnEngine::Object> context) override;
    SCRIPT_HIDDEN static inline void (*s_Handler)(System::Exception* exception, QuarnEngine::Object* context) = nullptr;
};
} // namespace QuarnEngine

namespace WrapperTests
{
void RegisterWrapperTestEngineScripts();
} // namespace WrapperTests
