#include "Game/SceneTransitions/SceneReturnSource.h"

#include "Game/LevelLoading/SceneReturn.h"
#include "Game/SceneRequests/SceneLoadGate.h"
#include "Game/SceneTransitions/SceneLoader.h"

namespace Brenvik
{
void InstallSceneReturn()
{
    SceneReturn::SetHook([](ScriptRuntime::Ref<System::String> sceneName) {
        // A scene whose loader went with the scene before it (the menu's own) still goes back, through the
        // gate the loader itself asks, at once.
        if (Ostrevan::Singleton<SceneLoader>::DoesInstanceExist())
            Ostrevan::Singleton<SceneLoader>::get_Instance()->LoadScene(sceneName);
        else
            SceneLoadGate::LoadScene(sceneName, true);
    });
}
} // namespace Brenvik
