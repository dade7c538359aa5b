#pragma once
// The immediate-mode GUI module: while initialised it is the behaviours' GUI module
// (Runtime/Scripting/BehaviourModuleHooks.h), owns the GUI manager (Modules/IMGUI/GUIManager.h) and the
// displays' GUI states (Modules/IMGUI/GUIState.h), dispatches the queued input events in the PreUpdate
// step "IMGUISendQueuedEvents" and repaints each display through the player's GUI hook; no OnGUI runs
// from the script domain's unload until the scripts are loaded again. Nothing is drawn on this host.
// While initialised it also gives the direct-memory transfer its GUI style row, so that script fields
// of type GUIStyle are stored through their native styles.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_IMGUI();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_IMGUI();
// Installs or removes the GUI style row's provider without the rest of the module: for tools that
// write script data as the player reads it. Takes effect when the transfer tables are next built.
void SetIMGUIStyleRowInstalled(bool installed);
