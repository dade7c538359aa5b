#pragma once
// Opening asset bundle files and unloading bundles. A bundle file is an archive holding the bundle's
// serialized file and, for scenes, each scene's level and shared-assets files; opening reads the archive
// (a missing or damaged file is reported by the reader), mounts it, opens every serialized file (the
// scenes' as streams the bundle owns), loads the bundle's own file and returns its AssetBundle object,
// registered with the bundle manager. A file cut short, a serialized file that does not open, one
// already loaded, one without an AssetBundle object or a bundle stamped incompatible (built for an
// older runtime) gives null with an error naming the file, whatever was mounted or loaded given back.
// Main thread.
#include "Modules/AssetBundle/Public/AssetBundleSaveAndLoadHelper.h" // the unload

class AssetBundle;

// Needs the asset-bundle module initialised (its file system) and the persistent manager.
AssetBundle* OpenAssetBundleFile(const char* path);
