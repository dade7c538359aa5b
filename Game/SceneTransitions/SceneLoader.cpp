/*
 * Turns a scene request into either an immediate call to the load gate or a countdown coroutine
 * that makes the same call later. The coroutine moves the state from Waiting to Loading, and the
 * engine's scene-loaded event brings it back to Idle. The handle in pendingLoad marks a running
 * countdown and is what keeps a second one from starting.
 */
#include "Game/SceneTransitions/SceneLoader.h"

#include "Game/SceneRequests/SceneLoadGate.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Time.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::SceneManagement::LoadSceneMode;
using QuarnEngine::SceneManagement::Scene;
using QuarnEngine::SceneManagement::SceneManager;

void SceneLoader::Ctor()
{
    defaultDelay = kDefaultDelay;
    Ostrevan::Singleton<SceneLoader>::Ctor();
}

Ref<System::Object> SceneLoader::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> SceneLoader::InitializeSteps()
{
    co_yield Ostrevan::Singleton<SceneLoader>::OnInitialize();
    // The handler is kept in a field because the same object is needed to unsubscribe.
    sceneLoadedHandler = SceneManager::SceneLoadedAction::Bind<&SceneLoader::OnSceneLoaded>(this);
    SceneManager::add_sceneLoaded(sceneLoadedHandler);
    state = SceneLoaderState::Idle;
    NotifyChanged();
}

void SceneLoader::OnUninitialize()
{
    Ostrevan::Singleton<SceneLoader>::OnUninitialize();
    // Empty if the loader is torn down before initialisation got as far as subscribing.
    if (sceneLoadedHandler)
        SceneManager::remove_sceneLoaded(sceneLoadedHandler);
    sceneLoadedHandler = Ref<SceneManager::SceneLoadedAction>();
}

void SceneLoader::LoadScene(Ref<System::String> sceneName, SceneLoadRequest request)
{
    const bool loadAsync = request.loadAsync;
    // A negative delay, or not a number, means the default one.
    const float effective = !request.useDefaultDelay && request.delay >= 0.0f ? request.delay : defaultDelay;
    if (!(effective > 0.0f))
        SceneLoadGate::LoadScene(sceneName, loadAsync);
    else if (!pendingLoad)
        pendingLoad = StartRoutine(DelayedLoad(sceneName, loadAsync, effective));
    NotifyChanged();
}

Ref<System::Collections::IEnumerator> SceneLoader::DelayedLoad(Ref<System::String> sceneName, bool loadAsync,
                                                               float delay)
{
    elapsed = 0.0f;
    state = SceneLoaderState::Waiting;
    NotifyChanged();
    // The delay is above 0 here, so at least one frame passes and LoadScene has stored the handle
    // before it is cleared below. With a delay of 0.25 s and frames of 0.125 s, the loop ends
    // after two frames.
    while (elapsed < delay)
    {
        co_yield nullptr;
        elapsed += QuarnEngine::Time::get_deltaTime();
        NotifyChanged();
    }
    // Cleared before the gate is asked, so a request made while the scene loads can start its own
    // countdown.
    pendingLoad = Ref<Ostrevan::RoutineHandle>();
    state = SceneLoaderState::Loading;
    NotifyChanged();
    SceneLoadGate::LoadScene(sceneName, loadAsync);
}

void SceneLoader::OnSceneLoaded(Scene, LoadSceneMode)
{
    ReturnToIdle();
}

void SceneLoader::ReturnToIdle()
{
    state = SceneLoaderState::Idle;
    NotifyChanged();
}

void SceneLoader::RunNow(Ref<System::Action<>> callback)
{
    if (!callback)
        ScriptRuntime::ThrowNullReference();
    callback->Invoke();
}
} // namespace Brenvik
