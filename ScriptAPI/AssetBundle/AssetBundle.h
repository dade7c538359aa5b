#pragma once
// QuarnEngine.AssetBundle: the script face of an opened asset bundle. LoadFromFileAsync opens a bundle
// file on a background worker as an operation done once the preloading step integrates it (a stepped
// frame finishes it first, so it is done in the next frame; its bundle null when the file is missing
// or damaged, the reason logged); LoadAssetAsync takes a named asset of a class out of it as an operation
// that completes once the loading thread's work is integrated;
// Unload destroys the bundle (with true also every object loaded from it). A destroyed bundle raises
// ArgumentNullException for "_quarn_self". Main thread.
#include "ScriptAPI/Core/Object.h"

#include <cstdint>

namespace QuarnEngine
{
class AssetBundleCreateRequest;
class AssetBundleRequest;

class AssetBundle final : public Object
{
    SCRIPT_CLASS(AssetBundle, Object)

public:
    // The bundle of the bytes, loaded at once (its CRC checked unless 0); null for no bytes or a failed
    // load, the reason logged.
    static ScriptRuntime::Ref<AssetBundle> LoadFromMemory(ScriptRuntime::Ref<System::Array<uint8_t>> binary);
    static ScriptRuntime::Ref<AssetBundle> LoadFromMemory(ScriptRuntime::Ref<System::Array<uint8_t>> binary, uint32_t crc);
    static ScriptRuntime::Ref<AssetBundle> LoadFromMemory_Internal(ScriptRuntime::Ref<System::Array<uint8_t>> binary,
                                                                   uint32_t crc);
    static ScriptRuntime::Ref<AssetBundleCreateRequest> LoadFromFileAsync(ScriptRuntime::Ref<System::String> path);
    static ScriptRuntime::Ref<AssetBundleCreateRequest> LoadFromFileAsync_Internal(ScriptRuntime::Ref<System::String> path,
                                                                                   uint32_t crc, uint64_t offset);
    // A null name or type raises NullReferenceException, an empty name ArgumentException (before the type
    // is looked at).
    ScriptRuntime::Ref<AssetBundleRequest> LoadAssetAsync(ScriptRuntime::Ref<System::String> name,
                                                          ScriptRuntime::Ref<System::Type> type);
    ScriptRuntime::Ref<AssetBundleRequest> LoadAssetAsync_Internal(ScriptRuntime::Ref<System::String> name,
                                                                   ScriptRuntime::Ref<System::Type> type);
    void Unload(bool unloadAllLoadedObjects);
};
} // namespace QuarnEngine
