/*
 * Puts a one-shot callback in front of the engine's scene loading.
 */
#include "Game/SceneRequests/SceneLoadGate.h"

#include "ScriptAPI/Core/SceneManager.h"

namespace Brenvik
{
using QuarnEngine::SceneManagement::SceneManager;

void SceneLoadGate::LoadScene(Ref<System::String> sceneName, bool async)
{
    if (Ref<System::Action<>> handlers = beforeSceneLoad)
    {
        handlers->Invoke();
        // Clearing after the call also drops a handler that was subscribed while the callback ran.
        beforeSceneLoad = Ref<System::Action<>>();
    }
    if (async)
        SceneManager::LoadSceneAsync(sceneName);
    else
        SceneManager::LoadScene(sceneName, QuarnEngine::SceneManagement::LoadSceneMode::Single);
}

} // namespace Brenvik
