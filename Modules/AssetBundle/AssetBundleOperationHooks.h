#pragma once
// What the asset-bundle natives need of the loading machinery, which lives in a library above the
// module: queueing a bundle open or an asset load (each completes in the next frame's preloading step),
// their results, and the script object bound to an operation. An operation is an opaque pointer here,
// holding one reference for the caller. The engine's start-up installs them; until then the natives log
// and give null. Main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

class AssetBundle;
class Object;
struct TypeRecord;

struct AssetBundleOperationHooks
{
    // Opens the bundle file at the path when the operation is integrated.
    void* (*loadFromFileAsync)(const char* path) = nullptr;
    // Takes the asset of that name and type out of the bundle when the operation is integrated.
    void* (*loadAssetAsync)(AssetBundle& bundle, const char* name, const TypeRecord* type) = nullptr;
    // The results once the operation is done; null before and for none.
    AssetBundle* (*openedBundle)(void* operation) = nullptr;
    Object* (*loadedAsset)(void* operation) = nullptr;
    // A new script object of the class bound to the operation; the caller's reference passes to it.
    ScriptingObjectPtr (*newRequestObject)(void* operation, ScriptingClassPtr klass) = nullptr;
};

void SetAssetBundleOperationHooks(const AssetBundleOperationHooks* hooks);
// Null until installed.
const AssetBundleOperationHooks* GetAssetBundleOperationHooks();
