#pragma once
// The particle system module: the collision result cache, the pre-mapped geometry buffer
// pools and the twist angle the renderer uses. The pools shut down with their graphics device, so
// the module has nothing to initialise or clean up itself: its callbacks only keep its loaded flag.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_ParticleSystem();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_ParticleSystem();
