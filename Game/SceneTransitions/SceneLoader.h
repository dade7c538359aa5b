#pragma once
// SceneLoader: the one way game code changes the scene (Singleton, reached through Instance). A request
// with a positive delay (its own, or defaultDelay) counts it down frame by frame in scaled time
// (State Waiting, Elapsed growing), then asks SceneLoadGate for the scene (State Loading) and stays there
// until the engine reports a loaded scene (Idle). A delay of 0 or less asks the gate at once and leaves the
// state alone; a positive request while a countdown runs is dropped, the running one standing. Every change
// the loader makes is followed by a change notification, which overlays follow (SceneLoadOverlay); the
// request itself notifies too. The scene-loaded subscription lasts from the second step of its
// initialisation to its uninitialisation. It never logs. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/SceneManager.h"

#include <cstdint>

namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

enum class SceneLoaderState : int32_t
{
    Idle = 0,
    Waiting = 1,
    Loading = 2,
};

// How a scene is asked for: loaded asynchronously or not, after the loader's defaultDelay or after a delay
// of its own (seconds of scaled time; a negative one, or not a number, reads as the default). The defaults
// load asynchronously after defaultDelay.
struct SceneLoadRequest
{
    SCRIPT_STRUCT(SceneLoadRequest)

    bool loadAsync = true;
    bool useDefaultDelay = true;
    float delay = 0.0f;
};

class SceneLoader final : public Ostrevan::Singleton<SceneLoader>
{
    SCRIPT_CLASS(SceneLoader, Ostrevan::Singleton<SceneLoader>)

public:
    SCRIPT_HIDDEN static constexpr float kDefaultDelay = 0.2f;

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnUninitialize() override;

    void LoadScene(Ref<System::String> sceneName, SceneLoadRequest request = {});
    // The engine's scene-loaded event (both arguments ignored), and the same by hand: Idle, notified.
    void OnSceneLoaded(QuarnEngine::SceneManagement::Scene scene, QuarnEngine::SceneManagement::LoadSceneMode mode);
    void ReturnToIdle();
    // Runs the callback at once; null raises NullReferenceException.
    void RunNow(Ref<System::Action<>> callback);

    float get_Elapsed() { return elapsed; }
    void set_Elapsed(float value) { elapsed = value; }
    SceneLoaderState get_State() { return state; }
    void set_State(SceneLoaderState value) { state = value; }

    float defaultDelay = kDefaultDelay;
    Ref<Ostrevan::RoutineHandle> pendingLoad;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    // The countdown of one request, which holds its own copy of it.
    Ref<System::Collections::IEnumerator> DelayedLoad(Ref<System::String> sceneName, bool loadAsync, float delay);

    float elapsed = 0.0f;
    SceneLoaderState state = SceneLoaderState::Idle;
    Ref<QuarnEngine::SceneManagement::SceneManager::SceneLoadedAction> sceneLoadedHandler;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::SceneLoaderState)
