/*
 * Runs the start-up load as two chained routines: the first waits for the base initialisation and
 * the manager lookup, the second polls the bundle load once a frame and then asks for the first
 * scene. Progress and message are plain fields, so the load routine calls NotifyChanged after
 * writing them to make listeners refresh. A non-empty message also serves as the mark that stops
 * the run before the scene load.
 */
#include "Game/SceneTransitions/StartupLoading/BundleSceneLoader.h"

#include "Game/LevelLoading/AssetBundleLoader.h"
#include "Game/LevelLoading/AssetBundleManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/SceneManager.h"

namespace Brenvik
{
namespace
{
// A null load counts as ended, so the polling loop dereferences only a load that exists.
bool Ended(const Ref<AssetBundleLoader>& load)
{
    return !load || load->Status == Ostrevan::TaskBehaviour::kTaskCompleted ||
           load->Status == Ostrevan::TaskBehaviour::kTaskFailed;
}
} // namespace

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
    // When the lookup leaves host null, no load starts and progress keeps its initial 0.
    if (host)
        StartRoutine(LoadRoutine(host));
}

Ref<System::Collections::IEnumerator> BundleSceneLoader::LoadRoutine(Ref<AssetBundleManager> host)
{
    load = host->GetOrCreateLoader(System::String::FromUtf8(kBundleName));
    progress = 0.0f;
    NotifyChanged();
    co_yield nullptr;
    while (!Ended(load))
    {
        progress = load->get_Progress();
        NotifyChanged();
        Ref<System::String> error = load->get_Error();
        if (System::String::IsNullOrEmpty(error.Get()))
        {
            co_yield nullptr;
            continue;
        }
        QuarnEngine::Debug::LogError(System::String::FromUtf8(std::string(kErrorLogPrefix) + error->ToUtf8()));
        message = System::String::FromUtf8(kErrorText);
        NotifyChanged();
        break;
    }
    if (!System::String::IsNullOrEmpty(message.Get()))
    {
        NotifyChanged();
        co_return;
    }
    progress = 1.0f;
    NotifyChanged();
    // The frame between progress 1 and the scene load lets listeners show the full value before
    // Single mode replaces the current scene.
    co_yield nullptr;
    QuarnEngine::SceneManagement::SceneManager::LoadScene(System::String::FromUtf8(kFirstSceneName),
                                                          QuarnEngine::SceneManagement::LoadSceneMode::Single);
    NotifyChanged();
}
} // namespace Brenvik
