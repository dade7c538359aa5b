#pragma once
// The asset-bundle module: on initialisation it registers its IAssetBundle implementation (so the
// asset-bundle file system can be created with the module's path prefix), on clean-up it
// unregisters it; a loaded flag makes a repeated entry do nothing. Main thread, start-up and shutdown.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_AssetBundle();
