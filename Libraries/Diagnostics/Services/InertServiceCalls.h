#pragma once
// Calls the game's platform code makes to a native service that this platform does not have: both do
// nothing. Any thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class InertServiceCalls final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(InertServiceCalls, QuarnEngine::MonoBehaviour)

public:
    static void Signal() {}
    static void Send(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<System::Object> value) {}
};
} // namespace OstrevanDiagnostics
