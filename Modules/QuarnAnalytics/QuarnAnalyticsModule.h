#pragma once
// The engine's analytics module: the natives of "QuarnEngine.QuarnAnalyticsModule.dll"'s service class and
// custom event data, over the analytics service. Its initialise makes the analytics session service
// and then the analytics service, its clean-up destroys them in the reverse order.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_QuarnAnalytics();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_QuarnAnalytics();
