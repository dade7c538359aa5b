#pragma once
// Asset bundles shipped in the streaming-assets folder ("<streamingAssetsPath>/<name>"), loaded
// as tasks that continue on the main thread. Each bundle loads at most once per process: its task is
// kept by name (entries are never removed), so later and concurrent requests share it; a bundle that
// fails to load is kept too, as a LoadedBundle with a null Bundle (its asset requests then fault with
// NullReferenceException). LoadedBundle takes assets out of one bundle; with CacheAssets set it keeps
// them by name, and a second request for a name whose load is under way waits for that load instead
// of starting another. A missing asset logs an error and gives null; a cached null stays a failed load,
// so later requests for it give null at once. Main thread.
#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/HashSet.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/SystemType.h"
#include "StandIns/ScriptRuntime/Task.h"

namespace Ostrevan
{
class LoadedBundle final : public System::Object
{
    SCRIPT_CLASS(LoadedBundle, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;
    template <class T> using Task = System::Threading::Tasks::Task<T>;

    void Ctor();
    Ref<QuarnEngine::AssetBundle> get_Bundle() { return Bundle; }
    void set_Bundle(Ref<QuarnEngine::AssetBundle> value) { Bundle = value; }
    bool get_CacheAssets() { return CacheAssets; }
    void set_CacheAssets(bool value) { CacheAssets = value; }

    // The named asset of class T (or derived from it); an asset of another class faults the task with
    // InvalidCastException.
    template <class T> SCRIPT_HIDDEN Ref<Task<T>> LoadAssetAsync(Ref<System::String> name)
    {
        Ref<QuarnEngine::Object> asset = co_await LoadObjectAsync(name, ScriptRuntime::TypeOf<T>());
        co_return ScriptRuntime::Cast<T>(asset);
    }
    // The named asset of the type, through the cache when CacheAssets is set.
    Ref<Task<QuarnEngine::Object>> LoadObjectAsync(Ref<System::String> name, Ref<System::Type> type);

    Ref<QuarnEngine::AssetBundle> Bundle;
    bool CacheAssets = false;
    // Loaded assets by name; a null value marks a load under way.
    Ref<System::Collections::Generic::Dictionary<System::String, QuarnEngine::Object>> Assets;
    // Names whose load ended without an asset, so their waits end.
    Ref<System::Collections::Generic::HashSet<System::String>> m_FailedAssets;
};

// One asset load that waits for its bundle first; its body is an instance coroutine, the form clang
// compiles under the sanitizers' function-type check.
class BundleAssetLoad final : public System::Object
{
    SCRIPT_CLASS(BundleAssetLoad, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;
    template <class T> using Task = System::Threading::Tasks::Task<T>;

    template <class T> SCRIPT_HIDDEN Ref<Task<T>> Run(Ref<Task<LoadedBundle>> bundleTask, Ref<System::String> assetName)
    {
        Ref<BundleAssetLoad> self(this);
        Ref<LoadedBundle> bundle = co_await bundleTask;
        Ref<T> asset = co_await bundle->LoadAssetAsync<T>(assetName);
        co_return asset;
    }
};

class StreamingAssetBundles final : public System::Object
{
    SCRIPT_CLASS(StreamingAssetBundles, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;
    template <class T> using Task = System::Threading::Tasks::Task<T>;

    // The folder of the bundles, with a trailing '/': names are appended to it directly.
    static Ref<System::String> get_BasePath();

    // The named asset of the named bundle, loading the bundle first unless a task of it exists.
    template <class T>
    SCRIPT_HIDDEN static Ref<Task<T>> LoadAssetAsync(Ref<System::String> bundleName, Ref<System::String> assetName);
    // The shared task of the named bundle, started on the first request.
    static Ref<Task<LoadedBundle>> BundleTask(Ref<System::String> bundleName);
    // One load of the named bundle, logged; its LoadedBundle holds null when it failed.
    static Ref<Task<LoadedBundle>> LoadBundleAsync(Ref<System::String> bundleName);
    // The file load itself: the bundle, or null.
    static Ref<Task<QuarnEngine::AssetBundle>> LoadBundleFileAsync(Ref<System::String> bundleName);

    SCRIPT_HIDDEN static constexpr const char* kFolderSuffix = "/";

    // The load task of every bundle asked for, by name (ordinal).
    static inline Ref<System::Collections::Generic::Dictionary<System::String, Task<LoadedBundle>>> BundleTasks;
};
template <class T>
ScriptRuntime::Ref<System::Threading::Tasks::Task<T>>
StreamingAssetBundles::LoadAssetAsync(Ref<System::String> bundleName, Ref<System::String> assetName)
{
    return ScriptRuntime::New<BundleAssetLoad>()->Run<T>(BundleTask(bundleName), assetName);
}
} // namespace Ostrevan
