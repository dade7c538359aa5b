#pragma once
// BundleSceneLoader: the start-up loading screen's loader. It loads the game's content bundle through the
// bundle manager and then the first game scene, publishing its progress (0, the load's values, exactly 1
// before the scene load a frame later) and a message (empty, or the error text of a failed load, which
// never loads the scene); a load that ends without an error, finished or not, goes on to the scene.
// LoaderMessageLabel and LoaderProgressSlider show them. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class AssetBundleLoader;
class AssetBundleManager;

class BundleSceneLoader final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(BundleSceneLoader, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kBundleName = "content";
    SCRIPT_HIDDEN static constexpr const char* kFirstSceneName = "Main";
    SCRIPT_HIDDEN static constexpr const char* kErrorLogPrefix = "BundleSceneLoader: the content bundle did not load: ";
    SCRIPT_HIDDEN static constexpr const char* kErrorText = "The game's content could not be loaded.";

    Ref<System::Object> OnInitialize() override;
    float get_progress() { return progress; }
    void set_progress(float value) { progress = value; }
    Ref<System::String> get_message() { return message; }
    void set_message(Ref<System::String> value) { message = value; }

    float progress = 0.0f;
    Ref<System::String> message;
    // The bundle load the routine follows.
    Ref<AssetBundleLoader> load;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> LoadRoutine(Ref<AssetBundleManager> host);
};
} // namespace Brenvik
