#pragma once
// The debug switch the building markers read: its flag, or the editor. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class DebugSwitch final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DebugSwitch, Ostrevan::ExtendedBehaviour)

public:
    // Debug items are always on in the editor.
    bool get_IsActive() { return debugFlag || QuarnEngine::Application::get_isEditor(); }

    bool debugFlag = false;
};
} // namespace Brenvik
