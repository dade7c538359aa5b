#pragma once
// The immediate-mode GUI module: while initialised it is the behaviours' GUI module
// (Runtime/Scripting/BehaviourModuleHooks.h), which runs a behaviour's OnGUI for each pass. Nothing is
// drawn on this host; the script side records each GUI call (ScriptAPI/Core/GUIRecording.h).

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_IMGUI();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_IMGUI();
