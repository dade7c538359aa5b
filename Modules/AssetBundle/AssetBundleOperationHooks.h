#pragma once
// What the asset-bundle natives need of the loading machinery, which lives in a library above the
// module: queueing a bundle file's open, which completes in the next frame's preloading step (the
// module hands the open over as a function the operation calls), queueing an asset load out of a
// bundle, which completes once the loading thread's work is integrated, their results, and the script
// object bound to an operation. An operation is an opaque pointer here, holding one reference for the
// caller. The engine's start-up installs them; until then the natives log and give null. Main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

class Object;
struct TypeRecord;

// A load an operation does on the main thread when it is integrated: the object made from the text
// (a file path), the instance ID of the object it starts from (0 for none) and the
// type asked for (null for any); null for none.
using MainThreadObjectLoad = Object* (*)(const char* text, int32_t sourceInstanceID, const TypeRecord* type);

struct AssetBundleOperationHooks
{
    // Queues an operation that calls the load with these arguments when it is integrated.
    void* (*queueLoad)(MainThreadObjectLoad load, const char* text, int32_t sourceInstanceID,
                       const TypeRecord* type) = nullptr;
    // The loaded object once the operation is done; null before, for none, and once it is destroyed.
    Object* (*loadedObject)(void* operation) = nullptr;
    // Queues a load of the bundle's first asset of that name whose script class is klass or derives
    // from it (null for any class).
    void* (*loadAssetAsync)(int32_t bundleInstanceID, const char* assetName, ScriptingClassPtr klass) = nullptr;
    // The asset load's asset, waiting for the queued loads first when it is not done; null for none.
    Object* (*loadedAsset)(void* operation) = nullptr;
    // The bundle of the bytes, loaded at once (the CRC checked unless 0); null, the reason logged.
    Object* (*loadFromMemory)(const void* bytes, size_t size, uint32_t crc) = nullptr;
    // A new script object of the class bound to the operation; the caller's reference passes to it.
    ScriptingObjectPtr (*newRequestObject)(void* operation, ScriptingClassPtr klass) = nullptr;
};

void SetAssetBundleOperationHooks(const AssetBundleOperationHooks* hooks);
// Null until installed.
const AssetBundleOperationHooks* GetAssetBundleOperationHooks();
