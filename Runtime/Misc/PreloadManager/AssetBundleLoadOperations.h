#pragma once
// The preload-manager operations behind the asset-bundle natives: opening a bundle file and taking one
// asset out of a bundle. Both must complete in the next frame (the preloading step waits for them), so a
// script sees the result exactly one frame after it asked; the work happens when the main thread
// integrates them. Results are kept as instance IDs and resolved when asked for, so an operation never
// holds an object that was destroyed since.
//
// Threads: Perform on the loading thread (nothing to do there); the rest on the main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/PreloadManager/PreloadManagerOperation.h"

#include <cstdint>

class AssetBundle;
struct TypeRecord;

class LoadAssetBundleOperation : public PreloadManagerOperation
{
public:
    // Queued in the preload manager and returned with the caller's reference.
    static LoadAssetBundleOperation* Create(const char* path);

    void Perform() override {}
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() override { return true; }
    core::string GetDebugName() override { return m_Path; }
    // Null until done, when the file did not open, or when the bundle is gone since.
    AssetBundle* GetBundle();

private:
    LoadAssetBundleOperation(MemLabelId label, const char* path) : PreloadManagerOperation(label), m_Path(path, label) {}

    core::string m_Path;
    int32_t m_BundleInstanceID = 0;
};

class LoadBundleAssetOperation : public PreloadManagerOperation
{
public:
    static LoadBundleAssetOperation* Create(AssetBundle& bundle, const char* name, const TypeRecord* type);

    void Perform() override {}
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() override { return true; }
    core::string GetDebugName() override { return m_Name; }
    // Null until done, when the bundle has no such asset or was unloaded first, or when it is gone since.
    Object* GetAsset();

private:
    LoadBundleAssetOperation(MemLabelId label, int32_t bundleInstanceID, const char* name, const TypeRecord* type)
        : PreloadManagerOperation(label), m_BundleInstanceID(bundleInstanceID), m_Name(name, label), m_Type(type)
    {
    }

    int32_t m_BundleInstanceID;
    core::string m_Name;
    const TypeRecord* m_Type;
    int32_t m_AssetInstanceID = 0;
};
