#pragma once
// The web request module: requests with their headers, handlers, step pipeline and transports.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_QuarnWebRequest();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_QuarnWebRequest();
