#pragma once
// The terrain module: while initialised it holds the terrain's shared state (node pools, splat names,
// the index cache, property ids, markers) and runs the tree wind in the PreUpdate step "WindUpdate"
// (Modules/Terrain/Public). This build draws no terrain.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_Terrain();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_Terrain();
