/*
 * Ties a script call to the player loop: Initialize puts SendMouseEventsStep in the PreUpdate
 * slot, the loop runs it from there, and Cleanup empties the slot. s_Loaded makes a repeated
 * Initialize or Cleanup do nothing, and s_ReportedMissingDispatch keeps the step from logging in
 * each frame.
 */
#include "Modules/InputLegacy/InputLegacyModule.h"

#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Input/Generated/InputLegacyScriptingClasses.h"
#include "Runtime/Input/MouseEventsSwitch.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace InputLegacyModuleCpp
{
// The engine's per-frame call leaves cameras that render into a texture out.
constexpr int32_t kSkipRenderTextureCameras = 1;

bool s_Loaded = false;
bool s_ReportedMissingDispatch = false;

void Initialize()
{
    if (s_Loaded)
        return;
    s_Loaded = true;
    // A restarted module may report a missing dispatch once more.
    s_ReportedMissingDispatch = false;
    GetPlayerLoopStepTable().callbacks[kPreUpdateSendMouseEvents] = &SendMouseEventsStep;
}

void Cleanup()
{
    if (!s_Loaded)
        return;
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    // The slot is cleared only while it still holds this module's step, so a function put there
    // since then stays installed.
    if (table.callbacks[kPreUpdateSendMouseEvents] == &SendMouseEventsStep)
        table.callbacks[kPreUpdateSendMouseEvents] = nullptr;
    s_Loaded = false;
}
} // namespace InputLegacyModuleCpp

void SendMouseEventsStep()
{
    using namespace InputLegacyModuleCpp;
    if (!WasPlayingAtFrameStart() || !GetUsesOnMouseEvents())
        return;
    // Looked up again at each step, so a dispatch that appears later is called without restarting
    // the module.
    if (GetInputLegacyScriptingClasses()->sendMouseEventsDoSendMouseEvents == nullptr)
    {
        if (!s_ReportedMissingDispatch)
            LogString("QuarnEngine.InputLegacyModule.dll has no SendMouseEvents.DoSendMouseEvents: no mouse "
                      "messages are sent");
        s_ReportedMissingDispatch = true;
        return;
    }
    Scripting::QuarnEngine::SendMouseEventsProxy::DoSendMouseEvents(kSkipRenderTextureCameras);
}

bool IsModuleLoaded_InputLegacy()
{
    return InputLegacyModuleCpp::s_Loaded;
}

void RegisterModule_InputLegacy()
{
    ModuleDescription module;
    module.name = "InputLegacy";
    module.initialize = &InputLegacyModuleCpp::Initialize;
    module.cleanup = &InputLegacyModuleCpp::Cleanup;
    RegisterModule(module);
}
