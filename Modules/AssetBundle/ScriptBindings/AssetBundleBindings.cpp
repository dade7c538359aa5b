// The natives of the script classes QuarnEngine.AssetBundle, AssetBundleCreateRequest and
// AssetBundleRequest: loading a bundle from memory at once, loading a bundle file as an operation
// opened on a background worker and finished when the preload manager integrates it, taking an asset
// out of a bundle as one that completes once the loading thread's work is integrated, unloading, and
// the operations' results (a bundle request's getter waits for its load). A null or destroyed
// receiver raises ArgumentNullException for "_quarn_self". Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/AssetBundleOperationHooks.h"
#include "Modules/AssetBundle/Generated/AssetBundleScriptingClasses.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"

namespace AssetBundleBindingsCpp
{
[[noreturn]] void RaiseNoReceiver()
{
    ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
}

AssetBundle& BundleOf(ScriptingObjectPtr self)
{
    AssetBundle* bundle = ScriptingObjectWithIntPtrField<AssetBundle>(self).GetPtr();
    if (bundle == nullptr)
        RaiseNoReceiver();
    return *bundle;
}

void* OperationOf(ScriptingObjectPtr self)
{
    void* operation = ScriptingObjectWithIntPtrField<void>(self).GetPtr();
    if (operation == nullptr)
        RaiseNoReceiver();
    return operation;
}

const AssetBundleOperationHooks* Hooks()
{
    const AssetBundleOperationHooks* hooks = GetAssetBundleOperationHooks();
    QUARN_FAIL_RETURN_IF(hooks == nullptr, nullptr, "Asset bundles cannot be loaded before the engine has started.");
    return hooks;
}

ScriptingObjectPtr NewRequest(const AssetBundleOperationHooks& hooks, void* operation, ScriptingClassPtr scriptClass)
{
    return hooks.newRequestObject(operation, scriptClass);
}
} // namespace AssetBundleBindingsCpp

namespace AssetBundleBindings
{
// A CRC of 0 checks nothing; the offset is where the bundle starts in the file.
ScriptingObjectPtr LoadFromFileAsync_Internal(ScriptingStringPtr path, uint32_t crc, uint64_t offset)
{
    using namespace AssetBundleBindingsCpp;
    const AssetBundleOperationHooks* hooks = Hooks();
    if (hooks == nullptr)
        return nullptr;
    const core::string file = path != nullptr ? ScriptingStringToCoreString(path) : core::string(kMemTempAlloc);
    return NewRequest(*hooks, hooks->loadFromFileAsync(file.c_str(), crc, offset),
                      GetAssetBundleScriptingClasses()->assetBundleCreateRequest);
}

ScriptingObjectPtr LoadAssetAsync_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingSystemTypePtr type)
{
    using namespace AssetBundleBindingsCpp;
    AssetBundle& bundle = BundleOf(self);
    if (bundle.IsStreamedSceneAssetBundle())
        ScriptingRaiseInvalidOperationException("This method cannot be used on a streamed scene AssetBundle.");
    const AssetBundleOperationHooks* hooks = Hooks();
    if (hooks == nullptr)
        return nullptr;
    const core::string assetName = ScriptingStringToCoreString(name);
    return NewRequest(*hooks,
                      hooks->loadAssetAsync(bundle.GetInstanceID(), assetName.c_str(), ScriptingClassFromSystemType(type)),
                      GetAssetBundleScriptingClasses()->assetBundleRequest);
}

ScriptingObjectPtr LoadFromMemory_Internal(ScriptingArrayPtr binary, uint32_t crc)
{
    using namespace AssetBundleBindingsCpp;
    const AssetBundleOperationHooks* hooks = Hooks();
    const int32_t length = ScriptingArrayLength(binary);
    if (hooks == nullptr || length == 0)
        return nullptr;
    const void* bytes = ScriptingArrayGetElementAddress(binary, sizeof(uint8_t), 0);
    Object* bundle = hooks->loadFromMemory(bytes, static_cast<size_t>(length), crc);
    return bundle != nullptr ? GetOrCreateScriptingWrapper(bundle) : nullptr;
}

void Unload(ScriptingObjectPtr self, bool unloadAllLoadedObjects)
{
    UnloadAssetBundle(AssetBundleBindingsCpp::BundleOf(self), unloadAllLoadedObjects);
}
} // namespace AssetBundleBindings

namespace AssetBundleCreateRequestBindings
{
ScriptingObjectPtr get_assetBundle(ScriptingObjectPtr self)
{
    void* operation = AssetBundleBindingsCpp::OperationOf(self);
    const AssetBundleOperationHooks* hooks = GetAssetBundleOperationHooks();
    AssetBundle* bundle = hooks != nullptr ? DynamicObjectCast<AssetBundle>(hooks->loadedBundle(operation)) : nullptr;
    return bundle != nullptr ? GetOrCreateScriptingWrapper(bundle) : nullptr;
}
} // namespace AssetBundleCreateRequestBindings

namespace AssetBundleRequestBindings
{
ScriptingObjectPtr get_asset(ScriptingObjectPtr self)
{
    void* operation = AssetBundleBindingsCpp::OperationOf(self);
    const AssetBundleOperationHooks* hooks = GetAssetBundleOperationHooks();
    Object* asset = hooks != nullptr ? hooks->loadedAsset(operation) : nullptr;
    return asset != nullptr ? GetOrCreateScriptingWrapper(asset) : nullptr;
}
} // namespace AssetBundleRequestBindings
