#pragma once
// The JSON serialization module: JSON writing of engine and script objects (Public/JSONWrite.h) and JSON
// reading (Public/JSONRead.h). Once the script classes are loaded it registers the script-field table
// of JSON reading (Public/JSONReadCommands.h); its clean-up removes it.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_JSONSerialize();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_JSONSerialize();
