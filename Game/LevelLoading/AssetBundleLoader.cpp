/*
 * Loads one bundle in a routine, hands out its assets and takes it down again. RunRoutine starts
 * one of two load routines, waits while it runs and then judges the outcome by whether the bundle
 * field is filled. Both load routines publish their progress through change notices, one a frame.
 * Asset requests share the cache, so several at once for the same name lead to one engine request.
 * Unload and OnDestroy lead to each other, and the unloaded flag ends that circle.
 */
#include "Game/LevelLoading/AssetBundleLoader.h"

#include "Game/LevelLoading/AssetBundleManager.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/AssetBundle/AssetBundleCreateRequest.h"
#include "ScriptAPI/AssetBundle/AssetBundleRequest.h"
#include "ScriptAPI/AssetBundle/CachedBundleRequest.h"
#include "ScriptAPI/Core/Application.h"

#include <string>

namespace Brenvik
{
using QuarnEngine::AssetBundle;
using AssetCache = System::Collections::Generic::Dictionary<System::String, QuarnEngine::Object>;

namespace AssetBundleLoaderCpp
{
std::string LoaderText(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}
} // namespace AssetBundleLoaderCpp
using AssetBundleLoaderCpp::LoaderText;

void AssetBundleLoader::Ctor()
{
    assetCache = ScriptRuntime::New<AssetCache>();
    Ostrevan::TaskBehaviour::Ctor();
}

Ref<System::Collections::IEnumerator> AssetBundleLoader::RunRoutine(int32_t)
{
    if (logEvents)
        AssetBundleManager::LogEvent("loading " + LoaderText(bundleName));
    Ref<Ostrevan::RoutineHandle> load = StartRoutine(download ? Download(bundleName) : LoadFromStreamingAssets(bundleName));
    while (load->get_Status() == Ostrevan::kStatusRunning)
        co_yield nullptr;
    // The field decides and not the routine's status, because a failed download returns early like
    // a routine that has finished normally.
    if (!bundle)
    {
        // The error is set by Download alone, so a failed load from the folder is reported without
        // a reason.
        AssetBundleManager::LogEvent(LoaderText(bundleName) + " did not load" + (error.IsNull() ? "" : ": " + LoaderText(error)), true);
        QuarnEngine::Object::Destroy(Ref<QuarnEngine::Object>(this));
        co_return;
    }
    if (logEvents)
        AssetBundleManager::LogEvent(LoaderText(bundleName) + " loaded");
}

Ref<System::Collections::IEnumerator> AssetBundleLoader::LoadFromStreamingAssets(Ref<System::String> name)
{
    Ref<System::String> path = System::String::Concat(
        System::String::Concat(QuarnEngine::Application::get_streamingAssetsPath().Get(),
                               System::String::FromUtf8(AssetBundleManager::PathSeparator).Get())
            .Get(),
        name.Get());
    Ref<QuarnEngine::AssetBundleCreateRequest> request = AssetBundle::LoadFromFileAsync(path);
    set_Progress(0.0f);
    NotifyChanged();
    while (!request->get_isDone())
    {
        set_Progress(request->get_progress());
        NotifyChanged();
        co_yield nullptr;
    }
    // Progress and bundle are both set before the notice, so a listener that sees 1 can read the
    // result at once.
    set_Progress(1.0f);
    bundle = request->get_assetBundle();
    NotifyChanged();
}

Ref<System::Collections::IEnumerator> AssetBundleLoader::Download(Ref<System::String> name)
{
    // The two parts are joined as they are, so baseUrl has to bring its own closing separator.
    Ref<QuarnEngine::CachedBundleRequest> request =
        ScriptRuntime::New<QuarnEngine::CachedBundleRequest>(System::String::Concat(baseUrl.Get(), name.Get()), version);
    set_Progress(0.0f);
    NotifyChanged();
    // An error ends the wait as well, even if the request does not report itself done.
    while (!request->get_isDone() && System::String::IsNullOrEmpty(request->get_error().Get()))
    {
        set_Progress(request->get_progress());
        NotifyChanged();
        co_yield nullptr;
    }
    // The error is published before the early return, which leaves the bundle empty and the
    // progress below the final 1.
    set_Error(request->get_error());
    NotifyChanged();
    if (!System::String::IsNullOrEmpty(error.Get()))
        co_return;
    set_Progress(1.0f);
    bundle = request->get_assetBundle();
    NotifyChanged();
}

void AssetBundleLoader::Unload()
{
    if (unloaded)
        return;
    // Set before anything else, because the destruction below calls OnDestroy, which calls Unload
    // again.
    unloaded = true;
    if (bundle)
        bundle->Unload(true);
    bundle = Ref<AssetBundle>();
    // The static list is read directly, since asking the manager for it would create one when
    // there is none, for instance during shutdown.
    if (Ref<System::Collections::Generic::List<AssetBundleLoader>> loaders = AssetBundleManager::Loaders)
        loaders->Remove(Ref<AssetBundleLoader>(this));
    QuarnEngine::Object::Destroy(Ref<QuarnEngine::Object>(this));
}

void AssetBundleLoader::OnDestroy()
{
    Ostrevan::TaskBehaviour::OnDestroy();
    Unload();
}

Ref<System::Collections::IEnumerable> AssetBundleLoader::LoadAsset(Ref<System::String> assetName, Ref<System::Type> type,
                                                                   Ref<AssetCallback> callback)
{
    return LoadAssetSteps(assetName, type, callback);
}

Ref<System::Collections::IEnumerable> AssetBundleLoader::LoadAssetSteps(Ref<System::String> assetName, Ref<System::Type> type,
                                                                        Ref<AssetCallback> callback)
{
    Ref<QuarnEngine::Object> asset;
    if (cacheAssets && assetCache->ContainsKey(assetName))
    {
        // Another request loads it: wait until its entry has a value or is gone.
        while (assetCache->ContainsKey(assetName) && !(*assetCache->Find(assetName)))
            co_yield nullptr;
        // Looked up again after the wait, because a failed load removes the entry; the asset then
        // stays null.
        if (Ref<QuarnEngine::Object>* cached = assetCache->Find(assetName))
            asset = *cached;
    }
    else if (bundle)
    {
        // The empty entry makes later requests for this name wait in the branch above instead of
        // starting their own load.
        if (cacheAssets)
            assetCache->set_Item(assetName, Ref<QuarnEngine::Object>());
        Ref<QuarnEngine::AssetBundleRequest> request = bundle->LoadAssetAsync(assetName, type);
        while (!request->get_isDone())
            co_yield nullptr;
        asset = request->get_asset();
        if (cacheAssets)
        {
            // Removing the entry on failure releases the waiting requests with null and lets a
            // later request try again.
            if (asset)
                assetCache->set_Item(assetName, asset);
            else
                assetCache->Remove(assetName);
        }
    }
    // The callback runs on every path, with null when there is no bundle or no such asset.
    if (!callback.IsNull())
        callback->Invoke(asset);
}
} // namespace Brenvik
