#pragma once
// Writes asset bundle files for tests, fuzz seeds and the sample data: an archive ("QuarnFS", stored or
// LZ4 blocks, the header and blocks info first) holding one serialized file, the node "CAB-<bundle name>"
// flagged as a serialized file,
// whose objects are the AssetBundle object (path ID 1, named like the bundle, its container the given
// names with their preload ranges, its dependencies, path flags and scene hashes) and then the given
// objects in order, each by its own transfer with type trees. A script
// component's script asset is referenced where the given table places it, else written into the file
// after the objects. References to objects outside the file are stored as the table places them (the
// file lists the given externals), or null. The objects stay the caller's. Main thread; the object model
// and the asset-bundle module's class must be registered.
#include "Tools/SerializedFileWriter/ObjectDataWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;

enum class BundleCompression : uint32_t
{
    Stored = 0,
    LZ4 = 2,
};

struct AssetBundleDescription
{
    std::string name;
    // The bundle's container: each name with its asset (a prefab's root game object, or any asset; null
    // for a scene's path in a scene bundle). A name is stored lowered when the lookups are case-insensitive.
    std::vector<std::pair<std::string, Object*>> assets;
    // The objects loaded with the n-th asset (its preload range), for the first assets; the rest have none.
    // Objects of other files are stored as externalReferences places them.
    std::vector<std::vector<Object*>> preloads;
    // The names of the bundles this one depends on, in order.
    std::vector<std::string> dependencies;
    // Which name forms are looked up (AssetBundlePathFlags) and whether the layout is explicit: together
    // they decide whether lookups ignore case.
    int32_t pathFlags = 7;
    bool explicitDataLayout = false;
    // The compatibility stamp: 0 makes a bundle the loader refuses as built for an older runtime.
    uint32_t runtimeCompatibility = 1;
    // A bundle of scenes: its assets are the scene paths, and scenes listed here are stored under the hash.
    bool sceneBundle = false;
    std::vector<std::pair<std::string, std::string>> sceneHashes;
    // Further serialized-file nodes of the archive after the bundle's own (a scene's level and shared
    // assets files), each a name and the file's bytes.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extraFiles;
    // The file's objects besides the bundle object, in order (a prefab with its components and children).
    std::vector<Object*> objects;
    // The files the bundle's file lists, and where objects of them are (file index n + 1 for the n-th).
    std::vector<std::string> externals;
    ReferenceTable externalReferences;
    BundleCompression compression = BundleCompression::LZ4;
    uint32_t blockSize = 128 * 1024;
};

// The name of the bundle's one node: "CAB-" and the bundle's name.
std::string BundleNodeName(const std::string& bundleName);

// False, with the reason in *error, when the file cannot be written.
bool WriteAssetBundle(const std::string& path, const AssetBundleDescription& description, std::string* error);
