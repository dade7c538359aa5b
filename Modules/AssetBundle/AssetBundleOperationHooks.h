#pragma once
// What the asset-bundle natives and the web request module's bundle download need of the loading
// machinery, which lives in a library above the module: a bundle file's load (opened on a background
// worker, finished when the preload manager integrates it), a download's load fed in pieces into the
// bundle cache or memory, cancel and priority, an asset load out of a bundle, which completes once the
// loading thread's work is integrated, their results, and the script object bound to an operation.
// An operation is an opaque pointer here (its AsyncOperation part, so the asynchronous-operation
// hooks apply to it too), holding one reference for the caller. The engine's start-up installs them;
// until then the natives log and give null. Main thread, but the download feed (the receiving thread).
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

class Object;
struct Hash128;

struct AssetBundleOperationHooks
{
    // A bundle file's load from the offset (the CRC of its data checked unless 0).
    void* (*loadFromFileAsync)(const char* path, uint32_t crc, uint64_t offset) = nullptr;
    // The bundle load's bundle, waiting for the load first; null for none and once it is destroyed.
    Object* (*loadedBundle)(void* operation) = nullptr;
    // Cancels a bundle load not done (a cancelled load logs nothing), or sets its priority (also
    // its converter thread's).
    void (*cancelBundleLoad)(void* operation) = nullptr;
    void (*setBundleLoadPriority)(void* operation, int32_t priority) = nullptr;
    // Queues a load of the bundle's first asset of that name whose script class is klass or derives
    // from it (null for any class).
    void* (*loadAssetAsync)(int32_t bundleInstanceID, const char* assetName, ScriptingClassPtr klass) = nullptr;
    // The asset load's asset, waiting for the queued loads first when it is not done; null for none.
    Object* (*loadedAsset)(void* operation) = nullptr;
    // The bundle of the bytes, loaded at once (the CRC checked unless 0); null, the reason logged.
    Object* (*loadFromMemory)(const void* bytes, size_t size, uint32_t crc) = nullptr;
    // A new script object of the class bound to the operation; the caller's reference passes to it.
    ScriptingObjectPtr (*newRequestObject)(void* operation, ScriptingClassPtr klass) = nullptr;

    // A download's load. With a version it is cached under the URL, the bundle name (the URL's last
    // component when empty) and the version, else converted into memory. It comes with the caller's
    // reference and the feed's, which endDownloadFeed drops; the feeder holds a reference of its own
    // while it feeds (a cancel may drop the feed's first).
    void* (*createDownloadLoad)(const char* url, const char* bundleName, const Hash128* version, uint32_t crc) = nullptr;
    // Before any data: the bundle's entry already cached opened instead (true), no data to be fed.
    bool (*tryLoadFromCache)(void* operation) = nullptr;
    // Each received piece, then the end of the data; false once the load has failed.
    bool (*feedDownload)(void* operation, const void* data, size_t size) = nullptr;
    bool (*finishDownloadData)(void* operation) = nullptr;
    void (*endDownloadFeed)(void* operation) = nullptr;
    // The archive size the incoming header records (0 before it is read).
    uint64_t (*downloadArchiveSize)(void* operation) = nullptr;
    // Main thread, once the data ended: the bundle loaded (a failure logged), or null.
    Object* (*downloadedBundle)(void* operation) = nullptr;
    // The first failure's text; empty while none.
    core::string (*bundleLoadError)(void* operation) = nullptr;
    // Any thread, for a download's holder: the load's progress (0 to 1), whether it is done (failed,
    // or finished), and the release of a reference it holds.
    float (*bundleLoadProgress)(void* operation) = nullptr;
    bool (*bundleLoadDone)(void* operation) = nullptr;
    void (*releaseBundleLoad)(void* operation) = nullptr;
};

void SetAssetBundleOperationHooks(const AssetBundleOperationHooks* hooks);
// Null until installed.
const AssetBundleOperationHooks* GetAssetBundleOperationHooks();
