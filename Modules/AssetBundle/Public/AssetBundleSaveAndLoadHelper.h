#pragma once
// Unloading an asset bundle. The bundle leaves the manager first; then, for each serialized file of its
// archive, what was loaded from the file is destroyed (with unloadAllLoadedObjects: the game objects'
// components added at run time first, then every object of the file) or left alive as objects of no
// file, the bundle object is destroyed, the files are closed, the archive leaves the asset-bundle file
// system, and the file the archive was read from, when the open produced one, is deleted. A bundle
// whose archive is gone already only leaves the manager, with the error "Resource file has already
// been unloaded.". Main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AssetBundle;
class Object;

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);

// A load's output given back: a temporary one deleted, a cached one left to the cache. An output in the
// memory file system holds that file system (acquired when the output was made) until this releases it.
void ReleaseAssetBundleBackingPath(const core::string& path, bool cached);

// What the unload needs of the bundle cache, which lives in a library above the module: a cached
// backing file's in-use mark dropped. Installed by the loads that write the cache; until then a
// cached backing file cannot occur.
using ReleaseCachedBackingFunction = void (*)(const core::string& path);
void SetAssetBundleCachedBackingRelease(ReleaseCachedBackingFunction release);

// Destroys what was loaded of a bundle's file, except one object: the components its game objects were
// given at run time, then the game objects with their components and children, then what is left.
void DestroyObjectsLoadedFromBundle(const dynamic_array<int32_t>& loaded, const Object* except);
