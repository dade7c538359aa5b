#pragma once
// AssetBundleManager: the scene's asset bundle manager. Loaders are shared by all managers (class-wide,
// creation order): GetOrCreateLoader reuses the loader of a name whoever made it. Logged lines start with
// the real time since start-up. Main thread.
#include "Game/LevelLoading/AssetBundleLoader.h"
#include "Game/LevelLoading/IPrefabSource.h"
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"

#include <cstdint>
#include <string>

namespace Brenvik
{
using ScriptRuntime::Ref;

class AssetBundleManager final : public Ostrevan::TaskBehaviour, public IPrefabSource
{
    SCRIPT_CLASS(AssetBundleManager, Ostrevan::TaskBehaviour)

public:
    // Between the streaming-assets folder and a bundle name.
    SCRIPT_HIDDEN static constexpr const char* PathSeparator = "/";
    // What marks a bundle name as a variant name ("levelobjects@v.hd": base "levelobjects@v", variant "hd").
    SCRIPT_HIDDEN static constexpr const char* VariantMarker = "@v";

    void Ctor();
    // Parses versionText (W1 and version 0 when it is no decimal integer; white space around it and a
    // leading sign are allowed), runs the base routine and activates the manager.
    Ref<System::Object> OnInitialize() override;
    // Load-all, the activation: takes up bundleNames in order (I3 each), loading every name without the
    // variant marker through GetOrCreateLoader (names with it are left to LoadVariant), and ends in the
    // first frame no loader of Loaders is still activating.
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;

    Ref<AssetBundleLoader> GetOrCreateLoader(Ref<System::String> name);
    // Keeps one variant of a base bundle loaded ("<base>.<variant>", the name holding the marker): another
    // variant's loader is unloaded (with its objects) before the asked one loads. A routine for the caller to
    // yield; onLoaded (when given) runs once the asked variant is loaded.
    Ref<System::Collections::IEnumerable> LoadVariant(Ref<System::String> name, Ref<System::Action<>> onLoaded);
    // The first loader of that name unloaded; nothing when there is none.
    static void Unload(Ref<System::String> name);
    // A routine: the loader of the bundle, once done, gives the callback the asset (null when none).
    Ref<System::Collections::IEnumerable> LoadAsset(Ref<System::String> bundleName, Ref<System::String> assetName,
                                                    Ref<System::Type> type, Ref<AssetCallback> callback);
    // IPrefabSource: a routine of the manager's looks the game object up and calls back: the named game
    // object of the first loader in Loaders whose bundle holds one, once no loader is still activating;
    // none gives null after one error naming the key and the bundles looked in.
    void Load(Ref<System::String> key, Ref<PrefabCallback> callback) override;

    static Ref<System::Collections::Generic::List<AssetBundleLoader>> get_Loaders();
    // Whether the name holds the marker before its last two characters.
    static bool IsVariantName(Ref<System::String> name);
    // Logs "[<real time>] Asset bundles: " and the text, as information or as a warning.
    SCRIPT_HIDDEN static void LogEvent(const std::string& text, bool warning = false);

    Ref<System::Collections::Generic::List<System::String>> bundleNames;
    bool logEvents = true;
    bool cacheAssets = true;
    bool download = false;
    Ref<System::String> baseUrl;
    Ref<System::String> versionText;
    int32_t version = 0;
    static inline Ref<System::Collections::Generic::List<AssetBundleLoader>> Loaders;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    Ref<System::Collections::IEnumerable> LoadVariantSteps(Ref<System::String> name, Ref<System::Action<>> onLoaded);
    Ref<System::Collections::IEnumerable> LoadAssetSteps(Ref<System::String> bundleName, Ref<System::String> assetName,
                                                         Ref<System::Type> type, Ref<AssetCallback> callback);
    Ref<System::Collections::IEnumerator> LoadPrefab(Ref<System::String> key, Ref<PrefabCallback> callback);
    static bool AnyLoaderActivating();
};
} // namespace Brenvik
