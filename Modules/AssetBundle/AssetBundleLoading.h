#pragma once
// Opening asset bundle files and unloading bundles. A bundle file is an archive holding one serialized
// file; opening reads the archive (a missing or damaged file is reported by the reader and gives null),
// adds it to the asset-bundle file system, loads every object of its serialized file through the
// persistent manager and returns the AssetBundle object among them. A file cut short, a serialized file
// that does not load, one already loaded or one without an AssetBundle object is refused with one error
// naming the file, and whatever was mounted or loaded is given back. An opened bundle is registered with
// the bundle manager. Main thread.
#include "Modules/AssetBundle/Public/AssetBundleSaveAndLoadHelper.h" // the unload

class AssetBundle;

// Needs the asset-bundle module initialised (its file system) and the persistent manager.
AssetBundle* OpenAssetBundleFile(const char* path);
