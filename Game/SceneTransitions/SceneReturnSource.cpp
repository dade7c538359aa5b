#include "Game/SceneTransitions/SceneReturnSource.h"

#include "Game/LevelLoading/SceneReturn.h"
#include "Game/SceneTransitions/SceneLoader.h"

namespace Brenvik
{
void InstallSceneReturn()
{
    SceneReturn::SetHook([](ScriptRuntime::Ref<System::String> sceneName) {
        Ostrevan::Singleton<SceneLoader>::get_Instance()->LoadScene(sceneName, true, -1.0f);
    });
}
} // namespace Brenvik
