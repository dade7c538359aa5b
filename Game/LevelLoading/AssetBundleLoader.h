#pragma once
// AssetBundleLoader: one per bundle name, added by the asset bundle manager to its own game object (the manager's
// GetOrCreateLoader is the only way one is made). Its activation loads its bundle once: from the streaming-assets
// folder, or with download set from baseUrl + name through the engine's cached bundle request. Progress is 0 when the
// load starts, the engine's progress while it runs, 1 once the bundle is there; a failed download's error is in Error.
// A loader that ends without a bundle warns (W2, whatever logEvents says) and destroys itself; one with its bundle
// keeps it until it is unloaded or destroyed (scene unload included), which unloads the bundle with every object taken
// from it and takes the loader out of the manager's Loaders. LoadAsset takes one asset out of the bundle, through the
// asset cache when cacheAssets is set (an entry without a value marks an asset whose load is under way). Main thread.
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"
#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
using AssetCallback = System::Action<Ref<QuarnEngine::Object>>;

class AssetBundleLoader final : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(AssetBundleLoader, Ostrevan::TaskBehaviour)

public:
    void Ctor();

    // The activation: I1, the load (hosted by the loader), then W2 and the loader's destruction, or I2.
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;
    // The bundle (with everything taken from it) unloaded, the loader out of Loaders and destroyed; once.
    void Unload();
    void OnDestroy();

    // A routine that gives the callback the asset of that name and type (an engine object of the type, a
    // game object's component for a component type), or null when the bundle has none or is not loaded.
    Ref<System::Collections::IEnumerable> LoadAsset(Ref<System::String> assetName, Ref<System::Type> type,
                                                    Ref<AssetCallback> callback);
    template <class T>
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerable> LoadAsset(Ref<System::String> assetName,
                                                                  Ref<System::Action<Ref<T>>> callback)
    {
        return LoadAsset(assetName, ScriptRuntime::TypeOf<T>(),
                         AssetCallback::FromLambda([callback](Ref<QuarnEngine::Object> asset) {
                             if (!callback.IsNull())
                                 callback->Invoke(ScriptRuntime::As<T>(asset.Get()));
                         }));
    }

    Ref<System::String> get_Error() { return error; }
    void set_Error(Ref<System::String> value) { error = value; }
    float get_Progress() { return progress; }
    void set_Progress(float value) { progress = value; }

    Ref<System::String> bundleName;
    Ref<QuarnEngine::AssetBundle> bundle;
    bool logEvents = true;
    bool cacheAssets = true;
    bool download = false;
    Ref<System::String> baseUrl;
    int32_t version = 0;
    Ref<System::Collections::Generic::Dictionary<System::String, QuarnEngine::Object>> assetCache;
    Ref<System::String> error;
    float progress = 0.0f;

private:
    Ref<System::Collections::IEnumerator> LoadFromStreamingAssets(Ref<System::String> name);
    Ref<System::Collections::IEnumerator> Download(Ref<System::String> name);
    Ref<System::Collections::IEnumerable> LoadAssetSteps(Ref<System::String> assetName, Ref<System::Type> type,
                                                         Ref<AssetCallback> callback);

    bool unloaded = false;
};
} // namespace Brenvik
