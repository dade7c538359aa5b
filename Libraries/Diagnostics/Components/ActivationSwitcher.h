#pragma once
// ActivationSwitcher: picks a scene's variant when it starts: every object of deactivate is switched off,
// then every object of activate on, each in order. A missing element stops the switch there with a
// NullReferenceException. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace OstrevanDiagnostics
{
class ActivationSwitcher final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ActivationSwitcher, QuarnEngine::MonoBehaviour)

public:
    void Start();

    ScriptRuntime::Ref<System::Array<QuarnEngine::GameObject>> deactivate;
    ScriptRuntime::Ref<System::Array<QuarnEngine::GameObject>> activate;
};
} // namespace OstrevanDiagnostics
