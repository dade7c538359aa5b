#pragma once
// The start-up loading screen. BundleSceneLoader loads the game's content bundle through the bundle
// manager and then the first game scene, publishing its progress (0, the load's values, exactly 1 before
// the scene load a frame later) and a message (empty, or the error text of a failed load, which never
// loads the scene); a load that ends without an error, finished or not, goes on to the scene.
// LoaderMessageLabel and LoaderProgressSlider show its message and progress. StatusTask is a task that
// completes at once and carries a message for StatusTaskLabel. PlatformRequestTask asks, once, for the
// platform's storage request where the game was built for that store on Android, unless its flag is set.
// The views follow their sources through their change notifications. Main thread.
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Text.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class AssetBundleLoader;
class AssetBundleManager;
class ScreenFlag;

class StatusTask final : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(StatusTask, Ostrevan::TaskBehaviour)

public:
    // The message becomes empty and the task runs (and completes).
    Ref<System::Object> OnInitialize() override;
    Ref<System::String> get_message() { return message; }
    void set_message(Ref<System::String> value) { message = value; }
    bool get_flag() { return flag; }
    void set_flag(bool value) { flag = value; }

    Ref<System::String> message;
    bool flag = false;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};

class StatusTaskLabel final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(StatusTaskLabel, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // The source's message, once the source is ready and has one.
    void OnRefresh() override;

    Ref<QuarnEngine::UI::Text> text;
    Ref<StatusTask> source;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};

class PlatformRequestTask final : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(PlatformRequestTask, Ostrevan::TaskBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int32_t kAndroidPlatform = 11;
    SCRIPT_HIDDEN static constexpr const char* kGrantedMessage = "Platform request: granted.";
    SCRIPT_HIDDEN static constexpr const char* kRefusedMessage = "Platform request: refused or not offered.";

    // The guard resolved, then the task runs once.
    Ref<System::Object> OnInitialize() override;
    // Only while the guard is clear, on Android, for the store of kind 4: the request, waited for in frames,
    // and its answer logged.
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;
    // Whether the request is to be made now.
    bool ShouldRequest();

    Ref<ScreenFlag> guard;
    // The answer heard (0 until one came).
    int32_t result = 0;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};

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

class LoaderMessageLabel final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LoaderMessageLabel, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<QuarnEngine::UI::Text> text;
    Ref<BundleSceneLoader> loader;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};

class LoaderProgressSlider final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LoaderProgressSlider, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // The loader's progress as the slider's normalised value.
    void OnRefresh() override;

    Ref<QuarnEngine::UI::Slider> slider;
    Ref<BundleSceneLoader> loader;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
