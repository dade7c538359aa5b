/*
 * Turns the engine's asynchronous bundle and asset requests into tasks by yielding until each
 * request reports it is done. An asset request first gets the bundle's shared task from
 * BundleTask, which starts LoadBundleAsync and through it the file load, then asks the resulting
 * LoadedBundle for the asset. Sharing rests on two maps: bundle tasks by name for the whole
 * process, and assets by name within each LoadedBundle.
 */
#include "Libraries/StandardScripts/Bundles/StreamingAssetBundles.h"

#include "ScriptAPI/AssetBundle/AssetBundleCreateRequest.h"
#include "ScriptAPI/AssetBundle/AssetBundleRequest.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Ostrevan
{
namespace StreamingAssetBundlesCpp
{
using System::Threading::Tasks::Task;
using Assets = System::Collections::Generic::Dictionary<System::String, QuarnEngine::Object>;

std::string Utf8(const ScriptRuntime::Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}
} // namespace StreamingAssetBundlesCpp

// Both containers must exist before LoadObjectAsync runs with caching on, as it uses them without
// a null test.
void LoadedBundle::Ctor()
{
    System::Object::Ctor();
    Assets = ScriptRuntime::New<StreamingAssetBundlesCpp::Assets>();
    m_FailedAssets = ScriptRuntime::New<System::Collections::Generic::HashSet<System::String>>();
}

ScriptRuntime::Ref<System::Threading::Tasks::Task<QuarnEngine::Object>>
LoadedBundle::LoadObjectAsync(Ref<System::String> name, Ref<System::Type> type)
{
    using StreamingAssetBundlesCpp::Task;
    // Counted by the frame, so the object outlives every wait of the body.
    Ref<LoadedBundle> self(this);
    Ref<QuarnEngine::Object> asset;
    // The key is the name alone: on a hit the type argument is not looked at, and the asset found
    // by the first request is returned.
    if (self->CacheAssets && self->Assets->ContainsKey(name))
    {
        // A null value alone cannot tell a load under way from one that found nothing; the name's
        // presence in m_FailedAssets marks the second and ends the wait.
        while (self->Assets->get_Item(name).IsNull() && !self->m_FailedAssets->Contains(name))
            co_await Task<>::Yield();
        asset = self->Assets->get_Item(name);
    }
    else
    {
        // The null placeholder goes in before the first wait, so a request for the same name
        // arriving meanwhile finds the key and waits above instead of starting its own load.
        if (self->CacheAssets)
            self->Assets->set_Item(name, nullptr);
        if (self->Bundle.IsNull())
            ScriptRuntime::ThrowNullReference("The bundle of this LoadedBundle did not load.");
        Ref<QuarnEngine::AssetBundleRequest> request = self->Bundle->LoadAssetAsync(name, type);
        if (request.IsNull())
            ScriptRuntime::ThrowNullReference("The bundle gave no request for the asset.");
        while (!request->get_isDone())
            co_await Task<>::Yield();
        asset = request->get_asset();
        if (self->CacheAssets)
        {
            // No wait separates the two updates, so a waiting request never sees the finished null
            // without its failure mark.
            self->Assets->set_Item(name, asset);
            if (asset.IsNull())
                self->m_FailedAssets->Add(name);
        }
    }
    // Cached failures pass here too, so each request for a missing asset logs, not just the one
    // that loaded.
    if (asset.IsNull())
        QuarnEngine::Debug::LogError(System::String::FromUtf8(
            "The bundle " + StreamingAssetBundlesCpp::Utf8(self->Bundle.IsNull() ? nullptr : self->Bundle->get_name()) +
            " has no asset " + StreamingAssetBundlesCpp::Utf8(name) + " of the class asked for."));
    co_return asset;
}

ScriptRuntime::Ref<System::String> StreamingAssetBundles::get_BasePath()
{
    return System::String::Concat(QuarnEngine::Application::get_streamingAssetsPath().Get(), SCRIPT_STR(kFolderSuffix).Get());
}

ScriptRuntime::Ref<System::Threading::Tasks::Task<LoadedBundle>>
StreamingAssetBundles::BundleTask(Ref<System::String> bundleName)
{
    if (BundleTasks.IsNull())
        BundleTasks = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, Task<LoadedBundle>>>();
    Ref<Task<LoadedBundle>> task;
    if (!BundleTasks->TryGetValue(bundleName, ScriptRuntime::Out(task)))
    {
        // The task is stored rather than its result, so a request made while the file is still
        // loading gets the same task and no second load starts.
        task = LoadBundleAsync(bundleName);
        BundleTasks->set_Item(bundleName, task);
    }
    return task;
}

ScriptRuntime::Ref<System::Threading::Tasks::Task<LoadedBundle>>
StreamingAssetBundles::LoadBundleAsync(Ref<System::String> bundleName)
{
    const std::string name = StreamingAssetBundlesCpp::Utf8(bundleName);
    QuarnEngine::Debug::Log(System::String::FromUtf8("Loading the asset bundle " + name));
    Ref<QuarnEngine::AssetBundle> bundle = co_await LoadBundleFileAsync(bundleName);
    if (bundle.IsNull())
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8("The asset bundle " + name + " did not load"));
    else
        QuarnEngine::Debug::Log(System::String::FromUtf8("Loaded the asset bundle " + name));
    // CacheAssets starts false, so assets are kept only after a caller sets it. The object is
    // shared by everyone using this bundle name, and so is that setting.
    Ref<LoadedBundle> loaded = ScriptRuntime::New<LoadedBundle>();
    loaded->Bundle = bundle;
    co_return loaded;
}

ScriptRuntime::Ref<System::Threading::Tasks::Task<QuarnEngine::AssetBundle>>
StreamingAssetBundles::LoadBundleFileAsync(Ref<System::String> bundleName)
{
    using StreamingAssetBundlesCpp::Task;
    // With a streaming folder of "/data/assets" and the name "ui", the path is "/data/assets/ui";
    // the name goes in unchanged, so it may contain subfolders.
    Ref<QuarnEngine::AssetBundleCreateRequest> request =
        QuarnEngine::AssetBundle::LoadFromFileAsync_Internal(System::String::Concat(get_BasePath().Get(), bundleName.Get()), 0, 0);
    if (request.IsNull())
        ScriptRuntime::ThrowNullReference("The engine gave no request for the bundle file.");
    while (!request->get_isDone())
        co_await Task<>::Yield();
    // Read only once the request is done; a null result is passed on for LoadBundleAsync to log
    // and wrap.
    co_return request->get_assetBundle();
}
} // namespace Ostrevan
