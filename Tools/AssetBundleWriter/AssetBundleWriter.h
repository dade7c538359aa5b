#pragma once
// Writes asset bundle files for tests, fuzz seeds and the sample data: an archive ("QuarnFS", stored or
// LZ4 blocks, the header and blocks info first) holding one serialized file, the node "CAB-<bundle name>"
// flagged as a serialized file,
// whose objects are the AssetBundle object (path ID 1, named like the bundle, its container the given
// names) and then the given objects in order, each by its own transfer with type trees. A script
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
    // The bundle's container: each name with its asset (a prefab's root game object, or any asset).
    std::vector<std::pair<std::string, Object*>> assets;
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
