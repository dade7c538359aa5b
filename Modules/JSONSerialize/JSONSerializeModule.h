#pragma once
// The JSON serialization module: JSON writing of engine and script objects (Public/JSONWrite.h).
// It keeps no state between renderings, so its callbacks only keep its loaded flag.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_JSONSerialize();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_JSONSerialize();
