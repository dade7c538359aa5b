#pragma once
// The web request module's asset-bundle download: a download handler that streams the response into
// a bundle load through the bundle cache.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_QuarnWebRequestAssetBundle();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_QuarnWebRequestAssetBundle();
