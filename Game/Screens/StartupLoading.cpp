/*
 * Runs the start-up screen as coroutines. Each OnInitialize hands back its InitializeSteps, which
 * yields the base initialisation, together with any lookup, before relying on the result.
 * BundleSceneLoader then starts LoadRoutine, which writes progress and message and announces them
 * through NotifyChanged; the label and the slider read those fields in OnRefresh. The two tasks
 * start themselves through Run, and PlatformRequestTask does its work in RunRoutine.
 */
#include "Game/Screens/StartupLoading.h"

#include "Game/LevelLoading/AssetBundleLoader.h"
#include "Game/LevelLoading/AssetBundleManager.h"
#include "Game/Screens/ScreenFlag.h"
#include "Libraries/FileSystem/Manager/FileSystemManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Stores/StoreLink.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/SceneManager.h"

namespace Brenvik
{
namespace StartupLoadingCpp
{
using Ostrevan::DependencyReadiness;

// The task's run: argument 1, hosted by the task itself.
constexpr int32_t kRunArgument = 1;

bool Ended(const Ref<AssetBundleLoader>& load)
{
    // A null load counts as ended, which also keeps Status from being read through null. Failure
    // ends the wait just as completion does.
    return !load || load->Status == Ostrevan::TaskBehaviour::kTaskCompleted ||
           load->Status == Ostrevan::TaskBehaviour::kTaskFailed;
}
} // namespace StartupLoadingCpp
using namespace StartupLoadingCpp;

Ref<System::Object> StatusTask::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> StatusTask::InitializeSteps()
{
    co_yield Ostrevan::TaskBehaviour::OnInitialize();
    message = System::String::FromUtf8("");
    Run(kRunArgument, nullptr);
}

Ref<System::Object> StatusTaskLabel::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> StatusTaskLabel::InitializeSteps()
{
    text = GetComponent<QuarnEngine::UI::Text>();
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<StatusTask>(this, source));
}

void StatusTaskLabel::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // The order of the tests matters: source is read only after the readiness check has passed.
    // Until then the text component keeps what it shows.
    if (text && DependencyReadiness::IsDependencyReady(this, source.GetObject()) && source->message)
        text->set_text(source->message);
}

Ref<System::Object> PlatformRequestTask::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> PlatformRequestTask::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::TaskBehaviour::OnInitialize(),
                                      ResolveComponent<ScreenFlag>(this, guard));
    // Run has to come after the lookup, because ShouldRequest answers false while guard is null.
    Run(kRunArgument, nullptr);
}

bool PlatformRequestTask::ShouldRequest()
{
    // Every condition must hold, and the store link is known to exist before its kind is read.
    return guard && !guard->get_isSet() &&
           static_cast<int32_t>(QuarnEngine::Application::get_platform()) == kAndroidPlatform &&
           Ostrevan::StoreLink::DoesInstanceExist() &&
           Ostrevan::StoreLink::get_Instance()->storeKind == Ostrevan::StoreKind::Store4;
}

Ref<System::Collections::IEnumerator> PlatformRequestTask::RunRoutine(int32_t argument)
{
    if (!ShouldRequest())
        co_return;
    co_yield nullptr;
    // Set before the request is made: an answer delivered during the call itself would otherwise
    // be overwritten by the pending mark, and the loop below would never end.
    result = OstrevanFiles::FileSystemManager::kPlatformRequestPending;
    Ref<PlatformRequestTask> self(this);
    // The callback writes to this task's result, which is the value the loop below polls once a
    // frame.
    OstrevanFiles::FileSystemManager::RunPlatformRequest(
        Ref<System::Object>(System::String::FromUtf8("storage")),
        System::Action<int32_t>::FromLambda([self](int32_t answer) { self->result = answer; }));
    while (result == OstrevanFiles::FileSystemManager::kPlatformRequestPending)
        co_yield nullptr;
    // Any answer other than granted is logged with the refused message.
    QuarnEngine::Debug::Log(System::String::FromUtf8(
        result == OstrevanFiles::FileSystemManager::kPlatformRequestGranted ? kGrantedMessage : kRefusedMessage));
}

Ref<System::Object> BundleSceneLoader::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> BundleSceneLoader::InitializeSteps()
{
    message = System::String::FromUtf8("");
    Ref<AssetBundleManager> host;
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<AssetBundleManager>(this, host));
    // Without a manager no load starts, and so no scene load follows.
    if (host)
        StartRoutine(LoadRoutine(host));
}

Ref<System::Collections::IEnumerator> BundleSceneLoader::LoadRoutine(Ref<AssetBundleManager> host)
{
    load = host->GetOrCreateLoader(System::String::FromUtf8(kBundleName));
    progress = 0.0f;
    NotifyChanged();
    // Gives followers a frame with progress at 0 before the load's own values are published.
    co_yield nullptr;
    while (!Ended(load))
    {
        // One reading is published per frame: a load reporting 0.4 and then 0.7 moves the
        // followers to 0.4 and, a frame later, to 0.7.
        progress = load->get_Progress();
        NotifyChanged();
        Ref<System::String> error = load->get_Error();
        if (System::String::IsNullOrEmpty(error.Get()))
        {
            co_yield nullptr;
            continue;
        }
        // The log gets the detailed error, while the screen gets the fixed text.
        QuarnEngine::Debug::LogError(System::String::FromUtf8(std::string(kErrorLogPrefix) + error->ToUtf8()));
        message = System::String::FromUtf8(kErrorText);
        NotifyChanged();
        break;
    }
    // The message doubles as the failure mark: the error text set in the loop makes the routine
    // stop here, before the scene load.
    if (!System::String::IsNullOrEmpty(message.Get()))
    {
        NotifyChanged();
        co_return;
    }
    // Set explicitly, since the loop may end without having published a final reading of 1.
    progress = 1.0f;
    NotifyChanged();
    // The yield leaves a frame in which followers can show full progress before the scene is
    // loaded.
    co_yield nullptr;
    QuarnEngine::SceneManagement::SceneManager::LoadScene(System::String::FromUtf8(kFirstSceneName),
                                                          QuarnEngine::SceneManagement::LoadSceneMode::Single);
    NotifyChanged();
}

Ref<System::Object> LoaderMessageLabel::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> LoaderMessageLabel::InitializeSteps()
{
    text = GetComponent<QuarnEngine::UI::Text>();
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<BundleSceneLoader>(this, loader));
}

void LoaderMessageLabel::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // A null message leaves the previous text in place, whereas an empty one clears it.
    if (text && DependencyReadiness::IsDependencyReady(this, loader.GetObject()) && loader->message)
        text->set_text(loader->message);
}

Ref<System::Object> LoaderProgressSlider::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> LoaderProgressSlider::InitializeSteps()
{
    slider = GetComponent<QuarnEngine::UI::Slider>();
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<BundleSceneLoader>(this, loader));
}

void LoaderProgressSlider::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Progress is passed on unscaled, so 0.5 puts the slider halfway whatever its own range is.
    if (slider && DependencyReadiness::IsDependencyReady(this, loader.GetObject()))
        slider->set_normalizedValue(loader->progress);
}
} // namespace Brenvik
