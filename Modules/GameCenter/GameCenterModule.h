#pragma once
// The engine's game service module: the natives of "QuarnEngine.GameCenterModule.dll"'s platform class
// over the game-service plug-in stand-in, and the module's script class table (generated), through
// which results reach the platform's named script methods. It keeps no state of its own, so its
// callbacks only keep its loaded flag.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_GameCenter();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_GameCenter();
