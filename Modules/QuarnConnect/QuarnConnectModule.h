#pragma once
// The online-services settings module: the settings manager (QuarnConnectSettings.h) and the stored
// analytics user identifier. It keeps no state of its own, so its callbacks only keep its loaded flag.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_QuarnConnect();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_QuarnConnect();
