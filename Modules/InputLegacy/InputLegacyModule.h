#pragma once
// The legacy input module: while initialised it runs the script mouse dispatch
// (SendMouseEvents.DoSendMouseEvents of "QuarnEngine.InputLegacyModule.dll", with 1: cameras rendering
// into a texture are skipped) in the PreUpdate step "SendMouseEvents", in frames that began while the
// world played and only when the build sends mouse messages (Runtime/Input/MouseEventsSwitch.h). A
// script image without the dispatch skips the call, saying so once a start of the module.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_InputLegacy();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_InputLegacy();
// The step's body, as the player loop runs it.
void SendMouseEventsStep();
