#pragma once
// Stands in for the platform's main bundle and its compiled asset catalog on this host. The bundle
// is the application folder (ApplicationBundlePath); a resource "<name>.<type>" is the file of
// that name in the bundle or in a folder of it; the asset catalog's data assets are the files of
// the bundle's "DataAssets" folder, addressed by name ("levels/first" is
// "DataAssets/levels/first"). Left out: localised resources, asset variants by device trait, and
// every other kind of catalog asset. Names from callers never leave the bundle (IsSafeBundleName).
// Threads: any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

constexpr const char* kDataAssetsFolderName = "DataAssets";

// The path of "<name>.<type>" inside folder (a bundle path; null for the main bundle) when that
// file exists; false otherwise. type may be null or empty (no extension).
bool PathForResource(const char* name, const char* type, const char* folder, core::string& path);

// An absolute name, an empty path component, or a "." or ".." component makes the lookup fail.
//
// Whether the name is one this stand-in resolves (relative, no empty, "." or ".." components).
bool IsSafeBundleName(const char* name);

// The data asset of that name, read whole: its bytes, the data the platform hands out.
class DataAsset
{
public:
    // Null when the catalog has no such asset, or it cannot be read (reported once per open).
    static DataAsset* Create(const char* name, MemLabelId label);
    static void Destroy(DataAsset* asset, MemLabelId label);

    const uint8_t* GetData() const { return m_Data.data(); }
    uint64_t GetLength() const { return m_Data.size(); }

    explicit DataAsset(MemLabelId label) : m_Data(label) {}

private:
    dynamic_array<uint8_t> m_Data;
};

// The data asset's length without reading it; false when it is missing.
bool GetDataAssetLength(const char* name, uint64_t& length);
