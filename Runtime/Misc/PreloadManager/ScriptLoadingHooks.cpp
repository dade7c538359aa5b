/*
 * Fills two constant tables of captureless lambdas during static initialisation, and the install
 * call at the end passes their addresses to the lower modules. An operation travels through these
 * tables as an untyped pointer to its AsyncOperation part, and the lambdas that take one back cast
 * it to that base before going down to a bundle or asset class. A creating hook hands its caller
 * an operation, which the caller later gives back through one of the release hooks. Queries,
 * feeding and script-object binding in between work on that same pointer.
 */
#include "Runtime/Misc/PreloadManager/ScriptLoadingHooks.h"

#include "Modules/AssetBundle/AssetBundleOperationHooks.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Export/AsyncOperationHooks.h"
#include "Runtime/Export/SceneScriptEvents.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadAssetOperation.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Misc/PreloadManager/LoadResourceOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Misc/PreloadManager/SceneLoading.h"
#include "Runtime/Misc/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/Misc/WebRequestAsyncOperation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

namespace ScriptLoadingHooksCpp
{
// A void pointer may only be cast back to the pointer type it was made from, so this fits pointers
// stored as AsyncOperation. Storing a derived pointer directly could give a different address if
// the base is not at offset zero.
AsyncOperation* Cast(void* operation)
{
    return static_cast<AsyncOperation*>(operation);
}

// The lambda runs once and its result is copied into a constant with static lifetime, so a module
// may keep the address for as long as the program runs.
const AsyncOperationHooks s_Hooks = [] {
    AsyncOperationHooks hooks;
    hooks.loadSceneAsync = [](const char* name, int32_t buildIndex, int32_t scriptMode, int32_t localPhysicsMode,
                              bool mustCompleteNextFrame) -> void* {
        // The assignment to a base pointer does the upcast while the compiler still knows the
        // derived type. Returning the load's result straight as a void pointer would skip that
        // adjustment. A refused load stays null through the conversion.
        AsyncOperation* operation =
            LoadSceneAsyncNameIndex(name, buildIndex, scriptMode, localPhysicsMode, mustCompleteNextFrame);
        return operation;
    };
    hooks.unloadUnusedAssets = []() -> void* {
        AsyncOperation* operation = UnloadUnusedAssetsOperation::Create(true, false);
        return operation;
    };
    hooks.loadResourceAsync = [](const char* path, ScriptingClassPtr klass) -> void* {
        // A class no native type stands for (an interface) still loads the path's first asset; the
        // script side picks the object of the class from what is loaded.
        const TypeRecord* type = FindNativeTypeForScriptClass(klass);
        return LoadResourceOperation::Create(path, type != nullptr ? type : Object::GetTypeStatic());
    };
    hooks.isDone = [](void* operation) { return Cast(operation)->IsDone(); };
    hooks.getProgress = [](void* operation) { return Cast(operation)->GetProgress(); };
    hooks.attachScriptObject = [](void* operation, ScriptingObjectPtr object) {
        Cast(operation)->SetScriptObject(object);
    };
    hooks.detachScriptObject = [](void* operation) { Cast(operation)->ReleaseScriptObject(); };
    hooks.releaseReference = [](void* operation) { Cast(operation)->Release(); };
    hooks.getBuiltinResource = [](ScriptingClassPtr klass, const char* path, ScriptingExceptionPtr* exception) {
        // The temporary string lives until the call returns, so the callee must not keep a pointer
        // into it.
        return GetBuiltinResourceForScript(klass, core::string(path, kMemTempAlloc), exception);
    };
    return hooks;
}();

// Goes down in two steps, first to the base the pointer was stored as and then to the bundle
// class. Neither step is checked, so passing another kind of operation is undefined behaviour.
AssetBundleLoadFromAsyncOperation* BundleLoad(void* operation)
{
    return static_cast<AssetBundleLoadFromAsyncOperation*>(Cast(operation));
}

AssetBundleLoadFromStreamAsyncOperation* StreamLoad(void* operation)
{
    return static_cast<AssetBundleLoadFromStreamAsyncOperation*>(Cast(operation));
}

const AssetBundleOperationHooks s_BundleHooks = [] {
    AssetBundleOperationHooks hooks;
    hooks.loadFromFileAsync = [](const char* path, uint32_t crc, uint64_t offset) -> void* {
        AsyncOperation* operation = AssetBundleLoadFromFileAsyncOperation::LoadFromFileAsync(path, crc, offset);
        return operation;
    };
    hooks.loadedBundle = [](void* operation) -> Object* { return BundleLoad(operation)->WaitForBundle(); };
    hooks.cancelBundleLoad = [](void* operation) { BundleLoad(operation)->Cancel(); };
    hooks.setBundleLoadPriority = [](void* operation, int32_t priority) { BundleLoad(operation)->SetPriority(priority); };
    hooks.createDownloadLoad = [](const char* url, const char* bundleName, const Hash128* version,
                                  uint32_t crc) -> void* {
        AsyncOperation* operation = nullptr;
        // The version decides the kind of load. With one given, it is dereferenced and the cache
        // operation gets the address and bundle name. With null, the memory operation is created
        // from the checksum alone, and the address and name are not used.
        if (version != nullptr)
            operation = AssetBundleLoadFromCacheAsyncOperation::Create(url, bundleName, *version, crc);
        else
            operation = AssetBundleLoadFromMemoryAsyncOperation::Create(crc);
        return operation;
    };
    hooks.tryLoadFromCache = [](void* operation) { return StreamLoad(operation)->TryLoadFromCache(); };
    hooks.feedDownload = [](void* operation, const void* data, size_t size) {
        return StreamLoad(operation)->FeedChunk(data, size);
    };
    hooks.finishDownloadData = [](void* operation) { return StreamLoad(operation)->FinishConversion(); };
    hooks.endDownloadFeed = [](void* operation) { StreamLoad(operation)->EndFeeding(); };
    hooks.downloadArchiveSize = [](void* operation) { return StreamLoad(operation)->GetArchiveSize(); };
    hooks.downloadedBundle = [](void* operation) -> Object* { return StreamLoad(operation)->FinishDownload(); };
    hooks.bundleLoadError = [](void* operation) { return BundleLoad(operation)->GetErrorMessage(); };
    hooks.bundleLoadProgress = [](void* operation) { return BundleLoad(operation)->GetProgress(); };
    hooks.bundleLoadDone = [](void* operation) { return BundleLoad(operation)->IsDone(); };
    hooks.releaseBundleLoad = [](void* operation) { Cast(operation)->Release(); };
    // Handed out as the operation's AsyncOperation part, as every other operation is.
    hooks.loadAssetAsync = [](int32_t bundleInstanceID, const char* assetName, ScriptingClassPtr klass) -> void* {
        AsyncOperation* operation = AssetBundleLoadAssetOperation::Create(
            bundleInstanceID, assetName, AssetTypeFilter::ForScriptClass(klass), false);
        return operation;
    };
    hooks.loadedAsset = [](void* operation) {
        // The cast is unchecked, so only an operation made by loadAssetAsync belongs here.
        return static_cast<AssetBundleLoadAssetOperation*>(Cast(operation))->GetAsset();
    };
    hooks.loadFromMemory = [](const void* bytes, size_t size, uint32_t crc) -> Object* {
        return AssetBundleLoadFromMemoryAsyncOperation::LoadFromMemory(bytes, size, crc);
    };
    // Bound as the other operations' script objects are, by the operation itself, so that the bundle's
    // requests do not depend on the natives' hooks (which tests replace).
    hooks.newRequestObject = [](void* operation, ScriptingClassPtr klass) -> ScriptingObjectPtr {
        // A null class and a failed allocation both leave the object null and share the failure
        // path below.
        ScriptingObjectPtr object = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
        if (object == nullptr)
        {
            // On failure the hook gives up the caller's reference itself. After a null result the
            // caller must neither release the operation nor use it again.
            Cast(operation)->Release();
            return nullptr;
        }
        // The script object stores the same base-part pointer that the hooks above expect, so it
        // can be passed back to them unchanged. It is set before the operation is bound to the
        // object, so the object is never bound without its native pointer.
        ScriptingObjectWithIntPtrField<void>(object).SetPtr(operation);
        Cast(operation)->SetScriptObject(object);
        return object;
    };
    return hooks;
}();
} // namespace ScriptLoadingHooksCpp

void InstallScriptLoadingHooks()
{
    SetAsyncOperationHooks(&ScriptLoadingHooksCpp::s_Hooks);
    SetAssetBundleOperationHooks(&ScriptLoadingHooksCpp::s_BundleHooks);
    SetAssetBundlePreloadSorter(&SortPreloadList);
    InstallWebRequestOperationHooks();
    RegisterSceneScriptEvents();
}
