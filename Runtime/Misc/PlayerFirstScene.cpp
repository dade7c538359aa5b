/*
 * Starting the first scene runs from an empty scene through the listeners to a blocking or
 * asynchronous load. The splash variant wraps the asynchronous path: the caller keeps the
 * operation and polls it each frame until it is done. For ordinary frames the same preload manager
 * update is driven by the player loop through an installed function pointer. At the end, stopping
 * comes before releasing.
 */
#include "Runtime/Misc/PlayerFirstScene.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/SceneLoading.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"

namespace PlayerFirstSceneCpp
{
void UpdatePreloadingStep()
{
    // Looked up on every call, so the step does nothing while there is no preload manager.
    if (PreloadManager* manager = GetPreloadManagerPtr())
        manager->UpdatePreloading();
}
} // namespace PlayerFirstSceneCpp

AsyncOperation* PlayerStartFirstScene(bool asynchronous)
{
    // Comes before the listeners, so they already run with the empty scene active.
    if (RuntimeSceneManager* scenes = GetSceneManager())
        scenes->CreateAndActivateEmptyScene();
    GetGlobalCallbacks().firstSceneLoading.Invoke();
    return PlayerLoadFirstScene(asynchronous);
}

AsyncOperation* PlayerLoadFirstScene(bool asynchronous)
{
    RuntimeSceneManager* scenes = GetSceneManager();
    // Null here means that nothing was started, while the blocking path below returns null after
    // loading; callers cannot tell the two apart by the result.
    if (scenes == nullptr)
        return nullptr;
    scenes->GetDontDestroyOnLoadScene().ForgetRoots();
    if (TimeManager* time = GetTimeManagerIfExists())
        time->ResetTime(true);
    const BuildSettings* build = GetBuildSettingsIfPresent();
    // Without build settings the path is empty; the files to load are named by the fixed
    // arguments, not by this path.
    const core::string path = build != nullptr ? build->GetScenePathAt(0) : core::string();
    if (!asynchronous)
    {
        LoadSceneBlocking(path.c_str(), "level0", "sharedassets0.assets", 0, LoadSceneOperation::kFirstScene, 0);
        return nullptr;
    }
    return CreateSceneAndLoadAsync(path.c_str(), "level0", "sharedassets0.assets", 0, LoadSceneOperation::kFirstScene,
                                   0, false);
}

AsyncOperation* PlayerStartFirstSceneBehindSplash()
{
    AsyncOperation* operation = PlayerStartFirstScene(true);
    // Activation is held before the operation reaches the caller, and so before the first poll
    // updates the preload manager.
    if (operation != nullptr)
        operation->SetAllowSceneActivation(false);
    return operation;
}

bool PlayerPollFirstSceneBehindSplash(AsyncOperation*& operation, bool splashScreenDone)
{
    // Covers both a start that gave no operation and a poll after completion, so the caller can
    // stop waiting.
    if (operation == nullptr)
        return true;
    // Allowed before the update, so that the same poll can already carry the activation out. Once
    // the splash is done, later polls merely repeat it.
    if (splashScreenDone)
        operation->SetAllowSceneActivation(true);
    if (PreloadManager* manager = GetPreloadManagerPtr())
        manager->UpdatePreloading();
    if (!operation->IsDone())
        return false;
    // Gives up the caller's reference. Clearing the pointer afterwards prevents a second release,
    // as the next poll returns at the top.
    operation->Release();
    operation = nullptr;
    return true;
}

void InstallPlayerPreloading()
{
    SetPlayerLoopPreloadingUpdate(&PlayerFirstSceneCpp::UpdatePreloadingStep);
}

void StopPlayerPreloading()
{
    // Stopping first completes the loads already taken while their scenes are still listed; the
    // never-started ones are dropped, and their scenes go with the abort.
    StopPreloadManager();
    if (RuntimeSceneManager* scenes = GetSceneManager())
        scenes->AbortLoadingScenesAtQuit();
}

void ReleasePlayerPreloading()
{
    // The loop's step is emptied first, so no later frame calls into preloading once the manager
    // is gone.
    SetPlayerLoopPreloadingUpdate(nullptr);
    ReleasePreloadManager();
}
