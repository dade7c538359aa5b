#pragma once
// The image conversion module: textures encoded as image files (ImageConversionCore.h) and image files
// loaded into textures (ImageConversion.h). It keeps no state between calls, so its callbacks only keep
// its loaded flag.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_ImageConversion();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_ImageConversion();
